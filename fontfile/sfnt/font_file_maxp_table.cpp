#include "fontfile/sfnt/font_file_maxp_table.h"

TdxFontFileMaxpTable::TdxFontFileMaxpTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {}

std::unique_ptr<TdxFontFileMaxpTable> TdxFontFileMaxpTable::CreateForGlyphCount(int glyphCount) {
  return std::make_unique<TdxFontFileMaxpTable>(TBytes{
      0, 0, 0x50, 0, static_cast<uint8_t>(glyphCount >> 8), static_cast<uint8_t>(glyphCount)});
}

uint16_t TdxFontFileMaxpTable::NumGlyphs() const {
  DataStream().SetPosition(4);
  return DataStream().ReadUShort();
}

void TdxFontFileMaxpTable::SetNumGlyphs(uint16_t value) {
  DataStream().SetPosition(4);
  DataStream().WriteShort(value);
}
