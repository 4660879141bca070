#pragma once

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

  // The angle brought into [0, 2pi).
  static TdxPDFOrientedRect Create(TdxPointF topLeft, float width, float height, float angle);
  // Left and Top of the rectangle, its absolute width and height, the angle as given.
  static TdxPDFOrientedRect Create(const TdxRectF& rect, float angle);
  // All fields -1.
  static TdxPDFOrientedRect Empty();
  bool IsValid() const { return Angle != -1 && Height != -1 && Width != -1; }
  // Position and size within 1, the same angle.
  static bool IsEqual(const TdxPDFOrientedRect& r1, const TdxPDFOrientedRect& r2);

  TdxPointF TopLeft() const { return {Left, Top}; }
  TdxPointF TopRight() const;
  // x and y of the far (bottom-right) corner.
  float GetRight() const;
  float GetBottom() const;
  // (Left, y of the far corner).
  TdxPointF GetBottomLeft() const;
  // The corners top-left, top-right, bottom-right, bottom-left.
  std::array<TdxPointF, 4> GetCorners() const;

  // The unrotated rectangle in screen orientation.
  TdxRectF ToRectF() const;
  TdxRectF GetBoundingRectF() const;
  TdxPDFRectangle GetBoundingRectangle() const;
  bool Contains(TdxPointF point, float xTolerance = 0, float yTolerance = 0) const;
};

// Used by index only; the records have no equality to sort or search by.
using TdxPDFOrientedRectList = std::vector<TdxPDFOrientedRect>;
