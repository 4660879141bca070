/*
 * Turns static 256-entry name tables into hash maps. Each constructor loads one table: the
 * code-to-name encodings share FillFromTable, while the reversed MacRoman class fills its own
 * name-to-code map. The Instance methods hand out one constant object per class that lives until
 * the program ends, so name pointers obtained from it through FindName stay valid.
 */
#include "fontfile/encoding/font_file_encodings.h"

#include "fontfile/encoding/glyph_name_tables.h"

const std::string* TdxFontFileCustomEncoding::FindName(uint8_t code) const {
  auto it = FDictionary.find(code);
  return it == FDictionary.end() ? nullptr : &it->second;
}

void TdxFontFileCustomEncoding::FillFromTable(const char* const (&names)[256]) {
  // A null table entry adds no key, which is how FindName comes to return nullptr for that code.
  for (int code = 0; code < 256; ++code)
    if (names[code]) FDictionary.emplace(static_cast<uint8_t>(code), names[code]);
  // The map is complete, so this lets it give up buckets it no longer needs.
  FDictionary.rehash(0);
}

TdxFontFileStandardEncoding::TdxFontFileStandardEncoding() {
  FillFromTable(kStandardEncodingNames);
}
TdxFontFileMacRomanEncoding::TdxFontFileMacRomanEncoding() {
  FillFromTable(kMacRomanEncodingNames);
}
TdxFontFileWinAnsiEncoding::TdxFontFileWinAnsiEncoding() {
  FillFromTable(kWinAnsiEncodingNames);
}
TdxFontFileSymbolEncoding::TdxFontFileSymbolEncoding() {
  FillFromTable(kSymbolEncodingNames);
}
TdxFontFileZapfDingbatsEncoding::TdxFontFileZapfDingbatsEncoding() {
  FillFromTable(kZapfDingbatsEncodingNames);
}

TdxFontFileMacRomanReversedEncoding::TdxFontFileMacRomanReversedEncoding() {
  // emplace keeps the first entry, so a name listed under several codes maps to the lowest: at 32
  // and 202, it would give 32.
  for (int code = 0; code < 256; ++code)
    if (kMacRomanEncodingNames[code])
      FReversedDictionary.emplace(kMacRomanEncodingNames[code], static_cast<uint16_t>(code));
  FReversedDictionary.rehash(0);
}

// Shared instances are built on first use; function statics make that thread-safe.
const TdxFontFileStandardEncoding& TdxFontFileStandardEncoding::Instance() {
  static const TdxFontFileStandardEncoding instance;
  return instance;
}
const TdxFontFileMacRomanEncoding& TdxFontFileMacRomanEncoding::Instance() {
  static const TdxFontFileMacRomanEncoding instance;
  return instance;
}
const TdxFontFileWinAnsiEncoding& TdxFontFileWinAnsiEncoding::Instance() {
  static const TdxFontFileWinAnsiEncoding instance;
  return instance;
}
const TdxFontFileSymbolEncoding& TdxFontFileSymbolEncoding::Instance() {
  static const TdxFontFileSymbolEncoding instance;
  return instance;
}
const TdxFontFileZapfDingbatsEncoding& TdxFontFileZapfDingbatsEncoding::Instance() {
  static const TdxFontFileZapfDingbatsEncoding instance;
  return instance;
}
const TdxFontFileMacRomanReversedEncoding& TdxFontFileMacRomanReversedEncoding::Instance() {
  static const TdxFontFileMacRomanReversedEncoding instance;
  return instance;
}
