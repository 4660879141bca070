#include "viewer/viewer_page.h"

#include <QPainter>
#include <chrono>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/hyperlink.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/form.h"
#include "viewer/annotation_view_info.h"
#include "viewer/field_widget_view_infos.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_highlights.h"
#include "viewer/viewer_limits.h"
#include "viewer/viewer_painter.h"

TdxPDFCustomViewer* TdxPDFViewerPage::Viewer() const {
  return static_cast<TdxPDFCustomViewer*>(FPreview);
}

bool TdxPDFViewerPage::Visible() const {
  return TdxPreviewPage::Visible() || FBounds.intersects(FPreview->ClientBounds());
}

const std::vector<std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo>>& TdxPDFViewerPage::Cells() {
  if (FCellsBuilt || !FDocumentPage) return FCells;
  if (!FCellsStarted) StartCells();
  RefPtr<TdxPDFPageData> data = FDocumentPage->GetPageData();
  const bool allowEdit = Viewer()->OptionsForm()->AllowEdit();
  const auto end = std::chrono::steady_clock::now() + TdxPDFViewerLimits::CellsSlice;
  for (int made = 0; data && FNextAnnotation < FPendingAnnotations.size(); ++made) {
    if (made >= TdxPDFViewerLimits::MinCellsPerSlice && std::chrono::steady_clock::now() > end) {
      // The rest in the next paint, after what input is waiting.
      Invalidate();
      return FCells;
    }
    TdxPDFDictionary* dictionary = FPendingAnnotations[FNextAnnotation++].get();
    // Listed twice: one cell.
    if (!FSeenAnnotations.insert(dictionary).second) continue;
    RefPtr<TdxPDFCustomAnnotation> annotation = data->AnnotationObject(FDocumentPage, dictionary);
    if (annotation) AddAnnotationCell(annotation.get(), allowEdit);
  }
  FCellsBuilt = true;
  FPendingAnnotations.clear();
  FSeenAnnotations.clear();
  return FCells;
}

void TdxPDFViewerPage::StartCells() {
  FCellsStarted = true;
  FNextAnnotation = 0;
  TdxPDFDocument* document = Viewer()->Document();
  TdxPDFViewerViewInfoFactory factory;
  // Links are served by whatever cell class the registry names for them.
  if (GetViewInfoClassRegistry().TryGetValue({"TdxPDFLinkAnnotation", "TdxPDFAnnotation"}, factory))
    for (const RefPtr<TdxPDFHyperlink>& link :
         TdxPDFHyperlink::ReadPage(document->Catalog(), FDocumentPage))
      if (auto cell = factory(link.get(), Index())) FCells.push_back(std::move(cell));
  // The other annotations, in /Annots order, by their nearest registered class.
  if (RefPtr<TdxPDFPageData> data = FDocumentPage->GetPageData())
    FPendingAnnotations = data->Annotations();
}

void TdxPDFViewerPage::AddAnnotationCell(TdxPDFCustomAnnotation* annotation, bool allowEdit) {
  if (!annotation->IsVisible()) return;
  if (allowEdit && AddWidgetCell(annotation)) return;
  std::vector<std::string> chain = AnnotationClassChain(annotation);
  // Links have their cells above.
  if (chain.front() == "TdxPDFLinkAnnotation") return;
  TdxPDFViewerViewInfoFactory factory;
  if (GetViewInfoClassRegistry().TryGetValue(chain, factory))
    if (auto cell = factory(annotation, Index())) FCells.push_back(std::move(cell));
}

bool TdxPDFViewerPage::AddWidgetCell(TdxPDFCustomAnnotation* annotation) {
  if (!dynamic_cast<TdxPDFWidgetAnnotation*>(annotation)) return false;
  TdxPDFForm& form = TdxPDFForm::Of(*Viewer()->Document());
  TdxPDFViewerWidgetObject object;
  object.Widget = form.FindWidget(annotation->Dictionary());
  if (!object.Widget || !object.Widget->GetVisible() || !object.Widget->Field()) return false;
  // The field shared with the form, one of its fields or their items.
  object.Field = form.SharedField(object.Widget->Field());
  if (!object.Field) return false;
  TdxPDFViewerViewInfoFactory factory;
  if (!GetViewInfoClassRegistry().TryGetValue(FieldClassChain(object.Field.get()), factory))
    return false;
  auto cell = factory(&object, Index());
  if (!cell) return false;
  FCells.push_back(std::move(cell));
  return true;
}

void TdxPDFViewerPage::ClearCells() {
  // Whoever points at the cells that go sees they are stale.
  if (!FCells.empty()) Viewer()->CellsCleared();
  FCells.clear();
  FCellsBuilt = FCellsStarted = false;
  FPendingAnnotations.clear();
  FSeenAnnotations.clear();
  FNextAnnotation = 0;
}

TdxPDFViewerDocumentObjectViewInfo* TdxPDFViewerPage::CellAt(QPointF point) {
  const auto& cells = Cells();
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    QRectF rect = (*it)->PageRect();
    TdxRectF pageRect(rect.left(), rect.bottom(), rect.right(), rect.top());
    if (Viewer()->ToViewerRect(Index(), pageRect).contains(point)) return it->get();
  }
  return nullptr;
}

void TdxPDFViewerPage::DrawRects(QPainter& painter, const TdxPDFViewerPageRects& item, bool inflate,
                                 const QColor& back, const QColor& frame) {
  if (item.PageIndex != Index()) return;
  TdxPDFCustomViewer* viewer = Viewer();
  double grow = inflate ? viewer->ZoomFactor() / 100.0 : 0;
  std::vector<QRectF> rects;
  for (const TdxRectF& rect : item.Rects)
    rects.push_back(viewer->ToViewerRect(Index(), rect).adjusted(-grow, -grow, grow, grow));
  auto pick = [](const QColor& color, const QColor& fallback) {
    return color.rgb() == QColor::fromRgb(dxDefaultViewerColor).rgb() ? fallback : color;
  };
  viewer->Painter()->DrawRects(painter, rects, FBounds, pick(item.BackColor, back),
                               pick(item.FrameColor, frame));
}

void TdxPDFViewerPage::Draw(QPainter& painter) {
  TdxPDFCustomViewer* viewer = Viewer();
  // Background: drawn by the preview before the page (DrawPageBackground).
  TdxPDFDocumentCustomViewerPage::Draw(painter);
  if (!IsInteractiveLayerDrawingLocked())
    for (const auto& cell : Cells()) cell->Draw(painter, *viewer);
  TdxPDFViewerPainter* skin = viewer->Painter();
  const TdxPDFViewerHighlights& highlights = viewer->Highlights();
  if (highlights.Visible == bTrue ||
      (highlights.Visible == bDefault && viewer->IsFindPanelVisible()))
    for (const TdxPDFViewerPageRects& item : highlights.Items)
      DrawRects(painter, item, true, skin->HighlightBackColor(), skin->HighlightFrameColor());
  TdxPDFViewerSelectionInfo& selection = viewer->Selection();
  if (selection.PreparePage) selection.PreparePage(Index());
  if (selection.DrawCaret) selection.DrawCaret(painter, Index());
  if (selection.IsEmpty()) return;
  bool text = selection.HitCode == TdxPDFViewerSelectionInfo::HitAtTextSelection;
  for (const TdxPDFViewerPageRects& item : selection.Items)
    DrawRects(painter, item, text, skin->SelectionBackColor(), skin->SelectionFrameColor());
}
