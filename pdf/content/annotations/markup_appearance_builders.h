#pragma once

#include "pdf/content/annotations/annotation_appearance_builder.h"

// Square and Circle: the rectangle, or the ellipse inscribed in it, inside
// the padding and half the border, stroked in /C and filled with /IC.
class TdxPDFShapeAnnotationAppearanceBuilder
    : public TdxPDFCustomMarkupAnnotationAppearanceBuilder {
 public:
  using TdxPDFCustomMarkupAnnotationAppearanceBuilder::
      TdxPDFCustomMarkupAnnotationAppearanceBuilder;

 protected:
  void DrawContent(TdxPDFXFormCommandConstructor& constructor) override;
};

// A note: its icon by /Name, the body in /C, the details in a faint gray.
class TdxPDFTextAnnotationAppearanceBuilder : public TdxPDFCustomMarkupAnnotationAppearanceBuilder {
 public:
  using TdxPDFCustomMarkupAnnotationAppearanceBuilder::
      TdxPDFCustomMarkupAnnotationAppearanceBuilder;
  // The alpha of the icons' details.
  static constexpr double DefaultAppearanceAlpha = 0.349;

 protected:
  // The icon box (0..7.68 by 0.32..8) widened by a quarter point each side.
  TdxPDFRectangle GetBBox() override;
  void DrawContent(TdxPDFXFormCommandConstructor& constructor) override;
};

// A caret: two curves meeting at the top centre, filled and stroked in /C.
class TdxPDFCaretAnnotationAppearanceBuilder
    : public TdxPDFCustomMarkupAnnotationAppearanceBuilder {
 public:
  using TdxPDFCustomMarkupAnnotationAppearanceBuilder::
      TdxPDFCustomMarkupAnnotationAppearanceBuilder;

 protected:
  void DrawContent(TdxPDFXFormCommandConstructor& constructor) override;
};

// Ink: each stroke as a polyline in page coordinates (the box is /Rect itself).
class TdxPDFInkAnnotationAppearanceBuilder : public TdxPDFCustomMarkupAnnotationAppearanceBuilder {
 public:
  using TdxPDFCustomMarkupAnnotationAppearanceBuilder::
      TdxPDFCustomMarkupAnnotationAppearanceBuilder;

 protected:
  TdxPDFRectangle GetBBox() override;
  void DrawContent(TdxPDFXFormCommandConstructor& constructor) override;
};
