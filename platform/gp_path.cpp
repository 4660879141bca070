/*
 * Collects lines, Beziers and arcs into figures and plays them into Cairo. Points lie in one flat
 * list with a kind beside each, so the two lists have to grow together; a figure records only its
 * first index and ends where the next one begins. New lines and curves pass through EnsureFigure,
 * which opens a figure or joins the open one to the new start. Replay transforms the points and
 * sends each figure either as it is or, when a point is out of range, flattened and clipped.
 */
#include "platform/gp_path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gp_pen.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kLimit = TdxGPPath::MaxDeviceCoordinate;

// Written as a negated test so that NaN, which fails every comparison, counts as huge and takes
// the clipping route.
bool IsHuge(TdxPointF p) {
  return !(std::fabs(p.X) <= kLimit && std::fabs(p.Y) <= kLimit);
}

// Sutherland-Hodgman against the square of the limit; NaN points are dropped.
std::vector<TdxPointF> ClipPolygon(std::vector<TdxPointF> points) {
  points.erase(std::remove_if(points.begin(), points.end(),
                              [](TdxPointF p) { return std::isnan(p.X) || std::isnan(p.Y); }),
               points.end());
  // Each pass cuts against one side of the square and hands its output to the next; fewer than two
  // points left ends the work.
  for (int edge = 0; edge < 4 && points.size() > 1; ++edge) {
    auto inside = [edge](TdxPointF p) {
      switch (edge) {
        case 0:
          return p.X >= -kLimit;
        case 1:
          return p.X <= kLimit;
        case 2:
          return p.Y >= -kLimit;
        default:
          return p.Y <= kLimit;
      }
    };
    // Called only when s and p lie on opposite sides of the edge, so the divisor is not zero. The
    // clipped coordinate is set to the limit itself rather than interpolated.
    auto cross = [edge](TdxPointF s, TdxPointF p) {
      double t;
      if (edge < 2) {
        double x = edge == 0 ? -kLimit : kLimit;
        t = (x - s.X) / (static_cast<double>(p.X) - s.X);
        return TdxPointF(static_cast<float>(x), static_cast<float>(s.Y + t * (p.Y - s.Y)));
      }
      double y = edge == 2 ? -kLimit : kLimit;
      t = (y - s.Y) / (static_cast<double>(p.Y) - s.Y);
      return TdxPointF(static_cast<float>(s.X + t * (p.X - s.X)), static_cast<float>(y));
    };
    std::vector<TdxPointF> out;
    // Starting from the last point makes the closing edge the first one cut.
    TdxPointF s = points.back();
    for (TdxPointF p : points) {
      if (inside(p)) {
        if (!inside(s)) out.push_back(cross(s, p));
        out.push_back(p);
      } else if (inside(s)) {
        out.push_back(cross(s, p));
      }
      s = p;
    }
    points.swap(out);
  }
  return points;
}

// Liang-Barsky: the part of the segment inside the square, if any.
bool ClipSegment(TdxPointF& a, TdxPointF& b) {
  if (std::isnan(a.X) || std::isnan(a.Y) || std::isnan(b.X) || std::isnan(b.Y)) return false;
  double t0 = 0, t1 = 1;
  double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {a.X + static_cast<double>(kLimit), kLimit - static_cast<double>(a.X),
                 a.Y + static_cast<double>(kLimit), kLimit - static_cast<double>(a.Y)};
  // A negative p means the segment enters across that side and raises t0; a positive one means it
  // leaves and lowers t1. From X = -8388608 to 0, the left side gives -4194304 / -8388608 = 0.5,
  // so the first half is cut off.
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side: either wholly outside it, or not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  // Both ends are worked out before either is stored, because each is measured from the old a.
  TdxPointF start(static_cast<float>(a.X + t0 * dx), static_cast<float>(a.Y + t0 * dy));
  TdxPointF end(static_cast<float>(a.X + t1 * dx), static_cast<float>(a.Y + t1 * dy));
  a = start;
  b = end;
  return true;
}

// The Bernstein weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
TdxPointF BezierPoint(TdxPointF p0, TdxPointF c1, TdxPointF c2, TdxPointF p1, double t) {
  double u = 1 - t;
  double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return TdxPointF(static_cast<float>(a * p0.X + b * c1.X + c * c2.X + d * p1.X),
                   static_cast<float>(a * p0.Y + b * c1.Y + c * c2.Y + d * p1.Y));
}

}  // namespace

