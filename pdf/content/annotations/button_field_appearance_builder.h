#pragma once

#include "pdf/content/annotations/widget_appearance_builder.h"
#include "pdf/document/model/action_annotation.h"

// The on and off appearances of check boxes and radio buttons: the frame
// (round for a radio button in the circle style) and, when on, the mark of
// the button style.
class TdxPDFButtonFieldAppearanceBuilder : public TdxPDFWidgetAnnotationAppearanceBuilder {
 public:
  // foreColor: the mark's colour, null to keep the current one (black).
  TdxPDFButtonFieldAppearanceBuilder(TdxPDFWidgetAnnotation* widget,
                                     const TdxPDFARGBColor& backgroundColor,
                                     const TdxPDFFieldAppearanceData* field,
                                     TdxPDFButtonStyle buttonStyle, const TdxPDFColor& foreColor,
                                     bool checked, bool radioButton);

 protected:
  void DrawBeveledBorder(TdxPDFXFormCommandConstructor& constructor) override;
  void DrawWidgetContent(TdxPDFXFormCommandConstructor& constructor) override;
  void DrawInsetBorder(TdxPDFXFormCommandConstructor& constructor) override;
  void DrawBorderRectangle(TdxPDFXFormCommandConstructor& constructor) override;
  void DrawUnderlineBorder(TdxPDFXFormCommandConstructor& constructor) override;
  void DrawBackground(TdxPDFXFormCommandConstructor& constructor) override;

 private:
  bool IsRoundButton() const { return FIsRadioButton && FButtonStyle == bfsCircle; }
  // A round frame's two halves, each stroked in its gray.
  void DrawRoundEdges(TdxPDFXFormCommandConstructor& constructor, double upperLeftGray,
                      double lowerRightGray);

  TdxPDFButtonStyle FButtonStyle;
  bool FChecked;
  TdxPDFColor FForeColor;
  bool FIsRadioButton;
};
