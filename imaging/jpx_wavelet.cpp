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

// Bounded first, so that NaN and huge values convert too (to a bound).
inline int32_t ToInteger(float value) {
  return int32_t(std::min(float(kIntegerBound), std::max(-float(kIntegerBound), value)));
}

// std::floor without the library call.
inline float WaveletFloor(float value) {
  if (!(std::fabs(value) < 8388608.0f)) return value;  // whole already, or NaN
  const float truncated = float(int32_t(value));
  return truncated > value ? truncated - 1 : truncated;
}

// One lifting step over the samples of one parity (0 even, 1 odd, absolute)
// at buffer positions [from, to): sample = step(sample, left, right). Lanes,
// when not 0, is the lane count known to the compiler, which vectorises.
template <int Lanes, typename T, typename TStep>
void LiftLanes(T* buffer, int lanes, int parity, int wanted, int from, int to, TStep step) {
  const int count = Lanes ? Lanes : lanes;
  int j = from;
  if (((j + parity) & 1) != wanted) ++j;
  for (; j < to; j += 2) {
    T* s = buffer + size_t(j) * count;
    const T* left = s - count;
    const T* right = s + count;
    for (int lane = 0; lane < count; ++lane) s[lane] = step(s[lane], left[lane], right[lane]);
  }
}

template <typename T, typename TStep>
void Lift(T* buffer, int lanes, int parity, int wanted, int from, int to, TStep step) {
  if (lanes == 8)
    LiftLanes<8>(buffer, lanes, parity, wanted, from, to, step);
  else if (lanes == 16)
    LiftLanes<16>(buffer, lanes, parity, wanted, from, to, step);
  else
    LiftLanes<0>(buffer, lanes, parity, wanted, from, to, step);
}

// Rows are filtered kRowLanes at a time, side by side like the columns.
constexpr int kRowLanes = 8;

// Copies `count` values, converting, from source[k × sourceStride] to
// target[k × targetStride]; the strides known to the compiler when constant.
template <typename TSource, typename TTarget, typename TConvert>
void Gather(const TSource* source, size_t sourceStride, TTarget* target, size_t targetStride,
            int count, TConvert convert) {
  for (int k = 0; k < count; ++k)
    target[size_t(k) * targetStride] = convert(source[size_t(k) * sourceStride]);
}

// Copies `rows` rows of `lanes` values between strided arrays, converting;
// Lanes, when not 0, is the lane count known to the compiler.
template <int Lanes, typename TSource, typename TTarget, typename TConvert>
void CopyRows(const TSource* source, size_t sourceStride, TTarget* target, size_t targetStride,
              int rows, int lanes, TConvert convert) {
  const int count = Lanes ? Lanes : lanes;
  for (int y = 0; y < rows; ++y, source += sourceStride, target += targetStride)
    for (int lane = 0; lane < count; ++lane) target[lane] = convert(source[lane]);
}

