#pragma once

#include <cstdint>

#include "pdf/base/filters/ccitt_fax_filter.h"
#include "platform/bytes.h"

struct TdxPDFCCITTFaxParameters {
  bool BlackIs1 = false;
  bool EncodedByteAlign = false;
  int32_t Columns = 1728;
  int32_t Rows = 0;
  TdxPDFCCITTFaxEncodingScheme EncodingScheme = fesOneDimensional;
};

// Group 3 (one-dimensional and mixed) and Group 4 fax data into rows of 1-bit
// pixels, most significant bit first, white 1 and black 0 (inverted with BlackIs1).
// A coding error raises EdxPDFCCITTFaxDecodeException; other damage is a silent abort.
class TdxPDFCCITTFaxDecoder {
 public:
  // Rows repeated after the data has ended stop after this many.
  static constexpr int kMaxRowsAfterDataEnd = 32;

  static TBytes Decode(const TdxPDFCCITTFaxParameters& parameters, TByteSpan data);
};
