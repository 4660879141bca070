#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_string_command_data.h"

class TdxPDFCustomFont;
class TdxPDFFontData;
class TdxPDFRenderingInterpreter;

// Text of fonts with programs for the renderer: a string's glyphs, looked
// up through the font's facade in its registered face, become one glyph run
// placed through the text, current and device matrices, then filled,
// stroked and added to the text clip as the rendering mode says. On a
// canvas that keeps text each glyph carries its text.
class TdxPDFTextPainter {
 public:
  explicit TdxPDFTextPainter(TdxPDFRenderingInterpreter& renderer);
  ~TdxPDFTextPainter();
  TdxPDFTextPainter(const TdxPDFTextPainter&) = delete;
  TdxPDFTextPainter& operator=(const TdxPDFTextPainter&) = delete;

  void Draw(TdxPDFCustomFont* font, const TdxPDFStringData& data);
  // A new export: fonts are looked at afresh.
  void Reset();

 private:
  // Each glyph's text, as text recognition reads it.
  std::vector<std::string> GetGlyphTexts(TdxPDFCustomFont* font, const TdxPDFBytesDynArray& codes,
                                         const std::vector<uint16_t>& values);

  TdxPDFRenderingInterpreter& FRenderer;
  // What gives glyphs their text, by font.
  std::map<TdxPDFCustomFont*, std::unique_ptr<TdxPDFFontData>> FGlyphTextFonts;
};