// The offset of the first transform goes through this one's linear part: a first Dx of 3 under a
// scale of 2 becomes 6, plus this Dx.
TdxGPMatrix TdxGPMatrix::Multiply(const TdxGPMatrix& first) const {
  TdxGPMatrix r;
  r.M11 = first.M11 * M11 + first.M12 * M21;
  r.M12 = first.M11 * M12 + first.M12 * M22;
  r.M21 = first.M21 * M11 + first.M22 * M21;
  r.M22 = first.M21 * M12 + first.M22 * M22;
  r.Dx = first.Dx * M11 + first.Dy * M21 + Dx;
  r.Dy = first.Dx * M12 + first.Dy * M22 + Dy;
  return r;
}

// Makes p the current point: nothing is added if the open figure already ends there, a line leads
// to it if the figure ends elsewhere, and without an open figure a new one starts.
void TdxGPPath::EnsureFigure(TdxPointF p) {
  if (FFigureOpen && !FPoints.empty() && FPoints.back() == p) return;
  if (!FFigureOpen) {
    // Most paths are a few points: room for them at once, not a growth per point.
    if (FPoints.capacity() == 0) {
      FPoints.reserve(8);
      FKinds.reserve(8);
    }
    // The index is taken before the point is pushed, so that it names the figure's own start.
    FFigures.push_back({FPoints.size(), false});
    FFigureOpen = true;
    FPoints.push_back(p);
    FKinds.push_back(pkStart);
  } else {
    LineTo(p);
  }
}

// Needs an open figure; otherwise the point would land in the range of the previous one.
void TdxGPPath::LineTo(TdxPointF p) {
  FPoints.push_back(p);
  FKinds.push_back(pkLine);
}

void TdxGPPath::AddLine(TdxPointF p1, TdxPointF p2) {
  EnsureFigure(p1);
  LineTo(p2);
}

// A curve is stored as three entries in a row, its start being the point before them; Replay
// relies on these groups of three.
void TdxGPPath::AddBezier(TdxPointF p1, TdxPointF c1, TdxPointF c2, TdxPointF p2) {
  EnsureFigure(p1);
  for (TdxPointF p : {c1, c2, p2}) {
    FPoints.push_back(p);
    FKinds.push_back(pkBezier);
  }
}

// Stores four points only: the left side comes from the closed flag.
void TdxGPPath::AddRectangle(const TdxRectF& r) {
  StartFigure();
  AddLine({r.Left, r.Top}, {r.Right, r.Top});
  LineTo({r.Right, r.Bottom});
  LineTo({r.Left, r.Bottom});
  CloseFigure();
}

// Does not start a figure, so an arc added to an open one is joined to it by a line.
void TdxGPPath::AddArc(const TdxRectF& rect, float startAngle, float sweepAngle) {
  if (!std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return;
  double cx = (static_cast<double>(rect.Left) + rect.Right) / 2;
  double cy = (static_cast<double>(rect.Top) + rect.Bottom) / 2;
  double rx = rect.Width() / 2.0, ry = rect.Height() / 2.0;
  double sweep = std::clamp(static_cast<double>(sweepAngle), -360.0, 360.0) * kPi / 180;
  double start = startAngle * kPi / 180;
  // A piece covers at most a quarter turn, where a cubic follows an ellipse closely: 200 degrees
  // make ceil(2.22) = 3 pieces. A zero sweep still gets one, which keeps the division below valid.
  int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2))));
  double step = sweep / pieces;
  // Handle length as a share of the radius, about 0.552 for a quarter turn. It takes the sign of
  // the sweep, so the handles also point the right way for negative angles.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  auto at = [&](double a) {
    return TdxPointF(static_cast<float>(cx + rx * std::cos(a)),
                     static_cast<float>(cy + ry * std::sin(a)));
  };
  for (int i = 0; i < pieces; ++i) {
    double a0 = start + i * step, a1 = a0 + step;
    TdxPointF p0 = at(a0), p1 = at(a1);
    TdxPointF c1(static_cast<float>(p0.X - k * rx * std::sin(a0)),
                 static_cast<float>(p0.Y + k * ry * std::cos(a0)));
    TdxPointF c2(static_cast<float>(p1.X + k * rx * std::sin(a1)),
                 static_cast<float>(p1.Y - k * ry * std::cos(a1)));
    AddBezier(p0, c1, c2, p1);
  }
}

void TdxGPPath::AddPath(const TdxGPPath& other) {
  StartFigure();
  // Taken before the insertion: the copied figures' start indices shift by the number of points
  // already here.
  size_t offset = FPoints.size();
  FPoints.insert(FPoints.end(), other.FPoints.begin(), other.FPoints.end());
  FKinds.insert(FKinds.end(), other.FKinds.begin(), other.FKinds.end());
  for (TFigure figure : other.FFigures) FFigures.push_back({figure.First + offset, figure.Closed});
  // If the other path ended in an open figure, later lines continue it here.
  FFigureOpen = other.FFigureOpen;
}

