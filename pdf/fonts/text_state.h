/*
 * Holds the text parameters as public fields, with the font behind a counted pointer, and computes
 * derived values from them on request.
 */
#pragma once

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/base/objects/referenced_object.h"

class TdxPDFCustomFont;

// The text part of the graphics state: what the text operators set.
class TdxPDFTextState {
 public:
  TdxPDFTextState();
  ~TdxPDFTextState();
  TdxPDFTextState(const TdxPDFTextState&) = delete;
  TdxPDFTextState& operator=(const TdxPDFTextState&) = delete;

  // Everything but the three matrices.
  void Assign(const TdxPDFTextState& source);

  double AbsoluteFontSize() const;
  double AbsoluteHorizontalScaling() const;
  // A glyph width in 1000 units per em times this is a length at the font size: 500 at size 12
  // gives 6.
  double FontSizeFactor() const { return AbsoluteFontSize() / 1000; }
  // [size x scaling / 100, 0, 0, size, 0, rise].
  const TdxPDFTransformationMatrix& TextSpaceMatrix();

  TdxPDFCustomFont* Font() const { return FFont.get(); }
  void SetFont(TdxPDFCustomFont* font);

  double FCharacterSpacing = 0;
  // In percent: TextSpaceMatrix divides it by 100.
  double FHorizontalScaling = 100;
  double FKnockout = 0;
  double FLeading = 0;
  double FFontSize = 0;
  TdxPDFTextRenderingMode FRenderingMode = trmFill;
  double FRise = 0;
  TdxPDFTransformationMatrix FTextLineMatrix;
  TdxPDFTransformationMatrix FTextMatrix;
  // Current only after TextSpaceMatrix() has run since the last change of size, scaling or rise.
  TdxPDFTransformationMatrix FTextSpaceMatrix;
  double FWordSpacing = 0;

 private:
  RefPtr<TdxPDFCustomFont> FFont;
};
