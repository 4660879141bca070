/*
 * Draws document pages into bitmaps or onto a caller's canvas, and writes them out as PNG files or
 * a multi-page TIFF. Each bitmap export first turns a width or a zoom factor into checked render
 * parameters, then lets a graphics device draw the page into a new white bitmap. The PNG path
 * saves one page at a time, while both TIFF paths collect the frames of the document before
 * saving. Progress is reported per page, and the TIFF paths turn a failed run into a false result.
 */
#include "pdf/content/document_export.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "imaging/imaging_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/document.h"
#include "pdf/document/document_state.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/gp_image_handle.h"
#include "platform/progress_helper.h"
#include "platform/scope_exit.h"
#include "platform/temporary_folder.h"

namespace {

// Null when the document has no catalog or page tree; the index itself is passed on unchecked to
// the page tree.
TdxPDFPage* GetPage(TdxPDFDocument* document, int pageIndex) {
  if (!document || !document->Catalog() || !document->Catalog()->Pages()) return nullptr;
  return document->Catalog()->Pages()->GetPage(pageIndex);
}

}  // namespace

// The page must not be null, though the document may be. A positive fixedWidth takes precedence
// and zoomFactor is then ignored. Throws EdxPDFException when the resulting size is beyond the
// limits.
std::unique_ptr<TdxPDFRenderParameters> TdxPDFDocumentExport::CreateRenderParameters(
    TdxPDFDocument* document, TdxPDFPage* page, int fixedWidth, double zoomFactor,
    TcxRotationAngle angle, TdxTaskCancelCallback cancelCallback) {
  auto parameters =
      std::make_unique<TdxPDFRenderParameters>(document ? document->State() : nullptr);
  TdxPointF size = page->Size();
  double pageWidth = size.X, pageHeight = size.Y;
  double width, height, scale;
  if (fixedWidth > 0) {
    // Height follows the page's proportions: a 612 x 792 page at width 1000 gets scale 1.634 and
    // height 1294. A page without width gets scale 0, which the check below refuses.
    scale = pageWidth > 0 ? fixedWidth / pageWidth : 0;
    width = fixedWidth;
    height = pageWidth > 0 ? std::nearbyint(fixedWidth * pageHeight / pageWidth) : 0;
  } else {
    // Page units are 1/72 inch and pixels 1/96, so a 612 x 792 page with user unit 1 and zoom 1
    // becomes 816 x 1056.
    scale = page->UserUnit() * zoomFactor * 96 / 72;
    width = std::trunc(pageWidth * scale);
    height = std::trunc(pageHeight * scale);
  }
  // A quarter turn exchanges the sides of the bitmap only; the scale was computed from the
  // unrotated page and stays valid.
  if (angle == raPlus90 || angle == raMinus90) std::swap(width, height);
  // 64-bit and NaN-safe: a size the limits refuse never reaches an allocation.
  if (!(width >= 1)) width = 1;
  if (!(height >= 1)) height = 1;
  // Checked while the sizes are still doubles, because converting an oversized one to int below
  // would be undefined. The product needs its own test, since two sides within the limit can still
  // make too many pixels.
  if (!(scale > 0) || !std::isfinite(scale) || width > TdxImagingLimits::MaxBitmapSide ||
      height > TdxImagingLimits::MaxBitmapSide ||
      width * height > TdxPDFContentLimits::MaxBitmapPixels)
    throw EdxPDFException("The page is too large to be drawn at this size.");
  parameters->ScaleFactor = static_cast<float>(scale);
  parameters->Rect = TdxRect{0, 0, static_cast<int>(width), static_cast<int>(height)};
  parameters->Angle = angle;
  parameters->CancelCallback = std::move(cancelCallback);
  return parameters;
}

std::unique_ptr<TdxGPBitmap> TdxPDFDocumentExport::ExportPage(TdxPDFPage* page,
                                                              TdxPDFRenderParameters& parameters) {
  if (!page || parameters.IsCanceled()) return nullptr;
  // White from the start: one pass over the pixels instead of a clear and a fill.
  auto bitmap =
      std::make_unique<TdxGPBitmap>(parameters.Rect.Right - parameters.Rect.Left,
                                    parameters.Rect.Bottom - parameters.Rect.Top, 0xFFFFFFFF);
  // The parameters only borrow the bitmap for the drawing; the pointer is cleared afterwards
  // because the caller becomes the owner and may free it first.
  parameters.Bitmap = bitmap.get();
  TdxPDFGraphicsDevice device(true);
  device.ExportPage(page, &parameters);
  parameters.Bitmap = nullptr;
  return bitmap;
}

void TdxPDFDocumentExport::ExportPage(TdxPDFPage* page, TdxPDFRenderParameters& parameters,
                                      TdxGPCanvas& canvas, bool printing) {
  if (!page || parameters.IsCanceled()) return;
  parameters.Canvas = &canvas;
  TdxPDFGraphicsDevice device;
  device.SetPrinting(printing);
  // Detaches the caller's canvas even when the drawing throws, so reused parameters don't point at
  // a canvas that is gone.
  TdxScopeExit detach([&] { parameters.Canvas = nullptr; });
  device.ExportPage(page, &parameters);
}

std::unique_ptr<TdxGPBitmap> TdxPDFDocumentExport::ExportToBitmapBySize(
    TdxPDFDocument* document, int pageIndex, int width, TdxTaskCancelCallback cancelCallback,
    TcxRotationAngle angle) {
  TdxPDFPage* page = GetPage(document, pageIndex);
  if (!page) return nullptr;
  // The lower bound of 1 keeps a zero or negative width in the fixed-width branch; otherwise the
  // zoom branch would run with factor 0 and throw.
  auto parameters = CreateRenderParameters(document, page, std::max(width, 1), 0, angle,
                                           std::move(cancelCallback));
  return ExportPage(page, *parameters);
}

