#pragma once

#include "platform/geometry.h"
#include "viewer/printing/print_placement.h"

class TdxGPCanvas;
class TdxPDFDocument;
class TdxPDFPage;

// Draws one document page on a sheet's canvas where its placement says:
// as vectors (paths, text and images stay what they are) or as one image
// rendered at a resolution of its own and laid over the same rectangle.
class TdxPDFPrinting {
 public:
  // The canvas measures device pixels at the placement's resolution.
  static void Export(TdxPDFDocument* document, TdxPDFPage* page, TcxRotationAngle angle,
                     const TdxPrintPlacement& placement, TdxGPCanvas& canvas);
  // The image covers the placement's rectangle cut to the sheet (of the
  // given size in device pixels), rendered at imageScale image pixels per
  // device pixel (less when it would pass the bitmap limit).
  static void ExportAsImage(TdxPDFDocument* document, TdxPDFPage* page, TcxRotationAngle angle,
                            const TdxPrintPlacement& placement, TdxSizeF sheet, double imageScale,
                            TdxGPCanvas& canvas);
  // The page's size in points as printed (user units applied, turned by the angle).
  static TdxSizeF PageSize(TdxPDFPage* page, TcxRotationAngle angle);
};
