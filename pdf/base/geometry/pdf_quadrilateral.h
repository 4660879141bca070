#pragma once

#include <vector>

#include "platform/geometry.h"

struct TdxPDFOrientedRect;

// Four points of a text markup area, in the QuadPoints order: top-left,
// top-right, bottom-left, bottom-right.
struct TdxPDFQuadrilateral {
  TdxPointF FP1;
  TdxPointF FP2;
  TdxPointF FP3;
  TdxPointF FP4;

  static TdxPDFQuadrilateral Create(TdxPointF p1, TdxPointF p2, TdxPointF p3, TdxPointF p4);
  static TdxPDFQuadrilateral Create(const TdxPDFOrientedRect& rect);

  // x1 y1 x2 y2 x3 y3 x4 y4.
  std::vector<double> GetAsArray() const;
  // Inside the triangle P1 P2 P3 or P2 P3 P4; never for a quadrilateral without area.
  bool Contains(TdxPointF p) const;
};
