/*
 * Combines a run's font matrix with the canvas transform, leaving out translation, and snaps the
 * result to a grid so that nearly equal sizes give equal matrices.
 */
#include "platform/gp_glyph_run.h"

#include <cmath>

namespace {

// Steps per pixel the glyph matrix is rounded to.
constexpr double kGlyphMatrixSteps = 1024;

}  // namespace

double TdxGPGlyphRun::EmPixels(const TdxGPMatrix& m) {
  return std::sqrt(m.M11 * m.M11 + m.M12 * m.M12 + m.M21 * m.M21 + m.M22 * m.M22);
}

std::optional<TdxGPMatrix> TdxGPGlyphRun::GetDeviceFontMatrix(const TdxGPMatrix& matrix) const {
  if (!Face || Glyphs.empty()) return std::nullopt;
  TdxGPMatrix linear = matrix;
  linear.Dx = linear.Dy = 0;
  TdxGPMatrix font = linear.Multiply(FontMatrix);
  for (double* e : {&font.M11, &font.M12, &font.M21, &font.M22})
    *e = std::nearbyint(*e * kGlyphMatrixSteps) / kGlyphMatrixSteps;
  // Taken after the rounding, so a matrix whose entries all snapped to zero has determinant 0 and
  // is refused.
  double det = font.Determinant();
  if (!std::isfinite(det) || std::fabs(det) < 1e-6 || std::fabs(det) > 1e12) return std::nullopt;
  return font;
}
