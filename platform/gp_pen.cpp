#include "platform/gp_pen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

TdxGPPen::TdxGPPen(const TdxGPPen& other)
    : FBrush(other.FBrush->Clone()),
      FWidth(other.FWidth),
      FStartCap(other.FStartCap),
      FEndCap(other.FEndCap),
      FDashCap(other.FDashCap),
      FLineJoin(other.FLineJoin),
      FMiterLimit(other.FMiterLimit),
      FDashPattern(other.FDashPattern),
      FDashOffset(other.FDashOffset),
      FDashScale(other.FDashScale),
      FTransform(other.FTransform) {}

namespace {

// The largest stretch of a linear map: its largest singular value.
double Stretch(const TdxGPMatrix& m) {
  double a = m.M11, b = m.M12, c = m.M21, d = m.M22;
  double sum = a * a + b * b + c * c + d * d;
  double det = a * d - b * c;
  double root = std::sqrt(std::fmax(0.0, sum * sum - 4 * det * det));
  return std::sqrt((sum + root) / 2);
}

// Like GDI+, no line is drawn narrower than one device pixel: a pen that
// the map makes thinner than that in its narrowest direction is widened to
// it, so that sub-pixel box borders and rules stay visible.
double DrawnWidth(double width, const TdxGPMatrix& shape) {
  double narrowest = width * std::fabs(shape.Determinant()) / Stretch(shape);
  return narrowest > 0 && narrowest < 1 ? width / narrowest : width;
}

}  // namespace

double TdxGPPen::Reach(const TdxGPMatrix& worldTransform) const {
  TdxGPMatrix m = worldTransform.Multiply(FTransform);
  double stretch = Stretch(m);
  double reach = DrawnWidth(FWidth, m) / 2.0 * stretch;
  if (FLineJoin == gljMiter || FLineJoin == gljMiterClipped) reach *= std::max(1.0f, FMiterLimit);
  reach = reach * 1.5 + 1;  // square caps reach √2 × half-width out
  return std::isfinite(reach) ? reach : 1e30;
}

bool TdxGPPen::Apply(cairo_t* cairo, const TdxGPMatrix& worldTransform) const {
  TdxGPMatrix shape = worldTransform.Multiply(FTransform);
  double det = shape.Determinant();
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  // The source first, while Cairo's matrix is the identity: brushes map
  // from device space.
  FBrush->Apply(cairo, worldTransform);
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, shape.M11, shape.M12, shape.M21, shape.M22, 0, 0);
  cairo_set_matrix(cairo, &matrix);
  double width = FWidth;
  if (!(width > 0) || !std::isfinite(width)) width = 1 / std::sqrt(std::fabs(det));
  // Dashes keep their lengths in pen units when the pen is widened.
  double dashWidth = width;
  width = DrawnWidth(width, shape);
  cairo_set_line_width(cairo, width);
  // Dashes take the dash cap; solid lines the start cap.
  bool dashed = !FDashPattern.empty();
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  if (dashed) {
    if (FDashCap == gdcRound)
      cap = CAIRO_LINE_CAP_ROUND;
    else if (FStartCap == glcSquare)
      cap = CAIRO_LINE_CAP_SQUARE;
  } else if (FStartCap == glcRound) {
    cap = CAIRO_LINE_CAP_ROUND;
  } else if (FStartCap == glcSquare) {
    cap = CAIRO_LINE_CAP_SQUARE;
  }
  cairo_set_line_cap(cairo, cap);
  switch (FLineJoin) {
    case gljRound:
      cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
      break;
    case gljBevel:
      cairo_set_line_join(cairo, CAIRO_LINE_JOIN_BEVEL);
      break;
    default:
      cairo_set_line_join(cairo, CAIRO_LINE_JOIN_MITER);
  }
  cairo_set_miter_limit(cairo, FMiterLimit >= 1 && std::isfinite(FMiterLimit) ? FMiterLimit : 1);
  if (!dashed) {
    cairo_set_dash(cairo, nullptr, 0, 0);
    return true;
  }
  double unit = dashWidth * FDashScale;
  std::vector<double> dashes;
  double total = 0;
  for (float d : FDashPattern) {
    double v = std::isfinite(d) && d > 0 ? d * unit : 0;
    if (!std::isfinite(v)) v = 0;
    dashes.push_back(v);
    total += v;
  }
  // A pattern with no length, or dashes too fine to see, draws solid.
  if (!(total * std::sqrt(std::fabs(det)) >= 0.1) || !std::isfinite(total) ||
      dashes.size() > 1024) {
    cairo_set_dash(cairo, nullptr, 0, 0);
    return true;
  }
  if (dashes.size() % 2 == 1) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
  double offset = std::isfinite(FDashOffset) ? FDashOffset * unit : 0;
  offset = std::fmod(offset, 2 * total);
  if (!std::isfinite(offset)) offset = 0;
  cairo_set_dash(cairo, dashes.data(), static_cast<int>(dashes.size()), offset);
  return true;
}
