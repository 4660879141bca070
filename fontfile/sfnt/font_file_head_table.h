#pragma once
// The "head" table: global font values, the font box and the loca format.
#include "fontfile/sfnt/font_file_binary_table.h"
#include "fontfile/sfnt/font_file_glyph_description.h"

enum class TdxFontFileIndexToLocFormat : uint8_t { Short, Long };

class TdxFontFileHeadTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "head"; }
  explicit TdxFontFileHeadTable(const TBytes& data = {});
  // Widens the font box to cover every glyph's box.
  void Validate(const TdxFontFileGlyphDescriptions& glyphs);

  int32_t FVersion = 0;
  int32_t FFontRevision = 0;
  int32_t FCheckSumAdjustment = 0;
  int32_t FMagicNumber = 0;
  uint16_t FFlags = 0;
  int16_t FUnitsPerEm = 0;
  int64_t FCreated = 0;
  int64_t FModified = 0;
  int16_t FXMin = 0, FYMin = 0, FXMax = 0, FYMax = 0;
  uint8_t FMacStyle = 0;
  int16_t FLowestRecPPEM = 0;
  int8_t FFontDirectionHint = 0;
  TdxFontFileIndexToLocFormat FIndexToLocFormat = TdxFontFileIndexToLocFormat::Short;
  int16_t FGlyphDataFormat = 0;

 protected:
  void DoApplyChanges() override;
};
