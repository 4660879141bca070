/*
 * Works out where the viewer's pages stand, which zoom fits them and which page counts as current,
 * while the arranging itself is left to the base class. The answers are read afresh from the
 * viewer's pages, and results go back through SetZoomFactor and SetSelPageIndex or straight into a
 * page's FBounds. What is said about visible pages therefore holds only once a layout has filled
 * those bounds.
 */
#include "viewer/viewer_layout_calculator.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "viewer/pdf_viewer.h"

TdxPDFViewerCustomLayoutCalculator::TdxPDFViewerCustomLayoutCalculator(TdxPDFCustomViewer* viewer)
    : TdxCustomPreviewLayoutCalculator(viewer), FViewer(viewer) {}

int TdxPDFViewerCustomLayoutCalculator::GetContentHeight() const {
  int height = FViewer->AbsoluteIndentLeft() + FViewer->AbsoluteIndentRight();
  if (FViewer->PageCount() > 0) height += FViewer->GetPagesBounds().height();
  return height;
}

int TdxPDFViewerCustomLayoutCalculator::GetContentWidth() const {
  // Reporting the client width in page-width mode leaves nothing to scroll sideways.
  if (FViewer->PageCount() == 0 || FViewer->ZoomMode() == pzmPageWidth)
    return FViewer->ClientBounds().width();
  return FViewer->GetPagesBounds().width() + FViewer->AbsoluteIndentLeft() +
         FViewer->AbsoluteIndentRight();
}

void TdxPDFViewerCustomLayoutCalculator::GetVisiblePageRange(int& startIndex, int& endIndex) const {
  startIndex = endIndex = -1;
  int count = FViewer->PageCount();
  if (count == 0) return;
  for (int i = 0; i < count; ++i) {
    if (!FViewer->Page(i)->PartVisible()) {
      // Visible pages are taken as one run: with pages 2 and 3 of six showing, the loop ends at
      // page 4 and gives 2..3.
      if (startIndex >= 0) break;
      continue;
    }
    if (startIndex < 0) startIndex = i;
    endIndex = i;
  }
  // With no page showing the whole document is given, so -1 comes back only when there are no
  // pages.
  if (startIndex < 0) {
    startIndex = 0;
    endIndex = count - 1;
  }
}

int TdxPDFViewerCustomLayoutCalculator::FitWidthZoomFactor() const {
  int widest = 0;
  for (int i = 0; i < FViewer->PageCount(); ++i)
    widest = std::max(widest, FViewer->Page(i)->PageSize()->ActualSizeInPixels().width());
  // Pages of no width give no fit: the zoom stays.
  if (widest <= 0) return -1;
  // In 64 bits, as the width times 100 may pass an int. Rounding down keeps the widest page inside
  // the area: 1000 pixels for a page of 816 give 122, not 123.
  int64_t zoom = int64_t(std::max(0, FViewer->GetPagesArea().width())) * 100 / widest;
  return static_cast<int>(std::min<int64_t>(zoom, std::numeric_limits<int>::max()));
}

void TdxPDFViewerCustomLayoutCalculator::CalculateZoomFactorForPageWidth(int, int) {
  int zoom = FitWidthZoomFactor();
  if (zoom >= 0) FViewer->SetZoomFactor(zoom);
}

// The width is fitted to the widest page but the height to the current one, and the smaller zoom
// wins: a 1000-pixel page in an area 600 high gives 60, even where the width would allow 125.
void TdxPDFViewerCustomLayoutCalculator::CalculateZoomFactorForPages(int, int) {
  int fitWidth = FitWidthZoomFactor();
  int index = std::clamp(FViewer->CurrentPageIndex(), 0, FViewer->PageCount() - 1);
  int height = FViewer->Page(index)->PageSize()->ActualSizeInPixels().height();
  if (fitWidth < 0 || height <= 0) return;
  int64_t fitHeight = int64_t(std::max(0, FViewer->GetPagesArea().height())) * 100 / height;
  FViewer->SetZoomFactor(static_cast<int>(std::min<int64_t>(fitHeight, fitWidth)));
}

void TdxPDFViewerCustomLayoutCalculator::CalculatePagesLayout() {
  if (FViewer->IsUpdateLocked() || !FViewer->IsDocumentLoaded() || FViewer->IsDocumentClearing())
    return;
  TdxCustomPreviewLayoutCalculator::CalculatePagesLayout();
}

QRect TdxPDFViewerCustomLayoutCalculator::GetPageBounds(int index) const {
  return FViewer->Page(index)->FBounds;
}

namespace {

// At least half of the page shows, or the page fills at least half the view.
bool LargerPartVisible(const QRect& bounds, const QRect& client) {
  // Only heights count. In a view 600 high, a page of 1000 needs 300 pixels showing and a page of
  // 200 needs 100.
  int visible = bounds.intersected(client).height();
  return visible > 0 && visible * 2 >= std::min(bounds.height(), client.height());
}

}  // namespace

// The current page is tried first, so it stays current when an earlier page qualifies too. When
// none qualifies the index comes back unchanged.
int TdxPDFViewerCustomLayoutCalculator::GetVisibleSelectedPageIndex() const {
  int selected = FViewer->SelPageIndex();
  QRect client = FViewer->ClientBounds();
  if (selected >= 0 && selected < FViewer->PageCount() &&
      LargerPartVisible(FViewer->Page(selected)->FBounds, client))
    return selected;
  for (int i = 0; i < FViewer->PageCount(); ++i)
    if (LargerPartVisible(FViewer->Page(i)->FBounds, client)) return i;
  return selected;
}

void TdxPDFViewerCustomLayoutCalculator::UpdateSelectedPage(bool checkZoom) {
  if ((checkZoom && FViewer->IsZoomInProgress()) || FViewer->IsResizing()) return;
  FViewer->SetSelPageIndex(GetVisibleSelectedPageIndex());
}

void TdxPDFViewerCustomLayoutCalculator::SelectPageInRect(const QRect& rect) {
  for (int i = 0; i < FViewer->PageCount(); ++i)
    if (FViewer->Page(i)->FBounds.intersects(rect)) {
      FViewer->SetSelPageIndex(i);
      return;
    }
}

// One column.

bool TdxPDFViewerColumnContinuousCalculator::NeedNewRow(int count, const QRect&, QSize) const {
  return count >= FColumnCount;
}

// Runs after the base class has placed the rows, as it needs their final left edges: pages at 40,
// 10 and 25 all move to 40, keeping their widths.
void TdxPDFViewerColumnContinuousCalculator::AlignRows(const QRect& area) {
  TdxCustomPreviewLayoutCalculator::AlignRows(area);
  int left = 0;
  for (int i = 0; i < FViewer->PageCount(); ++i)
    left = std::max(left, FViewer->Page(i)->FBounds.left());
  for (int i = 0; i < FViewer->PageCount(); ++i) {
    QRect& bounds = FViewer->Page(i)->FBounds;
    bounds.moveLeft(left);
  }
}
