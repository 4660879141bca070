#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

// A point on a page. Default construction gives page 0; Create() the invalid point.
struct TdxPDFPagePoint {
  int32_t FPageIndex = 0;
  TdxPointF FPoint;

  static TdxPDFPagePoint Create() { return Invalid(); }
  static TdxPDFPagePoint Create(int32_t pageIndex, TdxPoint point);
  static TdxPDFPagePoint Create(int32_t pageIndex, TdxPointF point);
  static TdxPDFPagePoint Invalid() { return Create(-1, TdxPointF()); }
  bool IsValid() const { return FPageIndex >= 0; }
};

// A rectangle on a page. Default construction gives page 0; Create() the invalid rectangle.
struct TdxPDFPageRect {
  int32_t FPageIndex = 0;
  TdxRectF FRect;

  static TdxPDFPageRect Create() { return Invalid(); }
  static TdxPDFPageRect Create(int32_t pageIndex, const TdxRect& rect);
  static TdxPDFPageRect Create(int32_t pageIndex, const TdxRectF& rect);
  // The rectangle spanned by two points of one page; invalid for points of different pages.
  static TdxPDFPageRect Create(const TdxPDFPagePoint& p1, const TdxPDFPagePoint& p2);
  static TdxPDFPageRect Invalid() { return Create(-1, TdxRectF()); }
  bool IsValid() const { return FPageIndex >= 0; }
};

// Used by index only; the records have no equality to sort or search by.
using TdxPDFPageRectList = std::vector<TdxPDFPageRect>;
