#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/bytes.h"

using TdxPDFBytesDynArray = std::vector<TBytes>;

// The glyphs of a shown string: per glyph its character code bytes and code
// value, and the position adjustments.
struct TdxPDFStringCommandData {
  TdxPDFBytesDynArray FCharCodes;
  std::vector<double> FOffsets;
  std::vector<uint16_t> FStr;

  static TdxPDFStringCommandData Create(TdxPDFBytesDynArray codes, std::vector<uint16_t> values,
                                        std::vector<double> offsets) {
    TdxPDFStringCommandData result;
    result.FCharCodes = std::move(codes);
    result.FOffsets = std::move(offsets);
    result.FStr = std::move(values);
    return result;
  }
};

// A shown string with the advances and widths of its glyphs.
struct TdxPDFStringData {
  // Text space along the writing direction: rightwards, or downwards for a
  // vertical font.
  std::vector<double> FAdvances;
  // Vertical fonts only: per glyph, in text space, where its horizontal
  // origin lies from the pen (minus the position vector).
  std::vector<std::pair<double, double>> FOriginOffsets;
  TdxPDFStringCommandData FCommandData;
  std::vector<double> FWidths;

  const TdxPDFBytesDynArray& GetCharCodes() const { return FCommandData.FCharCodes; }
  const std::vector<uint16_t>& GetStr() const { return FCommandData.FStr; }
};
