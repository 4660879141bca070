#pragma once

#include "pdf/content/annotations/text_based_field_appearance_builder.h"

// List and combo boxes: a combo box shows its value's display text; a list
// box shows its options from the top index on, one row each, the selected
// ones on the selection colour.
class TdxPDFChoiceFieldAppearanceBuilder : public TdxPDFTextBasedFieldAppearanceBuilder {
 public:
  TdxPDFChoiceFieldAppearanceBuilder(TdxPDFWidgetAnnotation* widget,
                                     TdxPDFFontProvider* fontProvider,
                                     const TdxPDFARGBColor& backgroundColor,
                                     const TdxPDFFieldAppearanceData* field);

 protected:
  void DrawWidgetContent(TdxPDFXFormCommandConstructor& constructor) override;

 private:
  void DrawRowText(TdxPDFXFormCommandConstructor& constructor, const TdxPDFRectangle& row,
                   const std::string& text, const TdxPDFColor& color);

  TdxPDFColor FSelectionBackColor;
  TdxPDFColor FSelectionForeColor;
};
