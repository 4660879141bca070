/*
 * Declares the fax stream filter, its coding schemes and the exception that triggers its retry.
 * The filter reads its settings from the stream's parameter dictionary, decodes with them and can
 * write them back. Decoding may change the alignment setting, so EncodedByteAlign can differ
 * afterwards from what was read.
 */
#pragma once

#include <cstdint>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/pdf_exceptions.h"

enum TdxPDFCCITTFaxEncodingScheme { fesTwoDimensional, fesOneDimensional, fesMixed };

// A coding error in fax data; the filter retries once with the other byte alignment.
class EdxPDFCCITTFaxDecodeException : public EdxPDFAbortException {};

class TdxPDFCCITTFaxDecodeFilter : public TdxPDFCustomStreamFilter {
 public:
  std::string GetName() const override { return "CCITTFaxDecode"; }
  std::string GetShortName() const override { return "CCF"; }

  bool BlackIs1() const { return FBlackIs1; }
  int32_t Columns() const { return FColumns; }
  int32_t DamagedRowsBeforeError() const { return FDamagedRowsBeforeError; }
  bool EncodedByteAlign() const { return FEncodedByteAlign; }
  TdxPDFCCITTFaxEncodingScheme EncodingScheme() const { return FEncodingScheme; }
  bool EndOfBlock() const { return FEndOfBlock; }
  bool EndOfLine() const { return FEndOfLine; }
  int32_t Rows() const { return FRows; }
  int32_t TwoDimensionalLineCount() const { return FTwoDimensionalLineCount; }

  void Write(TdxPDFDictionary* parameters) const override;

 protected:
  TBytes DoDecode(TByteSpan data) override;
  void ReadDecodeParameters(const TdxPDFDictionary* parameters) override;

 private:
  bool FBlackIs1 = false;
  int32_t FColumns = 1728;
  int32_t FDamagedRowsBeforeError = 0;
  bool FEncodedByteAlign = false;
  TdxPDFCCITTFaxEncodingScheme FEncodingScheme = fesOneDimensional;
  bool FEndOfBlock = true;
  bool FEndOfLine = false;
  // Zero leaves the height open, and the data then decides how many rows come out.
  int32_t FRows = 0;
  // K less one in the mixed scheme, otherwise 0; it must change together with FEncodingScheme.
  int32_t FTwoDimensionalLineCount = 0;
};
