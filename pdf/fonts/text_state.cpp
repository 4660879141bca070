/*
 * Keeps the text parameters, copies them between states and derives the text space matrix from
 * size, scaling and rise when asked.
 */
#include "pdf/fonts/text_state.h"

#include <cmath>

#include "pdf/document/resources/font_base.h"

TdxPDFTextState::TdxPDFTextState()
    : FTextLineMatrix(TdxPDFTransformationMatrix::Create()),
      FTextMatrix(TdxPDFTransformationMatrix::Create()),
      FTextSpaceMatrix(TdxPDFTransformationMatrix::Create()) {}

TdxPDFTextState::~TdxPDFTextState() = default;

// The target shares the source's font object through the counted reference.
void TdxPDFTextState::Assign(const TdxPDFTextState& source) {
  FCharacterSpacing = source.FCharacterSpacing;
  FFont = source.FFont;
  FFontSize = source.FFontSize;
  FHorizontalScaling = source.FHorizontalScaling;
  FKnockout = source.FKnockout;
  FLeading = source.FLeading;
  FRenderingMode = source.FRenderingMode;
  FRise = source.FRise;
  FWordSpacing = source.FWordSpacing;
}

double TdxPDFTextState::AbsoluteFontSize() const {
  return std::fabs(FFontSize);
}

double TdxPDFTextState::AbsoluteHorizontalScaling() const {
  return std::fabs(FHorizontalScaling);
}

const TdxPDFTransformationMatrix& TdxPDFTextState::TextSpaceMatrix() {
  // Rebuilt on each call, as the fields can be set directly: size 12, scaling 50 and rise 3 give
  // [6 0 0 12 0 3].
  FTextSpaceMatrix = TdxPDFTransformationMatrix::Create(FFontSize * FHorizontalScaling / 100, 0, 0,
                                                        FFontSize, 0, FRise);
  return FTextSpaceMatrix;
}

void TdxPDFTextState::SetFont(TdxPDFCustomFont* font) {
  FFont = font;
}
