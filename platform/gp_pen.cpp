#include "platform/gp_pen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gp_path.h"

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

// Device pixels: as far as paths may reach.
constexpr double kMaxPenRadius = TdxGPPath::MaxDeviceCoordinate;

// The largest stretch of a linear map: its largest singular value.
double Stretch(const TdxGPMatrix& m) {
  double a = m.M11, b = m.M12, c = m.M21, d = m.M22;
  double sum = a * a + b * b + c * c + d * d;
  double det = a * d - b * c;
  double root = std::sqrt(std::fmax(0.0, sum * sum - 4 * det * det));
  return std::sqrt((sum + root) / 2);
}

// Like GDI+, no line is drawn narrower than one device pixel: where the map
// makes a pen of the width thinner than that, its narrowest direction is
// stretched to one pixel and the others are kept (a plain widening would
// make lines under a strongly anisotropic matrix many pixels wide). A pen
// thin every way becomes one pixel round; where the directions are alike
// its width grows instead of its map, so that dashes keep their lengths.
struct TWidenedPen {
  TdxGPMatrix Shape;
  double Width;
};

TWidenedPen WidenPen(const TdxGPMatrix& m, double width) {
  double a = m.M11, b = m.M12, c = m.M21, d = m.M22;
  double widest = Stretch(m);
  double narrowest = std::fabs(a * d - b * c) / widest;  // the smallest singular value
  double target = 1 / width;
  if (!(narrowest > 0) || !(narrowest < target) || !std::isfinite(widest)) return {m, width};
  if (widest < target) {  // thin every way: a one-pixel round pen
    if (widest <= 2 * narrowest) return {m, 1 / narrowest};
    // The map's rotation (its polar factor) at the scale of one pixel.
    double sign = a * d - b * c > 0 ? 1 : -1;
    TdxGPMatrix q{a + sign * d, b - sign * c, c - sign * b, d + sign * a, m.Dx, m.Dy};
    double scale = target / std::sqrt(std::fabs(q.Determinant()));
    return {TdxGPMatrix{q.M11 * scale, q.M12 * scale, q.M21 * scale, q.M22 * scale, m.Dx, m.Dy},
            width};
  }
  // The unit vector v that the map shrinks most: at a right angle to the one
  // it stretches most, an eigenvector of the map's transpose times the map.
  double p = a * a + c * c, q = a * b + c * d, r = b * b + d * d;
  double top = widest * widest;
  double x1 = q, y1 = top - p, x2 = top - r, y2 = q;
  double vx, vy;
  if (std::hypot(x1, y1) >= std::hypot(x2, y2)) {
    vx = -y1;
    vy = x1;
  } else {
    vx = -y2;
    vy = x2;
  }
  double length = std::hypot(vx, vy);
  vx /= length;
  vy /= length;
  // u = m v / narrowest; adding (target - narrowest) u vᵀ moves only v's image.
  double ux = (a * vx + b * vy) / narrowest, uy = (c * vx + d * vy) / narrowest;
  double k = target - narrowest;
  TdxGPMatrix shape{a + k * ux * vx, b + k * ux * vy, c + k * uy * vx, d + k * uy * vy, m.Dx, m.Dy};
  return {shape, width};
}

}  // namespace

double TdxGPPen::Reach(const TdxGPMatrix& worldTransform) const {
  TdxGPMatrix m = worldTransform.Multiply(FTransform);
  double reach = std::fmax(FWidth * Stretch(m), 1) / 2.0;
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
  double width = FWidth;
  if (!(width > 0) || !std::isfinite(width)) width = 1 / std::sqrt(std::fabs(det));
  TWidenedPen pen = WidenPen(shape, width);
  // Cairo builds a pen polygon whose vertex count grows with the square root
  // of its radius: a hostile width under a huge matrix would take gigabytes.
  // Past any page the pen is shrunk; everything near the path stays covered.
  double radius = pen.Width / 2 * Stretch(pen.Shape);
  if (radius > kMaxPenRadius) pen.Width *= kMaxPenRadius / radius;
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, pen.Shape.M11, pen.Shape.M12, pen.Shape.M21, pen.Shape.M22, 0, 0);
  cairo_set_matrix(cairo, &matrix);
  cairo_set_line_width(cairo, pen.Width);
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
  double unit = width * FDashScale;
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

bool TdxGPPen::GetSegmentOutline(const TdxGPMatrix& worldTransform, TdxPointF p1, TdxPointF p2,
                                 std::vector<TdxPointF>& outline) const {
  outline.clear();
  if (!FDashPattern.empty()) return false;
  TdxGPMatrix shape = worldTransform.Multiply(FTransform);
  double det = shape.Determinant();
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  double width = FWidth;
  if (!(width > 0) || !std::isfinite(width)) width = 1 / std::sqrt(std::fabs(det));
  TWidenedPen pen = WidenPen(shape, width);
  const TdxGPMatrix& m = pen.Shape;
  double penDet = m.Determinant();
  double radius = pen.Width / 2;
  double reach = radius * Stretch(m);
  if (!std::isfinite(penDet) || std::fabs(penDet) < 1e-12 || !(reach > 0) || !(reach < 1e4))
    return false;
  // Cairo strokes in the pen's space: the device points through the
  // shape's inverse, a stadium there, and back.
  TdxPointF a = worldTransform.Transform(p1), b = worldTransform.Transform(p2);
  auto toPen = [&](TdxPointF p) {
    return std::pair<double, double>{(m.M22 * p.X - m.M21 * p.Y) / penDet,
                                     (-m.M12 * p.X + m.M11 * p.Y) / penDet};
  };
  auto [ax, ay] = toPen(a);
  auto [bx, by] = toPen(b);
  double length = std::hypot(bx - ax, by - ay);
  if (!(length > 0) || !std::isfinite(length)) return false;
  double ux = (bx - ax) / length, uy = (by - ay) / length;
  double nx = -uy, ny = ux;
  auto add = [&](double x, double y) {
    outline.emplace_back(static_cast<float>(m.M11 * x + m.M21 * y),
                         static_cast<float>(m.M12 * x + m.M22 * y));
  };
  if (FStartCap == glcRound) {
    // Cairo's count of pen vertices for its tolerance of a tenth of a pixel.
    constexpr double kTolerance = 0.1;
    constexpr double kPi = 3.14159265358979323846;
    int vertices = 4;
    if (kTolerance < reach) {
      vertices = static_cast<int>(std::ceil(2 * kPi / std::acos(1 - kTolerance / reach)));
      vertices = std::clamp(vertices + vertices % 2, 4, 256);
    }
    int half = vertices / 2;
    // Around each end from one side to the other, turning a step at a time.
    double stepCos = std::cos(kPi / half), stepSin = std::sin(kPi / half);
    for (int end = 0; end < 2; ++end) {
      double cx = end == 0 ? bx : ax, cy = end == 0 ? by : ay;
      double sign = end == 0 ? radius : -radius;
      double c = 0, s = -1;  // cosine and sine from -90 degrees to 90
      for (int i = 0; i <= half; ++i) {
        add(cx + sign * (c * ux + s * nx), cy + sign * (c * uy + s * ny));
        double next = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = next;
      }
    }
  } else {
    double extend = FStartCap == glcSquare ? radius : 0;
    double sx = ux * extend, sy = uy * extend;
    add(bx + sx - nx * radius, by + sy - ny * radius);
    add(bx + sx + nx * radius, by + sy + ny * radius);
    add(ax - sx + nx * radius, ay - sy + ny * radius);
    add(ax - sx - nx * radius, ay - sy - ny * radius);
  }
  return true;
}
