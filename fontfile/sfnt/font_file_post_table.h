#pragma once
// The "post" table: italic angle, underline and the glyph names by glyph id.
#include <string>
#include <vector>

#include "fontfile/sfnt/font_file_binary_table.h"

class TdxFontFilePostTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "post"; }
  explicit TdxFontFilePostTable(const TBytes& data = {});

  float ItalicAngle() const { return FItalicAngle; }
  int16_t UnderlinePosition() const { return FUnderlinePosition; }
  int16_t UnderlineThickness() const { return FUnderlineThickness; }
  bool IsFixedPitch() const { return FIsFixedPitch; }
  const std::vector<std::string>& GlyphNames() const { return FGlyphNames; }
  // The first glyph whose name equals the given one without regard to case; -1 if none.
  int FindGlyphIndex(const std::string& name) const;

 private:
  bool FIsFixedPitch = false;
  float FItalicAngle = 0;
  int32_t FMaxMemType42 = 0, FMinMemType42 = 0, FMaxMemType1 = 0, FMinMemType1 = 0;
  int16_t FUnderlinePosition = 0, FUnderlineThickness = 0;
  std::vector<std::string> FGlyphNames;
};
