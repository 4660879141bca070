#pragma once

#include <QPoint>
#include <QPointF>
#include <optional>

class TdxCustomPreview;

// The place a zoom keeps: a point of one page, held as fractions of the
// page's bounds, and the client point it is shown at. Laid out again at
// another zoom the page may move to another row and the gaps between pages
// may grow; the point moves with its page, so scrolling it back under the
// client point keeps the place whatever the rows became.
struct TdxPreviewZoomAnchor {
  int PageIndex = -1;
  QPointF Fraction;
  QPointF ClientPoint;

  // The point of the page under it, else of the nearest page (the first of
  // equally near ones); none while no page has bounds.
  static std::optional<TdxPreviewZoomAnchor> AtPoint(const TdxCustomPreview& preview,
                                                     QPointF point);
  // The client point in the terms of the given page, which may lie beside
  // it (above or below: the page keeps its distance; across, the page's
  // middle takes the point). The nearest page's when that page has no bounds.
  static std::optional<TdxPreviewZoomAnchor> OnPage(const TdxCustomPreview& preview, int pageIndex,
                                                    QPointF point);
  // The page's top edge, at its middle, shown at the client point.
  static std::optional<TdxPreviewZoomAnchor> AtPageTop(const TdxCustomPreview& preview,
                                                       int pageIndex, QPointF point);
  // The scroll position that shows the point under the client point again in
  // the preview's present layout (not clamped to the content).
  QPoint ScrollPosition(const TdxCustomPreview& preview) const;
};
