/*
 * Brings decoded images of several layouts into one form, packed BGRA rows. Each CreateRaster
 * overload allocates the raster first, since its size then drives the copying loops. Image data
 * and cache items are converted by ConvertRows, cache items through a painter they call back,
 * while a row chain is pulled and reordered one row at a time. Refused input gives an empty
 * raster, so callers have to test IsEmpty.
 */
#include "imaging/image_raster.h"

#include <algorithm>

#include "imaging/imaging_limits.h"

namespace {

// Both limits are checked before any memory is taken, and a refused size leaves the raster
// untouched. The products are 64-bit because two int sides can overflow 32 bits: 70000 × 70000 is
// 4,900,000,000.
bool AllocateRaster(TdxPDFImageRaster& raster, TdxSize size) {
  if (size.Width <= 0 || size.Height <= 0 ||
      int64_t(size.Width) * size.Height > TdxImagingLimits::MaxImagePixels ||
      int64_t(size.Width) * size.Height * 4 > TdxImagingLimits::MaxImageRasterBytes)
    return false;
  raster.FSize = size;
  // Starts opaque white, which is what a pixel left unwritten shows.
  raster.FPixels.assign(size_t(size.Width) * size_t(size.Height) * 4, 255);
  return true;
}

// Rows of the cache's layouts (gray with palette, BGR at a stride, BGRA) into BGRA.
void ConvertRows(const uint8_t* data, int64_t stride, TdxPDFPixelFormat format,
                 const std::vector<uint32_t>& palette, TdxPDFImageRaster& raster) {
  const int width = raster.FSize.Width;
  for (int y = 0; y < raster.FSize.Height; ++y) {
    // Steps by the source's own stride, so padding at the end of its rows is skipped.
    const uint8_t* in = data + int64_t(y) * stride;
    uint8_t* out = raster.FPixels.data() + int64_t(y) * raster.Stride();
    for (int x = 0; x < width; ++x, out += 4) {
      switch (format) {
        case pfGray8bit: {
          // Blue is the low byte of a palette entry. An index past the palette's end, or any index
          // without a palette, is its own gray level: 0x80 becomes 0x808080.
          uint32_t color = in[x] < palette.size() ? palette[in[x]] : in[x] * 0x010101u;
          out[0] = uint8_t(color);
          out[1] = uint8_t(color >> 8);
          out[2] = uint8_t(color >> 16);
          out[3] = 255;
          break;
        }
        case pfArgb32bpp:
          std::copy_n(in + x * 4, 4, out);
          break;
        default:
          std::copy_n(in + x * 3, 3, out);
          out[3] = 255;
          break;
      }
    }
  }
  raster.FIsGray = format == pfGray8bit;
  // Only this layout brings its own alpha; the scan visits every fourth byte and stops at the
  // first that is not 255.
  if (format == pfArgb32bpp)
    for (size_t i = 3; i < raster.FPixels.size() && !raster.FHasAlpha; i += 4)
      raster.FHasAlpha = raster.FPixels[i] != 255;
}

}  // namespace

TdxPDFImageRaster TdxPDFImageRasterizer::CreateRaster(const TdxPDFImageData& data) {
  TdxPDFImageRaster raster;
  if (data.IsEmpty() || !AllocateRaster(raster, data.FSize)) return {};
  TBytes rows = TdxPDFImageDataCache::GetImageRaster(data);
  ConvertRows(rows.data(), data.FStride, data.FPixelFormat, data.FPalette, raster);
  return raster;
}

namespace {

// The item's rows, kept or read whole from its source, into the raster.
class TRasterPainter : public IdxPDFImageCachePainter {
 public:
  explicit TRasterPainter(TdxPDFImageRaster& raster) : FRaster(raster) {}
  void DrawImageCacheItem(TdxPDFImageDataRasterCacheItem* item, const TBytes& data) override {
    // Too few bytes would make ConvertRows read past their end. FRaster refers to the caller's
    // raster, so clearing it makes CreateRaster return an empty one.
    if (data.size() < size_t(item->CalculateBufferSize())) {
      FRaster = {};
      return;
    }
    ConvertRows(data.data(), item->Stride(), item->PixelFormat(), item->Palette(), FRaster);
  }
  void DrawImageCacheItemSection(TdxPDFImageDataSourceCacheItem* item,
                                 IdxPDFImageScanlineSource* source) override {
    TBytes rows(size_t(item->CalculateBufferSize()));
    source->FillBuffer(rows, item->Size().Height);
    ConvertRows(rows.data(), item->Stride(), item->PixelFormat(), item->Palette(), FRaster);
  }

 private:
  TdxPDFImageRaster& FRaster;
};

}  // namespace

TdxPDFImageRaster TdxPDFImageRasterizer::CreateRaster(TdxPDFImageDataCacheItem* item) {
  TdxPDFImageRaster raster;
  if (!item || !AllocateRaster(raster, item->Size())) return {};
  TRasterPainter painter(raster);
  item->DrawImage(&painter);
  return raster;
}

TdxPDFImageRaster TdxPDFImageRasterizer::CreateRaster(
    const TdxPDFScanlineTransformationResult& chain, TdxSize size) {
  TdxPDFImageRaster raster;
  if (chain.IsNull() || !chain.FScanlineSource || !AllocateRaster(raster, size)) return {};
  IdxPDFImageScanlineSource& source = *chain.FScanlineSource;
  const int components = source.GetComponentCount();
  const bool alpha = source.HasAlpha();
  // Colour components without the mask byte: four with alpha leave 3 and are accepted, four
  // without alpha are refused before any row is read.
  const int color = components - (alpha ? 1 : 0);
  if (color != 1 && color != 3) return {};
  TBytes row(size_t(size.Width) * size_t(components));
  for (int y = 0; y < size.Height; ++y) {
    source.ReadNextScanline(row);
    uint8_t* out = raster.FPixels.data() + int64_t(y) * raster.Stride();
    for (int x = 0; x < size.Width; ++x, out += 4) {
      const uint8_t* in = &row[size_t(x) * size_t(components)];
      // Red-green-blue is reversed into blue-green-red; a gray sample is repeated in all three.
      // The mask byte follows the colour, at in[color].
      out[0] = in[color == 3 ? 2 : 0];
      out[1] = in[color == 3 ? 1 : 0];
      out[2] = in[0];
      out[3] = alpha ? in[color] : 255;
      raster.FHasAlpha = raster.FHasAlpha || out[3] != 255;
    }
  }
  raster.FIsGray = color == 1;
  return raster;
}

TdxPDFImageRaster TdxPDFImageRasterizer::DecodeImage(IdxPDFDocumentImage* image,
                                                     TdxSize deviceSize) {
  if (!image) return {};
  TdxPDFImageParameters parameters =
      image->GetImageParameters(TdxPDFImageParameters::Create(deviceSize, true, true));
  return CreateRaster(image->GetImageData(parameters, true));
}
