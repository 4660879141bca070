/*
 * Reads the head fields in file order and writes them back in the same order and widths, so the
 * two lists must change together. Empty input leaves the defaults. Validate adjusts the font box
 * once the glyph records are known.
 */
#include "fontfile/sfnt/font_file_head_table.h"

#include <algorithm>

TdxFontFileHeadTable::TdxFontFileHeadTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {
  if (data.empty()) return;
  auto& s = DataStream();
  FVersion = s.ReadInt();
  FFontRevision = s.ReadInt();
  FCheckSumAdjustment = s.ReadInt();
  FMagicNumber = s.ReadInt();
  FFlags = s.ReadUShort();
  FUnitsPerEm = s.ReadShort();
  FCreated = s.ReadLong();
  FModified = s.ReadLong();
  FXMin = s.ReadShort();
  FYMin = s.ReadShort();
  FXMax = s.ReadShort();
  FYMax = s.ReadShort();
  FMacStyle = static_cast<uint8_t>(s.ReadUShort());
  FLowestRecPPEM = s.ReadShort();
  // The narrowing keeps the sign: 0xFFFE becomes -2 and is written as 0xFFFE again.
  FFontDirectionHint = static_cast<int8_t>(s.ReadUShort());
  // Any value other than 0 counts as long and is written back as 1.
  FIndexToLocFormat =
      s.ReadShort() == 0 ? TdxFontFileIndexToLocFormat::Short : TdxFontFileIndexToLocFormat::Long;
  FGlyphDataFormat = s.ReadShort();
}

void TdxFontFileHeadTable::Validate(const TdxFontFileGlyphDescriptions& glyphs) {
  // Starting from the stored box means it can grow but not shrink; an xMin of -50 with a glyph at
  // -80 becomes -80.
  int16_t xMin = FXMin, yMin = FYMin, xMax = FXMax, yMax = FYMax;
  for (const auto& [index, glyph] : glyphs) {
    xMin = std::min(xMin, glyph->XMin());
    yMin = std::min(yMin, glyph->YMin());
    xMax = std::max(xMax, glyph->XMax());
    yMax = std::max(yMax, glyph->YMax());
  }
  if (xMin != FXMin || yMin != FYMin || xMax != FXMax || yMax != FYMax) {
    FXMin = xMin;
    FYMin = yMin;
    FXMax = xMax;
    FYMax = yMax;
    SetNeedWrite(true);
  }
}

void TdxFontFileHeadTable::DoApplyChanges() {
  auto& s = DataStream();
  s.WriteInt(FVersion);
  s.WriteInt(FFontRevision);
  s.WriteInt(FCheckSumAdjustment);
  s.WriteInt(FMagicNumber);
  s.WriteShort(FFlags);
  s.WriteShort(FUnitsPerEm);
  s.WriteLong(FCreated);
  s.WriteLong(FModified);
  s.WriteShort(FXMin);
  s.WriteShort(FYMin);
  s.WriteShort(FXMax);
  s.WriteShort(FYMax);
  s.WriteShort(FMacStyle);
  s.WriteShort(FLowestRecPPEM);
  s.WriteShort(FFontDirectionHint);
  // The loca table may switch this to Long when it takes new offsets, so head has to be written
  // after that.
  s.WriteShort(FIndexToLocFormat == TdxFontFileIndexToLocFormat::Short ? 0 : 1);
  s.WriteShort(FGlyphDataFormat);
}
