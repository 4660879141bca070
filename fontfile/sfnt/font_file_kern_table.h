#pragma once
// The "kern" table: horizontal format 0 kerning pairs.
#include <unordered_map>

#include "fontfile/sfnt/font_file_binary_table.h"

class TdxFontFileKernTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "kern"; }
  explicit TdxFontFileKernTable(const TBytes& data = {});
  // The kerning of the pair in font units, 0 when it has none.
  int16_t GetKerning(int glyphIndex1, int glyphIndex2) const;

 private:
  std::unordered_map<int32_t, int16_t> FKerning;
};
