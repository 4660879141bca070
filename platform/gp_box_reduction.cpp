#include "platform/gp_box_reduction.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

std::unique_ptr<TdxGPBitmap> ReduceByBoxes(const TdxGPBitmap& bitmap, int factorX, int factorY) {
  const int width = bitmap.Width(), height = bitmap.Height();
  factorX = std::clamp(factorX, 1, std::max(1, width));
  factorY = std::clamp(factorY, 1, std::max(1, height));
  const int reducedWidth = (width + factorX - 1) / factorX;
  const int reducedHeight = (height + factorY - 1) / factorY;
  auto reduced = std::make_unique<TdxGPBitmap>(reducedWidth, reducedHeight);
  if (width <= 0 || height <= 0) return reduced;
  bitmap.Flush();
  const unsigned char* source = cairo_image_surface_get_data(bitmap.Surface());
  const int sourceStride = cairo_image_surface_get_stride(bitmap.Surface());
  unsigned char* target = cairo_image_surface_get_data(reduced->Surface());
  const int targetStride = cairo_image_surface_get_stride(reduced->Surface());
  // Sums of the four bytes of every block of one reduced row.
  std::vector<uint64_t> sums(size_t(reducedWidth) * 4);
  for (int row = 0; row < reducedHeight; ++row) {
    std::fill(sums.begin(), sums.end(), 0);
    const int first = row * factorY, last = std::min(height, first + factorY);
    for (int y = first; y < last; ++y) {
      const unsigned char* in = source + int64_t(y) * sourceStride;
      uint64_t* sum = sums.data();
      for (int x = 0; x < width; sum += 4) {
        const int end = std::min(width, x + factorX);
        uint64_t b = 0, g = 0, r = 0, a = 0;
        for (; x < end; ++x, in += 4) b += in[0], g += in[1], r += in[2], a += in[3];
        sum[0] += b, sum[1] += g, sum[2] += r, sum[3] += a;
      }
    }
    unsigned char* out = target + int64_t(row) * targetStride;
    const uint64_t rows = uint64_t(last - first);
    for (int column = 0; column < reducedWidth; ++column) {
      const uint64_t count =
          rows * uint64_t(std::min(width, (column + 1) * factorX) - column * factorX);
      for (int channel = 0; channel < 4; ++channel)
        out[column * 4 + channel] =
            static_cast<unsigned char>((sums[size_t(column) * 4 + channel] + count / 2) / count);
    }
  }
  reduced->MarkDirty();
  return reduced;
}
