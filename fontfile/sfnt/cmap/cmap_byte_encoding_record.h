/*
 * Declares the subtable whose glyph index is a single byte looked up directly by code, built
 * either from a font stream or from a ready array.
 */
#pragma once
// cmap format 0: one glyph byte per code.
#include "fontfile/sfnt/cmap/cmap_custom_format_record.h"

class TdxFontFileCMapByteEncodingRecord : public TdxFontFileCMapShortFormatRecord {
 public:
  TdxFontFileCMapByteEncodingRecord(TdxFontFilePlatformID platformId, uint8_t encodingId,
                                    TdxPDFCustomStream& stream);
  TdxFontFileCMapByteEncodingRecord(TdxFontFilePlatformID platformId, uint8_t encodingId,
                                    TBytes glyphIdArray);

  int GetFormat() const override { return 0; }
  const TBytes& GlyphIdArray() const { return FGlyphIdArray; }
  void FillByteGlyphMap(TdxFontFileByteGlyphMap& encoding) const override;
  void Write(TdxPDFCustomStream& stream) const override;
  uint32_t MapCode(uint32_t code) const override;

 private:
  // Longer data is written back whole, though only the first 256 entries are looked up.
  TBytes FGlyphIdArray;
};
