#pragma once

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "platform/gp_bitmap.h"
#include "platform/stream.h"
#include "tests/support/render_agreement.h"

// A file's first page as the engine draws it at 72 dpi, in gray: what the
// agreement measure compares with the peers' drawing. Empty when it draws
// nothing.
inline RenderAgreement::TGrayImage FirstPageGray(const TBytes& file) {
  TdxPDFDocument document;
  TMemoryStream stream(file);
  document.LoadFromStream(stream);
  auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  if (!bitmap) return {};
  return {bitmap->Width(), bitmap->Height(), bitmap->ToGray()};
}
