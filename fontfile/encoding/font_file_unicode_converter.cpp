/*
 * Finds Unicode values for glyph names. The main path is a binary search in the sorted static
 * glyph list, which needs no map and no allocation. A map of the same list is built only when
 * GlyphCodes is first asked for it. Codes of an encoding are first turned into names, then looked
 * up the same way, and the Unicode-to-SID map is made by running the standard strings through that
 * search.
 */
#include "fontfile/encoding/font_file_unicode_converter.h"

#include <algorithm>

#include "fontfile/cff_standard_data.h"
#include "fontfile/encoding/font_file_encodings.h"
#include "fontfile/encoding/glyph_name_tables.h"

namespace {

// Four hexadecimal digits of either case, else false.
bool ParseHex4(std::string_view digits, uint16_t& value) {
  uint32_t result = 0;
  // The length is not checked here; callers pass exactly four digits, which fit 16 bits. "00E9"
  // gives 14 * 16 + 9 = 233.
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      return false;
    result = result * 16 + digit;
  }
  value = static_cast<uint16_t>(result);
  return true;
}

// The table's name before the key, in byte order, without measuring the
// name first: text recognition looks glyph names up for every code it meets.
bool ListedNameBefore(const char* name, std::string_view key) {
  for (char k : key) {
    auto n = static_cast<unsigned char>(*name++);
    // A name that ends first (a prefix of the key) comes before it.
    if (n == 0) return true;
    // Compared as unsigned bytes, since plain char may be signed and would then sort bytes above
    // 127 first.
    if (n != static_cast<unsigned char>(k)) return n < static_cast<unsigned char>(k);
  }
  // The key ran out: the name equals it or is longer, so it does not come before.
  return false;
}

bool ListedNameIs(const char* name, std::string_view key) {
  for (char k : key)
    if (*name == 0 || *name++ != k) return false;
  return *name == 0;
}

// Needs at least three characters. Setting bit 0x20 folds upper case to lower.
bool StartsWithUni(std::string_view name) {
  return (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 'n' && (name[2] | 0x20) == 'i';
}

}  // namespace

const TdxFontFileUnicodeConverter& TdxFontFileUnicodeConverter::Instance() {
  static const TdxFontFileUnicodeConverter instance;
  return instance;
}

const TdxPDFWordDictionary& TdxFontFileUnicodeConverter::GlyphCodes() const {
  // Builds the map once even when several threads ask at the same time.
  std::call_once(FGlyphCodesBuilt, [this] {
    FGlyphCodes.reserve(kGlyphListEntryCount);
    for (size_t i = 0; i < kGlyphListEntryCount; ++i)
      FGlyphCodes.emplace(kGlyphListEntries[i].Name, kGlyphListEntries[i].Code);
  });
  return FGlyphCodes;
}

bool TdxFontFileUnicodeConverter::FindListedCode(std::string_view name, uint16_t& code) {
  const TdxFontFileGlyphCode* end = kGlyphListEntries + kGlyphListEntryCount;
  // Byte order, as the generator sorts the table.
  const TdxFontFileGlyphCode* it = std::lower_bound(
      kGlyphListEntries, end, name, [](const TdxFontFileGlyphCode& entry, std::string_view key) {
        return ListedNameBefore(entry.Name, key);
      });
  // lower_bound gives the first name not before the key, which may be a different one. On a miss,
  // code is left untouched.
  if (it == end || !ListedNameIs(it->Name, name)) return false;
  code = it->Code;
  return true;
}

// Listed names win over the numeric forms. "uni0041" and "u0041" both give 0x41, while "u1F600"
// has the wrong length and fails with code 0. "uni0000" succeeds with 0, so test the returned
// bool, not the code.
bool TdxFontFileUnicodeConverter::FindCode(std::string_view name, uint16_t& code) const {
  if (FindListedCode(name, code)) return true;
  code = 0;
  uint16_t value = 0;
  if (name.size() == 7 && StartsWithUni(name) && ParseHex4(name.substr(3), value)) {
    code = value;
    return true;
  }
  if (name.size() == 5 && (name[0] == 'u' || name[0] == 'U') && ParseHex4(name.substr(1), value)) {
    code = value;
    return true;
  }
  return false;
}

// Only the low byte counts: 0x141 is looked up as 0x41. A code without a name is tried as .notdef,
// and the numeric name forms are not parsed here.
bool TdxFontFileUnicodeConverter::FindCode(const TdxFontFileCustomEncoding& encoding, uint16_t code,
                                           uint16_t& result) const {
  const std::string* found = encoding.FindName(static_cast<uint8_t>(code & 0xFF));
  std::string_view name = found ? std::string_view(*found) : ".notdef";
  if (FindListedCode(name, result)) return true;
  if (name == "Zdotaccent" && FindListedCode("Zdot", result)) return true;
  result = 0;
  return false;
}

// Same lookup, but against the caller's map, so its entries decide the result.
bool TdxFontFileUnicodeConverter::FindCode(const TdxFontFileCustomEncoding& encoding,
                                           const TdxPDFWordDictionary& glyphCodes, uint16_t code,
                                           uint16_t& result) {
  const std::string* found = encoding.FindName(static_cast<uint8_t>(code & 0xFF));
  const std::string name = found ? *found : ".notdef";
  auto it = glyphCodes.find(name);
  if (it == glyphCodes.end() && name == "Zdotaccent") it = glyphCodes.find("Zdot");
  if (it != glyphCodes.end()) {
    result = it->second;
    return true;
  }
  result = 0;
  return false;
}

const char* MacStandardGlyphName(int index) {
  return index >= 0 && index < MacStandardGlyphCount ? kMacStandardGlyphNames[index] : nullptr;
}

const TdxFontFileUnicodeToSIDMap& UnicodeToSIDMap() {
  static const TdxFontFileUnicodeToSIDMap map = [] {
    TdxFontFileUnicodeToSIDMap result;
    // SIDs below 150 fit the map's byte values. If two names share a code, emplace keeps the lower
    // SID.
    for (int sid = 1; sid < 150; ++sid) {
      uint16_t code = 0;
      if (TdxFontFileUnicodeConverter::FindListedCode(
              TdxCompactFontFormatStandardData::StandardStrings[sid], code))
        result.emplace(static_cast<char16_t>(code), static_cast<uint8_t>(sid));
    }
    result.rehash(0);
    return result;
  }();
  return map;
}
