/*
 * Draws the content of combo and list boxes as rows of text. The constructor passes the base class
 * the text of all options and values for its choice of font. DrawWidgetContent then works out what
 * to show and where, and hands each row to DrawRowText, which places one line by the field's
 * quadding. Values are matched against export values, while display values are what is drawn.
 */
#include "pdf/content/annotations/choice_field_appearance_builder.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace {

// The text of a choice field's options and value: they may be all a field
// shows, so they choose its font too.
std::string ShownText(const TdxPDFFieldAppearanceData* field) {
  if (!field) return {};
  // The pieces are joined without separators, as the result serves to pick a font and is not
  // drawn.
  std::string text;
  for (const TdxPDFFieldChoiceOption& option : field->FOptions) text += option.FDisplayValue;
  for (const std::string& value : field->FValues) text += value;
  return text;
}

}  // namespace

TdxPDFChoiceFieldAppearanceBuilder::TdxPDFChoiceFieldAppearanceBuilder(
    TdxPDFWidgetAnnotation* widget, TdxPDFFontProvider* fontProvider,
    const TdxPDFARGBColor& backgroundColor, const TdxPDFFieldAppearanceData* field)
    : TdxPDFTextBasedFieldAppearanceBuilder(widget, fontProvider, backgroundColor, field,
                                            ShownText(field)),
      FSelectionBackColor(TdxPDFColor::Create(std::vector<double>{0.8549, 0.75686, 0.6})),
      FSelectionForeColor(TdxPDFColor::Create(std::vector<double>{0, 0, 0})) {}

void TdxPDFChoiceFieldAppearanceBuilder::DrawRowText(TdxPDFXFormCommandConstructor& constructor,
                                                     const TdxPDFRectangle& row,
                                                     const std::string& text,
                                                     const TdxPDFColor& color) {
  const std::u16string shown = TextEncoding::Utf8ToUtf16(text);
  BeginText(constructor, color);
  // Left and right aligned text keeps a margin of 1. In a row of 0 .. 100 a text 40 wide starts at
  // 1 when left aligned, at 30 when centred and at 59 when right aligned.
  double x = row.FLeft + 1;
  if (FField->FQuadding == 1)
    x = row.FLeft + (row.Width() - GetTextWidth(shown)) / 2;
  else if (FField->FQuadding == 2)
    x = row.FRight - GetTextWidth(shown) - 1;
  DrawTextLine(constructor,
               TdxPointF(static_cast<float>(x), static_cast<float>(CalculateCenteredBaseline(row))),
               shown);
  EndText(constructor);
}

void TdxPDFChoiceFieldAppearanceBuilder::DrawWidgetContent(
    TdxPDFXFormCommandConstructor& constructor) {
  if (!FField) return;
  const TdxPDFRectangle content = GetContentRectangle();
  if (FField->FComboBox) {
    // A combo box without a value stays blank; of several values the first is shown.
    if (FField->FValues.empty()) return;
    const std::string& value = FField->FValues.front();
    // A value that matches no option, such as one typed by hand, is shown as it is. Otherwise the
    // first option with that export value supplies the text: the value "fr" may show as "French".
    std::string text = value;
    for (const TdxPDFFieldChoiceOption& option : FField->FOptions)
      if (option.FExportValue == value) {
        text = option.FDisplayValue;
        break;
      }
    DrawRowText(constructor, content, text, TdxPDFColor::Null());
    return;
  }
  // Rows are stacked without gaps: at font size 12 and a top of 100 the first row spans 87 .. 100
  // and the next 74 .. 87.
  const double rowHeight = FFontSize + 1;
  double top = content.FTop;
  // A negative top index counts as 0; one past the last option leaves the list empty.
  const size_t first = static_cast<size_t>(std::max<int64_t>(FField->FTopIndex, 0));
  for (size_t i = first; i < FField->FOptions.size(); ++i) {
    // Rows below the box would be clipped away: a long list stops there.
    if (top <= content.FBottom) break;
    const TdxPDFFieldChoiceOption& option = FField->FOptions[i];
    const TdxPDFRectangle row =
        TdxPDFRectangle::Create(content.FLeft, static_cast<float>(top - rowHeight), content.FRight,
                                static_cast<float>(top));
    // Selection goes by export value, so options that share one are highlighted together.
    const bool selected = std::find(FField->FValues.begin(), FField->FValues.end(),
                                    option.FExportValue) != FField->FValues.end();
    if (selected) {
      // The bar has to be painted before the row's text, which would otherwise be covered; a PDF
      // text object cannot hold path painting either.
      constructor.SetColorForNonStrokingOperations(FSelectionBackColor);
      constructor.FillRectangle(row);
    }
    DrawRowText(constructor, row, option.FDisplayValue,
                selected ? FSelectionForeColor : TdxPDFColor::Null());
    top -= rowHeight;
  }
}
