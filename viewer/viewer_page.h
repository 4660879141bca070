#pragma once

#include <memory>
#include <vector>

#include "viewer/document_custom_viewer.h"
#include "viewer/view_info_registry.h"

class TdxPDFCustomViewer;
class TdxPDFHyperlink;
class TdxPDFCustomAnnotation;

// The viewer's page: painted as background, content, interactive layer
// (the cells of its objects, unless its bitmap is not there yet), search
// highlights, selection.
class TdxPDFViewerPage : public TdxPDFDocumentCustomViewerPage {
 public:
  using TdxPDFDocumentCustomViewerPage::TdxPDFDocumentCustomViewerPage;
  // Also when the bounds meet the client area only in part.
  bool Visible() const override;
  void Draw(QPainter& painter) override;

  // The page's cells, made on first use from the view-info registry.
  const std::vector<std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo>>& Cells();
  void ClearCells();
  // The topmost cell under the client point, or null.
  TdxPDFViewerDocumentObjectViewInfo* CellAt(QPointF point);

 private:
  TdxPDFCustomViewer* Viewer() const;
  // A cell for a form field's widget, by its field's class; false when the
  // form has no visible widget or no cell class for it.
  bool AddWidgetCell(TdxPDFCustomAnnotation* annotation);
  void DrawRects(QPainter& painter, const struct TdxPDFViewerPageRects& item, bool inflate,
                 const QColor& back, const QColor& frame);

  bool FCellsBuilt = false;
  std::vector<std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo>> FCells;
};
