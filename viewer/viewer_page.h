#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "pdf/base/objects/referenced_object.h"

#include "viewer/document_custom_viewer.h"
#include "viewer/view_info_registry.h"

class TdxPDFCustomViewer;
class TdxPDFHyperlink;
class TdxPDFCustomAnnotation;
class TdxPDFDictionary;

// The viewer's page: painted as background, content, interactive layer
// (the cells of its objects, unless its bitmap is not there yet), search
// highlights, selection.
class TdxPDFViewerPage : public TdxPDFDocumentCustomViewerPage {
 public:
  using TdxPDFDocumentCustomViewerPage::TdxPDFDocumentCustomViewerPage;
  // Also when the bounds meet the client area only in part.
  bool Visible() const override;
  void Draw(QPainter& painter) override;

  // The page's cells, made from the view-info registry in /Annots order a
  // slice at a time: each call makes the next slice of a page not made
  // whole yet, and repaints the page for the one after. The list only grows
  // until ClearCells, so cells handed out stay valid.
  const std::vector<std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo>>& Cells();
  bool CellsComplete() const { return FCellsBuilt; }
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

  // The links' cells and the list of annotations to make cells for.
  void StartCells();
  void AddAnnotationCell(TdxPDFCustomAnnotation* annotation, bool allowEdit);

  bool FCellsBuilt = false;
  bool FCellsStarted = false;
  std::vector<std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo>> FCells;
  // The page's /Annots dictionaries while its cells are made: those before
  // FNextAnnotation have theirs.
  std::vector<RefPtr<TdxPDFDictionary>> FPendingAnnotations;
  size_t FNextAnnotation = 0;
  std::unordered_set<const TdxPDFDictionary*> FSeenAnnotations;
};
