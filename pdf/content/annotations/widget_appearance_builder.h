#pragma once

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/content/annotations/annotation_appearance_builder.h"
#include "pdf/content/annotations/field_appearance_data.h"

class TdxPDFAnnotationBorderStyle;
class TdxPDFWidgetAnnotation;

// The frame of every widget appearance: background and border from /MK and
// /BS, then the field's content in a marked "/Tx" bracket clipped to the
// content rectangle. Without a field (or a field kind that draws nothing)
// this is the whole appearance of a widget the file gives none for.
class TdxPDFWidgetAnnotationAppearanceBuilder : public TdxPDFAnnotationAppearanceBuilder {
 public:
  // A null background colour takes /MK's; the field may be null. Neither
  // pointer is owned.
  TdxPDFWidgetAnnotationAppearanceBuilder(TdxPDFWidgetAnnotation* widget,
                                          const TdxPDFARGBColor& backgroundColor,
                                          const TdxPDFFieldAppearanceData* field);

 protected:
  // /MK /R turns the appearance with the widget.
  TdxPDFTransformationMatrix GetMatrix() override;
  void DrawContent(TdxPDFXFormCommandConstructor& constructor) override;

  virtual TdxPDFARGBColor GetBackgroundColor();
  virtual TdxPDFRectangle GetContentRectangle();
  // Rectangular by default; round buttons draw their own.
  virtual void DrawBeveledBorder(TdxPDFXFormCommandConstructor& constructor);
  virtual void DrawWidgetContent(TdxPDFXFormCommandConstructor&) {}
  virtual void DrawInsetBorder(TdxPDFXFormCommandConstructor& constructor);
  virtual void DrawBorderRectangle(TdxPDFXFormCommandConstructor& constructor);
  virtual void DrawUnderlineBorder(TdxPDFXFormCommandConstructor& constructor);
  virtual void DrawBackground(TdxPDFXFormCommandConstructor& constructor);

  void DrawBorder(TdxPDFXFormCommandConstructor& constructor);
  void DrawBorderByStyle(TdxPDFXFormCommandConstructor& constructor,
                         TdxPDFAnnotationBorderStyle* style);
  void StrokeBorderRectangle(TdxPDFXFormCommandConstructor& constructor);
  void DrawBeveledEdges(TdxPDFXFormCommandConstructor& constructor);
  void DrawInsetEdges(TdxPDFXFormCommandConstructor& constructor);
  void FillUpperLeftEdge(TdxPDFXFormCommandConstructor& constructor);
  void FillLowerRightEdge(TdxPDFXFormCommandConstructor& constructor);
  void DrawUnderline(TdxPDFXFormCommandConstructor& constructor);
  // Separators of n cells, none when a cell is narrower than half a point;
  // n is capped (a /MaxLen may say 2^31 - 1).
  void DrawCombLines(TdxPDFXFormCommandConstructor& constructor, const TdxPDFRectangle& rect,
                     int64_t cellCount);
  void FillBackgroundRectangle(TdxPDFXFormCommandConstructor& constructor,
                               const TdxPDFRectangle& rect);
  void FillBackgroundEllipse(TdxPDFXFormCommandConstructor& constructor,
                             const TdxPDFRectangle& rect);

  TdxPDFWidgetAnnotation* Widget() const;
  // /MaxLen within the cell limit; 0 for none.
  static int32_t CombCellCount(int64_t maxLen);

  TdxPDFARGBColor FBackgroundColor;
  double FBorderWidth;
  const TdxPDFFieldAppearanceData* FField;
};
