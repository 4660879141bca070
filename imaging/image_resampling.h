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
  // The window of target index t, worked out when asked: nothing is held per
  // target index of a dimension that is not drawn whole.
  TdxPDFSuperSamplingWindow Window(int t) const;

 protected:
  TdxPDFImageScanlineSourcePtr FDataSource;
  int FTarget;
  int FSize;
};

// Only the target columns [firstColumn, firstColumn + columns) are made, and
// their windows are held. A source that hands its rows out in parts is read
// in pieces of a fixed size, so a very wide row is never held whole.
class TdxPDFSuperSamplingHorizontalInterpolator : public TdxPDFSuperSamplingInterpolator {
 public:
  TdxPDFSuperSamplingHorizontalInterpolator(TdxPDFImageScanlineSourcePtr source, int targetWidth,
                                            int sourceWidth, int firstColumn = 0, int columns = -1);
  void ReadNextScanline(std::span<uint8_t> buffer) override;
  void SkipScanlines(int64_t count, size_t rowBytes) override;
  // Source pixels of one piece of a row read in parts.
  static constexpr int kPiecePixels = 1 << 14;
  // The widest one-bit rows read packed (wider ones are read in pieces).
  static constexpr int kBitRowPixels = 1 << 20;
  // Bytes held for source rows: a whole row, or one piece.
  size_t HeldSourceBytes() const { return FSourceScanline.capacity() + FPiece.capacity(); }

 private:
  template <size_t Components>
  void Resample(uint8_t* buffer) const;
  template <size_t Components>
  void ResampleInPieces(std::span<uint8_t> buffer);
  // One-bit rows read packed: set bits counted over each window.
  void ResampleBits(std::span<uint8_t> buffer);

  int FSourceWidth;
  std::vector<TdxPDFSuperSamplingWindow> FWindows;
  TBytes FSourceScanline;
  TBytes FPiece;
  std::vector<uint32_t> FBitsBefore;
  // The windows of a row of set bits, made when first needed.
  TBytes FSetRow;
  // Bits a window spans from its first byte's top bit, at most; -1 until known.
  int FLongestBitWindow = -1;
  // Windows of at most 8 bits read through tables of their bytes, one table
  // per kind of window (weights and length), unless the tables would cost
  // more to make than they save.
  struct TBitLookup {
    uint32_t Byte;   // the first of the two bytes read
    uint32_t Table;  // the table's start in FBitTables
    uint8_t Shift, Mask;
  };
  void MakeBitTables();
  bool FBitTablesTried = false;
  std::vector<TBitLookup> FBitLookups;
  TBytes FBitTables;
};

// Source rows are read one at a time into running sums; only the row two
// windows share is kept. Rows skipped are read past below, not summed.
class TdxPDFSuperSamplingVerticalInterpolator : public TdxPDFSuperSamplingInterpolator {
 public:
  TdxPDFSuperSamplingVerticalInterpolator(TdxPDFImageScanlineSourcePtr source, int rowWidth,
                                          int targetHeight, int sourceHeight);
  void ReadNextScanline(std::span<uint8_t> buffer) override;
  void SkipScanlines(int64_t count, size_t rowBytes) override;

 private:
  // Source row `index` in FRow, read past the rows before it (the row held
  // already when it is that one).
  void ReadSourceRow(int index);

  // Bytes of the middle rows of a window read at a time.
  static constexpr size_t kBatchBytes = size_t(1) << 16;

  TBytes FRow;
  TBytes FBatch;
  int FRowIndex = -1;
  int FRowsRead = 0;
  TBytes FLastOutput;
  std::vector<TdxPDFFixedPointNumber> FSums;
  std::vector<uint32_t> FMiddleSums;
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

  // The windows of target indices [first, first + count) are held.
  TdxPDFBilinearUpsamplingInterpolator(TdxPDFImageScanlineSourcePtr source, int rowWidth,
                                       int targetDimension, int sourceDimension, bool nearest,
                                       int first, int count);
  // 1 − |d| when |d| < 1, else 0.
  static float CalculateLinearInterpolationWeight(float distance);
  const std::vector<TConvolutionWindowInfo>& Windows() const { return FConvolutionWindowInfo; }

 protected:
  TConvolutionWindowInfo Window(int t) const;

  int FConvolutionWindowSize = 2;
  int FTarget;
  int FSize;
  bool FNearest;
  std::vector<TConvolutionWindowInfo> FConvolutionWindowInfo;
};

class TdxPDFBilinearUpsamplingHorizontalInterpolator : public TdxPDFBilinearUpsamplingInterpolator {
 public:
  TdxPDFBilinearUpsamplingHorizontalInterpolator(TdxPDFImageScanlineSourcePtr source,
                                                 int targetWidth, int sourceWidth,
                                                 bool nearest = false, int firstColumn = 0,
                                                 int columns = -1);
  void ReadNextScanline(std::span<uint8_t> buffer) override;
};

// The window of each target row is worked out when the row is made.
class TdxPDFBilinearUpsamplingVerticalInterpolator : public TdxPDFBilinearUpsamplingInterpolator {
 public:
  TdxPDFBilinearUpsamplingVerticalInterpolator(TdxPDFImageScanlineSourcePtr source, int rowWidth,
                                               int targetHeight, int sourceHeight,
                                               bool nearest = false);
  void ReadNextScanline(std::span<uint8_t> buffer) override;
  void SkipScanlines(int64_t count, size_t rowBytes) override;

 private:
  TBytes FSourceBuffers[2];
  int FCurrentSourceY = -1;
  int FCurrentY = 0;
};
