/*
 * Turns paper, margins and scaling into device pixels. An orientation is settled from the page's
 * shape, the sheet is built from it, and the page is then laid into the area inside the margins.
 * Sheet lengths come in as tenths of a millimetre and page lengths as points; both meet in pixels
 * at the given dpi.
 */
#include "viewer/printing/print_placement.h"

#include <algorithm>
#include <cmath>
#include <utility>

TdxPrintSheetGeometry TdxPrintSheetGeometry::Create(const TdxPDFViewerPrinterPage& page,
                                                    TdxPrinterOrientation orientation) {
  TdxPrintSheetGeometry sheet{page.Paper.Width, page.Paper.Height, page.Margins};
  // Only the paper turns; the margins are already those of the sheet as printed.
  if (orientation == poLandscape) std::swap(sheet.Width, sheet.Height);
  return sheet;
}

TdxSizeF TdxPrintSheetGeometry::SizeInPixels(double dpi) const {
  // 254 tenths of a millimetre make an inch: Letter's width of 2159 at 300 dpi gives 2550 pixels.
  return {static_cast<float>(Width * dpi / 254), static_cast<float>(Height * dpi / 254)};
}

TdxRectF TdxPrintSheetGeometry::ContentBounds(double dpi) const {
  auto px = [dpi](int tenths) { return static_cast<float>(tenths * dpi / 254); };
  return {px(Margins.Left), px(Margins.Top), px(Width - Margins.Right),
          px(Height - Margins.Bottom)};
}

TdxPrintPlacement TdxPrintPlacement::Calculate(double pageWidth, double pageHeight,
                                               const TdxPrintSheetGeometry& sheet, double dpi,
                                               const TdxPDFViewerPrinterPage& settings) {
  TdxPrintPlacement result;
  TdxRectF content = sheet.ContentBounds(dpi);
  double contentWidth = std::max(0.0f, content.Width()),
         contentHeight = std::max(0.0f, content.Height());
  if (!(pageWidth > 0) || !(pageHeight > 0)) return result;
  // Fit takes the smaller ratio so that both sides fit: a page of 400 x 400 points in 800 x 1000
  // pixels gets min(2, 2.5) = 2. Adjust at 50 % and 144 dpi gives 144 * 50 / 100 / 72 = 1.
  if (settings.ScaleMode == smFit)
    result.Scale = std::min(contentWidth / pageWidth, contentHeight / pageHeight);
  else
    result.Scale = dpi * settings.ScaleFactor() / 100.0 / 72;
  double width = pageWidth * result.Scale, height = pageHeight * result.Scale;
  // Each axis on its own: centred, or at the content's left or top edge (fit
  // to width included, which the vertical choice still governs).
  double left = settings.CenterOnPageH ? content.Left + (contentWidth - width) / 2 : content.Left;
  double top = settings.CenterOnPageV ? content.Top + (contentHeight - height) / 2 : content.Top;
  result.Bounds = TdxRectF(static_cast<float>(left), static_cast<float>(top),
                           static_cast<float>(left + width), static_cast<float>(top + height));
  // Rounded inwards; a tiny page keeps at least its top-left pixel.
  auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  // The 1e-6 absorbs rounding noise: 100.0000000001 stays 100 and does not become 101.
  result.Rect.Left = clampInt(std::ceil(left - 1e-6));
  result.Rect.Top = clampInt(std::ceil(top - 1e-6));
  // Without the max, edges at 10.2 and 10.7 would round to 11 and 10, a negative width; here both
  // become 11.
  result.Rect.Right = std::max(result.Rect.Left, clampInt(std::floor(left + width + 1e-6)));
  result.Rect.Bottom = std::max(result.Rect.Top, clampInt(std::floor(top + height + 1e-6)));
  return result;
}

TdxPrinterOrientation ResolvePrintOrientation(TdxPrinterOrientation orientation, double pageWidth,
                                              double pageHeight) {
  if (orientation != poAuto) return orientation;
  return pageWidth > pageHeight ? poLandscape : poPortrait;
}
