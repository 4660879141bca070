/*
 * Converts image rows to RGB through a colour space and carries an alpha byte along. For each row
 * the source bytes become float components in ReadComponents, which the Lab kind overrides, and
 * TransformRowToRGB turns these into colours. One-component images use a table built at the first
 * row, so the result for a byte must not change afterwards.
 */
#include "pdf/document/resources/color_space_scanline_sources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TdxPDFCIEBasedImageScanlineSource::TdxPDFCIEBasedImageScanlineSource(
    TdxPDFImageScanlineSourcePtr source, TdxPDFCustomColorSpace* colorSpace, int width,
    int sourceComponentCount)
    : TdxPDFImageScanlineSourceDecorator(std::move(source), width),
      FColorSpace(colorSpace),
      FSourceComponentCount(std::max(sourceComponentCount, 0)) {}

void TdxPDFCIEBasedImageScanlineSource::ReadComponents(const uint8_t* pixel,
                                                       float* components) const {
  for (int i = 0; i < FSourceComponentCount; ++i) components[i] = pixel[i] / 255.0f;
}

void TdxPDFCIEBasedImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  ReadSourceScanline();
  const bool alpha = HasAlpha();
  const size_t in = size_t(FSource->GetComponentCount()), out = alpha ? 4 : 3;
  const size_t colorBytes = size_t(FSourceComponentCount);
  // The source row is already consumed here, and the buffer stays untouched. Past this test the
  // pixel size is at least 1, so the division below is valid.
  if (in < colorBytes + (alpha ? 1 : 0) || colorBytes == 0) return;
  const size_t width = std::min(size_t(FSourceWidth), FSourceScanline.size() / in);
  if (colorBytes == 1) {
    if (FTable.empty()) {
      float components[256];
      for (int v = 0; v < 256; ++v) {
        const uint8_t byte = uint8_t(v);
        // With one component per pixel each call writes exactly one float, so the 256 calls fill
        // the array.
        ReadComponents(&byte, &components[v]);
      }
      FTable.resize(256 * 3);
      FColorSpace->TransformRowToRGB(components, 256, FTable.data());
    }
    for (size_t x = 0, o = 0; x < width && o + out <= buffer.size(); ++x, o += out) {
      std::memcpy(&buffer[o], &FTable[size_t(FSourceScanline[x * in]) * 3], 3);
      // Alpha is the last byte of the source pixel: with 4 bytes per pixel, pixel 2 has it at
      // index 11.
      if (alpha) buffer[o + 3] = FSourceScanline[x * in + in - 1];
    }
    return;
  }
  FComponents.resize(width * colorBytes);
  FRGB.resize(width * 3);
  for (size_t x = 0; x < width; ++x)
    ReadComponents(&FSourceScanline[x * in], &FComponents[x * colorBytes]);
  FColorSpace->TransformRowToRGB(FComponents.data(), width, FRGB.data());
  for (size_t x = 0, o = 0; x < width && o + out <= buffer.size(); ++x, o += out) {
    std::memcpy(&buffer[o], &FRGB[x * 3], 3);
    if (alpha) buffer[o + 3] = FSourceScanline[x * in + in - 1];
  }
}

TdxPDFLabColorSpaceImageScanlineSource::TdxPDFLabColorSpaceImageScanlineSource(
    TdxPDFImageScanlineSourcePtr source, TdxPDFCustomColorSpace* colorSpace,
    const std::vector<TdxDoubleRange>& decode, int width)
    : TdxPDFCIEBasedImageScanlineSource(std::move(source), colorSpace, width, 3), FDecode(decode) {}

void TdxPDFLabColorSpaceImageScanlineSource::ReadComponents(const uint8_t* pixel,
                                                            float* components) const {
  for (size_t i = 0; i < 3; ++i) {
    TdxDoubleRange range = i < FDecode.size() ? FDecode[i] : TdxDoubleRange{0, 1};
    // For a range of -100 to 100, byte 0 gives -100, byte 51 gives -60 and byte 255 gives 100.
    double value = range.Min + pixel[i] * (range.Max - range.Min) / 255;
    // Decode may run backwards to invert a component, while std::clamp needs its bounds in order.
    double low = std::min(range.Min, range.Max), high = std::max(range.Min, range.Max);
    components[i] = float(std::isnan(value) ? low : std::clamp(value, low, high));
  }
}
