#include "imaging/jpx_wavelet.h"

#include <algorithm>
#include <cmath>

TdxJPXSubBandCoefficients TdxJPXSubBandCoefficients::Interleave(const TdxJPXSubBandCoefficients& ll,
                                                                const TdxJPXSubBandCoefficients& hl,
                                                                const TdxJPXSubBandCoefficients& lh,
                                                                const TdxJPXSubBandCoefficients& hh,
                                                                int64_t x0, int64_t y0, int width,
                                                                int height) {
  TdxJPXSubBandCoefficients result;
  result.X0 = x0;
  result.Y0 = y0;
  result.Width = width;
  result.Height = height;
  result.Data.assign(size_t(width) * height, 0.0f);
  for (int y = 0; y < height; ++y) {
    const bool lowRow = ((y0 + y) & 1) == 0;
    const TdxJPXSubBandCoefficients& even = lowRow ? ll : lh;
    const TdxJPXSubBandCoefficients& odd = lowRow ? hl : hh;
    float* row = &result.Data[size_t(y) * width];
    for (int x = 0; x < width; ++x) row[x] = (((x0 + x) & 1) == 0 ? even : odd).At(x / 2, y / 2);
  }
  return result;
}

void TdxJPXDiscreteWaveletTransformation::Extend(float* buffer, int n, int lanes) {
  const int pad = FExtendSampleCount;
  const int period = 2 * (n - 1);
  auto source = [&](int k) {
    int m = k % period;
    if (m < 0) m += period;
    return m >= n ? period - m : m;
  };
  for (int k = -pad; k < 0; ++k)
    std::copy_n(buffer + size_t(pad + source(k)) * lanes, lanes, buffer + size_t(pad + k) * lanes);
  for (int k = n; k < n + pad; ++k)
    std::copy_n(buffer + size_t(pad + source(k)) * lanes, lanes, buffer + size_t(pad + k) * lanes);
}

void TdxJPXDiscreteWaveletTransformation::Transform(TdxJPXSubBandCoefficients& c) const {
  const int pad = FExtendSampleCount;
  const int width = c.Width, height = c.Height;
  // Rows.
  if (width > 1) {
    std::vector<float> buffer(size_t(width) + 2 * pad);
    for (int y = 0; y < height; ++y) {
      float* row = &c.Data[size_t(y) * width];
      std::copy_n(row, width, buffer.data() + pad);
      Extend(buffer.data(), width, 1);
      Filter(buffer.data(), width, 1, int(c.X0 & 1));
      std::copy_n(buffer.data() + pad, width, row);
    }
  } else if (width == 1 && (c.X0 & 1)) {
    for (float& value : c.Data) value /= 2;
  }
  // Columns, several at a time to keep the memory access local.
  constexpr int kLanes = 16;
  if (height > 1) {
    std::vector<float> buffer((size_t(height) + 2 * pad) * kLanes);
    for (int x0 = 0; x0 < width; x0 += kLanes) {
      const int lanes = std::min(kLanes, width - x0);
      for (int y = 0; y < height; ++y)
        std::copy_n(&c.Data[size_t(y) * width + x0], lanes,
                    buffer.data() + size_t(pad + y) * lanes);
      Extend(buffer.data(), height, lanes);
      Filter(buffer.data(), height, lanes, int(c.Y0 & 1));
      for (int y = 0; y < height; ++y)
        std::copy_n(buffer.data() + size_t(pad + y) * lanes, lanes,
                    &c.Data[size_t(y) * width + x0]);
    }
  } else if (height == 1 && (c.Y0 & 1)) {
    for (float& value : c.Data) value /= 2;
  }
}

namespace {

// One lifting step over the samples of one parity (0 even, 1 odd, absolute)
// at buffer positions [from, to): sample += factor × (left + right), or the
// 5-3 rounding when factor is not used.
template <typename TStep>
void Lift(float* buffer, int lanes, int parity, int wanted, int from, int to, TStep step) {
  int j = from;
  if (((j + parity) & 1) != wanted) ++j;
  for (; j < to; j += 2) {
    float* s = buffer + size_t(j) * lanes;
    const float* left = s - lanes;
    const float* right = s + lanes;
    for (int lane = 0; lane < lanes; ++lane) s[lane] = step(s[lane], left[lane], right[lane]);
  }
}

}  // namespace

void TdxJPXReversibleDiscreteWaveletTransformation::Filter(float* buffer, int n, int lanes,
                                                           int parity) const {
  // Buffer position j holds absolute sample parity (parity + j) because the
  // extension is even (4 samples).
  const int length = n + 2 * FExtendSampleCount;
  Lift(buffer, lanes, parity, 0, 1, length - 1,
       [](float y, float l, float r) { return y - std::floor((l + r + 2) / 4); });
  Lift(buffer, lanes, parity, 1, 2, length - 2,
       [](float y, float l, float r) { return y + std::floor((l + r) / 2); });
}

void TdxJPXIrreversibleDiscreteWaveletTransformation::Filter(float* buffer, int n, int lanes,
                                                             int parity) const {
  const int length = n + 2 * FExtendSampleCount;
  constexpr float kLowScale = 1.230174104914001f, kHighScale = 0.8128930661159608711f;
  for (int j = 0; j < length; ++j) {
    const float scale = ((j + parity) & 1) ? kHighScale : kLowScale;
    float* s = buffer + size_t(j) * lanes;
    for (int lane = 0; lane < lanes; ++lane) s[lane] *= scale;
  }
  auto step = [](float factor) {
    return [factor](float y, float l, float r) { return y - factor * (l + r); };
  };
  Lift(buffer, lanes, parity, 0, 1, length - 1, step(0.443506852043971f));
  Lift(buffer, lanes, parity, 1, 2, length - 2, step(0.882911075530934f));
  Lift(buffer, lanes, parity, 0, 3, length - 3, step(-0.052980118572961f));
  Lift(buffer, lanes, parity, 1, 4, length - 4, step(-1.586134342059924f));
}
