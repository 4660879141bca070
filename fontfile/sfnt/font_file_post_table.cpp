/*
 * Reads the post table's metrics and builds a list of glyph names whose position is the glyph id.
 * Version 1 takes the standard Macintosh names, version 2 mixes those with strings stored in the
 * table, and other versions leave the list empty. FindGlyphIndex searches that list.
 */
#include "fontfile/sfnt/font_file_post_table.h"

#include <strings.h>

#include <algorithm>

#include "fontfile/encoding/font_file_unicode_converter.h"

TdxFontFilePostTable::TdxFontFilePostTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {
  if (data.empty()) return;
  auto& s = DataStream();
  const int32_t version = s.ReadInt();
  FItalicAngle = static_cast<float>(s.ReadInt() / 65536.0);
  FUnderlinePosition = s.ReadShort();
  FUnderlineThickness = s.ReadShort();
  FIsFixedPitch = s.ReadInt() != 0;
  FMinMemType42 = s.ReadInt();
  FMaxMemType42 = s.ReadInt();
  FMinMemType1 = s.ReadInt();
  FMaxMemType1 = s.ReadInt();
  if (version == 0x00010000) {
    for (int i = 0; i < MacStandardGlyphCount; ++i) FGlyphNames.push_back(MacStandardGlyphName(i));
    return;
  }
  // The fixed header takes 32 bytes; glyph names need data beyond it.
  if (version != 0x00020000 || DataSize() <= 32) return;
  const int glyphCount = s.ReadUShort();
  std::vector<int> indexes(glyphCount);
  for (int& index : indexes) index = s.ReadUShort();
  std::vector<std::string> strings;
  while (s.Position() < DataSize()) {
    int length = s.ReadByte();
    std::string text;
    for (int i = 0; i < length; ++i) {
      // Each byte is taken as one Latin-1 character and stored as UTF-8: E9 becomes C3 A9.
      int b = s.ReadByte();
      // A byte past the end stands for U+FFFF.
      if (b < 0)
        text += "\xEF\xBF\xBF";
      else if (b < 0x80)
        text += static_cast<char>(b);
      else
        text += {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
    }
    strings.push_back(std::move(text));
  }
  FGlyphNames.reserve(indexes.size());
  // Indexes from MacStandardGlyphCount upwards count from the first stored string. One without a
  // string still adds .notdef, which keeps later names at their glyph ids.
  for (int index : indexes) {
    if (index < MacStandardGlyphCount)
      FGlyphNames.push_back(MacStandardGlyphName(index));
    else if (index - MacStandardGlyphCount < std::min<int>(strings.size(), 32768))
      FGlyphNames.push_back(strings[index - MacStandardGlyphCount]);
    else
      FGlyphNames.push_back(".notdef");
  }
}

int TdxFontFilePostTable::FindGlyphIndex(const std::string& name) const {
  for (size_t i = 0; i < FGlyphNames.size(); ++i)
    if (strcasecmp(FGlyphNames[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}
