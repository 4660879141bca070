#pragma once
// Glyph names to Unicode values, the Mac standard glyph order and Unicode to
// CFF standard string ids.
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "pdf/base/containers/collections.h"

class TdxFontFileCustomEncoding;

class TdxFontFileUnicodeConverter {
 public:
  static const TdxFontFileUnicodeConverter& Instance();

  // The glyph list as a dictionary, built on first use: lookups by name go
  // through FindListedCode, which needs no build.
  const TdxPDFWordDictionary& GlyphCodes() const;
  // The glyph list's value of the name (a binary search of the sorted table).
  static bool FindListedCode(std::string_view name, uint16_t& code);

  // The table's value, else the value of a "uniXXXX" or "uXXXX" name; false
  // (and 0) when neither applies, also when the tail is not hexadecimal.
  bool FindCode(std::string_view name, uint16_t& code) const;
  // The value of the glyph that the encoding gives the code's low byte.
  bool FindCode(const TdxFontFileCustomEncoding& encoding, uint16_t code, uint16_t& result) const;
  static bool FindCode(const TdxFontFileCustomEncoding& encoding,
                       const TdxPDFWordDictionary& glyphCodes, uint16_t code, uint16_t& result);

 private:
  mutable std::once_flag FGlyphCodesBuilt;
  mutable TdxPDFWordDictionary FGlyphCodes;
};

// Entries 0 to 257: the glyph names of the post table's standard order.
const char* MacStandardGlyphName(int index);
constexpr int MacStandardGlyphCount = 258;

// One UTF-16 character to its CFF standard string id (SIDs 1 to 149).
using TdxFontFileUnicodeToSIDMap = std::unordered_map<char16_t, uint8_t>;
const TdxFontFileUnicodeToSIDMap& UnicodeToSIDMap();
