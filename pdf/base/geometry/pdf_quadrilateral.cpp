#include "pdf/base/geometry/pdf_quadrilateral.h"

#include "pdf/base/geometry/pdf_oriented_rect.h"

namespace {

// Barycentric test; open on the edges through a, closed on the edge b c.
bool TriangleContains(TdxPointF a, TdxPointF b, TdxPointF c, TdxPointF p) {
  double sx = c.X - a.X, sy = c.Y - a.Y;
  double tx = b.X - a.X, ty = b.Y - a.Y;
  double wx = p.X - a.X, wy = p.Y - a.Y;
  double ss = sx * sx + sy * sy, st = sx * tx + sy * ty, sw = sx * wx + sy * wy;
  double tt = tx * tx + ty * ty, tw = tx * wx + ty * wy;
  double denominator = ss * tt - st * st;
  // A triangle without area contains nothing.
  if (denominator == 0) return false;
  double u = (tt * sw - st * tw) / denominator;
  double v = (ss * tw - st * sw) / denominator;
  return u > 0 && v > 0 && u + v <= 1;
}

}  // namespace

TdxPDFQuadrilateral TdxPDFQuadrilateral::Create(TdxPointF p1, TdxPointF p2, TdxPointF p3,
                                                TdxPointF p4) {
  TdxPDFQuadrilateral q;
  q.FP1 = p1;
  q.FP2 = p2;
  q.FP3 = p3;
  q.FP4 = p4;
  return q;
}

TdxPDFQuadrilateral TdxPDFQuadrilateral::Create(const TdxPDFOrientedRect& rect) {
  // The turned corners, so that a rotated rectangle keeps its shape.
  auto corners = rect.GetCorners();
  return Create(corners[0], corners[1], corners[3], corners[2]);
}

std::vector<double> TdxPDFQuadrilateral::GetAsArray() const {
  return {FP1.X, FP1.Y, FP2.X, FP2.Y, FP3.X, FP3.Y, FP4.X, FP4.Y};
}

bool TdxPDFQuadrilateral::Contains(TdxPointF p) const {
  return TriangleContains(FP1, FP2, FP3, p) || TriangleContains(FP2, FP3, FP4, p);
}
