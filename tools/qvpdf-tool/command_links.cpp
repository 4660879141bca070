/*
 * Loads a document, reads the hyperlinks of one page or of all pages, and prints each as a
 * tab-separated line. The page number is checked in two steps: its lower bound while the arguments
 * are parsed, its upper bound once the document is loaded and the page count is known.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/hyperlink.h"
#include "pdf/document/model/page_tree.h"
#include "tools/qvpdf-tool/navigation_text.h"
#include "tools/qvpdf-tool/tool_commands.h"

// qvpdf-tool links FILE [--password PW] [--page N]: each link as its page,
// its rectangle (left bottom right top) and where it goes.
int Links(int argc, char** argv) {
  std::string fileName, password;
  bool hasPassword = false;
  int pageNumber = 0;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--password" && i + 1 < argc) {
      password = argv[++i];
      hasPassword = true;
    } else if (argument == "--page" && i + 1 < argc) {
      pageNumber = std::atoi(argv[++i]);
      if (pageNumber < 1) return Usage();
    } else if (argument.rfind("--", 0) == 0 || !fileName.empty()) {
      // An option missing its value, such as a final --page, also ends up here, as does a second
      // file name.
      return Usage();
    } else {
      fileName = argument;
    }
  }
  if (fileName.empty()) return Usage();
  TdxPDFDocument document;
  if (int status = LoadDocument(document, fileName, password, hasPassword)) return status;
  LeaveToProcessEnd(document);
  TdxPDFCatalog* catalog = document.Catalog();
  TdxPDFPageList* pages = catalog->Pages();
  // Without --page the number is 0, which passes this test and turns off the filter in the loop
  // below.
  if (pageNumber > pages->Count()) {
    std::fprintf(stderr, "The document has %d pages.\n", pages->Count());
    return 1;
  }
  for (int i = 0; i < pages->Count(); ++i) {
    if (pageNumber && i + 1 != pageNumber) continue;
    for (const auto& link : TdxPDFHyperlink::ReadPage(catalog, pages->GetPage(i))) {
      // The reference points into the link, so it is used only within this pass of the loop.
      const TdxRectF& r = link->Rect();
      std::printf("%d\t%s %s %s %s\t%s\n", i + 1, TdxPDFUtils::FormatPDFNumber(r.Left).c_str(),
                  TdxPDFUtils::FormatPDFNumber(r.Bottom).c_str(),
                  TdxPDFUtils::FormatPDFNumber(r.Right).c_str(),
                  TdxPDFUtils::FormatPDFNumber(r.Top).c_str(),
                  DescribeOperation(link->GetInteractiveOperation()).c_str());
    }
  }
  return 0;
}