bool TdxGPPath::IsSingleLine(TdxPointF& p1, TdxPointF& p2) const {
  if (FPoints.size() != 2 || FFigures.size() != 1 || FFigures[0].Closed || FKinds[1] != pkLine)
    return false;
  p1 = FPoints[0];
  p2 = FPoints[1];
  return true;
}

// Adds nothing by itself; the next line or curve opens the figure, so repeated calls leave no
// empty ones.
void TdxGPPath::StartFigure() {
  FFigureOpen = false;
}

void TdxGPPath::CloseFigure() {
  if (FFigureOpen && !FFigures.empty()) FFigures.back().Closed = true;
  FFigureOpen = false;
}

// Control points are counted as if on the curve. A Bezier stays within their hull, so the box
// covers it but may be larger than needed.
std::optional<TdxRectF> TdxGPPath::GetBounds(const TdxGPMatrix& matrix, const TdxGPPen* pen) const {
  if (FPoints.empty()) return std::nullopt;
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (TdxPointF point : FPoints) {
    TdxPointF p = matrix.Transform(point);
    if (std::isnan(p.X) || std::isnan(p.Y)) continue;
    left = std::min<double>(left, p.X);
    right = std::max<double>(right, p.X);
    top = std::min<double>(top, p.Y);
    bottom = std::max<double>(bottom, p.Y);
  }
  // Still inverted when every point was NaN.
  if (left > right) return std::nullopt;
  if (pen) {
    double grow = pen->Reach(matrix);
    left -= grow;
    top -= grow;
    right += grow;
    bottom += grow;
  }
  auto clampF = [](double v) { return static_cast<float>(std::clamp(v, -1e30, 1e30)); };
  return TdxRectF(clampF(left), clampF(top), clampF(right), clampF(bottom));
}

void TdxGPPath::Replay(cairo_t* cairo, const TdxGPMatrix& matrix, bool filling) const {
  cairo_new_path(cairo);
  for (size_t f = 0; f < FFigures.size(); ++f) {
    size_t first = FFigures[f].First;
    size_t last = f + 1 < FFigures.size() ? FFigures[f + 1].First : FPoints.size();
    // Decided figure by figure, so one far-off figure does not cost the others their true curves.
    bool huge = false;
    for (size_t i = first; i < last && !huge; ++i) huge = IsHuge(matrix.Transform(FPoints[i]));
    if (!huge) {
      for (size_t i = first; i < last;) {
        TdxPointF p = matrix.Transform(FPoints[i]);
        if (FKinds[i] == pkStart) {
          cairo_move_to(cairo, p.X, p.Y);
          ++i;
        } else if (FKinds[i] == pkLine) {
          cairo_line_to(cairo, p.X, p.Y);
          ++i;
        } else {
          if (i + 2 >= last) break;
          TdxPointF c2 = matrix.Transform(FPoints[i + 1]), e = matrix.Transform(FPoints[i + 2]);
          cairo_curve_to(cairo, p.X, p.Y, c2.X, c2.Y, e.X, e.Y);
          i += 3;
        }
      }
      if (FFigures[f].Closed) cairo_close_path(cairo);
      continue;
    }
    // Flattened in device space, then cut to what the library can hold.
    std::vector<TdxPointF> polyline;
    for (size_t i = first; i < last;) {
      // The curve starts at the last point of the polyline, which is already in device space, and
      // becomes 16 straight pieces.
      if (FKinds[i] == pkBezier && i + 2 < last && !polyline.empty()) {
        TdxPointF p0 = polyline.back(), c1 = matrix.Transform(FPoints[i]),
                  c2 = matrix.Transform(FPoints[i + 1]), e = matrix.Transform(FPoints[i + 2]);
        for (int k = 1; k <= 16; ++k) polyline.push_back(BezierPoint(p0, c1, c2, e, k / 16.0));
        i += 3;
      } else {
        polyline.push_back(matrix.Transform(FPoints[i]));
        ++i;
      }
    }
    // A closed outline is cut as a polygon even when stroked, so parts of its edge may then run
    // along the limit.
    if (filling || FFigures[f].Closed) {
      std::vector<TdxPointF> polygon = ClipPolygon(polyline);
      if (polygon.size() < 2) continue;
      cairo_move_to(cairo, polygon[0].X, polygon[0].Y);
      for (size_t i = 1; i < polygon.size(); ++i) cairo_line_to(cairo, polygon[i].X, polygon[i].Y);
      cairo_close_path(cairo);
    } else {
      // Each surviving piece gets its own move, so that no line bridges a stretch that was cut
      // away.
      for (size_t i = 1; i < polyline.size(); ++i) {
        TdxPointF a = polyline[i - 1], b = polyline[i];
        if (!ClipSegment(a, b)) continue;
        cairo_move_to(cairo, a.X, a.Y);
        cairo_line_to(cairo, b.X, b.Y);
      }
    }
  }
}