std::unique_ptr<TdxGPBitmap> TdxPDFDocumentExport::ExportToBitmapByZoomFactor(
    TdxPDFDocument* document, int pageIndex, TcxRotationAngle angle,
    TdxTaskCancelCallback cancelCallback, double zoomFactor) {
  TdxPDFPage* page = GetPage(document, pageIndex);
  if (!page) return nullptr;
  auto parameters =
      CreateRenderParameters(document, page, 0, zoomFactor, angle, std::move(cancelCallback));
  return ExportPage(page, *parameters);
}

namespace {

int PageCount(TdxPDFDocument* document) {
  return document && document->Catalog() && document->Catalog()->Pages()
             ? document->Catalog()->Pages()->Count()
             : 0;
}

// Every page drawn at the zoom factor, one progress task each; pages that
// fail to draw are left out. Errors other than out of memory end the run.
std::vector<std::unique_ptr<TdxGPBitmap>> ExportFrames(TdxPDFDocument* document,
                                                       TcxRotationAngle angle, double zoomFactor,
                                                       IdxProgress* handler) {
  std::vector<std::unique_ptr<TdxGPBitmap>> pages;
  const int count = PageCount(document);
  TdxProgressHelper progress(handler, document);
  progress.BeginStage(count);
  // A failed run drops the frames collected so far, so SaveFrames sees an empty list and no
  // partial TIFF is written.
  if (!TdxPDFUtils::RunOptional([&] {
        for (int i = 0; i < count; ++i) {
          auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(document, i, angle,
                                                                         nullptr, zoomFactor);
          // A skipped page leaves no gap: if page 1 of pages 0 to 2 gives no bitmap, page 2
          // becomes the second frame.
          if (bitmap) pages.push_back(std::move(bitmap));
          progress.NextTask();
        }
      }))
    pages.clear();
  progress.EndStage();
  return pages;
}

bool SaveFrames(const std::vector<std::unique_ptr<TdxGPBitmap>>& pages,
                const std::string& fileName) {
  // Nothing drawn is a failure, not an empty success.
  if (pages.empty()) return false;
  std::vector<const TdxGPBitmap*> frames;
  // Borrowed pointers: the bitmaps stay owned by the caller's list, which must outlive the save.
  for (const auto& page : pages) frames.push_back(page.get());
  return TdxGPBitmap::SaveToTIFF(fileName, frames);
}

}  // namespace

bool TdxPDFDocumentExport::ExportToBitmaps(TdxPDFDocument* document, const std::string& folder,
                                           const std::string& prefix, TcxRotationAngle angle,
                                           double zoomFactor, IdxProgress* handler) {
  // An existing folder is accepted; a failure to create one throws before the progress stage
  // begins.
  std::filesystem::create_directories(folder);
  const int count = PageCount(document);
  TdxProgressHelper progress(handler, document);
  progress.BeginStage(count);
  bool result = false;
  try {
    for (int i = 0; i < count; ++i) {
      // The bitmap is freed at the end of each round, so memory stays at one page however long the
      // document is. Files are numbered by the zero-based page index: prefix "p" starts with
      // p0.png.
      std::unique_ptr<TdxGPBitmap> bitmap =
          ExportToBitmapByZoomFactor(document, i, angle, nullptr, zoomFactor);
      result =
          bitmap &&
          bitmap->SaveToPNG(
              (std::filesystem::path(folder) / (prefix + std::to_string(i) + ".png")).string());
      progress.NextTask();
    }
  } catch (...) {
    // The stage ends however the pages went.
    progress.EndStage();
    throw;
  }
  progress.EndStage();
  return result;
}

bool TdxPDFDocumentExport::ExportToTIFF(TdxPDFDocument* document, const std::string& fileName,
                                        TcxRotationAngle angle, double zoomFactor,
                                        IdxProgress* handler) {
  // Holds the bitmaps of all drawn pages at once, so memory grows with the page count and the
  // square of the zoom.
  return SaveFrames(ExportFrames(document, angle, zoomFactor, handler), fileName);
}

bool TdxPDFDocumentExport::ExportToTIFF(TdxPDFDocument* document,
                                        std::unique_ptr<TdxGPImageHandle>& image,
                                        TcxRotationAngle angle, IdxProgress* handler,
                                        double zoomFactor) {
  // Cleared first, so a caller's earlier image never survives a failed export.
  image.reset();
  if (!TdxPDFUtils::RunOptional([&] {
        // The frames go through a private file: the TIFF writer writes files.
        TTemporaryFolder folder("qvpdf-tiff-");
        const std::string fileName = folder.Path() + "pages.tif";
        // Leaving here raises no error, so the result is judged by the image pointer at the end
        // and not by the run's outcome alone.
        if (!SaveFrames(ExportFrames(document, angle, zoomFactor, handler), fileName)) return;
        std::ifstream file(fileName, std::ios::binary);
        TBytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::unique_ptr<TdxGPImageHandle> result = TdxGPImageHandle::LoadFromBytes(data);
        // The bytes are moved only after loading has read them, and the image is handed out only
        // once its source is attached.
        result->SetSource(dxImageTiff, std::move(data));
        image = std::move(result);
      }))
    image.reset();
  return image != nullptr;
}
