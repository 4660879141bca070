/*
 * Shrinks an image by summing blocks of source pixels and dividing each sum by the number of
 * pixels in it. ReduceByBoxes goes through the source in bands of factorY rows; AddRow adds each
 * row of a band to one shared line of sums, and after the band the averages become one row of the
 * result. Working memory is therefore one line of sums, whatever the height of the source.
 */
#include "platform/gp_box_reduction.h"

#include <cairo.h>

#include <algorithm>
#include <array>

#include "platform/gp_premultiplied.h"

namespace {

// Adds one row to the sums of its blocks (four bytes each: blue, green,
// red, alpha, premultiplied); pixel(x) gives the premultiplied ARGB value.
template <typename TPixel>
void AddRow(int width, int factor, uint64_t* sums, TPixel pixel) {
  // The inner loop moves x on, the outer one the block: width 10 and factor 4 give pixels 0-3, 4-7
  // and 8-9. The sums are added to, not set, so the caller clears them between bands.
  for (int x = 0; x < width; sums += 4) {
    const int end = std::min(width, x + factor);
    uint64_t b = 0, g = 0, r = 0, a = 0;
    for (; x < end; ++x) {
      const uint32_t value = pixel(x);
      b += value & 0xFF, g += value >> 8 & 0xFF, r += value >> 16 & 0xFF, a += value >> 24;
    }
    sums[0] += b, sums[1] += g, sums[2] += r, sums[3] += a;
  }
}

}  // namespace

std::unique_ptr<TdxGPBitmap> ReduceByBoxes(int width, int height, TdxGPPixelFormat format,
                                           const uint8_t* data, int stride,
                                           const std::vector<TdxAlphaColor>& palette, int factorX,
                                           int factorY) {
  // A factor of zero or less becomes 1, and one beyond the side becomes the side. The inner max
  // keeps the upper bound from falling below 1, which std::clamp does not allow.
  factorX = std::clamp(factorX, 1, std::max(1, width));
  factorY = std::clamp(factorY, 1, std::max(1, height));
  // Rounded up so that a partial last block gets its own pixel: 10 pixels by 4 make 3.
  const int reducedWidth = (width + factorX - 1) / factorX;
  const int reducedHeight = (height + factorY - 1) / factorY;
  auto reduced = std::make_unique<TdxGPBitmap>(reducedWidth, reducedHeight);
  if (!data || width <= 0 || height <= 0) return reduced;
  // All 256 entries are filled for indexed formats, so any index byte is valid even with a short
  // palette, and each colour is premultiplied once.
  std::array<uint32_t, 256> colors{};
  if (format == gpf1bppIndexed || format == gpf8bppIndexed)
    for (size_t i = 0; i < colors.size(); ++i)
      colors[i] = TdxGPPremultiplied::FromColor(i < palette.size() ? palette[i] : 0xFF000000u);
  unsigned char* target = cairo_image_surface_get_data(reduced->Surface());
  const int targetStride = cairo_image_surface_get_stride(reduced->Surface());
  std::vector<uint64_t> sums(size_t(reducedWidth) * 4);
  for (int row = 0; row < reducedHeight; ++row) {
    std::fill(sums.begin(), sums.end(), 0);
    const int first = row * factorY, last = std::min(height, first + factorY);
    for (int y = first; y < last; ++y) {
      const uint8_t* in = data + int64_t(y) * stride;
      switch (format) {
        case gpf1bppIndexed:
          AddRow(width, factorX, sums.data(),
                 [&](int x) { return colors[in[x / 8] >> (7 - x % 8) & 1]; });
          break;
        case gpf8bppIndexed:
          AddRow(width, factorX, sums.data(), [&](int x) { return colors[in[x]]; });
          break;
        case gpf24bppRGB:
          AddRow(width, factorX, sums.data(), [&](int x) {
            return dxMakeAlphaColor(255, in[x * 3 + 2], in[x * 3 + 1], in[x * 3]);
          });
          break;
        case gpf32bppARGB:
          AddRow(width, factorX, sums.data(), [&](int x) {
            return TdxGPPremultiplied::FromColor(
                dxMakeAlphaColor(in[x * 4 + 3], in[x * 4 + 2], in[x * 4 + 1], in[x * 4]));
          });
          break;
      }
    }
    uint32_t* out = reinterpret_cast<uint32_t*>(target + int64_t(row) * targetStride);
    const uint64_t rows = uint64_t(last - first);
    for (int column = 0; column < reducedWidth; ++column) {
      // Only pixels really added count: for width 10 and factor 4, column 2 has 10 - 8 = 2 pixels
      // in each row.
      const uint64_t count =
          rows * uint64_t(std::min(width, (column + 1) * factorX) - column * factorX);
      const uint64_t* sum = sums.data() + size_t(column) * 4;
      // Half the count rounds to nearest: a sum of 6 over 4 gives (6 + 2) / 4 = 2. No average
      // passes 255, so the shifts below cannot overlap.
      auto average = [&](int channel) { return uint32_t((sum[channel] + count / 2) / count); };
      out[column] = average(3) << 24 | average(2) << 16 | average(1) << 8 | average(0);
    }
  }
  reduced->MarkDirty();
  return reduced;
}
