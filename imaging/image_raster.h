#pragma once

#include "imaging/image_data_cache.h"
#include "pdf/base/filters/image_decoder_services.h"

// A decoded image as the renderer draws it: 8-bit blue, green, red, alpha
// per pixel (alpha not premultiplied; 255 where the image has no mask), rows
// top to bottom without padding (stride = width × 4).
struct TdxPDFImageRaster {
  TdxSize FSize;
  TBytes FPixels;
  // Some pixel has alpha below 255 (a mask, a soft mask or a colour key).
  bool FHasAlpha = false;
  // Every pixel is a gray (the image was decoded as one component).
  bool FIsGray = false;

  int64_t Stride() const { return int64_t(FSize.Width) * 4; }
  bool IsEmpty() const { return FSize.Width <= 0 || FSize.Height <= 0; }
};

// Turns what the decoded-image cache hands out, or a row chain, into a raster.
class TdxPDFImageRasterizer {
 public:
  // The image data's rows, read whole (blue-green-red order is asked of the
  // image; gray rows go through the palette). Empty for empty data.
  static TdxPDFImageRaster CreateRaster(const TdxPDFImageData& data);
  // A cache item: the kept raster converted, or a source item's rows read whole.
  static TdxPDFImageRaster CreateRaster(TdxPDFImageDataCacheItem* item);
  // A row chain of the given size (gray, red-green-blue, either with a mask
  // byte), read whole; the image's masks are not applied.
  static TdxPDFImageRaster CreateRaster(const TdxPDFScanlineTransformationResult& chain,
                                        TdxSize size);
  // An image decoded at the size the cache would choose for that device size.
  static TdxPDFImageRaster DecodeImage(IdxPDFDocumentImage* image, TdxSize deviceSize);
};
