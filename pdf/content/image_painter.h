#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/image_data_cache.h"
#include "platform/geometry.h"
#include "platform/gp_canvas.h"

class TdxPDFDocumentImage;
class TdxPDFRenderingInterpreter;

// Draws one image (an image XObject or an inline image) for the renderer:
// the image's unit square through the current matrix, from the decoded rows
// the document's image cache keeps at the device size. The cache item calls
// back with its rows, a kept raster or a source read in bands while drawing;
// one converter turns rows into bitmaps (an image mask's gray into coverage
// in the fill colour, or the alpha through which a pattern paints), placed
// on the image's parallelogram of the canvas.
class TdxPDFImagePainter : public IdxPDFImageCachePainter {
 public:
  TdxPDFImagePainter(TdxPDFRenderingInterpreter& renderer, TdxPDFDocumentImage* image);
  void Draw();

  // IdxPDFImageCachePainter
  void DrawImageCacheItem(TdxPDFImageDataRasterCacheItem* item, const TBytes& data) override;
  void DrawImageCacheItemSection(TdxPDFImageDataSourceCacheItem* item,
                                 IdxPDFImageScanlineSource* source) override;

 private:
  // The image is drawn from rows of this size: interpolation and alpha follow.
  bool Prepare(TdxSize imageSize);
  // A bitmap of decoded rows in the image cache's layouts (gray through the
  // palette, blue-green-red or blue-green-red-alpha at the stride), to be
  // drawn from top to bottom of the image's height (as shares of it):
  // averaged down where that is less than half their size. Null for
  // nothing; opaque when every pixel covers fully (no mask, more than 1 bit a
  // sample).
  std::unique_ptr<TdxGPBitmap> CreateRowsBitmap(const uint8_t* rows, int64_t stride, TdxSize size,
                                                TdxPDFPixelFormat format,
                                                const std::vector<uint32_t>& palette, double top,
                                                double bottom, bool& opaque) const;
  // The whole factors by which rows of the size drawn from top to bottom
  // are reduced: how many times the device pixels they cover each way, at
  // least 1.
  TdxSize ReductionFactors(TdxSize size, double top, double bottom) const;
  // Rows from top to bottom of the image's height (as shares of it) through
  // their part of the parallelogram.
  void DrawPiece(const TdxGPBitmap& bitmap, double top, double bottom, bool opaque, bool banded);
  TdxPointF At(double u, double v) const;
  // The shares of the image's width and height (left, top, right, bottom,
  // within 0..1) that the clip's bounds can show.
  std::array<double, 4> VisibleShares() const;
  // An image decoded larger than a bitmap can be, per side, is decoded and
  // drawn only where the clip can show it: the part is asked of the cache
  // and the corner points move to it. False when nothing shows.
  bool AskVisiblePart(TdxPDFImageParameters& parameters);

  TdxPDFRenderingInterpreter& FRenderer;
  TdxPDFDocumentImage* FImage;
  // The device points of the unit square's top-left, top-right and
  // bottom-left corners, and the device bounds.
  std::array<TdxPointF, 3> FPoints;
  // The corners were moved out to pixel boundaries: the image's own edges
  // need no seam underlay.
  bool FGridFitted = false;
  TdxRectF FBounds;
  TdxSize FDeviceSize;
  TdxSize FImageSize;
  // The size the image is decoded at, when only a part of it is drawn.
  TdxSize FDecodedSize;
  TdxGPInterpolation FInterpolation = giBilinear;
  double FAlpha = 1;
  bool FFullAlpha = true;
  // An image mask filled with a pattern: the mask's coverage is the alpha
  // through which this brush paints.
  std::shared_ptr<const TdxGPBrush> FMaskBrush;
};
