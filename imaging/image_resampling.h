#pragma once

#include <vector>

#include "imaging/image_scanline_links.h"
#include "pdf/base/geometry/pdf_fixed_point_number.h"

// Resampling links: area averaging to shrink, linear interpolation to enlarge,
// one axis per link, with fixed-point weights (22 fraction bits).

struct TdxPDFSourceImagePixelInfo {
  int FIndex = 0;
  TdxPDFFixedPointNumber FWeight;
};

struct TdxPDFSourceImageScanlineInfo {
  std::vector<TdxPDFSourceImagePixelInfo> FPixelInfo;
  int FStartIndex = 0;
  int FEndIndex = -1;
};

// The source window of one target index: contiguous source indices, the
// first and the last with their own (partial) weights, those between with the
// full one. Held per target index, so the tables grow with the output, not
// with the source's long side.
struct TdxPDFSuperSamplingWindow {
  int FStart = 0;
  int FEnd = -1;
  TdxPDFFixedPointNumber FFirstWeight, FMiddleWeight, FLastWeight;
};

// Area averaging from a source dimension to a smaller target dimension.
class TdxPDFSuperSamplingInterpolator : public IdxPDFImageScanlineSource {
 public:
  TdxPDFSuperSamplingInterpolator(TdxPDFImageScanlineSourcePtr source, int targetDimension,
                                  int sourceDimension);
  int GetComponentCount() const override { return FDataSource->GetComponentCount(); }
  bool HasAlpha() const override { return FDataSource->HasAlpha(); }
  // The windows of every target index spelled out: for tests of the arithmetic.
  std::vector<TdxPDFSourceImageScanlineInfo> PixelInfo() const;

 protected:
  TdxPDFImageScanlineSourcePtr FDataSource;
  std::vector<TdxPDFSuperSamplingWindow> FWindows;
};

class TdxPDFSuperSamplingHorizontalInterpolator : public TdxPDFSuperSamplingInterpolator {
 public:
  TdxPDFSuperSamplingHorizontalInterpolator(TdxPDFImageScanlineSourcePtr source, int targetWidth,
                                            int sourceWidth);
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  template <size_t Components>
  void Resample(uint8_t* buffer) const;

  int FSourceWidth;
  TBytes FSourceScanline;
};

// Source rows are read one at a time into running sums; only the row two
// windows share is kept.
class TdxPDFSuperSamplingVerticalInterpolator : public TdxPDFSuperSamplingInterpolator {
 public:
  TdxPDFSuperSamplingVerticalInterpolator(TdxPDFImageScanlineSourcePtr source, int rowWidth,
                                          int targetHeight, int sourceHeight);
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  // Source row `index` in FRow, read past the rows before it (the row held
  // already when it is that one).
  void ReadSourceRow(int index);

  int FSourceHeight;
  TBytes FRow;
  int FRowIndex = -1;
  int FRowsRead = 0;
  TBytes FLastOutput;
  std::vector<TdxPDFFixedPointNumber> FSums;
  int FCurrentY = 0;
};

// Linear interpolation from a source dimension to a larger target dimension,
// or, for pixels that stay sharp, the nearest source pixel.
class TdxPDFBilinearUpsamplingInterpolator : public TdxPDFImageScanlineSourceDecorator {
 public:
  struct TConvolutionWindowInfo {
    std::vector<TdxPDFFixedPointNumber> FWeights;
    int FStartPosition = 0;
  };

  TdxPDFBilinearUpsamplingInterpolator(TdxPDFImageScanlineSourcePtr source, int rowWidth,
                                       int targetDimension, int sourceDimension,
                                       bool nearest = false);
  // 1 − |d| when |d| < 1, else 0.
  static float CalculateLinearInterpolationWeight(float distance);
  const std::vector<TConvolutionWindowInfo>& Windows() const { return FConvolutionWindowInfo; }

 protected:
  int FConvolutionWindowSize = 2;
  std::vector<TConvolutionWindowInfo> FConvolutionWindowInfo;
};

class TdxPDFBilinearUpsamplingHorizontalInterpolator : public TdxPDFBilinearUpsamplingInterpolator {
 public:
  TdxPDFBilinearUpsamplingHorizontalInterpolator(TdxPDFImageScanlineSourcePtr source,
                                                 int targetWidth, int sourceWidth,
                                                 bool nearest = false);
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  int FWidth;
};

class TdxPDFBilinearUpsamplingVerticalInterpolator : public TdxPDFBilinearUpsamplingInterpolator {
 public:
  TdxPDFBilinearUpsamplingVerticalInterpolator(TdxPDFImageScanlineSourcePtr source, int rowWidth,
                                               int targetHeight, int sourceHeight,
                                               bool nearest = false);
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  int FSourceHeight;
  TBytes FSourceBuffers[2];
  int FCurrentSourceY = -1;
  int FCurrentY = 0;
};
