#pragma once

#include "pdf/content/annotations/annotation_appearance_builder.h"

// Highlight, Underline, Squiggly and StrikeOut: each quadrilateral drawn in
// turn by the kind's strategy (quadrilaterals are in page coordinates, the
// box at the origin).
class TdxPDFTextMarkupAnnotationAppearanceBuilder
    : public TdxPDFCustomMarkupAnnotationAppearanceBuilder {
 public:
  using TdxPDFCustomMarkupAnnotationAppearanceBuilder::
      TdxPDFCustomMarkupAnnotationAppearanceBuilder;
  // The height above the lower edge, as a share of the text height, of an
  // underline and of a strike-out line.
  static constexpr double UnderlineHeightFactor = 5.0 / 36;
  static constexpr double StrikeOutHeightFactor = 31.0 / 72;
  // Quadrilaterals lower than this (in points) get no squiggle.
  static constexpr double MinSquigglyHeight = 1e-3;

 protected:
  void DrawContent(TdxPDFXFormCommandConstructor& constructor) override;
};
