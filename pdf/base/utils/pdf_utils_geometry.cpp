/*
 * Converts PDF arrays to and from points, rectangles, matrices and colours, and does the plane
 * geometry on them. Points and matrices take their elements through ElementToDouble, which turns a
 * missing or non-numeric element into the undefined value instead of failing. The distance
 * functions build on each other: a rectangle is measured as four segments, and a segment through
 * Subtract, Dot and Lerp. No state is kept between calls. Rectangle functions differ in whether
 * they expect Top or Bottom to be the smaller value, so a caller must know which orientation it
 * holds.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

// A number's value; the undefined value for anything else, a missing element included.
double ElementToDouble(const TdxPDFArray* array, int index) {
  // This also covers the index + 1 of ArrayToPointF: a point that begins at the last element gets
  // an undefined Y.
  if (index < 0 || index >= array->Count()) return dxPDFUndefinedNumber;
  return TdxPDFUtils::ConvertToDouble(array->GetElement(index));
}

TdxPointF MakePoint(double x, double y) {
  // Lerp and RotatePoint compute in double and narrow to float once, here, which keeps float
  // rounding out of their intermediate steps.
  return TdxPointF(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

TdxPDFRectangle TdxPDFUtils::ArrayToRectangle(const TdxPDFArray* array) {
  return TdxPDFRectangle::Create(array);
}

TdxRectF TdxPDFUtils::ArrayToRectF(const TdxPDFArray* array) {
  if (!array || array->Count() < 4) return TdxRectF();
  TdxRectF r;
  // Corners are taken as stored, without sorting: [10 20 110 220] gives Left 10, Bottom 20, Right
  // 110, Top 220, and reversed corners stay reversed.
  r.Left = array->GetSingle(0);
  r.Bottom = array->GetSingle(1);
  r.Right = array->GetSingle(2);
  r.Top = array->GetSingle(3);
  return r;
}

TdxPointF TdxPDFUtils::ArrayToPointF(const TdxPDFArray* array, int index) {
  // A null array gives the default point, whereas an array that is too short gives undefined
  // coordinates.
  if (!array) return TdxPointF();
  return MakePoint(ElementToDouble(array, index), ElementToDouble(array, index + 1));
}

std::vector<TdxPointF> TdxPDFUtils::ArrayToPoints(const TdxPDFArray* array) {
  std::vector<TdxPointF> points;
  // An even count guarantees that element i + 1 exists in the loop below, so no pair is half
  // missing.
  if (!array || array->Count() % 2 != 0) return points;
  points.reserve(static_cast<size_t>(array->Count() / 2));
  for (int i = 0; i < array->Count(); i += 2) points.push_back(ArrayToPointF(array, i));
  return points;
}

TdxPDFTransformationMatrix TdxPDFUtils::ArrayToMatrix(const TdxPDFArray* array) {
  if (!array || array->Count() < 6) return TdxPDFTransformationMatrix::Create();
  return TdxPDFTransformationMatrix::Create(ElementToDouble(array, 0), ElementToDouble(array, 1),
                                            ElementToDouble(array, 2), ElementToDouble(array, 3),
                                            ElementToDouble(array, 4), ElementToDouble(array, 5));
}

RefPtr<TdxPDFArray> TdxPDFUtils::MatrixToArray(const TdxPDFTransformationMatrix& matrix) {
  return MakeRef<TdxPDFArray>(
      std::vector<float>{matrix.A(), matrix.B(), matrix.C(), matrix.D(), matrix.E(), matrix.F()});
}

RefPtr<TdxPDFArray> TdxPDFUtils::PointToArray(TdxPointF point) {
  return MakeRef<TdxPDFArray>(point);
}

RefPtr<TdxPDFArray> TdxPDFUtils::PointsToArray(const std::vector<TdxPointF>& points) {
  if (points.empty()) return nullptr;
  auto result = MakeRef<TdxPDFArray>();
  for (const TdxPointF& p : points) result->Add(p);
  return result;
}

RefPtr<TdxPDFArray> TdxPDFUtils::RectToArray(const TdxRectF& rect, bool check) {
  float bottom = rect.Bottom, top = rect.Top;
  // Just the vertical pair is sorted: Bottom 50 and Top 20 are written as 20 and 50, while Left
  // and Right keep their order even when reversed.
  if (check && bottom > top) std::swap(bottom, top);
  return MakeRef<TdxPDFArray>(std::vector<float>{rect.Left, bottom, rect.Right, top});
}

TColor TdxPDFUtils::ConvertToColor(const TdxPDFColor& color) {
  return color.ToColor();
}

TdxPDFColor TdxPDFUtils::ConvertToColor(TColor color) {
  return TdxPDFColor::Create(color);
}

TdxAlphaColor TdxPDFUtils::ConvertToAlphaColor(const TdxPDFColor& color, double alpha) {
  // Alpha is ignored for the null colour: even alpha 0 gives opaque black.
  if (color.IsNull()) return dxMakeAlphaColor(255, 0, 0, 0);
  TdxPDFARGBColor c = TdxPDFARGBColor::Create(color);
  return dxMakeAlphaColor(dxPDFColorChannelToByte(alpha), dxPDFColorChannelToByte(c.FRed),
                          dxPDFColorChannelToByte(c.FGreen), dxPDFColorChannelToByte(c.FBlue));
}

double TdxPDFUtils::Distance(TdxPointF p1, TdxPointF p2) {
  return std::hypot(static_cast<double>(p1.X) - p2.X, static_cast<double>(p1.Y) - p2.Y);
}

double TdxPDFUtils::DistanceToSegment(TdxPointF point, TdxPointF start, TdxPointF end) {
  TdxPointF direction = Subtract(end, start);
  // The projection of the point on the segment, still multiplied by the squared length. For start
  // (0, 0), end (10, 0) and point (4, 3), t is 40 and squaredLength 100, so Lerp at 0.4 gives (4,
  // 0) and the distance is 3.
  double t = Dot(Subtract(point, start), direction);
  double squaredLength = Dot(direction, direction);
  // A segment of zero length has t = 0 and returns here, so the division below never sees a zero
  // length.
  if (t <= 0) return Distance(point, start);
  if (t >= squaredLength) return Distance(point, end);
  return Distance(point, Lerp(start, end, t / squaredLength));
}

double TdxPDFUtils::DistanceToRect(TdxPointF point, const TdxRectF& rect) {
  TdxPointF topLeft(rect.Left, rect.Top), topRight(rect.Right, rect.Top);
  TdxPointF bottomRight(rect.Right, rect.Bottom), bottomLeft(rect.Left, rect.Bottom);
  // Measures to the outline, so an inside point has a distance too: (5, 2) in the square from 0 to
  // 10 gives 2. Exchanging Top and Bottom gives the same edges, so either orientation works.
  return std::min({DistanceToSegment(point, topLeft, topRight),
                   DistanceToSegment(point, topRight, bottomRight),
                   DistanceToSegment(point, bottomRight, bottomLeft),
                   DistanceToSegment(point, bottomLeft, topLeft)});
}

double TdxPDFUtils::DistanceToRect(TdxPoint point, const TdxRectF& rect) {
  return DistanceToRect(TdxPointF(static_cast<float>(point.X), static_cast<float>(point.Y)), rect);
}

double TdxPDFUtils::Dot(TdxPointF p1, TdxPointF p2) {
  return static_cast<double>(p1.X) * p2.X + static_cast<double>(p1.Y) * p2.Y;
}

TdxPointF TdxPDFUtils::Lerp(TdxPointF p1, TdxPointF p2, double t) {
  // t is not clamped, so values outside 0..1 extrapolate; DistanceToSegment deals with both ends
  // before it calls this.
  return MakePoint(p1.X + t * (static_cast<double>(p2.X) - p1.X),
                   p1.Y + t * (static_cast<double>(p2.Y) - p1.Y));
}

TdxPointF TdxPDFUtils::Subtract(TdxPointF p1, TdxPointF p2) {
  return {p1.X - p2.X, p1.Y - p2.Y};
}

TdxPointF TdxPDFUtils::RotatePoint(TdxPointF point, double angle) {
  if (angle == 0) return point;
  double cosine = std::cos(angle), sine = std::sin(angle);
  // Rotates about the origin, with the angle in radians: (1, 0) turned by pi/2 gives about (0, 1).
  return MakePoint(point.X * cosine - point.Y * sine, point.X * sine + point.Y * cosine);
}

double TdxPDFUtils::OrientedDistance(TdxPointF start, TdxPointF finish, double angle) {
  double dx = static_cast<double>(finish.X) - start.X;
  if (angle == 0) return dx;
  double dy = static_cast<double>(finish.Y) - start.Y;
  // Turns the displacement back by the angle and keeps its X part, which is the signed length
  // along that direction. With dx 0, dy 5 and angle pi/2 the result is about 5; exchanging start
  // and finish negates it.
  return std::cos(-angle) * dx - std::sin(-angle) * dy;
}

double TdxPDFUtils::NormalizeAngle(double radians) {
  constexpr double fullTurn = 2 * std::numbers::pi;
  // fmod instead of repeated steps: a huge angle must not loop for ever.
  if (!std::isfinite(radians)) return 0;
  double result = std::fmod(radians, fullTurn);
  if (result < 0) result += fullTurn;
  // A tiny negative remainder plus a full turn can round to the full turn itself, which would
  // break the half-open range.
  return result >= fullTurn ? 0 : result;
}

int32_t TdxPDFUtils::NormalizeRotate(int32_t degrees) {
  // 64 bits, because adding 359 below would overflow for degrees near the 32-bit maximum.
  int64_t value = degrees;
  if (value < 0) return static_cast<int32_t>((value % 360 + 360) % 360);
  // Subtracts the fewest full turns that bring the value to 270 or less: 450 gives (180 + 359) /
  // 360 = 1 turn and ends at 90, and 271 ends at -89.
  if (value > 270) value -= (value - 270 + 359) / 360 * 360;
  return static_cast<int32_t>(value);
}

TdxRectF TdxPDFUtils::NormalizeRectF(const TdxRectF& rect) {
  // Top and Bottom are exchanged without being compared, so a second call restores the rectangle.
  return TdxRectF(rect.Left, rect.Bottom, rect.Right, rect.Top);
}

TdxRectF TdxPDFUtils::RectRotate(const TdxRectF& rect) {
  return TdxRectF(rect.Top, rect.Left, rect.Bottom, rect.Right);
}

bool TdxPDFUtils::Intersects(const TdxRectF& r1, const TdxRectF& r2) {
  TdxRectF intersection;
  return Intersects(r1, r2, intersection);
}

bool TdxPDFUtils::Intersects(const TdxRectF& r1, const TdxRectF& r2, TdxRectF& intersection) {
  // Written even when the result is false; the edges may then be inverted, so the rectangle is
  // meaningful only after true.
  intersection = TdxRectF(std::max(r1.Left, r2.Left), std::max(r1.Top, r2.Top),
                          std::min(r1.Right, r2.Right), std::min(r1.Bottom, r2.Bottom));
  return !(intersection.Left >= intersection.Right || intersection.Top >= intersection.Bottom);
}

TdxRectF TdxPDFUtils::TrimRect(const TdxRectF& r1, const TdxRectF& r2) {
  // Rectangles that do not overlap give inverted edges: 0..10 and 20..30 across give Left 20 and
  // Right 10.
  TdxRectF r;
  r.Left = std::max(r1.Left, r2.Left);
  r.Bottom = std::max(r1.Bottom, r2.Bottom);
  r.Right = std::min(r1.Right, r2.Right);
  r.Top = std::min(r1.Top, r2.Top);
  return r;
}

bool TdxPDFUtils::Contains(const TdxRectF& r1, const TdxRectF& r2) {
  return r2.Left >= r1.Left && r2.Right <= r1.Right && r2.Bottom >= r1.Bottom && r2.Top <= r1.Top;
}

bool TdxPDFUtils::RectContain(const TdxRectF& bounds, const TdxRectF& inner) {
  return inner.Left >= bounds.Left && inner.Top >= bounds.Top && inner.Right <= bounds.Right &&
         inner.Bottom <= bounds.Bottom;
}

bool TdxPDFUtils::PtInRect(const TdxRectF& rect, TdxPointF point) {
  // Half-open on both axes, so a point on the edge shared by two adjacent rectangles belongs to
  // just one of them.
  return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top &&
         point.Y < rect.Bottom;
}

bool TdxPDFUtils::RectIsEqual(const TdxRectF& r1, const TdxRectF& r2, float delta) {
  return std::fabs(r1.Left - r2.Left) <= delta && std::fabs(r1.Top - r2.Top) <= delta &&
         std::fabs(r1.Right - r2.Right) <= delta && std::fabs(r1.Bottom - r2.Bottom) <= delta;
}

double TdxPDFUtils::MinMax(double value, double minimum, double maximum) {
  if (maximum < minimum) return maximum;
  return value < minimum ? minimum : value > maximum ? maximum : value;
}

TcxRotationAngle TdxPDFUtils::ConvertToRotationAngle(int32_t degrees) {
  // Matches exact values without reducing full turns: 450 falls to ra0, but passed through
  // NormalizeRotate first it becomes 90.
  switch (degrees) {
    case 90:
    case -270:
      return raPlus90;
    case 270:
    case -90:
      return raMinus90;
    case 180:
    case -180:
      return ra180;
    default:
      return ra0;
  }
}

int32_t TdxPDFUtils::ConvertToIntEx(TcxRotationAngle angle) {
  switch (angle) {
    case raPlus90:
      return 90;
    case raMinus90:
      // The counterpart of both 270 and -90, so 270 comes back as -90 after a round trip through
      // the enumeration.
      return -90;
    case ra180:
      return 180;
    default:
      return 0;
  }
}

int32_t TdxPDFUtils::ConvertToGpPixelFormat(TdxPDFPixelFormat format) {
  switch (format) {
    case pfGray1bit:
      return 0x30101;  // 1 bpp indexed
    case pfGray8bit:
      return 0x30803;  // 8 bpp indexed
    case pfArgb32bpp:
      return 0x26200A;  // 32 bpp ARGB
    default:
      return 0x21808;  // 24 bpp RGB
  }
}
