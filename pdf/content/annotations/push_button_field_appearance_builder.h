#pragma once

#include "pdf/content/annotations/text_based_field_appearance_builder.h"

class TdxPDFIconFit;
class TdxPDFXObject;

// Push buttons: the /MK caption and normal icon, placed by the text
// position and scaled by the icon fit.
class TdxPDFPushButtonFieldAppearanceBuilder : public TdxPDFTextBasedFieldAppearanceBuilder {
 public:
  // The widget's own background colour is used.
  TdxPDFPushButtonFieldAppearanceBuilder(TdxPDFWidgetAnnotation* widget,
                                         TdxPDFFontProvider* fontProvider,
                                         const TdxPDFFieldAppearanceData* field);

  // The icon's scale in the rectangle by the fit: x and y.
  static std::pair<double, double> CalculateIconScale(const TdxPDFRectangle& rect,
                                                      const TdxPDFIconFit& iconFit,
                                                      double iconWidth, double iconHeight);

 protected:
  TdxPDFRectangle GetContentRectangle() override;
  void DrawWidgetContent(TdxPDFXFormCommandConstructor& constructor) override;

 private:
  void DrawCaption(TdxPDFXFormCommandConstructor& constructor, const std::u16string& caption,
                   double x, double y);
  void DrawIcon(TdxPDFXFormCommandConstructor& constructor, const TdxPDFRectangle& rect);
  bool FitsToBounds();
};
