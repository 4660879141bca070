#include "pdf/base/geometry/pdf_oriented_rect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pdf/base/utils/pdf_utils.h"

TdxPDFOrientedRect TdxPDFOrientedRect::Create(TdxPointF topLeft, float width, float height,
                                              float angle) {
  TdxPDFOrientedRect r;
  r.Left = topLeft.X;
  r.Top = topLeft.Y;
  r.Width = width;
  r.Height = height;
  r.Angle = static_cast<float>(TdxPDFUtils::NormalizeAngle(angle));
  // The single-precision value of an angle just below 2pi may round up to 2pi.
  if (r.Angle >= static_cast<float>(2 * std::numbers::pi)) r.Angle = 0;
  return r;
}

TdxPDFOrientedRect TdxPDFOrientedRect::Create(const TdxRectF& rect, float angle) {
  TdxPDFOrientedRect r;
  r.Left = rect.Left;
  r.Top = rect.Top;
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
  return std::fabs(r1.Left - r2.Left) < 1 && std::fabs(r1.Top - r2.Top) < 1 &&
         std::fabs(r1.Width - r2.Width) < 1 && std::fabs(r1.Height - r2.Height) < 1 &&
         r1.Angle == r2.Angle;
}

std::array<TdxPointF, 4> TdxPDFOrientedRect::GetCorners() const {
  // Nearly every box of text is upright: cos and sin of a zero (of either
  // sign) are 1 and the zero itself.
  double cosine = 1, sine = Angle;
  if (Angle != 0) {
    cosine = std::cos(static_cast<double>(Angle));
    sine = std::sin(static_cast<double>(Angle));
  }
  double wx = Width * cosine, wy = Width * sine;
  double hx = Height * sine, hy = -Height * cosine;
  auto point = [](double x, double y) {
    return TdxPointF(static_cast<float>(x), static_cast<float>(y));
  };
  return {point(Left, Top), point(Left + wx, Top + wy), point(Left + wx + hx, Top + wy + hy),
          point(Left + hx, Top + hy)};
}

TdxPointF TdxPDFOrientedRect::TopRight() const {
  return GetCorners()[1];
}

float TdxPDFOrientedRect::GetRight() const {
  return GetCorners()[2].X;
}

float TdxPDFOrientedRect::GetBottom() const {
  return GetCorners()[2].Y;
}

TdxPointF TdxPDFOrientedRect::GetBottomLeft() const {
  return {Left, GetBottom()};
}

TdxRectF TdxPDFOrientedRect::ToRectF() const {
  float bottom = GetBottom();
  return TdxRectF(Left, bottom, Left + Width, bottom + Height);
}

TdxRectF TdxPDFOrientedRect::GetBoundingRectF() const {
  auto corners = GetCorners();
  TdxRectF r(corners[0].X, corners[0].Y, corners[0].X, corners[0].Y);
  for (const TdxPointF& p : corners) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

TdxPDFRectangle TdxPDFOrientedRect::GetBoundingRectangle() const {
  auto corners = GetCorners();
  return TdxPDFRectangle::Create(std::vector<TdxPointF>(corners.begin(), corners.end()));
}

bool TdxPDFOrientedRect::Contains(TdxPointF point, float xTolerance, float yTolerance) const {
  TdxPointF p = TdxPDFUtils::RotatePoint(point, -Angle);
  TdxPointF corner = TdxPDFUtils::RotatePoint(TopLeft(), -Angle);
  return p.X >= corner.X - xTolerance && p.X <= corner.X + Width + xTolerance &&
         p.Y >= corner.Y - Height - yTolerance && p.Y <= corner.Y + yTolerance;
}
