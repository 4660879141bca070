#pragma once

#include "pdf/document/export_parameters.h"
#include "platform/geometry.h"

class TdxGPBitmap;
class TdxGPCanvas;

// The export parameters of drawing: where on which bitmap the page goes.
class TdxPDFRenderParameters : public TdxPDFExportParameters {
 public:
  explicit TdxPDFRenderParameters(TdxPDFDocumentState* state = nullptr) {
    SetDocumentState(state);
    ExportAnnotations = true;
  }
  // The bitmap drawn on, or else the canvas (vector output); neither for
  // devices that are given a canvas later.
  TdxGPBitmap* Bitmap = nullptr;
  TdxGPCanvas* Canvas = nullptr;
  // The target rectangle on the bitmap; drawing stays inside it.
  TdxRect Rect;
  // The device position of the page's top-left corner.
  TdxPointF Position;
};
