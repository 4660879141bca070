/*
 * Cuts a path to the bounds rectangle and builds a new path from what is left. A rectangular path
 * is intersected directly; other paths become a list of vertices that goes through one pass per
 * edge, each pass reading the vertices the previous one left. Within a pass, every side of the
 * polygon is tested by its two ends, and the kept points gather in the shared polygon. Edge codes
 * are remembered per point, so they hold only for the current bounds.
 */
#include "pdf/content/polygon_clipper.h"

#include <cmath>

void TdxPDFPolygon::AddPoint(float x, float y) {
  TdxPointF p(x, y);
  // Compares with the previous point only. The infinite starting value lets the first finite point
  // through.
  if (p == FLastPoint) return;
  FPoints.push_back(p);
  FLastPoint = p;
}

int TdxPDFPolygonClipper::Outcode(TdxPointF p) {
  auto found = FPointEdges.find(p);
  if (found != FPointEdges.end()) return found->second;
  // The comparisons are strict, so a point on an edge counts as inside. With bounds 0 to 100 both
  // ways, (-5, 120) gives 1 | 8 = 9: outside left and top, inside right and bottom.
  int code = p.X < FBounds.FLeft ? 1 : p.X > FBounds.FRight ? 2 : 0;
  code |= p.Y < FBounds.FBottom ? 4 : p.Y > FBounds.FTop ? 8 : 0;
  // Once the table is full, codes of new points are simply computed each time.
  if (FPointEdges.size() < 65536) FPointEdges.emplace(p, code);
  return code;
}

bool TdxPDFPolygonClipper::IsInside(TdxPointF point, int edge) {
  return (Outcode(point) & edge) == 0;
}

TdxPointF TdxPDFPolygonClipper::Intersection(TdxPointF s, TdxPointF p, int edge) const {
  // The slope is 0 for vertical segments as well as horizontal ones, and the branches below then
  // keep the coordinate of s instead of dividing by it. From (0, 0) to (10, 5) the slope is 0.5,
  // so a right edge at 4 is met at (4, 2).
  double m = p.X != s.X ? (static_cast<double>(p.Y) - s.Y) / (static_cast<double>(p.X) - s.X) : 0;
  if (edge == 1 || edge == 2) {
    double x = edge == 1 ? FBounds.FLeft : FBounds.FRight;
    double y = m == 0 ? s.Y : s.Y + m * (x - s.X);
    return TdxPointF(static_cast<float>(x), static_cast<float>(y));
  }
  double y = edge == 4 ? FBounds.FBottom : FBounds.FTop;
  double x = m == 0 ? s.X : s.X + (y - s.Y) / m;
  return TdxPointF(static_cast<float>(x), static_cast<float>(y));
}

void TdxPDFPolygonClipper::ClipEdge(int edge, bool sInside, TdxPointF p, TdxPointF s) {
  if (IsInside(p, edge)) {
    // Coming back inside adds the crossing before p, which keeps the vertices in path order.
    if (!sInside) {
      TdxPointF i = Intersection(s, p, edge);
      FPolygon.AddPoint(i.X, i.Y);
    }
    FPolygon.AddPoint(p.X, p.Y);
  } else if (sInside) {
    TdxPointF i = Intersection(s, p, edge);
    FPolygon.AddPoint(i.X, i.Y);
  }
}

std::unique_ptr<TdxPDFGraphicsPath> TdxPDFPolygonClipper::Clip(const TdxPDFGraphicsPath& path) {
  if (path.IsRectangular()) {
    const TdxPDFRectangle& r = static_cast<const TdxPDFRectangularGraphicsPath&>(path).Rectangle();
    TdxPDFRectangle cut = TdxPDFRectangle::Intersect(r, FBounds);
    if (cut.IsNull()) return nullptr;
    return std::make_unique<TdxPDFRectangularGraphicsPath>(
        cut.FLeft, cut.FBottom, static_cast<double>(cut.FRight) - cut.FLeft,
        static_cast<double>(cut.FTop) - cut.FBottom);
  }
  std::vector<TdxPointF> vertices{path.StartPoint()};
  for (int i = 0; i < path.SegmentCount(); ++i) {
    const TdxPDFGraphicsPathSegment* segment = path.GetSegment(i);
    if (!segment->IsFlat()) return nullptr;
    vertices.push_back(segment->EndPoint());
  }
  for (int edge : {1, 2, 4, 8}) {
    // An earlier pass may have removed everything, and vertices[0] needs at least one element.
    if (vertices.size() < 2) break;
    FPolygon = TdxPDFPolygon();
    TdxPointF s = vertices[0];
    bool sInside = IsInside(s, edge);
    for (size_t i = 1; i < vertices.size(); ++i) {
      TdxPointF p = vertices[i];
      ClipEdge(edge, sInside, p, s);
      s = p;
      sInside = IsInside(s, edge);
    }
    // The side from the last vertex back to the first is clipped too, whether or not the path is
    // marked closed.
    ClipEdge(edge, sInside, vertices[0], s);
    vertices = FPolygon.Points();
  }
  if (vertices.size() <= 1) return nullptr;
  auto result = std::make_unique<TdxPDFGraphicsPath>(vertices[0]);
  for (size_t i = 1; i < vertices.size(); ++i) result->AppendLineSegment(vertices[i]);
  result->SetClosed(path.IsClosed());
  return result;
}

std::unique_ptr<TdxPDFGraphicsPath> TdxPDFPolygonClipper::Clip(const TdxPDFRectangle& bounds,
                                                               const TdxPDFGraphicsPath& path) {
  TdxPDFPolygonClipper clipper(bounds);
  return clipper.Clip(path);
}
