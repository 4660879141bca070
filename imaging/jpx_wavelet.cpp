#include "imaging/jpx_wavelet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRowsPerChunk = 32;
// Columns are filtered kLanes at a time, side by side, to keep the memory
// access local and the loops vectorised.
constexpr int kLanes = 16;
constexpr int kColumnsPerChunk = 4 * kLanes;

// Integer coefficients are held within this bound, so that the lifting sums
// cannot overflow; only damaged data comes near it.
constexpr int32_t kIntegerBound = 1 << 28;

inline int32_t ToInteger(float value) {
  if (!(value > -float(kIntegerBound))) return -kIntegerBound;  // NaN too
  if (value > float(kIntegerBound)) return kIntegerBound;
  return int32_t(value);
}

// std::floor without the library call.
inline float Floor(float value) {
  if (!(std::fabs(value) < 8388608.0f)) return value;  // whole already, or NaN
  const float truncated = float(int32_t(value));
  return truncated > value ? truncated - 1 : truncated;
}

// One lifting step over the samples of one parity (0 even, 1 odd, absolute)
// at buffer positions [from, to): sample = step(sample, left, right).
template <typename T, typename TStep>
void Lift(T* buffer, int lanes, int parity, int wanted, int from, int to, TStep step) {
  int j = from;
  if (((j + parity) & 1) != wanted) ++j;
  for (; j < to; j += 2) {
    T* s = buffer + size_t(j) * lanes;
    const T* left = s - lanes;
    const T* right = s + lanes;
    for (int lane = 0; lane < lanes; ++lane) s[lane] = step(s[lane], left[lane], right[lane]);
  }
}

// The part of a band row that a resolution row reads: its samples, or none.
struct TBandRow {
  const float* Data = nullptr;
  int Width = 0;
  float At(int x) const { return x < Width ? Data[x] : 0.0f; }
};

TBandRow RowOf(const TdxJPXSubBandCoefficients& band, int y) {
  if (y >= band.Height || band.Width <= 0) return {};
  return {&band.Data[size_t(y) * band.Width], band.Width};
}

}  // namespace

