#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "fontfile/sfnt/font_file_font_metrics.h"
#include "pdf/fonts/editable_font_object.h"
#include "pdf/fonts/font_data_facade.h"
#include "pdf/fonts/glyph_mapper.h"

class TdxPDFCustomFont;
class TdxPDFTextState;

// A system font in one style as the text the system generates (the
// appearances of form fields) uses it: the installed file, the composite PDF
// font made for it, and the glyph mapper between them. Its operations take
// a lock of its own, so that a data object the cache hands to several
// threads stays whole.
class TdxPDFEditableFontData {
 public:
  // Takes ownership of all three; the mapper reads the facade's file.
  TdxPDFEditableFontData(std::unique_ptr<IdxPDFFontObject> fontObject,
                         std::unique_ptr<TdxPDFGlyphMapper> mapper,
                         std::unique_ptr<TdxPDFFontDataFacade> fontDataFacade);
  ~TdxPDFEditableFontData();
  TdxPDFEditableFontData(const TdxPDFEditableFontData&) = delete;
  TdxPDFEditableFontData& operator=(const TdxPDFEditableFontData&) = delete;

  // The facade over the file, an embedded glyph mapper and the font object.
  static std::unique_ptr<TdxPDFEditableFontData> Create(std::string fontFamily, bool emulateBold,
                                                        std::unique_ptr<TdxFontFile> fontFile,
                                                        TdxPDFFontStyles style);

  // An empty run of the mapper's kind; the caller owns it.
  std::unique_ptr<TdxPDFGlyphRun> CreateGlyphRun() const;
  // The text's width in text space units, with the state's character and
  // word spacing and horizontal scaling; 0 for no text or no size.
  double GetTextWidth(const std::u16string& text, double fontSize,
                      const TdxPDFTextState& textState);
  // The glyphs of the string; with addInSubset they become part of the font.
  std::unique_ptr<TdxPDFGlyphRun> ProcessString(const std::u16string& text,
                                                TdxPDFGlyphMappingFlags flags, bool addInSubset);
  // The characters of the text (line breaks and tabs aside) the font has
  // no glyph for.
  std::u32string GetMissingCharacters(const std::u16string& text);
  // The font's program, widths and ToUnicode map for every glyph shown so far.
  void UpdateFont();
  void UpdateFontFile() { UpdateFont(); }

  TdxPDFCustomFont* Font() const { return FFontObject->GetFont(); }
  TdxFontFileFontMetrics Metrics() const { return FFontDataFacade->Metrics(); }
  bool NeedEmulateBold() const { return FFontDataFacade->EmulateBold(); }
  bool NeedEmulateItalic() const { return FFontDataFacade->EmulateItalic(); }
  bool Underline() const { return FFontDataFacade->Underline(); }
  bool Strikeout() const { return FFontDataFacade->Strikeout(); }
  const TdxPDFFontDataFacade& FontDataFacade() const { return *FFontDataFacade; }

 private:
  // Declared first: the object and the mapper read it, and go before it.
  std::unique_ptr<TdxPDFFontDataFacade> FFontDataFacade;
  std::unique_ptr<IdxPDFFontObject> FFontObject;
  std::unique_ptr<TdxPDFGlyphMapper> FMapper;
  std::mutex FLock;
};
