/*
 * Implements the subtables with 32-bit codes. Three of the formats keep a list of code groups,
 * checked against the remaining data before it is read and then searched by bisection; they differ
 * in how a found group yields its glyph. The fourth is a plain array offset by its first code.
 * Groups stay in file order for writing, while a separate sorted index serves the look-ups.
 */
#include "fontfile/sfnt/cmap/cmap_long_format_records.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int64_t MixedCoverageIs32Size = 8192;

}  // namespace

// The caller must check the count against the stream first, since the resize allocates for all of
// it.
void TdxFontFileCMapGroups::Read(TdxPDFCustomStream& stream, int64_t count) {
  FGroups.resize(static_cast<size_t>(count));
  for (auto& group : FGroups) {
    group.FStartCharCode = static_cast<uint32_t>(stream.ReadInt());
    group.FEndCharCode = static_cast<uint32_t>(stream.ReadInt());
    group.FGlyphID = static_cast<uint32_t>(stream.ReadInt());
  }
  FOrder.resize(FGroups.size());
  std::iota(FOrder.begin(), FOrder.end(), 0);
  // Sorting indexes leaves FGroups untouched. Groups with equal starts stay in file order, so Find
  // settles on the last of them.
  std::stable_sort(FOrder.begin(), FOrder.end(), [&](uint32_t a, uint32_t b) {
    return FGroups[a].FStartCharCode < FGroups[b].FStartCharCode;
  });
}

void TdxFontFileCMapGroups::Write(TdxPDFCustomStream& stream) const {
  stream.WriteInt(static_cast<int32_t>(FGroups.size()));
  for (const auto& group : FGroups) {
    stream.WriteInt(static_cast<int32_t>(group.FStartCharCode));
    stream.WriteInt(static_cast<int32_t>(group.FEndCharCode));
    stream.WriteInt(static_cast<int32_t>(group.FGlyphID));
  }
}

const TdxFontFileCMapGroup* TdxFontFileCMapGroups::Find(uint32_t code) const {
  // The last group starting at or before the code.
  auto it = std::upper_bound(FOrder.begin(), FOrder.end(), code, [&](uint32_t c, uint32_t index) {
    return c < FGroups[index].FStartCharCode;
  });
  if (it == FOrder.begin()) return nullptr;
  // With groups 0x20-0x7E and 0xA0-0xFF, code 0x90 lands on the first, whose end is below it, and
  // yields nullptr.
  const TdxFontFileCMapGroup& group = FGroups[*(it - 1)];
  return code <= group.FEndCharCode ? &group : nullptr;
}

TdxFontFileCMapMixedCoverageRecord::TdxFontFileCMapMixedCoverageRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream)
    : TdxFontFileCMapLongRecord(platformId, encodingId) {
  ReadHeader(stream);
  CheckCount(stream, MixedCoverageIs32Size, 1);
  FIs32 = stream.ReadArray(static_cast<int>(MixedCoverageIs32Size));
  // Read as unsigned, a count with its top bit set becomes a large positive number, which
  // CheckCount then measures against the stream at 12 bytes a group.
  const int64_t count = static_cast<uint32_t>(stream.ReadInt());
  CheckCount(stream, count, 12);
  FGroups.Read(stream, count);
}

void TdxFontFileCMapMixedCoverageRecord::Write(TdxPDFCustomStream& stream) const {
  WriteHeader(stream);
  stream.WriteArray(FIs32);
  FGroups.Write(stream);
}

uint32_t TdxFontFileCMapMixedCoverageRecord::MapCode(uint32_t code) const {
  const TdxFontFileCMapGroup* group = FGroups.Find(code);
  // A group from 0x4E00 with first glyph 100 gives 105 for 0x4E05. FIs32 plays no part here.
  return group ? group->FGlyphID + (code - group->FStartCharCode) : 0;
}

TdxFontFileCMapTrimmedArrayRecord::TdxFontFileCMapTrimmedArrayRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream)
    : TdxFontFileCMapLongRecord(platformId, encodingId) {
  ReadHeader(stream);
  FStartCharacterCode = static_cast<uint32_t>(stream.ReadInt());
  const int64_t count = static_cast<uint32_t>(stream.ReadInt());
  CheckCount(stream, count, 2);
  FGlyphs.resize(static_cast<size_t>(count));
  for (auto& glyph : FGlyphs) glyph = stream.ReadUShort();
}

void TdxFontFileCMapTrimmedArrayRecord::Write(TdxPDFCustomStream& stream) const {
  WriteHeader(stream);
  stream.WriteInt(static_cast<int32_t>(FStartCharacterCode));
  stream.WriteInt(static_cast<int32_t>(FGlyphs.size()));
  stream.WriteShortArrayEx(FGlyphs);
}

uint32_t TdxFontFileCMapTrimmedArrayRecord::MapCode(uint32_t code) const {
  if (code < FStartCharacterCode) return 0;
  // The test above keeps this unsigned difference from wrapping.
  const uint64_t index = code - FStartCharacterCode;
  return index < FGlyphs.size() ? FGlyphs[index] : 0;
}

TdxFontFileCMapRangeMappingRecord::TdxFontFileCMapRangeMappingRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream)
    : TdxFontFileCMapLongRecord(platformId, encodingId) {
  ReadHeader(stream);
  const int64_t count = static_cast<uint32_t>(stream.ReadInt());
  CheckCount(stream, count, 12);
  FGroups.Read(stream, count);
}

void TdxFontFileCMapRangeMappingRecord::Write(TdxPDFCustomStream& stream) const {
  WriteHeader(stream);
  FGroups.Write(stream);
}

uint32_t TdxFontFileCMapSegmentedCoverageRecord::MapCode(uint32_t code) const {
  const TdxFontFileCMapGroup* group = FGroups.Find(code);
  return group ? group->FGlyphID + (code - group->FStartCharCode) : 0;
}

uint32_t TdxFontFileCMapManyToOneRangeMappingRecord::MapCode(uint32_t code) const {
  const TdxFontFileCMapGroup* group = FGroups.Find(code);
  // The position within the group is ignored: all its codes share the glyph.
  return group ? group->FGlyphID : 0;
}
