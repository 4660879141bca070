/*
 * Reads, queries and writes a flat table in which the code is the index of its glyph byte. Both
 * constructors set the body length, from which the inherited Size and the written header derive
 * the subtable's length.
 */
#include "fontfile/sfnt/cmap/cmap_byte_encoding_record.h"

TdxFontFileCMapByteEncodingRecord::TdxFontFileCMapByteEncodingRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, TdxPDFCustomStream& stream)
    : TdxFontFileCMapShortFormatRecord(platformId, encodingId) {
  // The header comes first because it sets FBodyLength, the number of glyph bytes to read.
  ReadHeader(stream);
  FGlyphIdArray = stream.ReadArray(static_cast<int>(FBodyLength));
}

TdxFontFileCMapByteEncodingRecord::TdxFontFileCMapByteEncodingRecord(
    TdxFontFilePlatformID platformId, uint8_t encodingId, TBytes glyphIdArray)
    : TdxFontFileCMapShortFormatRecord(platformId, encodingId),
      FGlyphIdArray(std::move(glyphIdArray)) {
  FBodyLength = static_cast<int64_t>(FGlyphIdArray.size());
}

void TdxFontFileCMapByteEncodingRecord::FillByteGlyphMap(TdxFontFileByteGlyphMap& encoding) const {
  for (size_t code = 0; code < 256 && code < FGlyphIdArray.size(); ++code)
    Offer(encoding, static_cast<int64_t>(code), FGlyphIdArray[code]);
}

void TdxFontFileCMapByteEncodingRecord::Write(TdxPDFCustomStream& stream) const {
  WriteHeader(stream);
  stream.WriteArray(FGlyphIdArray);
}

uint32_t TdxFontFileCMapByteEncodingRecord::MapCode(uint32_t code) const {
  // The table may hold fewer than 256 bytes; codes past its end give glyph 0.
  return code < 256 && code < FGlyphIdArray.size() ? FGlyphIdArray[code] : 0;
}
