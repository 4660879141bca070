/*
 * Turns a client point into a page index and fractions of that page's bounds, and later turns
 * these back into a scroll position. An anchor is made before the zoom changes the layout and
 * ScrollPosition is called after it, because each reads the page bounds it finds at that moment.
 * Only the fractions and the client point carry over between the two.
 */
#include "viewer/preview/preview_zoom_anchor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "viewer/preview/custom_preview.h"

namespace {

// Distance from a point to a rectangle, 0 inside.
double DistanceToBounds(const QRect& bounds, QPointF point) {
  const double dx = std::max({bounds.left() - point.x(), 0.0, point.x() - bounds.right()});
  const double dy = std::max({bounds.top() - point.y(), 0.0, point.y() - bounds.bottom()});
  return std::hypot(dx, dy);
}

int ToScrollPosition(double value) {
  // Clamped before rounding, so that the result fits an int however far the page has moved.
  constexpr double limit = std::numeric_limits<int>::max() / 2;
  return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

}  // namespace

std::optional<TdxPreviewZoomAnchor> TdxPreviewZoomAnchor::AtPoint(const TdxCustomPreview& preview,
                                                                  QPointF point) {
  int nearest = -1;
  double distance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < preview.PageCount(); ++i) {
    const QRect& bounds = preview.Page(i)->FBounds;
    // A page without bounds would also make the fractions below divide by zero.
    if (bounds.isEmpty()) continue;
    const double d = DistanceToBounds(bounds, point);
    if (d < distance) {
      distance = d;
      nearest = i;
      // No later page can be nearer than 0, so the search ends here.
      if (d == 0) break;
    }
  }
  if (nearest < 0) return std::nullopt;
  const QRect& bounds = preview.Page(nearest)->FBounds;
  return TdxPreviewZoomAnchor{
      nearest,
      {(point.x() - bounds.x()) / bounds.width(), (point.y() - bounds.y()) / bounds.height()},
      point};
}

std::optional<TdxPreviewZoomAnchor> TdxPreviewZoomAnchor::OnPage(const TdxCustomPreview& preview,
                                                                 int pageIndex, QPointF point) {
  if (pageIndex < 0 || pageIndex >= preview.PageCount() ||
      preview.Page(pageIndex)->FBounds.isEmpty())
    return AtPoint(preview, point);
  const QRect& bounds = preview.Page(pageIndex)->FBounds;
  double x = (point.x() - bounds.x()) / bounds.width();
  // Only x is brought back to the page. A point 50 above a page 200 high keeps y = -0.25.
  if (x < 0 || x > 1) x = 0.5;
  return TdxPreviewZoomAnchor{pageIndex, {x, (point.y() - bounds.y()) / bounds.height()}, point};
}

std::optional<TdxPreviewZoomAnchor> TdxPreviewZoomAnchor::AtPageTop(const TdxCustomPreview& preview,
                                                                    int pageIndex, QPointF point) {
  if (pageIndex < 0 || pageIndex >= preview.PageCount()) return std::nullopt;
  return TdxPreviewZoomAnchor{pageIndex, {0.5, 0}, point};
}

QPoint TdxPreviewZoomAnchor::ScrollPosition(const TdxCustomPreview& preview) const {
  QPoint position(preview.LeftPos(), preview.TopPos());
  if (PageIndex < 0 || PageIndex >= preview.PageCount()) return position;
  // Bounds are client coordinates of the present scroll position.
  const QRect& bounds = preview.Page(PageIndex)->FBounds;
  // Adding the scroll position turns client into content coordinates. With Fraction.x 0.25, bounds
  // at 100 and 400 wide, and LeftPos 30, x is 230; a client x of 150 then gives 80.
  const double x = bounds.x() + Fraction.x() * bounds.width() + position.x();
  const double y = bounds.y() + Fraction.y() * bounds.height() + position.y();
  return {ToScrollPosition(x - ClientPoint.x()), ToScrollPosition(y - ClientPoint.y())};
}