template <typename T>
void TdxJPXWaveletLevel::Extend(T* buffer, int n, int lanes) {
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

template void TdxJPXWaveletLevel::Extend<float>(float*, int, int);
template void TdxJPXWaveletLevel::Extend<int32_t>(int32_t*, int, int);

TdxJPXWaveletLevel::TdxJPXWaveletLevel(bool reversible, bool integer,
                                       const TdxJPXSubBandCoefficients& ll,
                                       const TdxJPXSubBandCoefficients& hl,
                                       const TdxJPXSubBandCoefficients& lh,
                                       const TdxJPXSubBandCoefficients& hh, int64_t x0, int64_t y0,
                                       int width, int height)
    : FReversible(reversible), FLL(&ll), FHL(&hl), FLH(&lh), FHH(&hh) {
  // A lone sample at an odd position is halved, which leaves whole numbers.
  FInteger = reversible && integer && !(width == 1 && (x0 & 1)) && !(height == 1 && (y0 & 1));
  FResult.X0 = x0;
  FResult.Y0 = y0;
  FResult.Width = std::max(width, 0);
  FResult.Height = std::max(height, 0);
  FResult.Data.resize(size_t(FResult.Width) * FResult.Height);
}

int TdxJPXWaveletLevel::RowChunkCount() const {
  return FResult.Width > 0 ? (FResult.Height + kRowsPerChunk - 1) / kRowsPerChunk : 0;
}

int TdxJPXWaveletLevel::ColumnChunkCount() const {
  return FResult.Height > 0 ? (FResult.Width + kColumnsPerChunk - 1) / kColumnsPerChunk : 0;
}

void TdxJPXWaveletLevel::RunRowChunk(int chunk) {
  const int pad = FExtendSampleCount;
  const int width = FResult.Width;
  const int64_t x0 = FResult.X0, y0 = FResult.Y0;
  const int yEnd = std::min(FResult.Height, (chunk + 1) * kRowsPerChunk);
  std::vector<float> buffer(size_t(width) + 2 * pad);
  std::vector<int32_t> integers(FInteger ? buffer.size() : 0);
  for (int y = chunk * kRowsPerChunk; y < yEnd; ++y) {
    const bool lowRow = ((y0 + y) & 1) == 0;
    const TBandRow even = RowOf(lowRow ? *FLL : *FLH, y / 2);
    const TBandRow odd = RowOf(lowRow ? *FHL : *FHH, y / 2);
    // Low samples where the absolute column is even.
    const TBandRow& first = (x0 & 1) == 0 ? even : odd;
    const TBandRow& second = (x0 & 1) == 0 ? odd : even;
    float* samples = buffer.data() + pad;
    for (int x = 0; x + 1 < width; x += 2) {
      samples[x] = first.At(x / 2);
      samples[x + 1] = second.At(x / 2);
    }
    if (width & 1) samples[width - 1] = first.At(width / 2);
    float* row = &FResult.Data[size_t(y) * width];
    if (width == 1) {
      row[0] = (x0 & 1) ? samples[0] / 2 : samples[0];
    } else if (FInteger) {
      for (int x = 0; x < width; ++x) integers[size_t(pad + x)] = ToInteger(samples[x]);
      Extend(integers.data(), width, 1);
      FilterIntegers(integers.data(), width, 1, int(x0 & 1));
      for (int x = 0; x < width; ++x) row[x] = float(integers[size_t(pad + x)]);
    } else {
      Extend(buffer.data(), width, 1);
      Filter(buffer.data(), width, 1, int(x0 & 1));
      std::copy_n(samples, width, row);
    }
  }
}

void TdxJPXWaveletLevel::RunColumnChunk(int chunk) {
  const int pad = FExtendSampleCount;
  const int width = FResult.Width, height = FResult.Height;
  const int parity = int(FResult.Y0 & 1);
  float* data = FResult.Data.data();
  const int xEnd = std::min(width, (chunk + 1) * kColumnsPerChunk);
  if (height == 1) {
    if (parity)
      for (int x = chunk * kColumnsPerChunk; x < xEnd; ++x) data[x] /= 2;
    return;
  }
  std::vector<float> buffer(FInteger ? 0 : (size_t(height) + 2 * pad) * kLanes);
  std::vector<int32_t> integers(FInteger ? (size_t(height) + 2 * pad) * kLanes : 0);
  for (int x0 = chunk * kColumnsPerChunk; x0 < xEnd; x0 += kLanes) {
    const int lanes = std::min(kLanes, xEnd - x0);
    if (FInteger) {
      for (int y = 0; y < height; ++y) {
        const float* source = data + size_t(y) * width + x0;
        int32_t* target = integers.data() + size_t(pad + y) * lanes;
        for (int lane = 0; lane < lanes; ++lane) target[lane] = ToInteger(source[lane]);
      }
      Extend(integers.data(), height, lanes);
      FilterIntegers(integers.data(), height, lanes, parity);
      for (int y = 0; y < height; ++y) {
        const int32_t* source = integers.data() + size_t(pad + y) * lanes;
        float* target = data + size_t(y) * width + x0;
        for (int lane = 0; lane < lanes; ++lane) target[lane] = float(source[lane]);
      }
    } else {
      for (int y = 0; y < height; ++y)
        std::copy_n(data + size_t(y) * width + x0, lanes, buffer.data() + size_t(pad + y) * lanes);
      Extend(buffer.data(), height, lanes);
      Filter(buffer.data(), height, lanes, parity);
      for (int y = 0; y < height; ++y)
        std::copy_n(buffer.data() + size_t(pad + y) * lanes, lanes, data + size_t(y) * width + x0);
    }
  }
}

void TdxJPXWaveletLevel::FilterIntegers(int32_t* buffer, int n, int lanes, int parity) const {
  // Buffer position j holds absolute sample parity (parity + j) because the
  // extension is even (4 samples). The shifts are floor divisions.
  const int length = n + 2 * FExtendSampleCount;
  Lift(buffer, lanes, parity, 0, 1, length - 1,
       [](int32_t y, int32_t l, int32_t r) { return y - ((l + r + 2) >> 2); });
  Lift(buffer, lanes, parity, 1, 2, length - 2,
       [](int32_t y, int32_t l, int32_t r) { return y + ((l + r) >> 1); });
}

void TdxJPXWaveletLevel::Filter(float* buffer, int n, int lanes, int parity) const {
  const int length = n + 2 * FExtendSampleCount;
  if (FReversible) {
    Lift(buffer, lanes, parity, 0, 1, length - 1,
         [](float y, float l, float r) { return y - Floor((l + r + 2) / 4); });
    Lift(buffer, lanes, parity, 1, 2, length - 2,
         [](float y, float l, float r) { return y + Floor((l + r) / 2); });
    return;
  }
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
