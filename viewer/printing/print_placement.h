#pragma once

#include "platform/geometry.h"
#include "viewer/printing/printer_page.h"

// A sheet as printed: its size and margins in tenths of a millimetre, the
// orientation applied.
struct TdxPrintSheetGeometry {
  int Width = 0;
  int Height = 0;
  TdxRect Margins;

  // The paper turned to the orientation (poAuto must be resolved first).
  static TdxPrintSheetGeometry Create(const TdxPDFViewerPrinterPage& page,
                                      TdxPrinterOrientation orientation);
  // The sheet and the area inside the margins in device pixels at dpi.
  TdxSizeF SizeInPixels(double dpi) const;
  TdxRectF ContentBounds(double dpi) const;
};

// Where a page lands on a sheet in device pixels. The one computation behind
// vector output, image output and the preview, so that all three put a page
// at the same spot: the page's top-left corner at Rect's top-left, drawn at
// Scale device pixels per point.
struct TdxPrintPlacement {
  double Scale = 0;
  // The exact page rectangle, and the same rounded inwards to whole pixels.
  TdxRectF Bounds;
  TdxRect Rect;

  // pageWidth and pageHeight in points, turned by the view's rotation.
  static TdxPrintPlacement Calculate(double pageWidth, double pageHeight,
                                     const TdxPrintSheetGeometry& sheet, double dpi,
                                     const TdxPDFViewerPrinterPage& settings);
};

// poAuto resolved for a page of this size (points, turned): landscape only
// when wider than high.
TdxPrinterOrientation ResolvePrintOrientation(TdxPrinterOrientation orientation, double pageWidth,
                                              double pageHeight);
