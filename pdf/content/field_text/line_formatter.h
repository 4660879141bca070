#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdf/content/field_text/string_format.h"
#include "pdf/fonts/glyph_mapper.h"
#include "pdf/fonts/glyph_run.h"

class TdxPDFEditableFontData;
class TdxPDFLineTrimmingAlgorithm;

using TdxPDFGlyphRunList = std::vector<std::unique_ptr<TdxPDFGlyphRun>>;

// A word as the line formatter places it.
struct TdxPDFFormatterWord {
  // The word ended with a soft hyphen, which is not part of FText.
  bool FEndsWithSoftHyphen = false;
  std::u16string FText;
  std::unique_ptr<TdxPDFGlyphRun> FGlyphs;
};

// Breaks paragraphs into lines of glyphs no wider than the layout width
// (glyph space): word breaks, tab stops, soft hyphens, trimming of the
// last line. Left to right; the right-to-left kind places words leftwards.
class TdxPDFLineFormatter {
 public:
  TdxPDFLineFormatter(int layoutLineCount, double tabStopInterval, TdxPDFEditableFontData* fontData,
                      const TdxPDFGlyphRun& ellipsis, const TdxPDFStringFormat& format,
                      double layoutWidth);
  virtual ~TdxPDFLineFormatter();
  TdxPDFLineFormatter(const TdxPDFLineFormatter&) = delete;
  TdxPDFLineFormatter& operator=(const TdxPDFLineFormatter&) = delete;

  void FormatLine(const std::u16string& paragraph, TdxPDFGlyphMappingFlags flags);
  const TdxPDFGlyphRunList& GetLines() const { return FLines; }
  TdxPDFGlyphRunList TakeLines() { return std::move(FLines); }
  void Clear() { FLines.clear(); }

  bool IsCurrentLineEmpty() const { return FCurrentLine->Empty(); }
  double CurrentLineWidth() const { return FCurrentLine->Width(); }
  int CurrentLineGlyphCount() const { return static_cast<int>(FCurrentLine->Glyphs().size()); }
  double LayoutWidth() const { return FLayoutWidth; }
  // The glyph placed last.
  virtual void RemoveLastGlyph();
  virtual void AddGlyph(const TdxPDFGlyph& glyph);
  virtual void AddWord(const TdxPDFGlyphRun& word);
  // The word's glyphs in the order they are placed.
  virtual std::unique_ptr<TdxPDFGlyphRun> GetWordGlyphs(const TdxPDFGlyphRun& word) const;

 protected:
  TdxPDFGlyphRun& CurrentLine() { return *FCurrentLine; }

 private:
  TdxPDFFormatterWord CreateWord(const std::u16string& text, int tabCount) const;
  // True when the paragraph stops.
  bool PlaceWord(const std::u16string& text, int tabCount);
  void FinishLine(bool paragraphEnd);

  std::unique_ptr<TdxPDFGlyphRun> FCurrentLine;
  double FEmTabStopInterval;
  TdxPDFGlyphMappingFlags FFlags = mfNone;
  TdxPDFEditableFontData* FFontData;
  std::unique_ptr<TdxPDFGlyphRun> FHyphenRun;
  int FLayoutLineCount;
  double FLayoutWidth;
  TdxPDFGlyphRunList FLines;
  bool FNoWrap;
  bool FShouldAppendHyphen = false;
  std::unique_ptr<TdxPDFLineTrimmingAlgorithm> FTrimmingAlgorithm;
};

class TdxPDFRTLLineFormatter : public TdxPDFLineFormatter {
 public:
  TdxPDFRTLLineFormatter(int layoutLineCount, double tabStopInterval,
                         TdxPDFEditableFontData* fontData, const TdxPDFGlyphRun& ellipsis,
                         const TdxPDFStringFormat& format, double layoutWidth);

  void RemoveLastGlyph() override;
  void AddGlyph(const TdxPDFGlyph& glyph) override;
  void AddWord(const TdxPDFGlyphRun& word) override;
  std::unique_ptr<TdxPDFGlyphRun> GetWordGlyphs(const TdxPDFGlyphRun& word) const override;

 private:
  int32_t FSpaceGlyphIndex;
};
