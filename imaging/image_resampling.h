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

// Area averaging from a source dimension to a smaller target dimension.
class TdxPDFSuperSamplingInterpolator : public IdxPDFImageScanlineSource {
 public:
  TdxPDFSuperSamplingInterpolator(TdxPDFImageScanlineSourcePtr source, int targetDimension,
                                  int sourceDimension);
  int GetComponentCount() const override { return FDataSource->GetComponentCount(); }
  bool HasAlpha() const override { return FDataSource->HasAlpha(); }
  // The windows of every target index: public so that tests can check the arithmetic.
  const std::vector<TdxPDFSourceImageScanlineInfo>& PixelInfo() const { return FPixelInfo; }

 protected:
  TdxPDFImageScanlineSourcePtr FDataSource;
  std::vector<TdxPDFSourceImageScanlineInfo> FPixelInfo;
  int FWindowSize = 0;
};

class TdxPDFSuperSamplingHorizontalInterpolator : public TdxPDFSuperSamplingInterpolator {
 public:
  TdxPDFSuperSamplingHorizontalInterpolator(TdxPDFImageScanlineSourcePtr source, int targetWidth,
                                            int sourceWidth);
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  template <size_t Components>
  void Resample(uint8_t* buffer) const;

  int FWidth;
  int FSourceWidth;
  TBytes FSourceScanline;
  // The windows laid out flat: byte offsets of the source pixels, their
  // weights, and where each target pixel's run ends.
  std::vector<size_t> FFlatOffsets;
  std::vector<TdxPDFFixedPointNumber> FFlatWeights;
  std::vector<size_t> FFlatEnds;
};

class TdxPDFSuperSamplingVerticalInterpolator : public TdxPDFSuperSamplingInterpolator {
 public:
  TdxPDFSuperSamplingVerticalInterpolator(TdxPDFImageScanlineSourcePtr source, int rowWidth,
                                          int targetHeight, int sourceHeight);
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  // Reads source row `index` into the slot, skipping rows not read yet before it.
  void ReadSourceRow(int index, TBytes& slot);

  int FSourceWidth;
  int FSourceHeight;
  std::vector<TBytes> FSourceScanlines;
  std::vector<TdxPDFFixedPointNumber> FSums;
  int FPreviousLastIndex = -1;
  int FLastRowIndex = 0;
  int FCurrentY = 0;
  int FRowsRead = 0;
};

// Linear interpolation from a source dimension to a larger target dimension.
class TdxPDFBilinearUpsamplingInterpolator : public TdxPDFImageScanlineSourceDecorator {
 public:
  struct TConvolutionWindowInfo {
    std::vector<TdxPDFFixedPointNumber> FWeights;
    int FStartPosition = 0;
  };

  TdxPDFBilinearUpsamplingInterpolator(TdxPDFImageScanlineSourcePtr source, int rowWidth,
                                       int targetDimension, int sourceDimension);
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
                                                 int targetWidth, int sourceWidth);
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  int FWidth;
};

class TdxPDFBilinearUpsamplingVerticalInterpolator : public TdxPDFBilinearUpsamplingInterpolator {
 public:
  TdxPDFBilinearUpsamplingVerticalInterpolator(TdxPDFImageScanlineSourcePtr source, int rowWidth,
                                               int targetHeight, int sourceHeight);
  void ReadNextScanline(std::span<uint8_t> buffer) override;

 private:
  int FSourceHeight;
  TBytes FSourceBuffers[2];
  int FCurrentSourceY = -1;
  int FCurrentY = 0;
};
