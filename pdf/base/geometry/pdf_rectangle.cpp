/*
 * Builds, compares and combines upright rectangles held as four floats. Creating one from points
 * or from an array sorts the coordinates, while the four-value Create stores them as given, so the
 * tests and combinations here count on left <= right and bottom <= top. The all-zero rectangle
 * doubles as the answer for unusable input and for an empty intersection.
 */
#include "pdf/base/geometry/pdf_rectangle.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/objects/pdf_array.h"

TdxPDFRectangle TdxPDFRectangle::Create(float left, float bottom, float right, float top) {
  TdxPDFRectangle r;
  r.FLeft = left;
  r.FBottom = bottom;
  r.FRight = right;
  r.FTop = top;
  return r;
}

TdxPDFRectangle TdxPDFRectangle::Create(TdxPointF p1, TdxPointF p2) {
  return Create(std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X),
                std::max(p1.Y, p2.Y));
}

TdxPDFRectangle TdxPDFRectangle::Create(const TdxPDFArray* array) {
  if (!array || array->Count() != 4) return Null();
  // A non-number reads as 0 rather than the undefined value, which is no coordinate.
  float x1 = array->GetSingle(0), y1 = array->GetSingle(1);
  float x2 = array->GetSingle(2), y2 = array->GetSingle(3);
  // The two-corner overload sorts, so [100 20 0 50] gives left 0, bottom 20, right 100, top 50.
  return Create(TdxPointF(x1, y1), TdxPointF(x2, y2));
}

TdxPDFRectangle TdxPDFRectangle::Create(const std::vector<TdxPointF>& points) {
  if (points.empty()) return Null();
  // Starting from the first point keeps the origin out of the bounds: (5, 5) and (8, 9) give 5 5 8
  // 9, not 0 0 8 9.
  TdxPDFRectangle r = Create(points[0].X, points[0].Y, points[0].X, points[0].Y);
  for (const TdxPointF& p : points) {
    r.FLeft = std::min(r.FLeft, p.X);
    r.FBottom = std::min(r.FBottom, p.Y);
    r.FRight = std::max(r.FRight, p.X);
    r.FTop = std::max(r.FTop, p.Y);
  }
  return r;
}

bool TdxPDFRectangle::IsNull() const {
  // The tolerance means that a tiny rectangle lying within 0.0001 of the origin counts as null
  // too.
  return Equal(*this, Null(), 0.0001f);
}

bool TdxPDFRectangle::Equal(const TdxPDFRectangle& r1, const TdxPDFRectangle& r2, float delta) {
  return std::fabs(r1.FLeft - r2.FLeft) <= delta && std::fabs(r1.FBottom - r2.FBottom) <= delta &&
         std::fabs(r1.FRight - r2.FRight) <= delta && std::fabs(r1.FTop - r2.FTop) <= delta;
}

TdxPDFRectangle TdxPDFRectangle::Inflate(const TdxPDFRectangle& r, float amount) {
  // A width of 10 with amount 5 passes and shrinks to zero width; with amount 6 it is below 12 and
  // r comes back unchanged. A negative amount enlarges the rectangle.
  if (r.Width() < 2 * amount || r.Height() < 2 * amount) return r;
  return Create(r.FLeft + amount, r.FBottom + amount, r.FRight - amount, r.FTop - amount);
}

bool TdxPDFRectangle::Intersects(const TdxPDFRectangle& r) const {
  return FLeft <= r.FRight && r.FLeft <= FRight && FBottom <= r.FTop && r.FBottom <= FTop;
}

TdxPDFRectangle TdxPDFRectangle::Intersect(const TdxPDFRectangle& r1, const TdxPDFRectangle& r2) {
  // Rectangles that merely touch pass this test and give a result of zero width or height, not the
  // null rectangle.
  if (!r1.Intersects(r2)) return Null();
  return Create(std::max(r1.FLeft, r2.FLeft), std::max(r1.FBottom, r2.FBottom),
                std::min(r1.FRight, r2.FRight), std::min(r1.FTop, r2.FTop));
}

TdxPDFRectangle TdxPDFRectangle::Trim(const TdxPDFRectangle& r) const {
  TdxPDFRectangle result = Create(std::max(FLeft, r.FLeft), std::max(FBottom, r.FBottom),
                                  std::min(FRight, r.FRight), std::min(FTop, r.FTop));
  // The comparison is strict, so a shared edge survives as a rectangle without area.
  if (result.FLeft > result.FRight || result.FBottom > result.FTop) return Null();
  return result;
}

TdxPDFRectangle TdxPDFRectangle::Union(const TdxPDFRectangle& r1, const TdxPDFRectangle& r2) {
  // A null operand is skipped because its zeros would stretch the union to the origin.
  if (r1.IsNull()) return r2;
  if (r2.IsNull()) return r1;
  return Create(std::min(r1.FLeft, r2.FLeft), std::min(r1.FBottom, r2.FBottom),
                std::max(r1.FRight, r2.FRight), std::max(r1.FTop, r2.FTop));
}

bool TdxPDFRectangle::Contains(TdxPointF p) const {
  return FLeft <= p.X && p.X <= FRight && FBottom <= p.Y && p.Y <= FTop;
}
