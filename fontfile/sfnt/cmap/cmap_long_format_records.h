#pragma once
// cmap formats 8, 10, 12 and 13: 32-bit codes, looked up as the OpenType
// format defines them (groups of codes to glyph ranges, or one glyph each).
#include "fontfile/sfnt/cmap/cmap_custom_format_record.h"

struct TdxFontFileCMapGroup {
  uint32_t FStartCharCode = 0, FEndCharCode = 0, FGlyphID = 0;
};

// Groups as read, and their order by start code for the look-up.
class TdxFontFileCMapGroups {
 public:
  void Read(TdxPDFCustomStream& stream, int64_t count);
  void Write(TdxPDFCustomStream& stream) const;
  size_t Count() const { return FGroups.size(); }
  // The group holding the code, nullptr when none does.
  const TdxFontFileCMapGroup* Find(uint32_t code) const;

 private:
  std::vector<TdxFontFileCMapGroup> FGroups;
  std::vector<uint32_t> FOrder;
};

class TdxFontFileCMapMixedCoverageRecord : public TdxFontFileCMapLongRecord {
 public:
  TdxFontFileCMapMixedCoverageRecord(TdxFontFilePlatformID platformId, uint8_t encodingId,
                                     TdxPDFCustomStream& stream);
  int GetFormat() const override { return 8; }
  int64_t Size() const override { return 8208 + 12 * static_cast<int64_t>(FGroups.Count()); }
  void Write(TdxPDFCustomStream& stream) const override;
  uint32_t MapCode(uint32_t code) const override;

 private:
  TBytes FIs32;
  TdxFontFileCMapGroups FGroups;
};

class TdxFontFileCMapTrimmedArrayRecord : public TdxFontFileCMapLongRecord {
 public:
  TdxFontFileCMapTrimmedArrayRecord(TdxFontFilePlatformID platformId, uint8_t encodingId,
                                    TdxPDFCustomStream& stream);
  int GetFormat() const override { return 10; }
  int64_t Size() const override { return 20 + 2 * static_cast<int64_t>(FGlyphs.size()); }
  void Write(TdxPDFCustomStream& stream) const override;
  uint32_t MapCode(uint32_t code) const override;

 private:
  uint32_t FStartCharacterCode = 0;
  std::vector<uint16_t> FGlyphs;
};

// Formats 12 and 13.
class TdxFontFileCMapRangeMappingRecord : public TdxFontFileCMapLongRecord {
 public:
  TdxFontFileCMapRangeMappingRecord(TdxFontFilePlatformID platformId, uint8_t encodingId,
                                    TdxPDFCustomStream& stream);
  int64_t Size() const override { return 16 + 12 * static_cast<int64_t>(FGroups.Count()); }
  void Write(TdxPDFCustomStream& stream) const override;

 protected:
  TdxFontFileCMapGroups FGroups;
};

// Format 12: each group maps its codes to consecutive glyphs.
class TdxFontFileCMapSegmentedCoverageRecord : public TdxFontFileCMapRangeMappingRecord {
 public:
  using TdxFontFileCMapRangeMappingRecord::TdxFontFileCMapRangeMappingRecord;
  int GetFormat() const override { return 12; }
  uint32_t MapCode(uint32_t code) const override;
};

// Format 13: each group maps all its codes to one glyph.
class TdxFontFileCMapManyToOneRangeMappingRecord : public TdxFontFileCMapRangeMappingRecord {
 public:
  using TdxFontFileCMapRangeMappingRecord::TdxFontFileCMapRangeMappingRecord;
  int GetFormat() const override { return 13; }
  uint32_t MapCode(uint32_t code) const override;
};
