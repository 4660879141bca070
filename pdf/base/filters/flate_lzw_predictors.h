#pragma once

#include <cstdint>

#include "platform/bytes.h"

// Undoes the row prediction of Flate and LZW data. Row sizes are 64-bit and
// checked against the filter budget; unusable geometry is a silent abort.
class TdxPDFFlateLZWDecodeFilterPredictor {
 public:
  TdxPDFFlateLZWDecodeFilterPredictor(int32_t colors, int32_t bitsPerComponent, int32_t columns);
  virtual ~TdxPDFFlateLZWDecodeFilterPredictor() = default;

  // Applies the predictor the /Predictor value names: 2 TIFF, 10-15 PNG, others nothing.
  static TBytes Apply(const TBytes& data, int32_t predictor, int32_t colors,
                      int32_t bitsPerComponent, int32_t columns);

  virtual int64_t InputRowSize() const = 0;
  virtual TBytes Decode(const TBytes& data) const = 0;

 protected:
  int32_t FBitsPerComponent;
  int64_t FBytesPerPixel;
  int32_t FComponentCount;
  int64_t FRowLength;
};

// PNG filters; the tag byte of each row chooses.
class TdxPDFPNGPredictor : public TdxPDFFlateLZWDecodeFilterPredictor {
 public:
  using TdxPDFFlateLZWDecodeFilterPredictor::TdxPDFFlateLZWDecodeFilterPredictor;
  int64_t InputRowSize() const override { return FRowLength + 1; }
  TBytes Decode(const TBytes& data) const override;
};

// TIFF horizontal differencing.
class TdxPDFTIFFPredictor : public TdxPDFFlateLZWDecodeFilterPredictor {
 public:
  TdxPDFTIFFPredictor(int32_t colors, int32_t bitsPerComponent, int32_t columns);
  int64_t InputRowSize() const override { return FRowLength; }
  TBytes Decode(const TBytes& data) const override;

 private:
  int32_t FColumns;
};
