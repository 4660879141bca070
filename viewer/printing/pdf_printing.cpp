/*
 * Turns a placement into render parameters and has the page exported, either straight onto the
 * sheet's canvas or into a bitmap that is then laid over the same place. Both ways share
 * CreateParameters, so the angle and user unit count alike in each. PageSize applies the same unit
 * and angle to the size from which the placement is calculated, so the two must change together.
 */
#include "viewer/printing/pdf_printing.h"

#include <algorithm>
#include <cmath>

#include "imaging/imaging_limits.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/document_export.h"
#include "pdf/content/render_parameters.h"
#include "pdf/document/document.h"
#include "pdf/document/model/page_tree.h"
#include "platform/gp_bitmap.h"
#include "platform/gp_bitmap_canvas.h"

namespace {

std::unique_ptr<TdxPDFRenderParameters> CreateParameters(TdxPDFDocument* document, TdxPDFPage* page,
                                                         TcxRotationAngle angle, double scale) {
  auto parameters =
      std::make_unique<TdxPDFRenderParameters>(document ? document->State() : nullptr);
  parameters->Angle = angle;
  // The renderer scales page units; a user unit makes each of them larger.
  parameters->ScaleFactor = static_cast<float>(scale * std::max(1, page->UserUnit()));
  // With a scale of 10 and a user unit of 2 the factor is 20.
  return parameters;
}

}  // namespace

TdxSizeF TdxPDFPrinting::PageSize(TdxPDFPage* page, TcxRotationAngle angle) {
  TdxPointF size = page->Size();
  float unit = static_cast<float>(std::max(1, page->UserUnit()));
  TdxSizeF result{size.X * unit, size.Y * unit};
  // A quarter turn swaps the sides: 612 x 792 with a user unit of 2 becomes 1224 x 1584, and 1584
  // x 1224 when turned.
  if (angle == raPlus90 || angle == raMinus90) std::swap(result.Width, result.Height);
  return result;
}

void TdxPDFPrinting::Export(TdxPDFDocument* document, TdxPDFPage* page, TcxRotationAngle angle,
                            const TdxPrintPlacement& placement, TdxGPCanvas& canvas) {
  // Written as a negated comparison so that a NaN scale is turned away along with zero and
  // negative ones.
  if (!page || !(placement.Scale > 0)) return;
  auto parameters = CreateParameters(document, page, angle, placement.Scale);
  parameters->Rect = placement.Rect;
  parameters->Position =
      TdxPointF(static_cast<float>(placement.Rect.Left), static_cast<float>(placement.Rect.Top));
  TdxPDFDocumentExport::ExportPage(page, *parameters, canvas, true);
}

void TdxPDFPrinting::ExportAsImage(TdxPDFDocument* document, TdxPDFPage* page,
                                   TcxRotationAngle angle, const TdxPrintPlacement& placement,
                                   TdxSizeF sheet, double imageScale, TdxGPCanvas& canvas) {
  if (!page || !(placement.Scale > 0) || !(imageScale > 0)) return;
  // Only the part on the sheet is rendered.
  TdxRect area{std::max(placement.Rect.Left, 0), std::max(placement.Rect.Top, 0),
               std::min(placement.Rect.Right, static_cast<int>(std::ceil(sheet.Width))),
               std::min(placement.Rect.Bottom, static_cast<int>(std::ceil(sheet.Height)))};
  if (area.Right <= area.Left || area.Bottom <= area.Top) return;
  double width = area.Right - area.Left, height = area.Bottom - area.Top;
  double pixels = width * imageScale * height * imageScale;
  // Both sides shrink by the same factor, hence the square root: at four times the limit
  // imageScale is halved.
  if (pixels > TdxPDFContentLimits::MaxBitmapPixels)
    imageScale *= std::sqrt(TdxPDFContentLimits::MaxBitmapPixels / pixels);
  int imageWidth = std::max(1, static_cast<int>(std::lround(width * imageScale))),
      imageHeight = std::max(1, static_cast<int>(std::lround(height * imageScale)));
  if (imageWidth > TdxImagingLimits::MaxBitmapSide || imageHeight > TdxImagingLimits::MaxBitmapSide)
    return;
  // The scale the rounded image really has: a width of 3 at 0.5 rounds to 2 pixels, so sx is
  // 0.667. Using imageScale here would leave the page slightly smaller or larger than its image.
  double sx = imageWidth / width, sy = imageHeight / height;

  auto parameters = CreateParameters(document, page, angle, placement.Scale * sx);
  parameters->Rect = TdxRect{0, 0, imageWidth, imageHeight};
  // The page's corner relative to the cut area. With Rect.Left at -100, area.Left at 0 and sx at
  // 0.5 the page starts at -50, so its first 50 pixels fall outside the image.
  parameters->Position = TdxPointF(static_cast<float>((placement.Rect.Left - area.Left) * sx),
                                   static_cast<float>((placement.Rect.Top - area.Top) * sy));
  // Drawn as printed (annotations by their Print flag), only into pixels.
  auto image = std::make_unique<TdxGPBitmap>(imageWidth, imageHeight, 0xFFFFFFFF);
  {
    TdxGPBitmapCanvas imageCanvas(*image);
    TdxPDFDocumentExport::ExportPage(page, *parameters, imageCanvas, true);
  }
  auto l = static_cast<float>(area.Left), t = static_cast<float>(area.Top),
       r = static_cast<float>(area.Right), b = static_cast<float>(area.Bottom);
  // The three points are the top left, top right and bottom left corners, which stretch the image
  // over the area whatever its pixel size.
  canvas.DrawImage(*image, {TdxPointF(l, t), TdxPointF(r, t), TdxPointF(l, b)},
                   giHighQualityBicubic);
}
