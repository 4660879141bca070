#include <cmath>
#include <cstdio>
#include <string>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/model/page_tree.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

// A page side as the JSON output shows it: to four decimals (the engine keeps
// boxes in single precision), never with an exponent.
std::string JsonNumber(double value) {
  return TdxPDFUtils::FormatPDFNumber(std::round(value * 1e4) / 1e4);
}

}  // namespace

// qvpdf-tool info FILE [--password PW]: the document's version, page count,
// encryption, and each page's crop-box size (before rotation) and rotation.
int Info(int argc, char** argv) {
  std::string fileName;
  TdxPDFDocument document;
  if (int status = LoadDocumentArgument(argc, argv, document, fileName)) return status;
  LeaveToProcessEnd(document);
  TdxPDFPageList* pages = document.Catalog()->Pages();
  std::string sizes, rotations;
  for (int i = 0; i < pages->Count(); ++i) {
    TdxPDFPage* page = pages->GetPage(i);
    TdxRectF bounds = page->Bounds();
    if (i > 0) {
      sizes += ", ";
      rotations += ", ";
    }
    sizes += '[';
    sizes += JsonNumber(std::fabs(bounds.Right - bounds.Left));
    sizes += ", ";
    sizes += JsonNumber(std::fabs(bounds.Top - bounds.Bottom));
    sizes += ']';
    // Quarter turns only; any other angle is shown, and drawn, unrotated.
    int32_t rotation = page->RotationAngle() % 360;
    if (rotation < 0) rotation += 360;
    if (rotation % 90 != 0) rotation = 0;
    rotations += std::to_string(rotation);
  }
  std::printf(
      "{\"version\": \"%s\", \"pages\": %d, \"encrypted\": %s, \"pageSizes\": [%s], "
      "\"rotations\": [%s]}\n",
      VersionText(document.Information()->Version()), pages->Count(),
      document.IsEncrypted() ? "true" : "false", sizes.c_str(), rotations.c_str());
  return 0;
}
