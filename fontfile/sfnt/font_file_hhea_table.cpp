/*
 * Reads and writes the horizontal header in file order; empty input leaves the members at 0.
 * Validate gives a font without any height a minimal one.
 */
#include "fontfile/sfnt/font_file_hhea_table.h"

TdxFontFileHheaTable::TdxFontFileHheaTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {
  if (data.empty()) return;
  auto& s = DataStream();
  FVersion = s.ReadInt();
  FAscender = s.ReadShort();
  FDescender = s.ReadShort();
  FLineGap = s.ReadShort();
  FAdvanceWidthMax = s.ReadShort();
  FMinLeftSideBearing = s.ReadShort();
  FMinRightSideBearing = s.ReadShort();
  FXMaxExtent = s.ReadShort();
  FCaretSlopeRise = s.ReadShort();
  FCaretSlopeRun = s.ReadShort();
  // These five words are skipped only to reach the fields behind them; writing puts zeros in their
  // place.
  for (int i = 0; i < 5; ++i) s.ReadShort();
  FMetricDataFormat = s.ReadShort();
  FNumberOfHMetrics = s.ReadUShort();
}

void TdxFontFileHheaTable::Validate() {
  // One value other than 0 is enough to leave both as they are.
  if (FAscender != 0 || FDescender != 0) return;
  FAscender = 1;
  FDescender = -1;
  SetNeedWrite(true);
}

void TdxFontFileHheaTable::DoApplyChanges() {
  auto& s = DataStream();
  s.WriteInt(FVersion);
  for (int16_t v : {FAscender, FDescender, FLineGap, FAdvanceWidthMax, FMinLeftSideBearing,
                    FMinRightSideBearing, FXMaxExtent, FCaretSlopeRise, FCaretSlopeRun})
    s.WriteShort(v);
  for (int i = 0; i < 5; ++i) s.WriteShort(0);
  s.WriteShort(FMetricDataFormat);
  s.WriteShort(FNumberOfHMetrics);
}
