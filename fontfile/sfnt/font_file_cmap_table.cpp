/*
 * Reads the subtables of a cmap, looks up glyphs in them and writes them back. A directory entry
 * leads to a format number, which picks the record class. Lookups ask the records in table order
 * and cache the answer under a lock. Validate settles on one segment mapping subtable, and where
 * none fits it builds one that takes the place of all the others. Changes reach the bytes when the
 * table is written, provided it is flagged for that.
 */
#include "fontfile/sfnt/font_file_cmap_table.h"

#include "fontfile/fontfile_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"

TdxFontFileCMapTable::TdxFontFileCMapTable(const TBytes& data)
    : TdxFontFileBinaryTable(data, Tag()) {
  if (data.empty()) return;
  auto& s = DataStream();
  FVersion = s.ReadUShort();
  const int count = s.ReadShort();
  if (count < 0) throw EdxPDFException("Argument out of range");
  FCMapTables.reserve(count);
  // Entries may point at the same subtable, and each then makes a record of its own, so the sizes
  // are summed and held against a multiple of the table size. The sum is tested before an entry is
  // read: the one that exceeds the budget is kept, and the loop then ends.
  const int64_t budget = TdxFontFileLimits::FontFileTableReadFactor * DataSize();
  int64_t consumed = 0;
  for (int i = 0; i < count && consumed <= budget; ++i) {
    const auto platform = static_cast<TdxFontFilePlatformID>(static_cast<uint8_t>(s.ReadUShort()));
    const auto encoding = static_cast<uint8_t>(s.ReadUShort());
    const int64_t offset = static_cast<uint32_t>(s.ReadInt());
    // Saved so that the next entry is read from its place even when a subtable fails halfway.
    const int64_t next = s.Position();
    // A subtable that cannot be read is dropped; the others stay.
    TdxPDFUtils::RunOptional([&] {
      // Offsets count from the start of the table, which is also the start of this stream. Reading
      // the format leaves the position just behind it, where the record constructors begin.
      s.SetPosition(offset);
      const int format = s.ReadUShort();
      if (auto record = CreateFormatRecord(format, platform, encoding, s)) {
        consumed += record->Size();
        FCMapTables.push_back(std::move(record));
      }
    });
    s.SetPosition(next);
  }
}

TdxFontFileCMapTable::TdxFontFileCMapTable(
    std::unique_ptr<TdxFontFileCMapSegmentMappingRecord> record)
    : TdxFontFileBinaryTable({}, Tag()) {
  FCMapTables.push_back(std::move(record));
  // The stream holds no bytes yet, so they must be built from the record when the table is
  // written.
  SetNeedWrite(true);
}

std::unique_ptr<TdxFontFileCMapTable> TdxFontFileCMapTable::CreateFromCharset(
    const TdxPDFSmallIntegerDictionary& charset) {
  return std::make_unique<TdxFontFileCMapTable>(
      TdxFontFileCMapSegmentMappingRecord::CreateFromCharset(charset));
}

std::unique_ptr<TdxFontFileCMapCustomFormatRecord> TdxFontFileCMapTable::CreateFormatRecord(
    int format, TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream) {
  switch (format) {
    case 0:
      return std::make_unique<TdxFontFileCMapByteEncodingRecord>(platformId, encodingId, stream);
    case 2:
      return std::make_unique<TdxFontFileCMapHighByteMappingThroughRecord>(platformId, encodingId,
                                                                           stream);
    case 4:
      return std::make_unique<TdxFontFileCMapSegmentMappingRecord>(platformId, encodingId, stream);
    case 6:
      return std::make_unique<TdxFontFileCMapTrimmedMappingRecord>(platformId, encodingId, stream);
    case 8:
      return std::make_unique<TdxFontFileCMapMixedCoverageRecord>(platformId, encodingId, stream);
    case 10:
      return std::make_unique<TdxFontFileCMapTrimmedArrayRecord>(platformId, encodingId, stream);
    case 12:
      return std::make_unique<TdxFontFileCMapSegmentedCoverageRecord>(platformId, encodingId,
                                                                      stream);
    case 13:
      return std::make_unique<TdxFontFileCMapManyToOneRangeMappingRecord>(platformId, encodingId,
                                                                          stream);
    case 14:
      return std::make_unique<TdxFontFileCMapUnicodeVariationSequenciesRecord>(platformId,
                                                                               encodingId, stream);
    default:
      // An unknown format gives no record, and the reading constructor then leaves the entry out.
      return nullptr;
  }
}

