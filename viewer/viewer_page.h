#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/referenced_object.h"

#include "viewer/document_custom_viewer.h"
#include "viewer/view_info_registry.h"

class TdxPDFCustomViewer;
class TdxPDFHyperlink;
class TdxPDFCustomAnnotation;
class TdxPDFDictionary;
class TdxPDFPageData;

// The viewer's page: painted as background, content, interactive layer
// (the cells of its objects, unless its bitmap is not there yet), search
// highlights, selection.
class TdxPDFViewerPage : public TdxPDFDocumentCustomViewerPage {
 public:
  using TdxPDFDocumentCustomViewerPage::TdxPDFDocumentCustomViewerPage;
  // Also when the bounds meet the client area only in part.
  bool Visible() const override;
  void Draw(QPainter& painter) override;

  // The page's cells, made from the view-info registry a slice at a time:
  // the links' in /Annots order, then the other annotations' in /Annots
  // order. Each call makes the next slice of a page not made whole yet, and
  // repaints the page for the one after; a long /Annots not loaded yet is
  // read in those slices too. The list only grows until ClearCells, so
  // cells handed out stay valid.
  const std::vector<std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo>>& Cells();
  bool CellsComplete() const { return FCellsBuilt; }
  // Makes the cells not made yet, all at once.
  void CompleteCells();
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

  // The list of annotations to make cells for.
  void StartCells();
  // The dictionary of the list's element, or null for one that is none.
  TdxPDFDictionary* PendingAnnotation(TdxPDFPageData& data, size_t index) const;
  void AddLinkCell(TdxPDFDictionary* dictionary);
  void AddAnnotationCell(TdxPDFPageData& data, TdxPDFDictionary* dictionary, bool allowEdit);

  bool FCellsBuilt = false;
  bool FCellsStarted = false;
  std::vector<std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo>> FCells;
  // The page's /Annots while its cells are made: the loaded list, or the
  // page's own array when the list was not loaded yet (read here a slice at
  // a time, not in one go).
  std::vector<RefPtr<TdxPDFDictionary>> FPendingAnnotations;
  RefPtr<TdxPDFArray> FListedAnnotations;
  size_t FPendingCount = 0;
  // Steps over the list: the first FPendingCount make the links' cells, the
  // next as many the others'.
  size_t FNextStep = 0;
  std::unordered_set<const TdxPDFDictionary*> FSeenAnnotations;
};
