#include "platform/gp_pen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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
// Cairo's tolerance, a tenth of a pixel, and 1 - cos(2π / 1024): the
// tolerance at which a pen of a given radius has 1024 vertices.
constexpr double kTolerance = 0.1;
constexpr double kPenToleranceRatio = 1.8826e-5;

// Edges a dashed stroke may hand to Cairo's scan conversion, about a
// twentieth of a second's work.
constexpr double kDashEdgeBudget = 1 << 24;
// Dash elements Cairo may step through along a path: it walks every dash of
// every segment, out of the clip's reach too (up to about 100 ns each), so
// twenty long dashed lines mostly off the page took 3.7 s.
constexpr double kDashStepBudget = 1 << 22;

// Cairo's count of vertices of a pen of this radius (device pixels).
double PenVertices(double radius, double tolerance) {
  if (!(tolerance < radius)) return 4;
  return std::ceil(2 * std::numbers::pi / std::acos(1 - tolerance / radius));
}

// The part of the segment from a to b inside the rectangle, as a vector
// (Liang and Barsky's clipping).
std::pair<double, double> ClippedSegment(double ax, double ay, double bx, double by,
                                         const double (&box)[4]) {
  double dx = bx - ax, dy = by - ay, low = 0, high = 1;
  auto edge = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double t = q / p;
    if (p < 0)
      low = std::fmax(low, t);
    else
      high = std::fmin(high, t);
    return low <= high;
  };
  if (edge(-dx, ax - box[0]) && edge(dx, box[2] - ax) && edge(-dy, ay - box[1]) &&
      edge(dy, box[3] - ay))
    return {dx * (high - low), dy * (high - low)};
  return {0, 0};
}

// How long, in the pen's space (the shape's inverse applied), Cairo's
// current path runs within reach of the clip, where Cairo strokes its
// dashes, and in all, along which it steps through them. Read with Cairo's
// matrix the identity: the path in device points. A curve counts with its
// whole control polygon (within reach where its hull comes near).
struct TPathLengths {
  double InReach = 0;
  double Whole = 0;
};
TPathLengths MeasurePath(cairo_t* cairo, double reach, const TdxGPMatrix& shape) {
  double det = shape.Determinant();
  double box[4];
  cairo_clip_extents(cairo, &box[0], &box[1], &box[2], &box[3]);
  box[0] -= reach;
  box[1] -= reach;
  box[2] += reach;
  box[3] += reach;
  auto penLength = [&](double dx, double dy) {
    return std::hypot((shape.M22 * dx - shape.M21 * dy) / det,
                      (-shape.M12 * dx + shape.M11 * dy) / det);
  };
  cairo_path_t* path = cairo_copy_path(cairo);
  TPathLengths length;
  double x = 0, y = 0, startX = 0, startY = 0;
  auto lineTo = [&](double toX, double toY) {
    auto [dx, dy] = ClippedSegment(x, y, toX, toY, box);
    length.InReach += penLength(dx, dy);
    length.Whole += penLength(toX - x, toY - y);
    x = toX;
    y = toY;
  };
  if (path->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
      const cairo_path_data_t* data = &path->data[i];
      switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO:
          x = startX = data[1].point.x;
          y = startY = data[1].point.y;
          break;
        case CAIRO_PATH_LINE_TO:
          lineTo(data[1].point.x, data[1].point.y);
          break;
        case CAIRO_PATH_CURVE_TO: {
          double left = x, top = y, right = x, bottom = y, polygon = 0;
          for (int k = 1; k <= 3; ++k) {
            polygon += penLength(data[k].point.x - (k == 1 ? x : data[k - 1].point.x),
                                 data[k].point.y - (k == 1 ? y : data[k - 1].point.y));
            left = std::fmin(left, data[k].point.x);
            right = std::fmax(right, data[k].point.x);
            top = std::fmin(top, data[k].point.y);
            bottom = std::fmax(bottom, data[k].point.y);
          }
          if (right >= box[0] && left <= box[2] && bottom >= box[1] && top <= box[3])
            length.InReach += polygon;
          length.Whole += polygon;
          x = data[3].point.x;
          y = data[3].point.y;
          break;
        }
        case CAIRO_PATH_CLOSE_PATH:
          lineTo(startX, startY);
          break;
      }
    }
  }
  cairo_path_destroy(path);
  return length;
}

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
  if (radius > kMaxPenRadius) {
    pen.Width *= kMaxPenRadius / radius;
    radius = kMaxPenRadius;
  }
  // Every round cap and join walks the pen's vertices, about
  // 2π / acos(1 - tolerance / radius) of them. Past a radius of some 5,000
  // pixels the tolerance grows with it, so that no pen has more than 1024.
  const double tolerance = std::fmax(kTolerance, radius * kPenToleranceRatio);
  cairo_set_tolerance(cairo, tolerance);
  // Each dash gets caps of its own: a wide pen with round dashes along a long
  // path took minutes. The path is measured before Cairo's matrix becomes
  // the pen's. Vector output strokes no dash itself and keeps them all.
  const bool raster =
      cairo_surface_get_type(cairo_get_group_target(cairo)) == CAIRO_SURFACE_TYPE_IMAGE;
  const TPathLengths dashedLength = FDashPattern.empty() || !raster
                                        ? TPathLengths()
                                        : MeasurePath(cairo, radius * 1.5 + 1, pen.Shape);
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
  const double period = dashes.size() % 2 == 1 ? 2 * total : total;
  if (dashes.size() % 2 == 1) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
  // Dashes whose stroking would pass the budget draw solid, as dashes too
  // fine to see do.
  double perDash = cap == CAIRO_LINE_CAP_ROUND ? 8 + PenVertices(radius, tolerance) : 8;
  if (!(dashedLength.InReach / period * perDash <= kDashEdgeBudget) ||
      !(dashedLength.Whole / period * static_cast<double>(dashes.size()) <= kDashStepBudget)) {
    cairo_set_dash(cairo, nullptr, 0, 0);
    return true;
  }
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
    int vertices = 4;
    if (kTolerance < reach) {
      vertices =
          static_cast<int>(std::ceil(2 * std::numbers::pi / std::acos(1 - kTolerance / reach)));
      vertices = std::clamp(vertices + vertices % 2, 4, 256);
    }
    int half = vertices / 2;
    // Around each end from one side to the other, turning a step at a time.
    double stepCos = std::cos(std::numbers::pi / half), stepSin = std::sin(std::numbers::pi / half);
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