template <typename TSource, typename TTarget, typename TConvert>
void CopyLanes(const TSource* source, size_t sourceStride, TTarget* target, size_t targetStride,
               int rows, int lanes, TConvert convert) {
  if (lanes == kLanes)
    CopyRows<kLanes>(source, sourceStride, target, targetStride, rows, lanes, convert);
  else
    CopyRows<0>(source, sourceStride, target, targetStride, rows, lanes, convert);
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

TdxJPXWaveletLevel::TdxJPXWaveletLevel(bool reversible, bool integer, float* samples, size_t stride,
                                       int64_t x0, int64_t y0, int width, int height, int lowWidth,
                                       int lowHeight)
    : FReversible(reversible),
      FSamples(samples),
      FStride(stride),
      FX0(x0),
      FY0(y0),
      FWidth(std::max(width, 0)),
      FHeight(std::max(height, 0)),
      FLowWidth(lowWidth),
      FLowHeight(lowHeight) {
  // A lone sample at an odd position is halved, which leaves whole numbers.
  FInteger = reversible && integer && !(width == 1 && (x0 & 1)) && !(height == 1 && (y0 & 1));
}

int TdxJPXWaveletLevel::RowChunkCount() const {
  return FWidth > 0 ? (FHeight + kRowsPerChunk - 1) / kRowsPerChunk : 0;
}

int TdxJPXWaveletLevel::ColumnChunkCount() const {
  return FHeight > 0 ? (FWidth + kColumnsPerChunk - 1) / kColumnsPerChunk : 0;
}

template <typename TRun>
void TdxJPXWaveletLevel::WithBuffer(size_t size, TRun run) const {
  if (FInteger) {
    std::vector<int32_t> buffer(size);
    run(
        buffer.data(), [](float value) { return ToInteger(value); },
        [this](int32_t* samples, int n, int lanes, int parity) {
          FilterIntegers(samples, n, lanes, parity);
        });
  } else {
    std::vector<float> buffer(size);
    run(
        buffer.data(), [](float value) { return value; },
        [this](float* samples, int n, int lanes, int parity) {
          Filter(samples, n, lanes, parity);
        });
  }
}

void TdxJPXWaveletLevel::RunRowChunk(int chunk) {
  const int pad = FExtendSampleCount;
  const int width = FWidth;
  const int parity = int(FX0 & 1);
  const int yBegin = chunk * kRowsPerChunk;
  const int yEnd = std::min(FHeight, yBegin + kRowsPerChunk);
  if (width == 1) {
    for (int y = yBegin; y < yEnd; ++y)
      if (parity) FSamples[size_t(y) * FStride] /= 2;
    return;
  }
  // A row holds its low samples, then its high ones; the first sample is
  // low where the absolute column is even.
  const int firstOffset = parity ? FLowWidth : 0, secondOffset = parity ? 0 : FLowWidth;
  const int firstCount = (width + 1) / 2, secondCount = width / 2;
  WithBuffer((size_t(width) + 2 * pad) * kRowLanes, [&](auto* samples, auto convert, auto filter) {
    for (int top = yBegin; top < yEnd; top += kRowLanes) {
      const int lanes = std::min(kRowLanes, yEnd - top);
      for (int lane = 0; lane < lanes; ++lane) {
        const float* row = FSamples + size_t(top + lane) * FStride;
        auto* target = samples + size_t(pad) * lanes + lane;
        Gather(row + firstOffset, 1, target, 2 * size_t(lanes), firstCount, convert);
        Gather(row + secondOffset, 1, target + lanes, 2 * size_t(lanes), secondCount, convert);
      }
      Extend(samples, width, lanes);
      filter(samples, width, lanes, parity);
      for (int lane = 0; lane < lanes; ++lane)
        Gather(samples + size_t(pad) * lanes + lane, size_t(lanes),
               FSamples + size_t(top + lane) * FStride, 1, width,
               [](auto value) { return float(value); });
    }
  });
}

void TdxJPXWaveletLevel::RunColumnChunk(int chunk) {
  const int pad = FExtendSampleCount;
  const int height = FHeight;
  const int parity = int(FY0 & 1);
  const int xBegin = chunk * kColumnsPerChunk;
  const int xEnd = std::min(FWidth, xBegin + kColumnsPerChunk);
  if (height == 1) {
    if (parity)
      for (int x = xBegin; x < xEnd; ++x) FSamples[x] /= 2;
    return;
  }
  // The low rows first, then the high ones; the first row is low where the
  // absolute row is even.
  const int firstRow = parity ? FLowHeight : 0, secondRow = parity ? 0 : FLowHeight;
  const int firstCount = (height + 1) / 2, secondCount = height / 2;
  WithBuffer((size_t(height) + 2 * pad) * kLanes, [&](auto* samples, auto convert, auto filter) {
    for (int x0 = xBegin; x0 < xEnd; x0 += kLanes) {
      const int lanes = std::min(kLanes, xEnd - x0);
      auto* target = samples + size_t(pad) * lanes;
      CopyLanes(FSamples + size_t(firstRow) * FStride + x0, FStride, target, 2 * size_t(lanes),
                firstCount, lanes, convert);
      CopyLanes(FSamples + size_t(secondRow) * FStride + x0, FStride, target + lanes,
                2 * size_t(lanes), secondCount, lanes, convert);
      Extend(samples, height, lanes);
      filter(samples, height, lanes, parity);
      CopyLanes(target, size_t(lanes), FSamples + x0, FStride, height, lanes,
                [](auto value) { return float(value); });
    }
  });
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
         [](float y, float l, float r) { return y - WaveletFloor((l + r + 2) / 4); });
    Lift(buffer, lanes, parity, 1, 2, length - 2,
         [](float y, float l, float r) { return y + WaveletFloor((l + r) / 2); });
    return;
  }
  constexpr float kLowScale = 1.230174104914001f, kHighScale = 0.8128930661159608711f;
  Lift(buffer, lanes, parity, 0, 0, length, [](float y, float, float) { return y * kLowScale; });
  Lift(buffer, lanes, parity, 1, 0, length, [](float y, float, float) { return y * kHighScale; });
  auto step = [](float factor) {
    return [factor](float y, float l, float r) { return y - factor * (l + r); };
  };
  Lift(buffer, lanes, parity, 0, 1, length - 1, step(0.443506852043971f));
  Lift(buffer, lanes, parity, 1, 2, length - 2, step(0.882911075530934f));
  Lift(buffer, lanes, parity, 0, 3, length - 3, step(-0.052980118572961f));
  Lift(buffer, lanes, parity, 1, 4, length - 4, step(-1.586134342059924f));
}
