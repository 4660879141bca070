/*
 * Splits a glyph record into its contour count and the remaining bytes, which are kept as they are
 * so that Write gives back the same record. A negative contour count marks a composite glyph,
 * whose component indices are collected for subsetting.
 */
#include "fontfile/sfnt/font_file_glyph_description.h"

namespace {

int ReadU16(const uint8_t* p) {
  return (p[0] << 8) | p[1];
}

}  // namespace

TdxFontFileGlyphDescription::TdxFontFileGlyphDescription(const uint8_t* record, size_t recordSize) {
  FNumberOfContours = static_cast<int16_t>(ReadU16(record));
  FData.assign(record + 2, record + recordSize);
  if (FData.size() > 7) {
    FXMin = static_cast<int16_t>(ReadU16(&FData[0]));
    FYMin = static_cast<int16_t>(ReadU16(&FData[2]));
    FXMax = static_cast<int16_t>(ReadU16(&FData[4]));
    FYMax = static_cast<int16_t>(ReadU16(&FData[6]));
  }
  if (FNumberOfContours >= 0) return;
  // Components are read within the record only: a component list that runs
  // past it ends there instead of wandering through the following glyphs.
  constexpr int ArgsAreWords = 0x0001, HaveScale = 0x0008, MoreComponents = 0x0020,
                HaveXYScale = 0x0040, HaveTwoByTwo = 0x0080;
  // The first component follows the 2-byte contour count and the 8-byte box.
  size_t position = 10;
  int flags = MoreComponents;
  while ((flags & MoreComponents) && position + 4 <= recordSize) {
    flags = ReadU16(record + position);
    FGlyphIndexList.push_back(ReadU16(record + position + 2));
    // Flags and index take 4 bytes, the arguments 4 or 2, and a transform may follow: flags 0x0009
    // advance by 4 + 4 + 2 = 10.
    position += 4 + ((flags & ArgsAreWords) ? 4 : 2);
    if (flags & HaveScale)
      position += 2;
    else if (flags & HaveXYScale)
      position += 4;
    else if (flags & HaveTwoByTwo)
      position += 8;
  }
}

void TdxFontFileGlyphDescription::Write(TdxPDFCustomStream& stream) const {
  stream.WriteShort(FNumberOfContours);
  stream.WriteArray(FData);
}
