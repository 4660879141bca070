/*
 * Turns a subtable of variation selectors into records that own their range and glyph tables, and
 * writes them back. Reading follows the offsets of a selector record to its tables and then
 * returns for the next record. Writing lays the tables out one after another behind the selector
 * records, so offsets are computed anew from the table sizes. Size and both passes of Write must
 * therefore count the same bytes.
 */
#include "fontfile/sfnt/cmap/cmap_variation_sequences_record.h"

#include "fontfile/fontfile_limits.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

// Builds the value from the high byte down: 0x01, 0xF6, 0x00 give 0x01F600. The cast keeps eight
// bits, so no sign can spread into the value.
uint32_t ReadUInt24(TdxPDFCustomStream& stream) {
  uint32_t value = 0;
  for (int i = 0; i < 3; ++i) value = (value << 8) | static_cast<uint8_t>(stream.ReadByte());
  return value;
}

void WriteUInt24(TdxPDFCustomStream& stream, uint32_t value) {
  stream.WriteByte(value >> 16);
  stream.WriteByte(value >> 8);
  stream.WriteByte(value);
}

}  // namespace

TdxFontFileCMapUnicodeVariationSequenciesRecord::TdxFontFileCMapUnicodeVariationSequenciesRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream)
    : TdxFontFileCMapCustomFormatRecord(platformId, encodingId) {
  // Offsets in the selector records count from the format number, which the caller has already
  // read.
  const int64_t start = stream.Position() - 2;
  stream.ReadInt();
  const int64_t count = static_cast<uint32_t>(stream.ReadInt());
  // A selector record takes 11 bytes: three for the selector and four for each of its two offsets.
  CheckCount(stream, count, 11);
  FRecords.resize(static_cast<size_t>(count));
  // Selector records may share their tables, but not without end.
  const int64_t budget = TdxFontFileLimits::FontFileTableReadFactor * stream.Size();
  // Counts table bytes over all selectors, because those that share a table each get a copy of it.
  // The sum is tested before each resize.
  int64_t consumed = 0;
  for (auto& record : FRecords) {
    record.VarSelector = ReadUInt24(stream);
    const int64_t defaultOffset = static_cast<uint32_t>(stream.ReadInt());
    const int64_t nonDefaultOffset = static_cast<uint32_t>(stream.ReadInt());
    const int64_t next = stream.Position();
    // Offset 0 means that the selector has no such table; the flag keeps that apart from a table
    // with zero entries.
    if (defaultOffset != 0) {
      stream.SetPosition(start + defaultOffset);
      const int64_t ranges = static_cast<uint32_t>(stream.ReadInt());
      CheckCount(stream, ranges, 4);
      if ((consumed += 4 * ranges) > budget) TdxPDFUtils::Abort();
      record.HasDefaultUVS = true;
      record.DefaultUVSTables.resize(static_cast<size_t>(ranges));
      for (auto& range : record.DefaultUVSTables) {
        range.StartUnicodeValue = ReadUInt24(stream);
        range.AdditionalCount = static_cast<uint8_t>(stream.ReadByte());
      }
    }
    if (nonDefaultOffset != 0) {
      stream.SetPosition(start + nonDefaultOffset);
      const int64_t mappings = static_cast<uint32_t>(stream.ReadInt());
      CheckCount(stream, mappings, 5);
      if ((consumed += 5 * mappings) > budget) TdxPDFUtils::Abort();
      record.HasNonDefaultUVS = true;
      record.NonDefaultUVSTables.resize(static_cast<size_t>(mappings));
      for (auto& mapping : record.NonDefaultUVSTables) {
        mapping.UnicodeValue = ReadUInt24(stream);
        mapping.GlyphId = stream.ReadUShort();
      }
    }
    stream.SetPosition(next);
  }
  stream.SetPosition(start + Size());
}

int64_t TdxFontFileCMapUnicodeVariationSequenciesRecord::Size() const {
  int64_t size = 10 + 11 * static_cast<int64_t>(FRecords.size());
  for (const auto& record : FRecords) {
    // A table that is present but empty still takes the four bytes of its count.
    if (record.HasDefaultUVS) size += 4 + 4 * static_cast<int64_t>(record.DefaultUVSTables.size());
    if (record.HasNonDefaultUVS)
      size += 4 + 5 * static_cast<int64_t>(record.NonDefaultUVSTables.size());
  }
  return size;
}

void TdxFontFileCMapUnicodeVariationSequenciesRecord::Write(TdxPDFCustomStream& stream) const {
  stream.WriteShort(14);
  stream.WriteInt(static_cast<int32_t>(Size()));
  stream.WriteInt(static_cast<int32_t>(FRecords.size()));
  // The first table follows the 10-byte header and the selector records: two selectors put it at
  // 32.
  int64_t offset = 10 + 11 * static_cast<int64_t>(FRecords.size());
  for (const auto& record : FRecords) {
    WriteUInt24(stream, record.VarSelector);
    // Offsets advance in the order in which the second loop writes the tables, default before
    // non-default. If the first table at 32 has 3 ranges, it takes 16 bytes and the next one
    // starts at 48.
    stream.WriteInt(record.HasDefaultUVS ? static_cast<int32_t>(offset) : 0);
    if (record.HasDefaultUVS)
      offset += 4 + 4 * static_cast<int64_t>(record.DefaultUVSTables.size());
    stream.WriteInt(record.HasNonDefaultUVS ? static_cast<int32_t>(offset) : 0);
    if (record.HasNonDefaultUVS)
      offset += 4 + 5 * static_cast<int64_t>(record.NonDefaultUVSTables.size());
  }
  for (const auto& record : FRecords) {
    if (record.HasDefaultUVS) {
      stream.WriteInt(static_cast<int32_t>(record.DefaultUVSTables.size()));
      for (const auto& range : record.DefaultUVSTables) {
        WriteUInt24(stream, range.StartUnicodeValue);
        stream.WriteByte(range.AdditionalCount);
      }
    }
    if (record.HasNonDefaultUVS) {
      stream.WriteInt(static_cast<int32_t>(record.NonDefaultUVSTables.size()));
      for (const auto& mapping : record.NonDefaultUVSTables) {
        WriteUInt24(stream, mapping.UnicodeValue);
        stream.WriteShort(mapping.GlyphId);
      }
    }
  }
}
