/*
 * Gives text-showing fields their font, font size, measuring and text operators. The constructor
 * picks the font and copies the field's spacing for measuring; DrawContent then settles FFontSize
 * and passes control to the widget base class. Derived builders draw between BeginText and
 * EndText, with one DrawTextLine call per piece of text. Those calls use FFontData unchecked,
 * which holds because DrawContent stops early without a font.
 */
#include "pdf/content/annotations/text_based_field_appearance_builder.h"

#include <cmath>

#include "pdf/content/content_commands.h"
#include "pdf/fonts/editable_font_data.h"
#include "pdf/fonts/font_provider.h"
#include "platform/text_encoding.h"

namespace {

// Sizes beyond this are no text a field can show; readers refuse them.
constexpr double kMaxFontSize = 10000;

}  // namespace

// A null field counts as empty text when the font is chosen.
TdxPDFTextBasedFieldAppearanceBuilder::TdxPDFTextBasedFieldAppearanceBuilder(
    TdxPDFWidgetAnnotation* widget, TdxPDFFontProvider* fontProvider,
    const TdxPDFARGBColor& backgroundColor, const TdxPDFFieldAppearanceData* field)
    : TdxPDFTextBasedFieldAppearanceBuilder(widget, fontProvider, backgroundColor, field,
                                            field ? field->FText : std::string()) {}

TdxPDFTextBasedFieldAppearanceBuilder::TdxPDFTextBasedFieldAppearanceBuilder(
    TdxPDFWidgetAnnotation* widget, TdxPDFFontProvider* fontProvider,
    const TdxPDFARGBColor& backgroundColor, const TdxPDFFieldAppearanceData* field,
    const std::string& shownText)
    : TdxPDFWidgetAnnotationAppearanceBuilder(widget, backgroundColor, field),
      FFontProvider(fontProvider) {
  // TextState() reads FField, so this has to come after the base constructor. Without a state the
  // provider gets a null font command.
  const TdxPDFFieldTextState* state = TextState();
  if (FFontProvider)
    FFontData = FFontProvider->GetFontData(state ? state->FFontCommand.get() : nullptr,
                                           TextEncoding::Utf8ToUtf16(shownText));
  // Measured widths must include the spacing and scaling the field's text is shown with, or
  // centring and right alignment would drift.
  if (state) {
    FMeasureState.FCharacterSpacing = state->FCharacterSpacing;
    FMeasureState.FWordSpacing = state->FWordSpacing;
    FMeasureState.FHorizontalScaling = state->FHorizontalScaling;
  }
}

// Without a font the base class isn't called either, so nothing it would draw appears.
void TdxPDFTextBasedFieldAppearanceBuilder::DrawContent(
    TdxPDFXFormCommandConstructor& constructor) {
  if (!FFontData) return;
  const TdxPDFFieldTextState* state = TextState();
  const double size = state ? state->FFontSize : 0;
  // Zero, negative, NaN and oversized values all end as 0 and take the default: 12 stays 12, while
  // -5 or 20000 is replaced. The member is already 0 when GetDefaultFontSize runs.
  FFontSize = size > 0 && size <= kMaxFontSize ? size : 0;
  if (FFontSize == 0) FFontSize = GetDefaultFontSize();
  TdxPDFWidgetAnnotationAppearanceBuilder::DrawContent(constructor);
}

double TdxPDFTextBasedFieldAppearanceBuilder::GetTextWidth(const std::u16string& text,
                                                           double fontSize) const {
  if (!FFontData) return 0;
  return FFontData->GetTextWidth(text, fontSize, FMeasureState);
}

double TdxPDFTextBasedFieldAppearanceBuilder::GetLineHeight(double fontSize) const {
  return FFontData ? FFontData->Metrics().GetLineSpacing(fontSize) : 0;
}

double TdxPDFTextBasedFieldAppearanceBuilder::GetTextHeight(int lineCount, double fontSize) const {
  // No lines still count as one, so an empty text has the height of a line.
  return std::max(lineCount, 1) * GetLineHeight(fontSize);
}

// With bottom 10, height 30, line spacing 14 and descent 3 the baseline is 8 + 10 + 3 = 21. Needs
// a font and a settled FFontSize.
double TdxPDFTextBasedFieldAppearanceBuilder::CalculateCenteredBaseline(
    const TdxPDFRectangle& rect) const {
  const TdxFontFileFontMetrics metrics = FFontData->Metrics();
  return (rect.Height() - metrics.GetLineSpacing(FFontSize)) / 2 + rect.FBottom +
         metrics.GetDescent(FFontSize);
}

void TdxPDFTextBasedFieldAppearanceBuilder::BeginText(TdxPDFXFormCommandConstructor& constructor,
                                                      const TdxPDFColor& color) {
  constructor.BeginText();
  if (!color.IsNull())
    constructor.SetColorForNonStrokingOperations(color);
  else if (const TdxPDFFieldTextState* state = TextState())
    constructor.AddCommands(state->FCommands);
  // Set last, so this font and size hold whatever the /DA commands before it did.
  constructor.SetTextFont(FFontData->Font(), FFontSize);
}

// The point moves from the start of the previous line, not from the end of its text; the first
// call after BeginText counts from the origin.
void TdxPDFTextBasedFieldAppearanceBuilder::DrawTextLine(TdxPDFXFormCommandConstructor& constructor,
                                                         TdxPointF point,
                                                         const std::u16string& text) {
  std::unique_ptr<TdxPDFGlyphRun> run = FFontData->ProcessString(text, mfNone, true);
  constructor.StartTextLineWithOffsets(point.X, point.Y);
  bool offsets = false;
  // One glyph with an offset is enough to need the form of ShowText that takes positions;
  // otherwise the plain one does.
  for (const TdxPDFGlyph& glyph : run->Glyphs()) offsets = offsets || glyph.FOffset != 0;
  TBytes data = run->TextData();
  std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (offsets)
    constructor.ShowText(bytes, run->GlyphOffsets());
  else
    constructor.ShowText(bytes);
  // Comes after the string is processed, as that is what adds glyphs to the font.
  FFontData->UpdateFont();
}

void TdxPDFTextBasedFieldAppearanceBuilder::EndText(TdxPDFXFormCommandConstructor& constructor) {
  constructor.EndText();
}
