/*
 * Maps a dense run of codes to glyph ids: the glyph of a code sits at index code minus first code,
 * and codes outside the run give glyph 0.
 */
#include "fontfile/sfnt/cmap/cmap_trimmed_mapping_record.h"

#include "pdf/base/utils/pdf_utils.h"

TdxFontFileCMapTrimmedMappingRecord::TdxFontFileCMapTrimmedMappingRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream)
    : TdxFontFileCMapShortFormatRecord(platformId, encodingId) {
  ReadHeader(stream);
  FFirstCode = stream.ReadUShort();
  const int count = stream.ReadShort();
  // Stops here because resize would take a negative count as a huge size.
  if (count < 0) TdxPDFUtils::Abort();
  FGlyphIdArray.resize(count);
  for (auto& glyph : FGlyphIdArray) glyph = stream.ReadUShort();
}

TdxFontFileCMapTrimmedMappingRecord::TdxFontFileCMapTrimmedMappingRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, uint16_t firstCode,
    std::vector<uint16_t> glyphIdArray)
    : TdxFontFileCMapShortFormatRecord(platformId, encodingId),
      FFirstCode(firstCode),
      FGlyphIdArray(std::move(glyphIdArray)) {}

void TdxFontFileCMapTrimmedMappingRecord::FillByteGlyphMap(
    TdxFontFileByteGlyphMap& encoding) const {
  // Byte codes end at 255: with a first code of 250 and ten glyphs, the six for 250 to 255 are
  // offered.
  for (size_t i = 0; i < FGlyphIdArray.size() && FFirstCode + i < 256; ++i)
    Offer(encoding, static_cast<int64_t>(FFirstCode + i), FGlyphIdArray[i]);
}

void TdxFontFileCMapTrimmedMappingRecord::Write(TdxPDFCustomStream& stream) const {
  WriteHeader(stream);
  stream.WriteShort(FFirstCode);
  stream.WriteShort(static_cast<int>(FGlyphIdArray.size()));
  stream.WriteShortArrayEx(FGlyphIdArray);
}

uint32_t TdxFontFileCMapTrimmedMappingRecord::MapCode(uint32_t code) const {
  // The lower bound is tested before the unsigned subtraction, which would wrap otherwise. With
  // first code 32, code 31 gives 0 and code 35 reads entry 3.
  if (code > 0xFFFF || code < FFirstCode) return 0;
  const size_t d = code - FFirstCode;
  return d < FGlyphIdArray.size() ? FGlyphIdArray[d] : 0;
}
