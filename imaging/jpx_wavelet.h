#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// An allocator that leaves new elements uninitialised, for sample arrays whose
// every element is written before it is read: no pass of zeros first.
template <typename T>
struct TdxJPXUninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = TdxJPXUninitializedAllocator<U>;
  };
  TdxJPXUninitializedAllocator() = default;
  template <typename U>
  TdxJPXUninitializedAllocator(const TdxJPXUninitializedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... TArgs>
  void construct(U* p, TArgs&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<TArgs>(args)...);
  }
};
using TdxJPXSamples = std::vector<float, TdxJPXUninitializedAllocator<float>>;

// Coefficients of a sub-band or of an assembled resolution, row by row, with
// the origin whose parity places low- and high-pass samples.
struct TdxJPXSubBandCoefficients {
  int64_t X0 = 0, Y0 = 0;
  int Width = 0, Height = 0;
  TdxJPXSamples Data;

  float At(int x, int y) const {
    return x < Width && y < Height ? Data[size_t(y) * Width + x] : 0.0f;
  }
};

// One level of the inverse wavelet transform: the four bands of the level
// placed into the next resolution's grid (low samples where the absolute
// coordinate is even), then the rows filtered, then the columns. The rows and
// the columns come in chunks that may run on different threads: every row
// chunk before any column chunk.
class TdxJPXWaveletLevel {
 public:
  // Samples added on each side of a signal before filtering.
  static constexpr int FExtendSampleCount = 4;

  // `integer`: every coefficient is a whole number (the reversible filter
  // without quantization), filtered in integers.
  TdxJPXWaveletLevel(bool reversible, bool integer, const TdxJPXSubBandCoefficients& ll,
                     const TdxJPXSubBandCoefficients& hl, const TdxJPXSubBandCoefficients& lh,
                     const TdxJPXSubBandCoefficients& hh, int64_t x0, int64_t y0, int width,
                     int height);

  int RowChunkCount() const;
  void RunRowChunk(int chunk);
  int ColumnChunkCount() const;
  void RunColumnChunk(int chunk);

  // Whether the rebuilt resolution holds whole numbers only, for the next level.
  bool ResultIsInteger() const { return FInteger; }
  // The rebuilt resolution, once every chunk has run.
  TdxJPXSubBandCoefficients& Result() { return FResult; }

  // Fills the FExtendSampleCount samples on each side of `count` signals of
  // length n held interleaved (lane by lane) after the leading extension:
  // whole-sample symmetric, periodic (period 2(n - 1)) for short signals.
  template <typename T>
  static void Extend(T* buffer, int n, int lanes);

 private:
  // Filters `lanes` interleaved signals of length n (n > 1) whose first
  // sample has the given absolute parity, in place on the extended buffer.
  void Filter(float* buffer, int n, int lanes, int parity) const;
  void FilterIntegers(int32_t* buffer, int n, int lanes, int parity) const;

  bool FReversible;
  bool FInteger = false;
  const TdxJPXSubBandCoefficients *FLL, *FHL, *FLH, *FHH;
  TdxJPXSubBandCoefficients FResult;
};
