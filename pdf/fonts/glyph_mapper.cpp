/*
 * Turns UTF-16 text into a run of positioned glyphs using the tables of a font program. The
 * constructor ranks the cmap subtables once, and each character then takes the first non-zero
 * glyph found in that order. MapString adds widths and kerning and notes which text each glyph
 * shows, while the derived mapper supplies the concrete glyph and run types.
 */
#include "pdf/fonts/glyph_mapper.h"

#include <algorithm>

#include "fontfile/sfnt/font_file.h"
#include "platform/text_encoding.h"

// FFactor turns font units into thousandths of the em, falling back to 2048 units per em when a
// table is missing or the header gives 0, which could not be divided by. The sort is stable, so
// subtables of equal priority keep the file's order.
TdxPDFFullTrustGlyphMapper::TdxPDFFullTrustGlyphMapper(TdxFontFile& fontFile)
    : FFontFile(fontFile),
      FFactor(fontFile.HheaTable() && fontFile.HeadTable() && fontFile.HeadTable()->FUnitsPerEm != 0
                  ? 1000.0 / fontFile.HeadTable()->FUnitsPerEm
                  : 1000.0 / 2048) {
  TdxFontFileCMapTable* cmap = fontFile.CMapTable();
  if (!cmap) return;
  for (const auto& subtable : cmap->CMapTables()) FSubtables.push_back(subtable.get());
  bool symbolic = fontFile.OS2Table() && fontFile.OS2Table()->IsSymbolic();
  std::stable_sort(FSubtables.begin(), FSubtables.end(), [symbolic](auto* a, auto* b) {
    return GetCMapEntryPriority(*a, symbolic) < GetCMapEntryPriority(*b, symbolic);
  });
}

// Lower values are tried first. The platform's steps of 100 outweigh the encoding's steps of 10,
// and the final 1 only breaks ties. In a font that is not symbolic, a Microsoft segment mapping
// scores 0 with encoding 1 and 10 with encoding 0; for a symbolic font the two swap.
int TdxPDFFullTrustGlyphMapper::GetCMapEntryPriority(
    const TdxFontFileCMapCustomFormatRecord& subtable, bool symbolic) {
  int priority;
  switch (subtable.PlatformId()) {
    case TdxFontFilePlatformID::ISO:
      priority = 100;
      break;
    case TdxFontFilePlatformID::Microsoft:
      priority = 0;
      break;
    default:
      priority = 200;
  }
  switch (subtable.EncodingId()) {
    case 0:
      priority += symbolic ? 0 : 10;
      break;
    case 1:
      priority += symbolic ? 10 : 0;
      break;
    default:
      priority += 20;
  }
  if (!dynamic_cast<const TdxFontFileCMapSegmentMappingRecord*>(&subtable)) priority += 1;
  return priority;
}

// A miss is cached as 0 too, so an unmapped character walks the subtables only once.
int32_t TdxPDFFullTrustGlyphMapper::GetGlyphIndex(uint32_t character) {
  if (auto it = FCache.find(character); it != FCache.end()) return it->second;
  int32_t glyph = 0;
  for (const TdxFontFileCMapCustomFormatRecord* subtable : FSubtables) {
    glyph = static_cast<int32_t>(subtable->MapCode(character));
    if (glyph != 0) break;
  }
  FCache.emplace(character, glyph);
  return glyph;
}

namespace {

// The bracket a right-to-left line shows for the character.
char16_t MirroredCharacter(char16_t c) {
  switch (c) {
    case u'(':
      return u')';
    case u')':
      return u'(';
    case u'[':
      return u']';
    case u']':
      return u'[';
    case u'{':
      return u'}';
    case u'}':
      return u'{';
    case u'<':
      return u'>';
    case u'>':
      return u'<';
    default:
      return c;
  }
}

}  // namespace

// Glyphs stay in the order of the text; right to left only swaps brackets here. Kerning is negated
// because a positive offset moves a glyph left: at 1000 units per em, a kerning of -80 becomes an
// offset of 80, and a glyph 600 wide advances 520. The first glyph has no predecessor and so no
// kerning.
TdxPDFGlyphMappingResult TdxPDFFullTrustGlyphMapper::MapString(const std::u16string& text,
                                                               TdxPDFGlyphMappingFlags flags) {
  TdxPDFGlyphList glyphs;
  auto mapping = std::make_unique<std::unordered_map<int32_t, std::string>>();
  TdxFontFileKernTable* kern = (flags & mfUseKerning) != 0 ? FFontFile.KernTable() : nullptr;
  int32_t previous = -1;
  const bool rightToLeft = (flags & mfDirectionRightToLeft) != 0;
  for (char16_t written : text) {
    // The glyph's text is the character it shows, so a ToUnicode entry
    // holds for either direction.
    const char16_t character = rightToLeft ? MirroredCharacter(written) : written;
    int32_t glyph = GetGlyphIndex(character);
    double offset = 0;
    if (kern && previous >= 0) offset = -kern->GetKerning(previous, glyph) * FFactor;
    glyphs.push_back(CreateGlyph(glyph, FFontFile.GetCharacterWidth(glyph), offset));
    if (!mapping->count(glyph)) {
      std::string utf8;
      TextEncoding::AppendUtf8(utf8, character);
      mapping->emplace(glyph, utf8);
    }
    previous = glyph;
  }
  TdxPDFGlyphMappingResult result;
  result.FGlyphRun = CreateGlyphRun(std::move(glyphs));
  result.FMapping = std::move(mapping);
  return result;
}

std::unique_ptr<TdxPDFGlyphRun> TdxPDFEmbeddedGlyphMapper::CreateGlyphRun() const {
  return std::make_unique<TdxPDFCompositeFontGlyphRun2>();
}

TdxPDFGlyph TdxPDFEmbeddedGlyphMapper::CreateGlyph(int32_t index, double width,
                                                   double offset) const {
  return TdxPDFGlyph::Create(index, width, offset);
}

std::unique_ptr<TdxPDFGlyphRun> TdxPDFEmbeddedGlyphMapper::CreateGlyphRun(
    TdxPDFGlyphList glyphs) const {
  return std::make_unique<TdxPDFCompositeFontGlyphRun2>(std::move(glyphs));
}
