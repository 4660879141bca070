#pragma once

#include <memory>
#include <string>

#include "pdf/document/export_parameters.h"
#include "platform/geometry.h"
#include "platform/gp_bitmap.h"

class TdxPDFDocument;
class TdxPDFPage;
class TdxPDFRenderParameters;
class TdxGPCanvas;
class TdxGPImageHandle;
class IdxProgress;

// Pages of a document as raster images: one page at a width or a zoom
// factor, every page into PNG files of a folder, all pages into one
// multi-page TIFF. Zoom factor 1 is 96 pixels per inch (times the page's
// UserUnit). A page too large for the pixel limit raises EdxPDFException.
class TdxPDFDocumentExport {
 public:
  static std::unique_ptr<TdxGPBitmap> ExportToBitmapBySize(TdxPDFDocument* document, int pageIndex,
                                                           int width,
                                                           TdxTaskCancelCallback cancelCallback,
                                                           TcxRotationAngle angle);
  static std::unique_ptr<TdxGPBitmap> ExportToBitmapByZoomFactor(
      TdxPDFDocument* document, int pageIndex, TcxRotationAngle angle,
      TdxTaskCancelCallback cancelCallback, double zoomFactor);
  // <folder>/<prefix><index>.png for each page from 0; the folder is made
  // when missing. The success of the last page; false without pages. The
  // handler hears the share of pages done.
  static bool ExportToBitmaps(TdxPDFDocument* document, const std::string& folder,
                              const std::string& prefix, TcxRotationAngle angle, double zoomFactor,
                              IdxProgress* handler = nullptr);
  // False when no page could be drawn or the file not written.
  static bool ExportToTIFF(TdxPDFDocument* document, const std::string& fileName,
                           TcxRotationAngle angle, double zoomFactor,
                           IdxProgress* handler = nullptr);
  // Every page as one frame of a multi-page TIFF held by the image (its
  // first frame's pixels, the whole TIFF as its source data). False, and no
  // image, when no page could be drawn.
  static bool ExportToTIFF(TdxPDFDocument* document, std::unique_ptr<TdxGPImageHandle>& image,
                           TcxRotationAngle angle, IdxProgress* handler, double zoomFactor);

  // The render parameters and bitmap size of a page at a fixed width (when
  // width > 0) or at the zoom factor; EdxPDFException beyond the pixel limit.
  static std::unique_ptr<TdxPDFRenderParameters> CreateRenderParameters(
      TdxPDFDocument* document, TdxPDFPage* page, int fixedWidth, double zoomFactor,
      TcxRotationAngle angle, TdxTaskCancelCallback cancelCallback);
  // The page drawn on white into a new bitmap of the parameters' rectangle,
  // under the page's lock.
  static std::unique_ptr<TdxGPBitmap> ExportPage(TdxPDFPage* page,
                                                 TdxPDFRenderParameters& parameters);
  // The page drawn on white onto the canvas (of the parameters' size), under
  // the page's lock; printing draws groups as printed pages are drawn (forms
  // stay vectors).
  static void ExportPage(TdxPDFPage* page, TdxPDFRenderParameters& parameters, TdxGPCanvas& canvas,
                         bool printing);
};
