#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/glyph_run.h"

class TdxFontFile;
class TdxFontFileCMapCustomFormatRecord;

// Right to left: paired brackets take their mirrored glyphs.
enum TdxPDFGlyphMappingFlag { mfNone = 0, mfUseKerning = 1, mfDirectionRightToLeft = 2 };
using TdxPDFGlyphMappingFlags = uint32_t;

// Turns text into the glyphs of a font program (the fonts the system embeds).
class TdxPDFGlyphMapper {
 public:
  virtual ~TdxPDFGlyphMapper() = default;
  virtual std::unique_ptr<TdxPDFGlyphRun> CreateGlyphRun() const = 0;
  // 0 when no subtable maps the character.
  virtual int32_t GetGlyphIndex(uint32_t character) = 0;
  virtual TdxPDFGlyphMappingResult MapString(const std::u16string& text,
                                             TdxPDFGlyphMappingFlags flags) = 0;
  virtual TdxPDFGlyph CreateGlyph(int32_t index, double width, double offset) const = 0;
  virtual std::unique_ptr<TdxPDFGlyphRun> CreateGlyphRun(TdxPDFGlyphList glyphs) const = 0;
};

// Maps characters through the font's cmap subtables in order of priority
// (Microsoft Unicode format 4 first, or Symbol for a symbolic font), with
// the kerning of its kern table. Look-ups are cached; one thread at a time.
class TdxPDFFullTrustGlyphMapper : public TdxPDFGlyphMapper {
 public:
  // The file is not owned and must outlive the mapper.
  explicit TdxPDFFullTrustGlyphMapper(TdxFontFile& fontFile);
  static int GetCMapEntryPriority(const TdxFontFileCMapCustomFormatRecord& subtable, bool symbolic);

  int32_t GetGlyphIndex(uint32_t character) override;
  TdxPDFGlyphMappingResult MapString(const std::u16string& text,
                                     TdxPDFGlyphMappingFlags flags) override;

 private:
  TdxFontFile& FFontFile;
  std::vector<const TdxFontFileCMapCustomFormatRecord*> FSubtables;
  std::unordered_map<uint32_t, int32_t> FCache;
  double FFactor;
};

class TdxPDFEmbeddedGlyphMapper : public TdxPDFFullTrustGlyphMapper {
 public:
  using TdxPDFFullTrustGlyphMapper::TdxPDFFullTrustGlyphMapper;
  std::unique_ptr<TdxPDFGlyphRun> CreateGlyphRun() const override;
  TdxPDFGlyph CreateGlyph(int32_t index, double width, double offset) const override;
  std::unique_ptr<TdxPDFGlyphRun> CreateGlyphRun(TdxPDFGlyphList glyphs) const override;
};
