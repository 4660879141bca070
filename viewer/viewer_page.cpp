/*
 * Draws a page with everything that lies over it and finds the cell under a point. Cells are made
 * from the page's annotations in slices: StartCells fixes the list, and each call of Cells goes on
 * from FNextStep until the list has been walked twice, first for links, then for the other
 * annotations. Draw and CellAt both go through Cells, so either may work with a list still
 * growing. ClearCells takes all of this back to the start, and the next call begins anew.
 */
#include "viewer/viewer_page.h"

#include <QPainter>
#include <chrono>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/hyperlink.h"
#include "pdf/document/model/navigation_utils.h"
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

// Returns what has been made so far, which may be only part of the page's cells. Callers that need
// all of them run CompleteCells first.
const std::vector<std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo>>& TdxPDFViewerPage::Cells() {
  if (FCellsBuilt || !FDocumentPage) return FCells;
  if (!FCellsStarted) StartCells();
  RefPtr<TdxPDFPageData> data = FDocumentPage->GetPageData();
  const bool allowEdit = Viewer()->OptionsForm()->AllowEdit();
  const auto end = std::chrono::steady_clock::now() + TdxPDFViewerLimits::CellsSlice;
  // Each annotation is visited twice, so the steps run to twice the count. Without page data the
  // loop is skipped and the page counts as built, with no cells.
  for (int made = 0; data && FNextStep < 2 * FPendingCount; ++made) {
    // Steps are counted, not cells, and the clock is read only after the first 64. A page of 1000
    // annotations has 2000 steps and so is done in at most 32 calls, however slow each step is.
    if (made >= TdxPDFViewerLimits::MinCellsPerSlice && std::chrono::steady_clock::now() > end) {
      // The rest in the next paint, after what input is waiting.
      Invalidate();
      return FCells;
    }
    // Advanced before the work, so an entry that yields nothing is passed over and not tried again
    // in the next slice.
    const size_t step = FNextStep++;
    // With three annotations, steps 0 to 2 look for links and steps 3 to 5 for the rest; step 4 is
    // annotation 1 again. Links thus come first in FCells and lie beneath the other cells.
    const bool links = step < FPendingCount;
    TdxPDFDictionary* dictionary = PendingAnnotation(*data, links ? step : step - FPendingCount);
    if (!dictionary) continue;
    if (links)
      AddLinkCell(dictionary);
    else
      AddAnnotationCell(*data, dictionary, allowEdit);
  }
  // The working lists have served their purpose; FCells alone is kept until ClearCells.
  FCellsBuilt = true;
  FPendingAnnotations.clear();
  FListedAnnotations = nullptr;
  FSeenAnnotations.clear();
  return FCells;
}

// Runs the slices back to back, so the caller waits for the whole page.
void TdxPDFViewerPage::CompleteCells() {
  // Each call makes at least a slice's least number of cells, or ends.
  while (!FCellsBuilt && FDocumentPage) Cells();
}

void TdxPDFViewerPage::StartCells() {
  FCellsStarted = true;
  FNextStep = 0;
  FPendingCount = 0;
  RefPtr<TdxPDFPageData> data = FDocumentPage->GetPageData();
  if (!data) return;
  // A list not loaded yet (a page of a million links: seconds) is not loaded
  // here in one go: its elements are read as the slices come to them. They
  // are the same dictionaries the loaded list holds.
  if (data->AnnotationsLoaded()) {
    // A copy of the list, so the indexes stay valid between slices even if the page's own list
    // changes.
    FPendingAnnotations = data->Annotations();
    FPendingCount = FPendingAnnotations.size();
  } else if ((FListedAnnotations = data->ListedAnnotationArray())) {
    FPendingCount = static_cast<size_t>(FListedAnnotations->Count());
  }
}

// Reads from whichever source StartCells chose. The result may be null for a listed element, which
// Cells skips.
TdxPDFDictionary* TdxPDFViewerPage::PendingAnnotation(TdxPDFPageData& data, size_t index) const {
  if (!FListedAnnotations) return FPendingAnnotations[index].get();
  return TdxPDFPageData::ListedAnnotation(data.GetRepository(),
                                          FListedAnnotations->GetElement(static_cast<int>(index)));
}

void TdxPDFViewerPage::AddLinkCell(TdxPDFDictionary* dictionary) {
  // Links are served by whatever cell class the registry names for them.
  TdxPDFViewerViewInfoFactory factory;
  if (!GetViewInfoClassRegistry().TryGetValue({"TdxPDFLinkAnnotation", "TdxPDFAnnotation"},
                                              factory))
    return;
  if (RefPtr<TdxPDFHyperlink> link =
          TdxPDFHyperlink::Read(Viewer()->Document()->Catalog(), dictionary))
    if (auto cell = factory(link.get(), Index())) FCells.push_back(std::move(cell));
}

