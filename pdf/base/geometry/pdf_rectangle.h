#pragma once

#include <vector>

#include "platform/geometry.h"

class TdxPDFArray;

// A rectangle in PDF user space. A default-constructed one is the null
// rectangle (all zero), which stands for "no rectangle".
struct TdxPDFRectangle {
  float FLeft = 0;
  float FBottom = 0;
  float FRight = 0;
  float FTop = 0;

  // Declared so that a braced pair of numbers is never taken for a rectangle.
  TdxPDFRectangle() = default;

  // Taken as given, not normalised.
  static TdxPDFRectangle Create(float left, float bottom, float right, float top);
  // The rectangle spanned by two corners.
  static TdxPDFRectangle Create(TdxPointF p1, TdxPointF p2);
  // Exactly four elements, normalised; anything else gives the null rectangle.
  static TdxPDFRectangle Create(const TdxPDFArray* array);
  // The bounding rectangle; the null rectangle for no points.
  static TdxPDFRectangle Create(const std::vector<TdxPointF>& points);
  static TdxPDFRectangle Null() { return {}; }

  bool IsNull() const;
  static bool Equal(const TdxPDFRectangle& r1, const TdxPDFRectangle& r2, float delta);
  bool Equals(const TdxPDFRectangle& r) const { return Equal(*this, r, 0.001f); }

  // Moved inwards by the amount on every side; unchanged when too small for it.
  static TdxPDFRectangle Inflate(const TdxPDFRectangle& r, float amount);
  // Overlap or a shared edge.
  bool Intersects(const TdxPDFRectangle& r) const;
  static TdxPDFRectangle Intersect(const TdxPDFRectangle& r1, const TdxPDFRectangle& r2);
  // The common part; the null rectangle when there is none.
  TdxPDFRectangle Trim(const TdxPDFRectangle& r) const;
  static TdxPDFRectangle Union(const TdxPDFRectangle& r1, const TdxPDFRectangle& r2);
  // Edges included.
  bool Contains(TdxPointF p) const;

  TdxRectF ToRectF() const { return TdxRectF(FLeft, FTop, FRight, FBottom); }
  TdxPointF BottomLeft() const { return {FLeft, FBottom}; }
  TdxPointF BottomRight() const { return {FRight, FBottom}; }
  TdxPointF TopLeft() const { return {FLeft, FTop}; }
  TdxPointF TopRight() const { return {FRight, FTop}; }
  float Width() const { return FRight - FLeft; }
  float Height() const { return FTop - FBottom; }
};
