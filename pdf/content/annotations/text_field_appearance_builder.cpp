/*
 * Draws a text field's value, either one character per cell (comb) or as formatted lines. IsComb
 * makes that choice for both the border, which gains the cell dividers, and the content. DrawComb
 * places characters itself with the base class's text operations, while DrawText leaves line
 * breaking to a formatter and output to a painter. Both rely on the font and size the base class
 * settles first.
 */
#include "pdf/content/annotations/text_field_appearance_builder.h"

#include <algorithm>
#include <memory>

#include "pdf/content/annotations/auto_font_size_calculator.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/field_text/string_formatter.h"
#include "pdf/content/field_text/string_painter.h"
#include "pdf/fonts/editable_font_data.h"
#include "platform/text_encoding.h"

namespace {

// The characters of the text, each a string of its own (surrogate pairs whole).
std::vector<std::u16string> SplitCharacters(const std::u16string& text) {
  std::vector<std::u16string> result;
  for (size_t i = 0; i < text.size(); ++i) {
    // A high surrogate joins the next unit only if that is a low one; an unpaired surrogate
    // becomes a string of its own. "A" followed by one emoji, three units, gives two strings.
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    result.push_back(text.substr(i, pair ? 2 : 1));
    if (pair) ++i;
  }
  return result;
}

TdxPDFStringAlignment AlignmentOf(int quadding) {
  // Values other than 1 and 2 align to the near side.
  return quadding == 1 ? saCenter : quadding == 2 ? saFar : saNear;
}

}  // namespace

bool TdxPDFTextFieldAppearanceBuilder::IsComb() const {
  // A comb needs a non-zero cell count, which also keeps DrawComb from dividing by zero.
  return FField && FField->FComb && CombCellCount(FField->FMaxLen) != 0;
}

// Runs while FFontSize is still 0, so measuring through this builder must pass a size explicitly.
double TdxPDFTextFieldAppearanceBuilder::GetDefaultFontSize() {
  return TdxPdfAutoFontSizeCalculator().CalculateFontSize(*this);
}

void TdxPDFTextFieldAppearanceBuilder::DrawBorderRectangle(
    TdxPDFXFormCommandConstructor& constructor) {
  TdxPDFTextBasedFieldAppearanceBuilder::DrawBorderRectangle(constructor);
  if (IsComb()) DrawCombLines(constructor, GetContentRectangle(), FField->FMaxLen);
}

void TdxPDFTextFieldAppearanceBuilder::DrawWidgetContent(
    TdxPDFXFormCommandConstructor& constructor) {
  // DrawComb reads the first character unchecked and so depends on having text.
  if (!FField || FField->FText.empty()) return;
  const std::u16string text = TextEncoding::Utf8ToUtf16(FField->FText);
  if (IsComb())
    DrawComb(constructor, text);
  else
    DrawText(constructor, text);
}

void TdxPDFTextFieldAppearanceBuilder::DrawComb(TdxPDFXFormCommandConstructor& constructor,
                                                const std::u16string& text) {
  const int32_t cells = CombCellCount(FField->FMaxLen);
  const std::vector<std::u16string> characters = SplitCharacters(text);
  const double cell = static_cast<double>(constructor.BoundingBox().Width()) / cells;
  // Characters beyond the last cell are dropped.
  const int32_t count = static_cast<int32_t>(std::min<size_t>(characters.size(), cells));
  BeginText(constructor, TdxPDFColor::Null());
  double previousWidth = GetTextWidth(characters[0]);
  // With cells 10 wide and a first character of width 6, x starts at 2. For 4 characters in 10
  // cells, centring adds (5 - 2) * 10 = 30 and right alignment adds 60. An odd number of free
  // cells, when centred, shifts the text by half a cell.
  double x = (cell - previousWidth) / 2;
  if (FField->FQuadding == 1)
    x += (cells / 2.0 - count / 2.0) * cell;
  else if (FField->FQuadding == 2)
    x += static_cast<double>(cells - count) * cell;
  DrawTextLine(constructor,
               TdxPointF(static_cast<float>(x),
                         static_cast<float>(CalculateCenteredBaseline(GetContentRectangle()))),
               characters[0]);
  // Offsets count from the previous character's start, hence the zero height and the width
  // correction. After a character of width 6 at 2, one of width 4 moves by 10 + 1 to 13, so the
  // centres are 5 and 15.
  for (int32_t i = 1; i < count; ++i) {
    const double width = GetTextWidth(characters[i]);
    // Each character centred in its cell.
    DrawTextLine(constructor, TdxPointF(static_cast<float>(cell + (previousWidth - width) / 2), 0),
                 characters[i]);
    previousWidth = width;
  }
  EndText(constructor);
}

