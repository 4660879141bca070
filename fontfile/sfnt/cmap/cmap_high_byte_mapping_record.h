#pragma once
// cmap format 2: high-byte mapping through subheaders (mixed one- and two-byte codes).
#include "fontfile/sfnt/cmap/cmap_custom_format_record.h"

struct TdxFontFileCMapHighByteMappingThroughSubHeader {
  uint16_t FirstCode = 0, EntryCount = 0;
  int16_t IdDelta = 0;
  uint16_t IdRangeOffset = 0;
  // The index in GlyphIndexArray of the entry for FirstCode.
  int32_t GlyphOffset = 0;
};

class TdxFontFileCMapHighByteMappingThroughRecord : public TdxFontFileCMapShortFormatRecord {
 public:
  TdxFontFileCMapHighByteMappingThroughRecord(TdxFontFilePlatformID platformId, uint8_t encodingId,
                                              TdxPDFCustomStream& stream);

  int GetFormat() const override { return 2; }
  int64_t Size() const override;
  void FillByteGlyphMap(TdxFontFileByteGlyphMap& encoding) const override;
  void Write(TdxPDFCustomStream& stream) const override;
  uint32_t MapCode(uint32_t code) const override;

 private:
  std::vector<uint16_t> FSubHeaderKeys;
  std::vector<TdxFontFileCMapHighByteMappingThroughSubHeader> FSubHeaders;
  std::vector<uint16_t> FGlyphIndexArray;
};
