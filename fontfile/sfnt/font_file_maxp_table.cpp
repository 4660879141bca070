#include "fontfile/sfnt/font_file_maxp_table.h"

TdxFontFileMaxpTable::TdxFontFileMaxpTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {}

std::unique_ptr<TdxFontFileMaxpTable> TdxFontFileMaxpTable::CreateForGlyphCount(int glyphCount) {
  return std::make_unique<TdxFontFileMaxpTable>(TBytes{
      0, 0, 0x50, 0, static_cast<uint8_t>(glyphCount >> 8), static_cast<uint8_t>(glyphCount)});
}

uint16_t TdxFontFileMaxpTable::NumGlyphs() const {
  // Read from the bytes, not through the stream's position, so that readers
  // on several threads do not move it under each other.
  const TBytes& bytes = DataStream().GetBytesStream()->Bytes();
  auto byteAt = [&](size_t i) { return i < bytes.size() ? int(bytes[i]) : -1; };
  return static_cast<uint16_t>(byteAt(4) * 256 + byteAt(5));
}

void TdxFontFileMaxpTable::SetNumGlyphs(uint16_t value) {
  DataStream().SetPosition(4);
  DataStream().WriteShort(value);
}
