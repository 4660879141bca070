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

// One level of the inverse wavelet transform, in place in a component's
// samples (row by row, `stride` apart): the resolution's top-left
// width × height area holds the previous resolution (lowWidth × lowHeight)
// with the level's three sub-bands beside it (HL), below it (LH) and
// diagonally (HH); afterwards it holds the resolution. The rows are filtered,
// then the columns, in chunks that may run on different threads: every row
// chunk before any column chunk.
class TdxJPXWaveletLevel {
 public:
  // Samples added on each side of a signal before filtering.
  static constexpr int FExtendSampleCount = 4;

  // x0, y0: the resolution's origin, whose parity places low- and high-pass
  // samples (low where the absolute coordinate is even). `integer`: every
  // coefficient is a whole number (the reversible filter without
  // quantization), filtered in integers.
  TdxJPXWaveletLevel(bool reversible, bool integer, float* samples, size_t stride, int64_t x0,
                     int64_t y0, int width, int height, int lowWidth, int lowHeight);

  int RowChunkCount() const;
  void RunRowChunk(int chunk);
  int ColumnChunkCount() const;
  void RunColumnChunk(int chunk);

  // Whether the rebuilt resolution holds whole numbers only, for the next level.
  bool ResultIsInteger() const { return FInteger; }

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
  // Calls run(buffer, convert, filter) with a buffer of `size` samples:
  // integers for the integer filter, else floats; convert makes a buffer
  // sample of a float, filter(buffer, n, lanes, parity) filters.
  template <typename TRun>
  void WithBuffer(size_t size, TRun run) const;

  bool FReversible;
  bool FInteger = false;
  float* FSamples;
  size_t FStride;
  int64_t FX0, FY0;
  int FWidth, FHeight, FLowWidth, FLowHeight;
};
