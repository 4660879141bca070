#pragma once

#include <string>

#include "pdf/content/annotations/widget_appearance_builder.h"
#include "pdf/fonts/text_state.h"

class TdxPDFEditableFontData;
class TdxPDFFontProvider;

// Fields that show text: the editable font of their /DA font (an installed
// family through fontconfig, subset and embedded), its size, and the text
// operations of their builders. Without a font nothing is drawn.
class TdxPDFTextBasedFieldAppearanceBuilder : public TdxPDFWidgetAnnotationAppearanceBuilder {
 public:
  // The provider may be null (no font, an empty appearance); not owned.
  TdxPDFTextBasedFieldAppearanceBuilder(TdxPDFWidgetAnnotation* widget,
                                        TdxPDFFontProvider* fontProvider,
                                        const TdxPDFARGBColor& backgroundColor,
                                        const TdxPDFFieldAppearanceData* field);
  // The font is chosen to show the text (the field's value by default).
  TdxPDFTextBasedFieldAppearanceBuilder(TdxPDFWidgetAnnotation* widget,
                                        TdxPDFFontProvider* fontProvider,
                                        const TdxPDFARGBColor& backgroundColor,
                                        const TdxPDFFieldAppearanceData* field,
                                        const std::string& shownText);

  TdxPDFEditableFontData* FontData() const { return FFontData; }
  double FontSize() const { return FFontSize; }
  const TdxPDFFieldAppearanceData* Field() const { return FField; }
  TdxPDFRectangle ContentRectangle() { return GetContentRectangle(); }
  // Widths and heights at the builder's size or the one given.
  double GetTextWidth(const std::u16string& text) const { return GetTextWidth(text, FFontSize); }
  double GetTextWidth(const std::u16string& text, double fontSize) const;
  double GetLineHeight(double fontSize) const;
  double GetTextHeight(int lineCount, double fontSize) const;

 protected:
  void DrawContent(TdxPDFXFormCommandConstructor& constructor) override;
  // The size for a /DA size of 0.
  virtual double GetDefaultFontSize() { return 12; }

  // The baseline that centres a line vertically in the rectangle.
  double CalculateCenteredBaseline(const TdxPDFRectangle& rect) const;
  // The colour, or the /DA commands for a null one, then the font.
  void BeginText(TdxPDFXFormCommandConstructor& constructor, const TdxPDFColor& color);
  // The text from the point (relative to the line start), its glyphs added
  // to the font's subset.
  void DrawTextLine(TdxPDFXFormCommandConstructor& constructor, TdxPointF point,
                    const std::u16string& text);
  void EndText(TdxPDFXFormCommandConstructor& constructor);
  const TdxPDFFieldTextState* TextState() const { return FField ? FField->TextState() : nullptr; }

  TdxPDFEditableFontData* FFontData = nullptr;
  TdxPDFFontProvider* FFontProvider;
  double FFontSize = 0;

 private:
  TdxPDFTextState FMeasureState;
};
