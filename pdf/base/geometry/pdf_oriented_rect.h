#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "platform/geometry.h"

// A rectangle turned about its top-left corner (Left, Top) by Angle radians:
// its width runs along (cos Angle, sin Angle), its height along
// (sin Angle, -cos Angle). Used for the geometry of text.
struct TdxPDFOrientedRect {
  float Angle = 0;
  float Height = 0;
  float Left = 0;
  float Top = 0;
  float Width = 0;

  // The angle brought into [0, 2pi); a zero (of either sign) stays as it is.
  static TdxPDFOrientedRect Create(TdxPointF topLeft, float width, float height, float angle) {
    TdxPDFOrientedRect r;
    r.Left = topLeft.X;
    r.Top = topLeft.Y;
    r.Width = width;
    r.Height = height;
    r.Angle = angle == 0 ? angle : NormalizedAngle(angle);
    return r;
  }
  // Left and Top of the rectangle, its absolute width and height, the angle as given.
  static TdxPDFOrientedRect Create(const TdxRectF& rect, float angle);
  // All fields -1.
  static TdxPDFOrientedRect Empty();
  bool IsValid() const { return Angle != -1 && Height != -1 && Width != -1; }
  // Position and size within 1, the same angle.
  static bool IsEqual(const TdxPDFOrientedRect& r1, const TdxPDFOrientedRect& r2);

  TdxPointF TopLeft() const { return {Left, Top}; }
  TdxPointF TopRight() const { return GetCorners()[1]; }
  // x and y of the far (bottom-right) corner.
  float GetRight() const { return GetCorners()[2].X; }
  float GetBottom() const { return GetCorners()[2].Y; }
  // (Left, y of the far corner).
  TdxPointF GetBottomLeft() const { return {Left, GetBottom()}; }
  // The corners top-left, top-right, bottom-right, bottom-left. Inline: text
  // asks for them several times per glyph, and nearly every box is upright,
  // where cos and sin of the zero (of either sign) are 1 and the zero itself.
  std::array<TdxPointF, 4> GetCorners() const {
    return Angle == 0 ? Corners(1, Angle) : TurnedCorners();
  }

  // The unrotated rectangle in screen orientation.
  TdxRectF ToRectF() const;
  TdxRectF GetBoundingRectF() const {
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
  TdxPDFRectangle GetBoundingRectangle() const;
  bool Contains(TdxPointF point, float xTolerance = 0, float yTolerance = 0) const;

 private:
  static float NormalizedAngle(float angle);
  std::array<TdxPointF, 4> TurnedCorners() const;
  std::array<TdxPointF, 4> Corners(double cosine, double sine) const {
    double wx = Width * cosine, wy = Width * sine;
    double hx = Height * sine, hy = -Height * cosine;
    auto point = [](double x, double y) {
      return TdxPointF(static_cast<float>(x), static_cast<float>(y));
    };
    return {point(Left, Top), point(Left + wx, Top + wy), point(Left + wx + hx, Top + wy + hy),
            point(Left + hx, Top + hy)};
  }
};

// Used by index only; the records have no equality to sort or search by.
using TdxPDFOrientedRectList = std::vector<TdxPDFOrientedRect>;
