/*
 * Models the subtable as a list of selector records, each owning its two optional tables. The
 * stream constructor fills the list, which callers can then only read; filling a byte map adds
 * nothing.
 */
#pragma once
// cmap format 14: Unicode variation sequences. It maps pairs of a base
// character and a selector, not single codes, so a single code maps to 0.
#include "fontfile/sfnt/cmap/cmap_custom_format_record.h"

// A run of base characters that keep their ordinary cmap glyph with the selector: start 0x4E00 and
// count 2 cover 0x4E00 to 0x4E02.
struct TdxDefaultUVSTable {
  uint32_t StartUnicodeValue = 0;
  uint8_t AdditionalCount = 0;
};

// A base character that gets a glyph of its own with the selector.
struct TdxNonDefaultUVSTable {
  uint32_t UnicodeValue = 0;
  uint16_t GlyphId = 0;
};

struct TdxFontFileCMapUnicodeVariationSelectorRecord {
  uint32_t VarSelector = 0;
  // Needed beside the vectors, since an empty table and a missing one are written differently.
  bool HasDefaultUVS = false, HasNonDefaultUVS = false;
  std::vector<TdxDefaultUVSTable> DefaultUVSTables;
  std::vector<TdxNonDefaultUVSTable> NonDefaultUVSTables;
};

class TdxFontFileCMapUnicodeVariationSequenciesRecord : public TdxFontFileCMapCustomFormatRecord {
 public:
  TdxFontFileCMapUnicodeVariationSequenciesRecord(TdxFontFilePlatformID platformId,
                                                  uint8_t encodingId, TdxPDFCustomStream& stream);
  int GetFormat() const override { return 14; }
  int64_t Size() const override;
  void FillByteGlyphMap(TdxFontFileByteGlyphMap&) const override {}
  void Write(TdxPDFCustomStream& stream) const override;
  uint32_t MapCode(uint32_t) const override { return 0; }
  const std::vector<TdxFontFileCMapUnicodeVariationSelectorRecord>& VariationSelectorRecords()
      const {
    return FRecords;
  }

 private:
  std::vector<TdxFontFileCMapUnicodeVariationSelectorRecord> FRecords;
};
