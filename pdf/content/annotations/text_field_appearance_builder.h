#pragma once

#include "pdf/content/annotations/text_based_field_appearance_builder.h"

// A text field: its value laid out in the content rectangle (one centred
// line, or wrapped lines from the top), or a comb of /MaxLen cells with one
// character centred in each.
class TdxPDFTextFieldAppearanceBuilder : public TdxPDFTextBasedFieldAppearanceBuilder {
 public:
  using TdxPDFTextBasedFieldAppearanceBuilder::TdxPDFTextBasedFieldAppearanceBuilder;

 protected:
  void DrawWidgetContent(TdxPDFXFormCommandConstructor& constructor) override;
  void DrawBorderRectangle(TdxPDFXFormCommandConstructor& constructor) override;
  // The automatic size.
  double GetDefaultFontSize() override;

 private:
  bool IsComb() const;
  void DrawComb(TdxPDFXFormCommandConstructor& constructor, const std::u16string& text);
  void DrawText(TdxPDFXFormCommandConstructor& constructor, const std::u16string& text);
};
