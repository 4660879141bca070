/*
 * Measures and maps generated text with one installed font and gathers the glyphs it uses into the
 * PDF font made for it. ProcessString maps a string and can add its glyphs to the subset;
 * UpdateFont then has the font object bring the font up to date. Measuring, mapping, updating and
 * the search for missing characters take the same lock, so none of them may call another while
 * holding it.
 */
#include "pdf/fonts/editable_font_data.h"

#include "pdf/fonts/text_state.h"

TdxPDFEditableFontData::TdxPDFEditableFontData(std::unique_ptr<IdxPDFFontObject> fontObject,
                                               std::unique_ptr<TdxPDFGlyphMapper> mapper,
                                               std::unique_ptr<TdxPDFFontDataFacade> fontDataFacade)
    : FFontDataFacade(std::move(fontDataFacade)),
      FFontObject(std::move(fontObject)),
      FMapper(std::move(mapper)) {}

TdxPDFEditableFontData::~TdxPDFEditableFontData() = default;

std::unique_ptr<TdxPDFEditableFontData> TdxPDFEditableFontData::Create(
    std::string fontFamily, bool emulateBold, std::unique_ptr<TdxFontFile> fontFile,
    TdxPDFFontStyles style) {
  // The facade comes first because the mapper and the font object are built from it. Moving its
  // pointer later does not move the facade itself.
  auto facade = std::make_unique<TdxPDFFontFileDataFacade>(std::move(fontFamily), emulateBold,
                                                           std::move(fontFile), style);
  auto mapper = std::make_unique<TdxPDFEmbeddedGlyphMapper>(facade->FontFile());
  auto fontObject = std::make_unique<TdxPDFEmbeddedEditableFontObject>(*facade);
  return std::make_unique<TdxPDFEditableFontData>(std::move(fontObject), std::move(mapper),
                                                  std::move(facade));
}

std::unique_ptr<TdxPDFGlyphRun> TdxPDFEditableFontData::CreateGlyphRun() const {
  return FMapper->CreateGlyphRun();
}

double TdxPDFEditableFontData::GetTextWidth(const std::u16string& text, double fontSize,
                                            const TdxPDFTextState& textState) {
  if (fontSize <= 0 || text.empty()) return 0;
  std::lock_guard lock(FLock);
  // Glyph widths count in thousandths of the font size and the scaling is a percentage, hence 1000
  // * 100. At size 12 and scaling 100 the factor is 0.012, so a width of 500 gives 6.
  const double factor = fontSize * textState.FHorizontalScaling / 100000;
  double result = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    double width = FFontDataFacade->GetGlyphWidth(FMapper->GetGlyphIndex(c)) * factor;
    // A glyph without width adds no character spacing either.
    if (width > 0) result += width + textState.FCharacterSpacing;
    // A space at the very end gets no word spacing: "a b" gets it once, "a " not at all.
    if (c == u' ' && i + 1 < text.size()) result += textState.FWordSpacing;
  }
  return result;
}

std::unique_ptr<TdxPDFGlyphRun> TdxPDFEditableFontData::ProcessString(const std::u16string& text,
                                                                      TdxPDFGlyphMappingFlags flags,
                                                                      bool addInSubset) {
  std::lock_guard lock(FLock);
  TdxPDFGlyphMappingResult result = FMapper->MapString(text, flags);
  if (addInSubset && result.FMapping) FFontObject->AddSubset(*result.FMapping);
  return std::move(result.FGlyphRun);
}

void TdxPDFEditableFontData::UpdateFont() {
  std::lock_guard lock(FLock);
  FFontObject->UpdateFont();
}

std::u32string TdxPDFEditableFontData::GetMissingCharacters(const std::u16string& text) {
  std::u32string missing;
  std::lock_guard lock(FLock);
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n' || c == u'\t' || (c >= 0xD800 && c <= 0xDFFF)) continue;
    // Glyph 0 stands for a missing glyph. Each character is reported once, in the order of first
    // appearance.
    if (FMapper->GetGlyphIndex(c) == 0 && missing.find(c) == std::u32string::npos)
      missing += static_cast<char32_t>(c);
  }
  return missing;
}
