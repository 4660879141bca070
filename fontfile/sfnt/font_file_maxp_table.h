#pragma once
// The "maxp" table: held as bytes; numGlyphs is read and written in place.
#include "fontfile/sfnt/font_file_binary_table.h"

class TdxFontFileMaxpTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "maxp"; }
  explicit TdxFontFileMaxpTable(const TBytes& data = {});
  // A version 0.5 table of 6 bytes.
  static std::unique_ptr<TdxFontFileMaxpTable> CreateForGlyphCount(int glyphCount);

  uint16_t NumGlyphs() const;
  void SetNumGlyphs(uint16_t value);
};
