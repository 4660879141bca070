/*
 * Fills a line that may not wrap and reports when the text no longer fits, which ends the
 * paragraph. The ellipsis kinds note, as the line grows, the last glyph count that leaves room for
 * the ellipsis, and cut back to it on overflow. The line itself belongs to the formatter and is
 * changed through its virtual methods, so right-to-left lines need no code here.
 */
#include "pdf/content/field_text/line_trimming.h"

#include "pdf/content/field_text/line_formatter.h"

TdxPDFLineTrimmingAlgorithm::TdxPDFLineTrimmingAlgorithm(TdxPDFLineFormatter& formatter,
                                                         const TdxPDFGlyphRun& ellipsis)
    : FEllipsis(ellipsis.CreateCompatible()), FFormatter(formatter) {
  FEllipsis->Append(ellipsis);
}

TdxPDFLineTrimmingAlgorithm::~TdxPDFLineTrimmingAlgorithm() = default;

std::unique_ptr<TdxPDFLineTrimmingAlgorithm> TdxPDFLineTrimmingAlgorithm::CreateAlgorithm(
    TdxPDFStringTrimming trimming, TdxPDFLineFormatter& formatter, const TdxPDFGlyphRun& ellipsis) {
  switch (trimming) {
    case stCharacter:
      return std::make_unique<TdxPDFLineTrimmingCharAlgorithm>(formatter, ellipsis);
    case stWord:
      return std::make_unique<TdxPDFLineTrimmingWordAlgorithm>(formatter, ellipsis);
    case stEllipsisCharacter:
      return std::make_unique<TdxPDFLineTrimmingEllipsisCharAlgorithm>(formatter, ellipsis);
    case stEllipsisWord:
      return std::make_unique<TdxPDFLineTrimmingEllipsisWordAlgorithm>(formatter, ellipsis);
    case stNone:
      break;
  }
  return nullptr;
}

void TdxPDFLineTrimmingAlgorithm::RememberEllipsisPosition() {
  if (FFormatter.CurrentLineWidth() + FEllipsis->Width() <= FFormatter.LayoutWidth())
    FEllipsisPosition = FFormatter.CurrentLineGlyphCount();
}

void TdxPDFLineTrimmingAlgorithm::CutBackAndAddEllipsis() {
  // Without a remembered position the line stays as it is.
  if (FEllipsisPosition < 0) return;
  while (FFormatter.CurrentLineGlyphCount() > FEllipsisPosition) FFormatter.RemoveLastGlyph();
  if (FFormatter.CurrentLineWidth() + FEllipsis->Width() <= FFormatter.LayoutWidth())
    FFormatter.AddWord(*FEllipsis);
}

bool TdxPDFLineTrimmingAlgorithm::ProcessGlyphs(const TdxPDFGlyphRun& word) {
  for (const TdxPDFGlyph& glyph : word.Glyphs()) {
    // Noted before each glyph is added: with a width of 1000, glyphs of 300 and an ellipsis of
    // 250, the last good count is 2 (600 + 250), so the fourth glyph cuts the line back to two.
    if (UsesEllipsis()) RememberEllipsisPosition();
    if (FFormatter.CurrentLineWidth() + glyph.ActualWidth() > FFormatter.LayoutWidth()) {
      if (UsesEllipsis()) CutBackAndAddEllipsis();
      // Even a glyph that is too wide is shown rather than leaving the line blank.
      if (FFormatter.IsCurrentLineEmpty()) FFormatter.AddGlyph(glyph);
      return true;
    }
    FFormatter.AddGlyph(glyph);
  }
  return false;
}

bool TdxPDFLineTrimmingWordAlgorithm::ProcessWord(const TdxPDFGlyphRun& word) {
  // Refusing this word whole would leave the line empty, so it is cut between glyphs instead.
  if (word.Width() > FFormatter.LayoutWidth() && FFormatter.IsCurrentLineEmpty())
    return ProcessGlyphs(word);
  if (UsesEllipsis()) RememberEllipsisPosition();
  if (FFormatter.CurrentLineWidth() + word.Width() > FFormatter.LayoutWidth()) {
    if (UsesEllipsis()) CutBackAndAddEllipsis();
    return true;
  }
  FFormatter.AddWord(word);
  return false;
}
