/*
 * Ties points and rectangles to a page index, where a negative index marks them invalid. The
 * integer overloads convert to float and forward to the float ones.
 */
#include "pdf/base/geometry/pdf_page_geometry.h"

#include <algorithm>

TdxPDFPagePoint TdxPDFPagePoint::Create(int32_t pageIndex, TdxPoint point) {
  // A float holds whole numbers exactly up to 16777216; larger coordinates may be rounded.
  return Create(pageIndex, TdxPointF(static_cast<float>(point.X), static_cast<float>(point.Y)));
}

TdxPDFPagePoint TdxPDFPagePoint::Create(int32_t pageIndex, TdxPointF point) {
  TdxPDFPagePoint result;
  result.FPageIndex = pageIndex;
  result.FPoint = point;
  return result;
}

TdxPDFPageRect TdxPDFPageRect::Create(int32_t pageIndex, const TdxRect& rect) {
  return Create(pageIndex,
                TdxRectF(static_cast<float>(rect.Left), static_cast<float>(rect.Top),
                         static_cast<float>(rect.Right), static_cast<float>(rect.Bottom)));
}

TdxPDFPageRect TdxPDFPageRect::Create(int32_t pageIndex, const TdxRectF& rect) {
  TdxPDFPageRect result;
  result.FPageIndex = pageIndex;
  result.FRect = rect;
  return result;
}

TdxPDFPageRect TdxPDFPageRect::Create(const TdxPDFPagePoint& p1, const TdxPDFPagePoint& p2) {
  // Two invalid points share the index -1 and pass this test, but the result carries -1 too and is
  // invalid as well.
  if (p1.FPageIndex != p2.FPageIndex) return Invalid();
  const TdxPointF &a = p1.FPoint, &b = p2.FPoint;
  // The points may come in either order: (5, 9) and (2, 3) give (2, 3, 5, 9).
  return Create(p1.FPageIndex, TdxRectF(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X),
                                        std::max(a.Y, b.Y)));
}
