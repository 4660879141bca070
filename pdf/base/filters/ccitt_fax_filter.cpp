/*
 * Connects the PDF parameters of a fax stream to the fax decoder. Reading the parameters fills the
 * fields, decoding copies the relevant ones into a parameter record, and writing puts them back
 * into a dictionary.
 */
#include "pdf/base/filters/ccitt_fax_filter.h"

#include "pdf/base/filters/ccitt_fax_decoder.h"
#include "pdf/base/filters/filter_parameters.h"

using namespace TdxPDFFilterParameters;

void TdxPDFCCITTFaxDecodeFilter::ReadDecodeParameters(const TdxPDFDictionary* parameters) {
  TdxPDFCustomStreamFilter::ReadDecodeParameters(parameters);
  // The sign of K selects the scheme: negative is Group 4, zero is one-dimensional and positive is
  // mixed.
  int32_t k = GetInteger(parameters, "K", 0);
  if (k < 0) {
    FEncodingScheme = fesTwoDimensional;
    FTwoDimensionalLineCount = 0;
  } else if (k == 0) {
    FEncodingScheme = fesOneDimensional;
    FTwoDimensionalLineCount = 0;
  } else {
    FEncodingScheme = fesMixed;
    // Kept as K less one, and Write adds the one back: K = 4 is stored as 3 and written as 4.
    FTwoDimensionalLineCount = k - 1;
  }
  FEndOfLine = GetBoolean(parameters, "EndOfLine", false);
  FEncodedByteAlign = GetBoolean(parameters, "EncodedByteAlign", false);
  FColumns = GetInteger(parameters, "Columns", 1728);
  FRows = GetInteger(parameters, "Rows", 0);
  FEndOfBlock = GetBoolean(parameters, "EndOfBlock", true);
  FBlackIs1 = GetBoolean(parameters, "BlackIs1", false);
  FDamagedRowsBeforeError = GetInteger(parameters, "DamagedRowsBeforeError", 0);
}

TBytes TdxPDFCCITTFaxDecodeFilter::DoDecode(TByteSpan data) {
  // Reads the fields when called, so the second call sees the flipped alignment. The decoder is
  // built anew, and no rows of the failed attempt remain.
  auto decode = [&] {
    TdxPDFCCITTFaxParameters parameters;
    parameters.BlackIs1 = FBlackIs1;
    parameters.EncodedByteAlign = FEncodedByteAlign;
    parameters.Columns = FColumns;
    parameters.Rows = FRows;
    parameters.EncodingScheme = FEncodingScheme;
    return TdxPDFCCITTFaxDecoder::Decode(parameters, data);
  };
  try {
    return decode();
  } catch (const EdxPDFCCITTFaxDecodeException&) {
    // Producers often get the alignment flag wrong; the other reading usually works.
    FEncodedByteAlign = !FEncodedByteAlign;
    return decode();
  }
}

void TdxPDFCCITTFaxDecodeFilter::Write(TdxPDFDictionary* parameters) const {
  // A negative K is written as -1 whatever its value was. One-dimensional data gets no K entry, as
  // 0 is the default.
  if (FEncodingScheme == fesTwoDimensional) AddInteger(parameters, "K", -1);
  if (FEncodingScheme == fesMixed)
    AddInteger(parameters, "K", int64_t(FTwoDimensionalLineCount) + 1);
  AddBoolean(parameters, "EndOfLine", FEndOfLine);
  AddBoolean(parameters, "EncodedByteAlign", FEncodedByteAlign);
  AddInteger(parameters, "Columns", FColumns);
  AddInteger(parameters, "Rows", FRows);
  AddBoolean(parameters, "EndOfBlock", FEndOfBlock);
  AddBoolean(parameters, "BlackIs1", FBlackIs1);
  AddInteger(parameters, "DamagedRowsBeforeError", FDamagedRowsBeforeError);
}
