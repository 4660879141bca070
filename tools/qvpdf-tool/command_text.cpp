/*
 * Writes the recognised text of one page or of the whole document to standard output. After the
 * arguments are checked and the document is loaded, the page choice becomes a range of zero-based
 * indexes, and each page in it is recognised, converted to UTF-8 and written in turn. A page that
 * fails is reported on standard error and the loop goes on, with exit code 1 at the end.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/text_encoding.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

// The page's recognised text with Unix line ends.
std::string PageText(TdxPDFPage* page, bool annotations) {
  TdxPDFRecognitionObjects objects = {rmText};
  if (annotations) objects.insert(rmAnnotations);
  std::u16string text = TdxPDFRecognizedContent::Create(page, objects)->Text();
  std::u16string unix;
  unix.reserve(text.size());
  // A carriage return is dropped just when a line feed follows it; a lone one stays in the text.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) unix += text[i];
  return TextEncoding::Utf16ToUtf8(unix);
}

}  // namespace

// qvpdf-tool text FILE [--password PW] [--page N] [--no-annotations]: the
// recognised text of each page (or page N, from 1) in UTF-8, pages separated
// by a form feed; with the text of the annotations shown unless --no-annotations.
int Text(int argc, char** argv) {
  std::string fileName, password;
  bool hasPassword = false, annotations = true;
  // Zero means that no page was asked for, which is why an explicit value below 1 is refused.
  long page = 0;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    // An option that lacks its value fails this test and falls through to the "--" branch, which
    // shows the usage.
    bool hasValue = i + 1 < argc;
    if (argument == "--password" && hasValue) {
      password = argv[++i];
      hasPassword = true;
    } else if (argument == "--page" && hasValue) {
      char* end = nullptr;
      page = std::strtol(argv[++i], &end, 10);
      if (!end || *end || page < 1) return Usage();
    } else if (argument == "--no-annotations") {
      annotations = false;
    } else if (argument.rfind("--", 0) == 0 || !fileName.empty()) {
      return Usage();
    } else {
      fileName = argument;
    }
  }
  if (fileName.empty()) return Usage();
  TdxPDFDocument document;
  if (int status = LoadDocument(document, fileName, password, hasPassword)) return status;
  LeaveToProcessEnd(document);
  TdxPDFPageList* pages = document.Catalog()->Pages();
  int count = pages->Count();
  if (page > count) {
    std::fprintf(stderr, "Page %ld does not exist: the document has %d pages.\n", page, count);
    return 1;
  }
  int first = page > 0 ? static_cast<int>(page) - 1 : 0;
  // A document without pages gives last = -1, so the loop does not run and the result is 0.
  int last = page > 0 ? first : count - 1;
  int status = 0;
  for (int index = first; index <= last; ++index) {
    // The separator goes out before the page is recognised, so a failed page leaves an empty place
    // and later pages keep their position.
    if (index > first) std::fputc('\f', stdout);
    try {
      std::string text = PageText(pages->GetPage(index), annotations);
      std::fwrite(text.data(), 1, text.size(), stdout);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "page %d: %s\n", index + 1, e.what());
      status = 1;
    }
  }
  return status;
}
