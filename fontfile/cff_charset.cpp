/*
 * Reads CFF charsets into lists or ranges of SIDs, writes them back and derives the SID-to-glyph
 * map. Parse consumes the format byte and picks the class, whose constructor reads the rest. Each
 * constructor must fill its data before it calls BuildMapping, because the map is a snapshot taken
 * through GlyphSIDs and does not follow later changes.
 */
#include "fontfile/cff_charset.h"

#include <algorithm>

#include "fontfile/cff_standard_data.h"
#include "fontfile/cff_stream.h"

void TdxType1FontCustomCharset::BuildMapping() {
  FMapping.clear();
  // The list leaves out glyph 0 (.notdef), so numbering starts at 1. Keys are signed: SID 40000 is
  // stored as -25536, and a lookup has to cast the same way.
  int16_t gid = 1;
  for (uint16_t sid : GlyphSIDs()) FMapping[static_cast<int16_t>(sid)] = gid++;
}

std::unique_ptr<TdxType1FontCustomCharset> TdxType1FontCustomCharset::Parse(
    TdxCompactFontFormatStream& stream, int size) {
  // A negative size would turn into a huge reserve once cast to size_t.
  size = std::max(size, 0);
  switch (stream.ReadByte()) {
    case 0:
      return std::make_unique<TdxType1FontArrayCharset>(stream, size);
    case 1:
      return std::make_unique<TdxType1FontByteRangeCharset>(stream, size);
    case 2:
      return std::make_unique<TdxType1FontWordRangeCharset>(stream, size);
    default:
      return nullptr;
  }
}

TdxType1FontArrayCharset::TdxType1FontArrayCharset(std::vector<uint16_t> charset)
    : FCharset(std::move(charset)) {
  BuildMapping();
}

TdxType1FontArrayCharset::TdxType1FontArrayCharset(TdxCompactFontFormatStream& stream, int size) {
  FCharset.reserve(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) FCharset.push_back(stream.ReadUShort());
  BuildMapping();
}

void TdxType1FontArrayCharset::Write(TdxPDFCustomStream& stream) const {
  stream.WriteByte(0);
  for (uint16_t sid : FCharset) stream.WriteShort(sid);
}

void TdxType1FontCustomRangeCharset::ReadRanges(TdxCompactFontFormatStream& stream, int size) {
  int remaining = size;
  while (remaining > 0) {
    TdxType1FontCustomRange range;
    range.SID = stream.ReadUShort();
    int left = ReadRemain(stream);
    // Cuts a range that overruns: with 5 glyphs remaining, a count of 9 becomes 4, which covers
    // exactly 5. Each pass covers at least one glyph, so the loop ends.
    range.Remain = static_cast<uint16_t>(left < remaining ? left : remaining - 1);
    remaining -= range.Remain + 1;
    FRanges.push_back(range);
  }
}

std::vector<uint16_t> TdxType1FontCustomRangeCharset::GlyphSIDs() const {
  std::vector<uint16_t> result;
  // Remain excludes the first glyph, hence <=: SID 10 with Remain 2 gives 10, 11, 12.
  for (const auto& range : FRanges)
    for (int i = 0; i <= range.Remain; ++i) result.push_back(static_cast<uint16_t>(range.SID + i));
  return result;
}

void TdxType1FontCustomRangeCharset::Write(TdxPDFCustomStream& stream) const {
  // The ID doubles as the format byte, so it must match the width WriteRemain uses.
  stream.WriteByte(GetID());
  for (const auto& range : FRanges) {
    stream.WriteShort(range.SID);
    WriteRemain(stream, range);
  }
}

TdxType1FontByteRangeCharset::TdxType1FontByteRangeCharset(TdxCompactFontFormatStream& stream,
                                                           int size) {
  // Called here and not in the base constructor, where the virtual ReadRemain would not yet reach
  // this class.
  ReadRanges(stream, size);
  BuildMapping();
}

int TdxType1FontByteRangeCharset::ReadRemain(TdxCompactFontFormatStream& stream) {
  int value = stream.ReadByte();
  // A negative result would wrap when stored as an unsigned count, so it is taken as the largest
  // byte.
  return value < 0 ? 255 : value;
}

TdxType1FontWordRangeCharset::TdxType1FontWordRangeCharset(TdxCompactFontFormatStream& stream,
                                                           int size) {
  ReadRanges(stream, size);
  BuildMapping();
}

int TdxType1FontWordRangeCharset::ReadRemain(TdxCompactFontFormatStream& stream) {
  return stream.ReadUShort();
}

TdxType1FontPredefinedCharset::TdxType1FontPredefinedCharset(TdxType1FontPredefinedCharsetID id)
    : FID(id) {
  BuildMapping();
}

std::vector<uint16_t> TdxType1FontPredefinedCharset::GlyphSIDs() const {
  using namespace TdxCompactFontFormatStandardData;
  switch (FID) {
    case pcExpert:
      return {std::begin(ExpertCharset), std::end(ExpertCharset)};
    case pcExpertSubset:
      return {std::begin(ExpertSubsetCharset), std::end(ExpertSubsetCharset)};
    default:
      return {std::begin(ISOAdobeCharset), std::end(ISOAdobeCharset)};
  }
}
