/*
 * Implements subpaths made of line and Bezier segments: building, comparing, transforming and
 * testing them for straight edges. A path owns its segments, and each segment starts where the
 * previous one ends, so only end points are stored. Transforming creates new objects and leaves
 * the source untouched. Rectangles carry both ordinary segments and a rectangle value, which lets
 * callers treat them either way.
 */
#include "pdf/content/graphics_path.h"

#include <cmath>
#include <typeinfo>

namespace {

// The tolerance is one ten-thousandth of the smaller magnitude, with a floor of 1e-4 for values
// near zero. So 100 and 100.005 match because the limit is 0.01, while 0 and 0.001 do not.
bool SameValue(float a, float b) {
  // Single-precision tolerance, relative to the larger magnitude.
  float tolerance = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * 1e-4f, 1e-4f);
  return std::fabs(a - b) <= tolerance;
}

bool SamePoint(TdxPointF a, TdxPointF b) {
  return SameValue(a.X, b.X) && SameValue(a.Y, b.Y);
}

}  // namespace

bool TdxPDFGraphicsPathSegment::Equal(const TdxPDFGraphicsPathSegment& other) const {
  // The exact type check comes first, and overrides depend on it: once it passes they can cast
  // other to their own class.
  return typeid(*this) == typeid(other) && SamePoint(FEndPoint, other.FEndPoint);
}

std::unique_ptr<TdxPDFGraphicsPathSegment> TdxPDFLineGraphicsPathSegment::Transform(
    const TdxPDFTransformationMatrix& matrix) const {
  return std::make_unique<TdxPDFLineGraphicsPathSegment>(matrix.Transform(FEndPoint));
}

std::unique_ptr<TdxPDFGraphicsPathSegment> TdxPDFBezierGraphicsPathSegment::Transform(
    const TdxPDFTransformationMatrix& matrix) const {
  // The constructor takes the end point between the two control points, so the order here is
  // deliberate.
  return std::make_unique<TdxPDFBezierGraphicsPathSegment>(matrix.Transform(FControlPoint1),
                                                           matrix.Transform(FEndPoint),
                                                           matrix.Transform(FControlPoint2));
}

bool TdxPDFBezierGraphicsPathSegment::Equal(const TdxPDFGraphicsPathSegment& other) const {
  if (!TdxPDFGraphicsPathSegment::Equal(other)) return false;
  const auto& bezier = static_cast<const TdxPDFBezierGraphicsPathSegment&>(other);
  return SamePoint(FControlPoint1, bezier.FControlPoint1) &&
         SamePoint(FControlPoint2, bezier.FControlPoint2);
}

bool TdxPDFGraphicsPath::IsFlat(bool filling) const {
  if (filling && !FIsClosed) return false;
  TdxPointF previous = FStartPoint;
  for (const auto& segment : FSegments) {
    if (!segment->IsFlat()) return false;
    TdxPointF p = segment->EndPoint();
    // An edge passes if either coordinate is unchanged, compared exactly and without tolerance.
    // From (0,0), a line to (10,0) passes and one to (10,5) fails.
    if (p.X != previous.X && p.Y != previous.Y) return false;
    previous = p;
  }
  return true;
}

bool TdxPDFGraphicsPath::Equal(const TdxPDFGraphicsPath& other) const {
  // Equal segment counts are required before the loop, which indexes both lists together.
  if (typeid(*this) != typeid(other) || FIsClosed != other.FIsClosed ||
      !SamePoint(FStartPoint, other.FStartPoint) || !SamePoint(EndPoint(), other.EndPoint()) ||
      FSegments.size() != other.FSegments.size())
    return false;
  for (size_t i = 0; i < FSegments.size(); ++i)
    if (!FSegments[i]->Equal(*other.FSegments[i])) return false;
  return true;
}

bool TdxPDFRectangularGraphicsPath::Equal(const TdxPDFGraphicsPath& other) const {
  // The base comparison has to run first, as its type check is what makes the cast valid.
  return TdxPDFGraphicsPath::Equal(other) &&
         FRectangle.Equals(static_cast<const TdxPDFRectangularGraphicsPath&>(other).FRectangle);
}

TdxPDFGraphicsPaths TdxPDFGraphicsPath::Transform(const TdxPDFGraphicsPaths& paths,
                                                  const TdxPDFTransformationMatrix& matrix) {
  TdxPDFGraphicsPaths result;
  result.reserve(paths.size());
  // The shortcut applies only to a lone rectangle; in a longer list even rectangles are copied
  // segment by segment.
  if (paths.size() == 1 && paths[0]->IsRectangular() && !matrix.IsOblique()) {
    const TdxPDFRectangle& r =
        static_cast<const TdxPDFRectangularGraphicsPath&>(*paths[0]).Rectangle();
    TdxPointF p = matrix.Transform({r.FRight, r.FTop});
    TdxPointF q = matrix.Transform({r.FLeft, r.FBottom});
    // A mirroring matrix can swap the corners, so the edges are sorted again. Flipping y turns
    // (0,0)-(10,5) into corners (10,-5) and (0,0), giving left 0, bottom -5, width 10 and height
    // 5.
    double left = std::fmin(p.X, q.X), bottom = std::fmin(p.Y, q.Y);
    result.push_back(std::make_unique<TdxPDFRectangularGraphicsPath>(
        left, bottom, std::fmax(p.X, q.X) - left, std::fmax(p.Y, q.Y) - bottom));
    return result;
  }
  for (const auto& path : paths) {
    auto copy = std::make_unique<TdxPDFGraphicsPath>(matrix.Transform(path->StartPoint()));
    for (int i = 0; i < path->SegmentCount(); ++i)
      copy->AddSegment(path->GetSegment(i)->Transform(matrix));
    // The closed flag is not a segment, so it has to be carried over separately.
    copy->SetClosed(path->IsClosed());
    result.push_back(std::move(copy));
  }
  return result;
}

TdxPointF TdxPDFGraphicsPath::EndPoint() const {
  return FSegments.empty() ? FStartPoint : FSegments.back()->EndPoint();
}

void TdxPDFGraphicsPath::AppendLineSegment(TdxPointF endPoint) {
  FSegments.push_back(std::make_unique<TdxPDFLineGraphicsPathSegment>(endPoint));
}

void TdxPDFGraphicsPath::AppendBezierSegment(TdxPointF controlPoint1, TdxPointF controlPoint2,
                                             TdxPointF endPoint) {
  // Here too the end point goes second, unlike in this method's own parameter list.
  FSegments.push_back(
      std::make_unique<TdxPDFBezierGraphicsPathSegment>(controlPoint1, endPoint, controlPoint2));
}

TdxPDFRectangularGraphicsPath::TdxPDFRectangularGraphicsPath(double left, double bottom,
                                                             double width, double height)
    : TdxPDFGraphicsPath(TdxPointF(static_cast<float>(left), static_cast<float>(bottom))) {
  float x = static_cast<float>(left), y = static_cast<float>(bottom);
  // The far edges are added in double and narrowed once, so the segments and FRectangle share the
  // same float corners.
  float right = static_cast<float>(left + width), top = static_cast<float>(bottom + height);
  AppendLineSegment({right, y});
  AppendLineSegment({right, top});
  AppendLineSegment({x, top});
  // The fourth side is a real segment back to the start, so the path has four segments and ends at
  // its start point even before it is marked closed.
  AppendLineSegment({x, y});
  FRectangle = TdxPDFRectangle::Create(TdxPointF(x, y), TdxPointF(right, top));
  SetClosed(true);
}
