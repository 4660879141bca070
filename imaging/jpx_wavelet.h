#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Coefficients of a sub-band or of an assembled resolution, row by row, with
// the origin whose parity places low- and high-pass samples.
struct TdxJPXSubBandCoefficients {
  int64_t X0 = 0, Y0 = 0;
  int Width = 0, Height = 0;
  std::vector<float> Data;

  float At(int x, int y) const {
    return x < Width && y < Height ? Data[size_t(y) * Width + x] : 0.0f;
  }
  // The four bands of one level placed into the next resolution's grid
  // (x0, y0, width, height): low samples where the absolute coordinate is even.
  static TdxJPXSubBandCoefficients Interleave(const TdxJPXSubBandCoefficients& ll,
                                              const TdxJPXSubBandCoefficients& hl,
                                              const TdxJPXSubBandCoefficients& lh,
                                              const TdxJPXSubBandCoefficients& hh, int64_t x0,
                                              int64_t y0, int width, int height);
};

// One level of the inverse wavelet transform: the rows, then the columns.
class TdxJPXDiscreteWaveletTransformation {
 public:
  virtual ~TdxJPXDiscreteWaveletTransformation() = default;
  // Samples added on each side of a signal before filtering.
  static constexpr int FExtendSampleCount = 4;

  void Transform(TdxJPXSubBandCoefficients& coefficients) const;
  // Fills the FExtendSampleCount samples on each side of `count` signals of
  // length n held interleaved (lane by lane) after the leading extension:
  // whole-sample symmetric, periodic (period 2(n - 1)) for short signals.
  static void Extend(float* buffer, int n, int lanes);

 protected:
  // Filters `lanes` interleaved signals of length n (n > 1) whose first
  // sample has the given absolute parity, in place on the extended buffer.
  virtual void Filter(float* buffer, int n, int lanes, int parity) const = 0;
};

class TdxJPXReversibleDiscreteWaveletTransformation : public TdxJPXDiscreteWaveletTransformation {
 protected:
  void Filter(float* buffer, int n, int lanes, int parity) const override;
};

class TdxJPXIrreversibleDiscreteWaveletTransformation : public TdxJPXDiscreteWaveletTransformation {
 protected:
  void Filter(float* buffer, int n, int lanes, int parity) const override;
};