// Second pass, for everything but links. The set of dictionaries seen lasts across slices, so a
// repeat is caught even when its first listing was handled in an earlier paint.
void TdxPDFViewerPage::AddAnnotationCell(TdxPDFPageData& data, TdxPDFDictionary* dictionary,
                                         bool allowEdit) {
  // Listed twice: one cell.
  if (!FSeenAnnotations.insert(dictionary).second) return;
  // Links have their cells above: no model object is made for them.
  if (TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(FDocumentPage->GetRepository(),
                                                                dictionary, "Subtype")) == "Link")
    return;
  RefPtr<TdxPDFCustomAnnotation> annotation = data.AnnotationObject(FDocumentPage, dictionary);
  if (!annotation || !annotation->IsVisible()) return;
  // A widget for which no field cell can be made falls through and gets the cell registered for
  // its annotation class, if there is one.
  if (allowEdit && AddWidgetCell(annotation.get())) return;
  std::vector<std::string> chain = AnnotationClassChain(annotation.get());
  if (chain.front() == "TdxPDFLinkAnnotation") return;
  TdxPDFViewerViewInfoFactory factory;
  if (GetViewInfoClassRegistry().TryGetValue(chain, factory))
    if (auto cell = factory(annotation.get(), Index())) FCells.push_back(std::move(cell));
}

// Returns true only when a cell was added; false tells the caller to try the ordinary annotation
// cell.
bool TdxPDFViewerPage::AddWidgetCell(TdxPDFCustomAnnotation* annotation) {
  if (!dynamic_cast<TdxPDFWidgetAnnotation*>(annotation)) return false;
  TdxPDFForm& form = TdxPDFForm::Of(*Viewer()->Document());
  // Lives only until this method returns, so a factory has to take the widget and field out of it
  // and not keep its address.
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

// Needed whenever the cells no longer match the annotations or the options. The progress fields go
// together with the cells: a step left over from the old list would skip the start of the new one.
void TdxPDFViewerPage::ClearCells() {
  // Whoever points at the cells that go sees they are stale.
  if (!FCells.empty()) Viewer()->CellsCleared();
  FCells.clear();
  FCellsBuilt = FCellsStarted = false;
  FPendingAnnotations.clear();
  FListedAnnotations = nullptr;
  FSeenAnnotations.clear();
  FNextStep = FPendingCount = 0;
}

// Searched from the end because Draw paints from the start: where cells overlap, the one painted
// last, on top, is hit.
TdxPDFViewerDocumentObjectViewInfo* TdxPDFViewerPage::CellAt(QPointF point) {
  const auto& cells = Cells();
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    QRectF rect = (*it)->PageRect();
    // Top and bottom change places, as y grows upwards in page space: a rectangle from y 100 to
    // 120 has its QRectF top at 100, while the upper edge on the page is 120.
    TdxRectF pageRect(rect.left(), rect.bottom(), rect.right(), rect.top());
    if (Viewer()->ToViewerRect(Index(), pageRect).contains(point)) return it->get();
  }
  return nullptr;
}

void TdxPDFViewerPage::DrawRects(QPainter& painter, const TdxPDFViewerPageRects& item, bool inflate,
                                 const QColor& back, const QColor& frame) {
  if (item.PageIndex != Index()) return;
  TdxPDFCustomViewer* viewer = Viewer();
  // The margin follows the zoom, one pixel at 100 % and 1.5 at 150 %, so it keeps its proportion
  // to the text.
  double grow = inflate ? viewer->ZoomFactor() / 100.0 : 0;
  std::vector<QRectF> rects;
  for (const TdxRectF& rect : item.Rects)
    rects.push_back(viewer->ToViewerRect(Index(), rect).adjusted(-grow, -grow, grow, grow));
  auto pick = [](const QColor& color, const QColor& fallback) {
    // Alpha is left out of the comparison: a colour with the default's red, green and blue takes
    // the fallback whatever its transparency.
    return color.rgb() == QColor::fromRgb(dxDefaultViewerColor).rgb() ? fallback : color;
  };
  viewer->Painter()->DrawRects(painter, rects, FBounds, pick(item.BackColor, back),
                               pick(item.FrameColor, frame));
}

// The order is what puts things on top: page, cells, search hits, caret, selection.
void TdxPDFViewerPage::Draw(QPainter& painter) {
  TdxPDFCustomViewer* viewer = Viewer();
  // Background: drawn by the preview before the page (DrawPageBackground).
  TdxPDFDocumentCustomViewerPage::Draw(painter);
  // Cells is called once per paint, which makes one slice. While the layer is locked it is not
  // called, so drawing makes no cells either.
  if (!IsInteractiveLayerDrawingLocked())
    for (const auto& cell : Cells()) cell->Draw(painter, *viewer);
  TdxPDFViewerPainter* skin = viewer->Painter();
  const TdxPDFViewerHighlights& highlights = viewer->Highlights();
  if (highlights.Visible == bTrue ||
      (highlights.Visible == bDefault && viewer->IsFindPanelVisible()))
    for (const TdxPDFViewerPageRects& item : highlights.Items)
      DrawRects(painter, item, true, skin->HighlightBackColor(), skin->HighlightFrameColor());
  TdxPDFViewerSelectionInfo& selection = viewer->Selection();
  // Both callbacks come before the test for an empty selection: the first may supply the
  // rectangles that make it non-empty, and the caret is drawn even when nothing is selected.
  if (selection.PreparePage) selection.PreparePage(Index());
  if (selection.DrawCaret) selection.DrawCaret(painter, Index());
  if (selection.IsEmpty()) return;
  // Text rectangles are drawn with the zoom-dependent margin, image rectangles at their exact
  // size.
  bool text = selection.HitCode == TdxPDFViewerSelectionInfo::HitAtTextSelection;
  for (const TdxPDFViewerPageRects& item : selection.Items)
    DrawRects(painter, item, text, skin->SelectionBackColor(), skin->SelectionFrameColor());
}
