/*
 * Holds the header fields as public members, which the font metrics and the hmtx table read
 * directly.
 */
#pragma once
// The "hhea" table: horizontal header.
#include "fontfile/sfnt/font_file_binary_table.h"

class TdxFontFileHheaTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "hhea"; }
  explicit TdxFontFileHheaTable(const TBytes& data = {});
  // An ascender and descender of 0 become 1 and -1.
  void Validate();

  int32_t FVersion = 0;
  int16_t FAscender = 0, FDescender = 0, FLineGap = 0, FAdvanceWidthMax = 0;
  int16_t FMinLeftSideBearing = 0, FMinRightSideBearing = 0, FXMaxExtent = 0;
  int16_t FCaretSlopeRise = 0, FCaretSlopeRun = 0, FMetricDataFormat = 0;
  // Wider than the unsigned 16-bit field it is read from, so counts above 32767 stay positive.
  int32_t FNumberOfHMetrics = 0;

 protected:
  void DoApplyChanges() override;
};
