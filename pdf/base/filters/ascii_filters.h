/*
 * Declares two PDF stream filters that turn printable text back into bytes. Both plug into the
 * common stream-filter base by supplying their names, an end-of-data token and the decoding step.
 */
#pragma once

#include <cstdint>

#include "pdf/base/filters/custom_stream_filter.h"

// Hexadecimal text; ends at ">".
class TdxPDFASCIIHexDecodeFilter : public TdxPDFCustomStreamFilter {
 public:
  std::string GetName() const override { return "ASCIIHexDecode"; }
  std::string GetShortName() const override { return "AHx"; }

 protected:
  std::unique_ptr<TdxPDFTokenDescription> CreateEODToken() const override;
  TBytes DoDecode(TByteSpan data) override;
};

// Base-85 text; ends at "~>".
class TdxPDFASCII85DecodeFilter : public TdxPDFCustomStreamFilter {
 public:
  std::string GetName() const override { return "ASCII85Decode"; }
  std::string GetShortName() const override { return "A85"; }

 protected:
  std::unique_ptr<TdxPDFTokenDescription> CreateEODToken() const override;
  TBytes DoDecode(TByteSpan data) override;

 private:
  void FlushGroup(TBytes& output, bool partial);

  uint8_t FGroup[5] = {};
  static constexpr int FGroupSize = 5;
  int FIndex = 0;
  // The largest value four output bytes can hold. Five base-85 digits reach 85^5 - 1 = 4437053124,
  // which is more, so group values need 64-bit arithmetic.
  static constexpr int64_t FMaxValue = 4294967295;
  static constexpr int64_t FMultiplier1 = 85;
  static constexpr int64_t FMultiplier2 = 85 * 85;
  static constexpr int64_t FMultiplier3 = 85 * 85 * 85;
  static constexpr int64_t FMultiplier4 = 85LL * 85 * 85 * 85;
};