// The formatter and the painter must get the same spacing, font and rectangle, since the lines are
// broken by one and placed by the other.
void TdxPDFTextFieldAppearanceBuilder::DrawText(TdxPDFXFormCommandConstructor& constructor,
                                                const std::u16string& text) {
  TdxPDFRectangle rect = GetContentRectangle();
  const TdxFontFileFontMetrics metrics = FFontData->Metrics();
  const TdxPDFFieldTextState* state = TextState();
  // Several lines are spaced as the /DA's PDF font spaces them.
  const TdxPDFCustomFont* pdfFont = state && state->FFontCommand && state->FFontCommand->Font()
                                        ? state->FFontCommand->Font()
                                        : FFontData->Font();
  TdxPDFMultiLineWidgetLineSpacing multiLineSpacing(pdfFont, metrics.FLineSpacing);
  TdxPDFLineSpacing lineSpacing(metrics);
  const TdxPDFCustomSpacing* spacing = &lineSpacing;
  // Takes effect only if the rectangle is taller than one line; a lower one keeps the plain font
  // spacing but may still wrap. With top 100, spacing 14 and ascent 11 the top becomes 97, and an
  // ascent below it is 86, which is 14 under the old top.
  if (FField->FMultiLine && rect.Height() > multiLineSpacing.GetValue(FFontSize)) {
    // The first baseline one line spacing below the top.
    rect.FTop = static_cast<float>(rect.FTop - multiLineSpacing.GetValue(FFontSize) +
                                   metrics.GetAscent(FFontSize));
    spacing = &multiLineSpacing;
  }
  std::unique_ptr<TdxPDFGlyphRun> space = FFontData->ProcessString(u" ", mfNone, false);
  TdxPDFWidgetStringPainter painter(constructor, *spacing, *space);
  // The field's spacing and /DA commands must be in place before the lines are drawn.
  if (state) {
    painter.UpdateSpacing(state);
    constructor.AddCommands(state->FCommands);
  }
  TdxPDFStringFormat format = TdxPDFStringFormat::Create(TdxPDFStringFormat::NoClip);
  // Without margins the text begins and ends exactly at the rectangle's edges.
  format.FLeadingMarginFactor = 0;
  format.FTrailingMarginFactor = 0;
  format.FTrimming = stNone;
  format.FAlignment = AlignmentOf(FField->FQuadding);
  // A single-line field never wraps and is centred vertically; a multi-line one keeps the default
  // vertical alignment.
  if (!FField->FMultiLine) {
    format.FFormatFlags |= TdxPDFStringFormat::NoWrap;
    format.FLineAlignment = saCenter;
  }
  const TdxPDFFontInfo fontInfo{FFontData, FFontSize};
  TdxPDFStringFormatter formatter(fontInfo, *spacing);
  TdxPDFGlyphRunList lines = formatter.FormatString(text, rect, 0, false, format);
  // Even if the formatter returns several lines, a single-line field shows just the first.
  if (!FField->FMultiLine && lines.size() > 1) lines.resize(1);
  painter.DrawLines(lines, fontInfo, false, format, rect);
  // Follows the drawing, so the font is updated with this text's glyphs already processed.
  FFontData->UpdateFont();
}
