/*
 * Builds, compares and hit-tests rectangles turned about their top-left corner, with y growing
 * upwards. The bounding rectangle comes from the turned corners, while Contains turns the point
 * back instead.
 */
#include "pdf/base/geometry/pdf_oriented_rect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/base/utils/pdf_utils.h"

float TdxPDFOrientedRect::NormalizedAngle(float angle) {
  auto result = static_cast<float>(TdxPDFUtils::NormalizeAngle(angle));
  // The single-precision value of an angle just below 2pi may round up to 2pi.
  return result >= static_cast<float>(2 * std::numbers::pi) ? 0 : result;
}

TdxPDFOrientedRect TdxPDFOrientedRect::Create(const TdxRectF& rect, float angle) {
  TdxPDFOrientedRect r;
  r.Left = rect.Left;
  r.Top = rect.Top;
  // Swapped edges still give positive sizes, but Left and Top are taken as they are.
  r.Width = std::fabs(rect.Width());
  r.Height = std::fabs(rect.Height());
  r.Angle = angle;
  return r;
}

TdxPDFOrientedRect TdxPDFOrientedRect::Empty() {
  TdxPDFOrientedRect r;
  r.Angle = r.Height = r.Left = r.Top = r.Width = -1;
  return r;
}

bool TdxPDFOrientedRect::IsEqual(const TdxPDFOrientedRect& r1, const TdxPDFOrientedRect& r2) {
  // Differences of exactly 1 already count as unequal. Angles are compared exactly, so 0 and an
  // angle just below 2pi differ.
  return std::fabs(r1.Left - r2.Left) < 1 && std::fabs(r1.Top - r2.Top) < 1 &&
         std::fabs(r1.Width - r2.Width) < 1 && std::fabs(r1.Height - r2.Height) < 1 &&
         r1.Angle == r2.Angle;
}

std::array<TdxPointF, 4> TdxPDFOrientedRect::TurnedCorners() const {
  return Corners(std::cos(static_cast<double>(Angle)), std::sin(static_cast<double>(Angle)));
}

TdxRectF TdxPDFOrientedRect::ToRectF() const {
  float bottom = GetBottom();
  // The lower y becomes the top edge: Left 10, Top 100, Width 50, Height 20 at angle 0 has its far
  // corner at y 80 and gives (10, 80, 60, 100).
  return TdxRectF(Left, bottom, Left + Width, bottom + Height);
}

TdxPDFRectangle TdxPDFOrientedRect::GetBoundingRectangle() const {
  auto corners = GetCorners();
  return TdxPDFRectangle::Create(std::vector<TdxPointF>(corners.begin(), corners.end()));
}

bool TdxPDFOrientedRect::Contains(TdxPointF point, float xTolerance, float yTolerance) const {
  // Turning the point and the corner by the same angle keeps their relation and makes the box
  // upright, so plain range tests suffice. The box extends downwards from the corner.
  TdxPointF p = TdxPDFUtils::RotatePoint(point, -Angle);
  TdxPointF corner = TdxPDFUtils::RotatePoint(TopLeft(), -Angle);
  return p.X >= corner.X - xTolerance && p.X <= corner.X + Width + xTolerance &&
         p.Y >= corner.Y - Height - yTolerance && p.Y <= corner.Y + yTolerance;
}
