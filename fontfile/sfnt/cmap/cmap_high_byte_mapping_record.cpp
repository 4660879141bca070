/*
 * Reads, writes and queries a table in which a code's high byte selects a subheader and its low
 * byte an entry in that subheader's range. The constructor turns each range offset, which counts
 * bytes from its own place in the file, into an index in the shared glyph array. Look-ups use that
 * index, while writing emits the offset as it was read.
 */
#include "fontfile/sfnt/cmap/cmap_high_byte_mapping_record.h"

#include <algorithm>
#include <set>

TdxFontFileCMapHighByteMappingThroughRecord::TdxFontFileCMapHighByteMappingThroughRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream)
    : TdxFontFileCMapShortFormatRecord(platformId, encodingId) {
  // The format field is already consumed, so the subtable begins 2 bytes back.
  const int64_t start = stream.Position() - 2;
  ReadHeader(stream);
  FSubHeaderKeys.resize(256);
  for (auto& key : FSubHeaderKeys) key = stream.ReadUShort();
  // The number of subheaders is not read from the file; the number of distinct keys stands for it.
  const int64_t count =
      static_cast<int64_t>(std::set<uint16_t>(FSubHeaderKeys.begin(), FSubHeaderKeys.end()).size());
  // 518 is the 6-byte header plus 256 two-byte keys.
  const int64_t arrayStart = start + 518 + 8 * count;
  int64_t entries = 0;
  for (int64_t j = 0; j < count; ++j) {
    TdxFontFileCMapHighByteMappingThroughSubHeader header;
    header.FirstCode = stream.ReadUShort();
    header.EntryCount = stream.ReadUShort();
    header.IdDelta = stream.ReadShort();
    const int64_t rangeOffsetPosition = stream.Position();
    header.IdRangeOffset = stream.ReadUShort();
    // With two subheaders and start 0 the array begins at 534; the first range offset lies at 524,
    // so a value of 10 gives index 0.
    header.GlyphOffset =
        static_cast<int32_t>((header.IdRangeOffset + rangeOffsetPosition - arrayStart) / 2);
    // The array has to reach the furthest range end: in the same example 256 entries behind offset
    // 10 need (10 + 512 - 10) / 2 = 256.
    entries = std::max(entries, (header.IdRangeOffset + 2 * int64_t(header.EntryCount) -
                                 (arrayStart - rangeOffsetPosition)) /
                                    2);
    FSubHeaders.push_back(header);
  }
  // Entries past the data would only be filler.
  entries = std::min(entries, std::max<int64_t>(stream.Size() - stream.Position(), 0) / 2);
  FGlyphIndexArray.resize(static_cast<size_t>(entries));
  for (auto& glyph : FGlyphIndexArray) glyph = stream.ReadUShort();
}

int64_t TdxFontFileCMapHighByteMappingThroughRecord::Size() const {
  return 518 + 8 * static_cast<int64_t>(FSubHeaders.size()) +
         2 * static_cast<int64_t>(FGlyphIndexArray.size());
}

void TdxFontFileCMapHighByteMappingThroughRecord::FillByteGlyphMap(
    TdxFontFileByteGlyphMap& encoding) const {
  for (uint32_t code = 0; code < 256; ++code) Offer(encoding, code, MapCode(code));
}

void TdxFontFileCMapHighByteMappingThroughRecord::Write(TdxPDFCustomStream& stream) const {
  WriteHeader(stream);
  for (uint16_t key : FSubHeaderKeys) stream.WriteShort(key);
  for (const auto& header : FSubHeaders) {
    stream.WriteShort(header.FirstCode);
    stream.WriteShort(header.EntryCount);
    stream.WriteShort(header.IdDelta);
    stream.WriteShort(header.IdRangeOffset);
  }
  for (uint16_t glyph : FGlyphIndexArray) stream.WriteShort(glyph);
}

uint32_t TdxFontFileCMapHighByteMappingThroughRecord::MapCode(uint32_t code) const {
  // A one-byte code (its byte no lead byte) goes through subheader 0, a
  // two-byte code through its lead byte's subheader, which must not be 0.
  if (code > 0xFFFF || FSubHeaders.empty()) return 0;
  const uint32_t hi = code >> 8, lo = code & 0xFF;
  int64_t k = 0;
  if (hi == 0) {
    if (FSubHeaderKeys[lo] != 0) return 0;
  } else {
    // Keys hold the subheader's index times 8, its byte offset.
    k = FSubHeaderKeys[hi] / 8;
    if (k == 0) return 0;
  }
  if (k >= static_cast<int64_t>(FSubHeaders.size())) return 0;
  const auto& header = FSubHeaders[k];
  if (lo < header.FirstCode || lo >= uint32_t(header.FirstCode) + header.EntryCount) return 0;
  const int64_t i = header.GlyphOffset + int64_t(lo - header.FirstCode);
  if (i < 0 || i >= static_cast<int64_t>(FGlyphIndexArray.size())) return 0;
  uint32_t g = FGlyphIndexArray[i];
  // The delta works modulo 65536: glyph 5 with delta -10 gives 65531. An entry of 0 means no glyph
  // and takes no delta.
  if (g != 0) g = (g + header.IdDelta) & 0xFFFF;
  return g;
}
