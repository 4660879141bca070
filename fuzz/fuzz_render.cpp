// Loads the input as a PDF file and draws its first page at a low
// resolution: paths, clips, strokes and dashes of any shape, under any
// matrix, must neither crash nor hang nor allocate without bound.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz_filter_support.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/pdf_engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TdxPDFEngine::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LimitDecodedSize();
  TdxPDFDocument document;
  try {
    document.LoadFromBytes(TBytes(data, data + size));
  } catch (const EdxPDFException&) {
    return 0;
  }
  if (document.Catalog()->Pages()->Count() == 0) return 0;
  try {
    // 96 pixels wide: enough for every path to reach the rasteriser.
    TdxPDFDocumentExport::ExportToBitmapBySize(&document, 0, 96, nullptr, ra0);
  } catch (const EdxPDFException&) {
    // A page the pixel limit refuses.
  }
  return 0;
}
