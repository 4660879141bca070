/*
 * Maps glyphs of a CID-keyed CFF program to their Font DICTs, reading and writing both stored
 * forms. Parse consumes the format byte and picks the class whose constructor reads the rest. The
 * constructors end with CacheIndexes, which expands the stored form through the virtual
 * GlyphGroupIndexes into the base class's FIndexes, and lookups by glyph use that copy.
 */
#include "fontfile/cff_fd_select.h"

#include <algorithm>

#include "fontfile/cff_stream.h"
#include "pdf/base/utils/pdf_utils.h"

uint8_t TdxType1FontCIDGlyphGroupSelector::GetGlyphGroupIndex(int glyph) const {
  return glyph >= 0 && static_cast<size_t>(glyph) < FIndexes.size()
             ? FIndexes[static_cast<size_t>(glyph)]
             : 0;
}

std::vector<uint8_t> TdxType1FontCIDGlyphGroupSelector::GlyphGroupIndexes(int glyphCount) const {
  std::vector<uint8_t> result(FIndexes);
  // Cuts the list as well as extending it: 5 cached indexes give 3 for 3 glyphs, and 5 plus three
  // zeros for 8.
  result.resize(static_cast<size_t>(std::max(glyphCount, 0)), 0);
  return result;
}

std::unique_ptr<TdxType1FontCIDGlyphGroupSelector> TdxType1FontCIDGlyphGroupSelector::Parse(
    TdxCompactFontFormatStream& stream, int glyphCount) {
  switch (stream.ReadByte()) {
    case 0:
      return std::make_unique<TdxType1FontCIDGlyphGroupArraySelector>(stream, glyphCount);
    case 3:
      return std::make_unique<TdxType1FontCIDGlyphGroupRangeSelector>(stream);
    default:
      return nullptr;
  }
}

TdxType1FontCIDGlyphGroupArraySelector::TdxType1FontCIDGlyphGroupArraySelector(
    TdxCompactFontFormatStream& stream, int glyphCount) {
  for (int i = 0; i < glyphCount; ++i) {
    int value = stream.ReadByte();
    FGlyphGroupIndexes.push_back(static_cast<uint8_t>(value < 0 ? 0 : value));
  }
  // Must follow the loop, since the cache copies what GlyphGroupIndexes returns at this moment.
  CacheIndexes();
}

void TdxType1FontCIDGlyphGroupArraySelector::Write(TdxPDFCustomStream& stream) const {
  stream.WriteByte(0);
  for (uint8_t index : FGlyphGroupIndexes) stream.WriteByte(index);
}

TdxType1FontCIDGlyphGroupRangeSelector::TdxType1FontCIDGlyphGroupRangeSelector(
    TdxCompactFontFormatStream& stream) {
  int count = stream.ReadShort();
  // Each range takes 3 bytes, so a count the data cannot hold is refused before the list grows.
  if (count < 0 || 3 * static_cast<int64_t>(count) > stream.Remaining())
    TdxPDFUtils::RaiseException();
  for (int i = 0; i < count; ++i) {
    TRange range;
    range.First = stream.ReadUShort();
    int index = stream.ReadByte();
    range.GlyphGroupIndex = static_cast<uint8_t>(index < 0 ? 255 : index);
    FRanges.push_back(range);
  }
  FSentinel = stream.ReadUShort();
  CacheIndexes();
}

TdxType1FontCIDGlyphGroupRangeSelector::TdxType1FontCIDGlyphGroupRangeSelector(
    std::vector<TRange> ranges, uint16_t sentinel)
    : FRanges(std::move(ranges)), FSentinel(sentinel) {
  CacheIndexes();
}

// A range runs up to the First of the next and the last one up to FSentinel: ranges {0, 1} and {3,
// 2} with sentinel 5 give 1, 1, 1, 2, 2. Glyphs before the first range's First take its group too.
std::vector<uint8_t> TdxType1FontCIDGlyphGroupRangeSelector::GlyphGroupIndexes() const {
  std::vector<uint8_t> result(FSentinel, 0);
  if (FRanges.empty()) return result;
  size_t position = 0;
  uint8_t current = FRanges[0].GlyphGroupIndex;
  for (size_t i = 1; i < FRanges.size(); ++i) {
    for (; position < FRanges[i].First && position < result.size(); ++position)
      result[position] = current;
    current = FRanges[i].GlyphGroupIndex;
  }
  for (; position < result.size(); ++position) result[position] = current;
  return result;
}

void TdxType1FontCIDGlyphGroupRangeSelector::Write(TdxPDFCustomStream& stream) const {
  stream.WriteByte(3);
  stream.WriteShort(static_cast<int>(FRanges.size()));
  for (const auto& range : FRanges) {
    stream.WriteShort(range.First);
    stream.WriteByte(range.GlyphGroupIndex);
  }
  stream.WriteShort(FSentinel);
}