uint32_t TdxFontFileCMapTable::MapCode(uint32_t character) {
  std::lock_guard<std::mutex> lock(FCacheLock);
  const auto key = static_cast<int32_t>(character);
  if (auto it = FMappedGlyphCache.find(key); it != FMappedGlyphCache.end())
    return static_cast<uint32_t>(it->second);
  // The first record with a nonzero glyph wins; 0 stands for unmapped and passes the code on to
  // the next record.
  uint32_t glyph = 0;
  for (const auto& record : FCMapTables)
    if ((glyph = record->MapCode(character)) != 0) break;
  // A miss is stored as well, as glyph 0, so an unmapped code is not searched for again.
  FMappedGlyphCache.emplace(key, static_cast<int32_t>(glyph));
  return glyph;
}

std::vector<uint32_t> TdxFontFileCMapTable::MapCodes(std::u16string_view text) {
  std::vector<uint32_t> result;
  result.reserve(text.size());
  for (char16_t c : text) result.push_back(MapCode(c));
  return result;
}

void TdxFontFileCMapTable::PopulateEncoding(TdxFontFileByteGlyphMap& encoding) const {
  // Makes room for the 256 byte codes. The two passes then offer the format 4 records ahead of the
  // other formats, whatever their order in the table.
  encoding.resize(256, 0);
  for (const auto& record : FCMapTables)
    if (record->GetFormat() == 4 && record->EncodingId() == 0) record->FillByteGlyphMap(encoding);
  for (const auto& record : FCMapTables)
    if (record->GetFormat() != 4 && record->EncodingId() == 0) record->FillByteGlyphMap(encoding);
}

// The first Microsoft format 4 subtable with the wanted encoding is returned at once, and the
// others stay. Failing that, one is built from the last format 6 subtable, else the last format 0,
// else the last format 4 that did not fit, else the default. The table owns the result.
TdxFontFileCMapSegmentMappingRecord* TdxFontFileCMapTable::Validate(bool skipEncodingValidation,
                                                                    bool isSymbolic) {
  // For the Microsoft platform, encoding 0 is symbol and 1 is Unicode BMP.
  const uint8_t wanted = isSymbolic ? 0 : 1;
  const TdxFontFileCMapTrimmedMappingRecord* trimmed = nullptr;
  const TdxFontFileCMapByteEncodingRecord* byteEncoding = nullptr;
  const TdxFontFileCMapSegmentMappingRecord* segments = nullptr;
  for (const auto& record : FCMapTables) {
    if (auto* format4 = dynamic_cast<TdxFontFileCMapSegmentMappingRecord*>(record.get())) {
      if (format4->PlatformId() == TdxFontFilePlatformID::Microsoft &&
          (skipEncodingValidation || format4->EncodingId() == wanted)) {
        SetNeedWrite(format4->Validate());
        return format4;
      }
      segments = format4;
    } else if (auto* format6 =
                   dynamic_cast<const TdxFontFileCMapTrimmedMappingRecord*>(record.get())) {
      trimmed = format6;
    } else if (auto* format0 =
                   dynamic_cast<const TdxFontFileCMapByteEncodingRecord*>(record.get())) {
      byteEncoding = format0;
    }
  }
  std::unique_ptr<TdxFontFileCMapSegmentMappingRecord> created;
  if (trimmed)
    created = TdxFontFileCMapSegmentMappingRecord::CreateFromTrimmedMapping(wanted, *trimmed);
  else if (byteEncoding)
    created = TdxFontFileCMapSegmentMappingRecord::CreateFromByteEncoding(wanted, *byteEncoding);
  else if (segments)
    created = TdxFontFileCMapSegmentMappingRecord::CreateFromSegmentMapping(wanted, *segments);
  else
    created = TdxFontFileCMapSegmentMappingRecord::CreateDefault(wanted);
  auto* result = created.get();
  // Only cleared once the new record is built, because the source pointers above refer to records
  // in this list. Pointers returned by earlier calls end here too.
  FCMapTables.clear();
  FCMapTables.push_back(std::move(created));
  {
    std::lock_guard<std::mutex> lock(FCacheLock);
    // The cached glyphs came from the records just dropped.
    FMappedGlyphCache.clear();
  }
  SetNeedWrite(true);
  return result;
}

void TdxFontFileCMapTable::DoApplyChanges() {
  auto& s = DataStream();
  s.WriteShort(FVersion);
  s.WriteShort(static_cast<int>(FCMapTables.size()));
  // Subtables follow the 4-byte header and 8 bytes per entry: two subtables put the first at 20.
  // Size must equal what Write puts out for a record, or the offsets after it miss their
  // subtables.
  int64_t offset = 4 + 8 * static_cast<int64_t>(FCMapTables.size());
  for (const auto& record : FCMapTables) {
    s.WriteShort(static_cast<int>(record->PlatformId()));
    s.WriteShort(record->EncodingId());
    s.WriteInt(static_cast<int32_t>(offset));
    offset += record->Size();
  }
  // Same order as the entries above, since their offsets were summed in it.
  for (const auto& record : FCMapTables) record->Write(s);
}
