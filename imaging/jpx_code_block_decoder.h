#pragma once

#include <cstdint>
#include <vector>

#include "imaging/jpx_tile.h"

// A code-block's coefficients after its coding passes: signed magnitudes and
// the bit-planes decoded per coefficient (starting at the zero-bit-plane
// count): BasePlanes for all, or, when the last plane is unfinished,
// BasePlanes or one more as BitPlanes says.
struct TdxJPXCodeBlockCoefficients {
  int Width = 0, Height = 0;
  std::vector<int32_t> Values;  // row by row
  int BasePlanes = 0;
  bool AllBasePlanes = true;
  std::vector<uint8_t> BitPlanes;  // row by row, unless AllBasePlanes
};

// The bit-plane (tier-1) decoding of one code-block with the MQ decoder.
class TdxJPXCoefficientBitModel {
 public:
  static void Decode(const TdxJPXCodeBlock& block, TdxJPXSubBandKind kind, int codeBlockStyle,
                     TdxJPXCodeBlockCoefficients& result);
};
