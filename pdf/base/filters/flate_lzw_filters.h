#pragma once

#include <cstdint>

#include "pdf/base/filters/custom_stream_filter.h"

// Base of the dictionary-compression filters: decompresses, then undoes the predictor.
class TdxPDFFlateLZWDecodeFilter : public TdxPDFCustomStreamFilter {
 public:
  int32_t BitsPerComponent() const { return FBitsPerComponent; }
  int32_t Colors() const { return FColors; }
  int32_t Columns() const { return FColumns; }
  uint8_t Predictor() const { return FPredictor; }

  void Write(TdxPDFDictionary* parameters) const override;

 protected:
  TdxPDFFlateLZWDecodeFilter() = default;
  // Explicit predictor parameters, with no parameters dictionary.
  TdxPDFFlateLZWDecodeFilter(uint8_t predictor, int32_t columns, int32_t bitsPerComponent,
                             int32_t colors);

  TBytes DoDecode(TByteSpan data) override;
  void ReadDecodeParameters(const TdxPDFDictionary* parameters) override;
  virtual TBytes Decompress(TByteSpan data) = 0;
  virtual void ReadPredictorParameters(const TdxPDFDictionary* parameters);

  int32_t FBitsPerComponent = 8;
  int32_t FColors = 1;
  int32_t FColumns = 1;
  uint8_t FPredictor = 1;
};

// zlib data (RFC 1950).
class TdxPDFFlateDecodeFilter : public TdxPDFFlateLZWDecodeFilter {
 public:
  TdxPDFFlateDecodeFilter() = default;
  TdxPDFFlateDecodeFilter(uint8_t predictor, int32_t columns, int32_t bitsPerComponent,
                          int32_t colors)
      : TdxPDFFlateLZWDecodeFilter(predictor, columns, bitsPerComponent, colors) {}

  std::string GetName() const override { return "FlateDecode"; }
  std::string GetShortName() const override { return "Fl"; }

  // The whole input compressed into zlib format at zlib's default level.
  static TBytes Encode(TByteSpan data);
  // An image's samples are decompressed into a buffer of their known size,
  // not one grown by doubling (which may hold twice the image for its life);
  // samples without predictor too large to keep are inflated as their rows
  // are read.
  TdxPDFScanlineTransformationResult CreateScanlineSource(IdxPDFDocumentImage* image,
                                                          int componentCount,
                                                          TByteSpan data) override;

 protected:
  // A damaged stream gives what was decoded before the damage; a bad header gives nothing.
  TBytes Decompress(TByteSpan data) override { return Inflate(data, 0); }
  // The same, with room reserved for the expected size when it is above 0.
  TBytes Inflate(TByteSpan data, int64_t expectedSize);
  // Data of the expected size (above 0) inflated at once into output, as
  // Inflate gives it; false (output empty) where only the piecewise inflate
  // can tell what the data gives: damage, an early end, more than expected.
  static bool InflateWhole(TByteSpan data, int64_t expectedSize, TBytes& output);
  // The room a whole inflate of the expected size is given.
  static int64_t WholeRoom(int64_t expectedSize);
};

class TdxPDFLZWDecodeFilter : public TdxPDFFlateLZWDecodeFilter {
 public:
  std::string GetName() const override { return "LZWDecode"; }
  std::string GetShortName() const override { return "LZW"; }
  bool EarlyChange() const { return FEarlyChangeValue; }

  void Write(TdxPDFDictionary* parameters) const override;

 protected:
  TBytes Decompress(TByteSpan data) override;
  void ReadPredictorParameters(const TdxPDFDictionary* parameters) override;

 private:
  bool FEarlyChangeValue = true;
};
