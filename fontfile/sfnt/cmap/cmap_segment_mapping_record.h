#pragma once
// cmap format 4: segment mapping to delta values. The subtable that fonts
// handed over get, so it is also built from other subtables and from charsets.
#include <memory>
#include <mutex>

#include "fontfile/sfnt/cmap/cmap_custom_format_record.h"
#include "pdf/base/containers/collections.h"

class TdxFontFileCMapByteEncodingRecord;
class TdxFontFileCMapTrimmedMappingRecord;

struct TdxFontFileCMapGlyphRange {
  uint16_t StartValue, EndValue;
};

class TdxFontFileCMapSegmentMappingRecord : public TdxFontFileCMapShortFormatRecord {
 public:
  TdxFontFileCMapSegmentMappingRecord(TdxFontFilePlatformID platformId, uint8_t encodingId,
                                      TdxPDFCustomStream& stream);
  // An empty Microsoft subtable for the encoding.
  explicit TdxFontFileCMapSegmentMappingRecord(uint8_t encodingId);

  // Code 0 to glyph 0 only.
  static std::unique_ptr<TdxFontFileCMapSegmentMappingRecord> CreateDefault(uint8_t encodingId);
  static std::unique_ptr<TdxFontFileCMapSegmentMappingRecord> CreateFromSegmentMapping(
      uint8_t encodingId, const TdxFontFileCMapSegmentMappingRecord& record);
  static std::unique_ptr<TdxFontFileCMapSegmentMappingRecord> CreateFromTrimmedMapping(
      uint8_t encodingId, const TdxFontFileCMapTrimmedMappingRecord& record);
  static std::unique_ptr<TdxFontFileCMapSegmentMappingRecord> CreateFromByteEncoding(
      uint8_t encodingId, const TdxFontFileCMapByteEncodingRecord& record);
  // A (3, 1) subtable from a CFF charset (string id to glyph index).
  static std::unique_ptr<TdxFontFileCMapSegmentMappingRecord> CreateFromCharset(
      const TdxPDFSmallIntegerDictionary& charset);

  int GetFormat() const override { return 4; }
  int64_t Size() const override;
  void FillByteGlyphMap(TdxFontFileByteGlyphMap& encoding) const override;
  void Write(TdxPDFCustomStream& stream) const override;
  uint32_t MapCode(uint32_t code) const override;

  // Sorts the segments before the last by end, start and delta; true when
  // that changed them. Moved segments keep their glyph index array entries.
  bool Validate();
  // Glyph name (from the post table's names) to code; nullptr when a glyph
  // index lies outside the names.
  std::unique_ptr<TdxPDFWordDictionary> CreateGlyphMapping(
      const std::vector<std::string>& glyphNames) const;
  // One range per segment, up to the first segment ending at 0xFFFF.
  const std::vector<TdxFontFileCMapGlyphRange>& GlyphRanges() const;
  bool IsSymbolEncoding() const {
    return FPlatformId == TdxFontFilePlatformID::Microsoft && FEncodingId == 0;
  }

  int SegCount() const { return static_cast<int>(FEndCode.size()); }
  const std::vector<uint16_t>& EndCode() const { return FEndCode; }
  const std::vector<uint16_t>& StartCode() const { return FStartCode; }
  const std::vector<int16_t>& IdDelta() const { return FIdDelta; }
  const std::vector<uint16_t>& IdRangeOffset() const { return FIdRangeOffset; }
  const std::vector<uint16_t>& GlyphIdArray() const { return FGlyphIdArray; }

 private:
  void AddSegment(uint16_t start, uint16_t end, int delta, uint16_t rangeOffset);
  // One segment per code, then the closing 0xFFFF segment.
  void AddSingleCodeSegments(std::vector<std::pair<uint16_t, uint16_t>> codeGlyphs);

  std::vector<uint16_t> FEndCode, FStartCode, FIdRangeOffset, FGlyphIdArray;
  std::vector<int16_t> FIdDelta;
  mutable std::once_flag FGlyphRangesBuilt;
  mutable std::vector<TdxFontFileCMapGlyphRange> FGlyphRanges;
};
