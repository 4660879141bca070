/*
 * Holds a first code and the glyph ids of the codes that follow on from it, taken from a stream or
 * passed in; size, output and lookup are worked out from these two fields.
 */
#pragma once
// cmap format 6: a dense range of codes from a first code.
#include "fontfile/sfnt/cmap/cmap_custom_format_record.h"

class TdxFontFileCMapTrimmedMappingRecord : public TdxFontFileCMapShortFormatRecord {
 public:
  TdxFontFileCMapTrimmedMappingRecord(TdxFontFilePlatformID platformId, uint8_t encodingId,
                                      TdxPDFCustomStream& stream);
  TdxFontFileCMapTrimmedMappingRecord(TdxFontFilePlatformID platformId, uint8_t encodingId,
                                      uint16_t firstCode, std::vector<uint16_t> glyphIdArray);

  int GetFormat() const override { return 6; }
  // Five 16-bit fields (format, length, language, first code, count), then two bytes per glyph: 3
  // glyphs give 16. The cmap table places the next subtable by this size.
  int64_t Size() const override { return 10 + 2 * static_cast<int64_t>(FGlyphIdArray.size()); }
  uint16_t FirstCode() const { return FFirstCode; }
  const std::vector<uint16_t>& GlyphIdArray() const { return FGlyphIdArray; }
  void FillByteGlyphMap(TdxFontFileByteGlyphMap& encoding) const override;
  void Write(TdxPDFCustomStream& stream) const override;
  uint32_t MapCode(uint32_t code) const override;

 private:
  uint16_t FFirstCode = 0;
  std::vector<uint16_t> FGlyphIdArray;
};
