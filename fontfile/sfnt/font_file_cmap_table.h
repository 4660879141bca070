#pragma once
// The "cmap" table: its encoding subtables, looked up in list order.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fontfile/sfnt/cmap/cmap_byte_encoding_record.h"
#include "fontfile/sfnt/cmap/cmap_high_byte_mapping_record.h"
#include "fontfile/sfnt/cmap/cmap_long_format_records.h"
#include "fontfile/sfnt/cmap/cmap_segment_mapping_record.h"
#include "fontfile/sfnt/cmap/cmap_trimmed_mapping_record.h"
#include "fontfile/sfnt/cmap/cmap_variation_sequences_record.h"
#include "fontfile/sfnt/font_file_binary_table.h"

using TdxFontFileCMapRecordList = std::vector<std::unique_ptr<TdxFontFileCMapCustomFormatRecord>>;

class TdxFontFileCMapTable : public TdxFontFileBinaryTable {
 public:
  static constexpr const char* Tag() { return "cmap"; }
  // Subtables that cannot be read are left out; a numTables of 0x8000 or
  // more throws EdxPDFException.
  explicit TdxFontFileCMapTable(const TBytes& data = {});
  // A new table holding the one subtable.
  explicit TdxFontFileCMapTable(std::unique_ptr<TdxFontFileCMapSegmentMappingRecord> record);
  static std::unique_ptr<TdxFontFileCMapTable> CreateFromCharset(
      const TdxPDFSmallIntegerDictionary& charset);
  // The record of the format read at the stream's position (after the format
  // field); nullptr for an unknown format. Aborts on a subtable that cannot be read.
  static std::unique_ptr<TdxFontFileCMapCustomFormatRecord> CreateFormatRecord(
      int format, TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream);

  const TdxFontFileCMapRecordList& CMapTables() const { return FCMapTables; }
  // The first answer other than 0 of the subtables in list order; cached.
  uint32_t MapCode(uint32_t character);
  std::vector<uint32_t> MapCodes(std::u16string_view text);
  // Gives the array 256 entries and fills the still-empty ones: format 4
  // subtables of encoding 0 first, then the other subtables of encoding 0.
  void PopulateEncoding(TdxFontFileByteGlyphMap& encoding) const;
  // The Microsoft format 4 subtable for encoding 0 (symbolic) or 1, built
  // from the other subtables when there is none.
  TdxFontFileCMapSegmentMappingRecord* Validate(bool skipEncodingValidation, bool isSymbolic);

 protected:
  void DoApplyChanges() override;

 private:
  uint16_t FVersion = 0;
  TdxFontFileCMapRecordList FCMapTables;
  std::mutex FCacheLock;
  TdxPDFIntegerIntegerDictionary FMappedGlyphCache;
};
