#pragma once
// One encoding subtable of a cmap table: read after its format field, written
// back, sized, and asked for the glyph index of a character code.
#include <cstdint>
#include <vector>

#include "fontfile/sfnt/font_file_name_table.h"
#include "pdf/base/writer/custom_stream.h"

// The glyph indices of the one-byte codes of a simple font.
using TdxFontFileByteGlyphMap = std::vector<uint16_t>;

class TdxFontFileCMapCustomFormatRecord {
 public:
  TdxFontFileCMapCustomFormatRecord(TdxFontFilePlatformID platformId, uint8_t encodingId)
      : FPlatformId(platformId), FEncodingId(encodingId) {}
  virtual ~TdxFontFileCMapCustomFormatRecord() = default;
  TdxFontFileCMapCustomFormatRecord(const TdxFontFileCMapCustomFormatRecord&) = delete;
  TdxFontFileCMapCustomFormatRecord& operator=(const TdxFontFileCMapCustomFormatRecord&) = delete;

  TdxFontFilePlatformID PlatformId() const { return FPlatformId; }
  uint8_t EncodingId() const { return FEncodingId; }
  int32_t Language() const { return FLanguage; }

  virtual int GetFormat() const = 0;
  // The subtable's length in bytes as written.
  virtual int64_t Size() const = 0;
  // Offers glyphs for codes 0 to 255; an entry is written only while it is 0
  // and only with a glyph other than 0.
  virtual void FillByteGlyphMap(TdxFontFileByteGlyphMap& encoding) const = 0;
  // Writes the whole subtable, starting with its format.
  virtual void Write(TdxPDFCustomStream& stream) const = 0;
  // The glyph index of the code, 0 when the subtable has none.
  virtual uint32_t MapCode(uint32_t code) const = 0;

 protected:
  static void Offer(TdxFontFileByteGlyphMap& encoding, int64_t code, uint32_t glyph) {
    if (code >= 0 && code < static_cast<int64_t>(encoding.size()) && glyph != 0 &&
        encoding[code] == 0)
      encoding[code] = static_cast<uint16_t>(glyph);
  }
  // Aborts when count items of itemSize bytes cannot lie in what remains.
  static void CheckCount(TdxPDFCustomStream& stream, int64_t count, int64_t itemSize);

  TdxFontFilePlatformID FPlatformId;
  uint8_t FEncodingId;
  int32_t FLanguage = 0;
};

// Formats 0, 2, 4 and 6: 16-bit length and language.
class TdxFontFileCMapShortFormatRecord : public TdxFontFileCMapCustomFormatRecord {
 public:
  using TdxFontFileCMapCustomFormatRecord::TdxFontFileCMapCustomFormatRecord;
  int64_t Size() const override { return FBodyLength + 6; }

 protected:
  void ReadHeader(TdxPDFCustomStream& stream);
  void WriteHeader(TdxPDFCustomStream& stream) const;
  int64_t FBodyLength = 0;
};

// Formats 8, 10, 12 and 13: 32-bit length and language.
class TdxFontFileCMapLongRecord : public TdxFontFileCMapCustomFormatRecord {
 public:
  using TdxFontFileCMapCustomFormatRecord::TdxFontFileCMapCustomFormatRecord;
  // The codes 0 to 255 that the subtable maps.
  void FillByteGlyphMap(TdxFontFileByteGlyphMap& encoding) const override;

 protected:
  void ReadHeader(TdxPDFCustomStream& stream);
  void WriteHeader(TdxPDFCustomStream& stream) const;
};
