#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/bytes.h"

// The bytes of one character code, held in place: a code has one to four
// bytes, and a shown string gives one code per glyph. Longer input keeps its
// first four bytes.
class TdxPDFCharCode {
 public:
  static constexpr size_t Capacity = 4;
  TdxPDFCharCode() = default;
  TdxPDFCharCode(std::initializer_list<uint8_t> bytes)
      : TdxPDFCharCode(bytes.begin(), bytes.size()) {}
  TdxPDFCharCode(const uint8_t* bytes, size_t length)
      : FLength(static_cast<uint8_t>(std::min(length, Capacity))) {
    std::copy(bytes, bytes + FLength, FBytes);
  }
  size_t size() const { return FLength; }
  bool empty() const { return FLength == 0; }
  uint8_t operator[](size_t index) const { return FBytes[index]; }
  const uint8_t* data() const { return FBytes; }
  const uint8_t* begin() const { return FBytes; }
  const uint8_t* end() const { return FBytes + FLength; }
  TBytes ToBytes() const { return TBytes(begin(), end()); }
  bool operator==(const TdxPDFCharCode& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
  }

 private:
  uint8_t FBytes[Capacity] = {};
  uint8_t FLength = 0;
};

using TdxPDFBytesDynArray = std::vector<TdxPDFCharCode>;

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

// A shown string with the advances of its glyphs.
struct TdxPDFStringData {
  // Text space along the writing direction: rightwards, or downwards for a
  // vertical font.
  std::vector<double> FAdvances;
  // Vertical fonts only: per glyph, in text space, where its horizontal
  // origin lies from the pen (minus the position vector).
  std::vector<std::pair<double, double>> FOriginOffsets;
  TdxPDFStringCommandData FCommandData;

  const TdxPDFBytesDynArray& GetCharCodes() const { return FCommandData.FCharCodes; }
  const std::vector<uint16_t>& GetStr() const { return FCommandData.FStr; }
};
