#pragma once

#include "platform/bytes.h"

// LZW decompression as in PDF and TIFF: codes of 9 to 12 bits, most significant
// bit first, clear code 256, end code 257. The table stops growing at 4096 entries.
class TdxLZWDecoder {
 public:
  // Data with an initial width outside 3..9, or empty data, comes back unchanged.
  // The output is bounded by the filter budget (a silent abort beyond it).
  static TBytes Decode(TByteSpan data, int initialCodeLength, bool earlyChange);
};
