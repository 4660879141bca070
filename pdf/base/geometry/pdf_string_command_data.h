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
  std::vector<double> FAdvances;
  TdxPDFStringCommandData FCommandData;
  std::vector<double> FWidths;

  const TdxPDFBytesDynArray& GetCharCodes() const { return FCommandData.FCharCodes; }
  const std::vector<uint16_t>& GetStr() const { return FCommandData.FStr; }
};
