/*
 * Turns page sizes and a zoom percentage into page and row rectangles in client pixels, and
 * derives the zooms that fit pages to the view. A full Calculate settles the zoom, then the
 * indents, then the layout; ctLight goes straight to the layout. The layout is built unscrolled:
 * rows first, then centring, and the scroll offset last. Results live in the preview's pages and
 * its PagesRows, and the fit calculations read them back, so a fit starts from the layout made
 * before it.
 */
#include "viewer/preview/preview_layout_calculator.h"

#include <algorithm>
#include <limits>

#include "platform/scope_exit.h"
#include "viewer/preview/custom_preview.h"

namespace {

// The edge is exclusive, one past the last pixel, whereas QRect::right() is x + width - 1. The
// layout arithmetic here relies on right - left being the width.
int RightOf(const QRect& r) {
  return r.x() + r.width();
}
int BottomOf(const QRect& r) {
  return r.y() + r.height();
}
QRect FromEdges(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

// Pages beyond the layout's range, where even the smallest zoom cannot bring
// them within it, are laid out at its end rather than wrapped around, with no
// size: nothing can reach them, and so nothing draws them or holds their bitmaps.
int LayoutSum(int64_t a, int64_t b) {
  // Adding in 64 bits keeps two large values from wrapping before the cap applies.
  return static_cast<int>(std::min(a + b, TdxCustomPreview::MaxLayoutPixels));
}
int LayoutScaled(int pixels, int zoom) {
  // Adding 50 rounds to the nearest pixel: 793 pixels at zoom 50 give 39700 / 100 = 397.
  const int64_t scaled = (int64_t(pixels) * zoom + 50) / 100;
  return static_cast<int>(std::clamp<int64_t>(scaled, 0, TdxCustomPreview::MaxLayoutPixels - 64));
}

}  // namespace

// In pzmPages mode a row is full by page count, whatever its width. Otherwise it is full when the
// page, placed at the cursor's x, would pass the right edge; a page ending exactly on the edge
// still fits.
bool TdxCustomPreviewLayoutCalculator::NeedNewRow(int count, const QRect& rowCursor,
                                                  QSize pageSize) const {
  if (FPreview->ZoomMode() == pzmPages) return count >= FPreview->PageXCount();
  return rowCursor.x() + pageSize.width() > RightOf(rowCursor);
}

QSize TdxCustomPreviewLayoutCalculator::GetClientSize() const {
  return FPreview->ClientBounds().size();
}

int TdxCustomPreviewLayoutCalculator::GetContentHeight() const {
  int height = FPreview->FAbsoluteIndentLeft + FPreview->FAbsoluteIndentRight;
  if (FPreview->PageCount() > 0) height += FPreview->GetPagesBounds().height();
  return height;
}

int TdxCustomPreviewLayoutCalculator::GetContentWidth() const {
  // In page width mode the content counts as exactly as wide as the client, whatever the page
  // bounds came out as.
  if (FPreview->PageCount() == 0 || FPreview->ZoomMode() == pzmPageWidth)
    return FPreview->ClientBounds().width();
  return FPreview->GetPagesBounds().width() + FPreview->FAbsoluteIndentLeft +
         FPreview->FAbsoluteIndentRight;
}

int TdxCustomPreviewLayoutCalculator::GetTopPos() const {
  return FPreview->TopPos();
}

void TdxCustomPreviewLayoutCalculator::GetVisiblePageRange(int& startIndex, int& endIndex) const {
  FPreview->GetPartVisiblePageRanges(startIndex, endIndex);
}

int TdxCustomPreviewLayoutCalculator::GetPageGap() const {
  // Above 100 the gap grows with the zoom through FIndent; at 100 or less it stays at the unscaled
  // indents. With indents of 5 and 5 it is 20 at zoom 200, but still 10 at zoom 50.
  if (FPreview->ZoomFactor() > 100) return FPreview->FIndent;
  return FPreview->FAbsoluteIndentLeft + FPreview->FAbsoluteIndentRight;
}

// Fits the widest page of the range to the pages area. The division truncates, so the page does
// not come out wider than the area: 1000 pixels for a page of 793 give 126, and the page becomes
// 999 wide.
void TdxCustomPreviewLayoutCalculator::CalculateZoomFactorForPageWidth(int startIndex,
                                                                       int endIndex) {
  int widest = 0;
  for (int i = startIndex; i <= endIndex; ++i)
    widest = std::max(widest, FPreview->Page(i)->PageSize()->ActualSizeInPixels().width());
  // A page without size (no media box anywhere) gives -1, which the setter
  // clamps to the minimum.
  int64_t zoom = widest > 0 ? int64_t(FPreview->GetPagesArea().width()) * 100 / widest : -1;
  zoom =
      std::clamp<int64_t>(zoom, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  FPreview->SetZoomFactor(static_cast<int>(zoom));
}

// Measures the rows as laid out at the current zoom and scales that zoom by the ratio of area to
// row size. The smaller of the width and height fits wins. Pages found in no row leave the zoom
// alone.
void TdxCustomPreviewLayoutCalculator::CalculateZoomFactorForPages(int startIndex, int endIndex) {
  QRect area = FPreview->GetPagesArea();
  const TdxPreviewPagesRowList& rows = FPreview->PagesRows();
  int firstRow = rows.IndexOfPage(startIndex), lastRow = rows.IndexOfPage(endIndex);
  if (firstRow < 0 || lastRow < 0) return;
  int zoom = FPreview->ZoomFactor();
  int widestRow = 0;
  for (int r = firstRow; r <= lastRow; ++r) widestRow = std::max(widestRow, rows[r].Bounds.width());
  float widthFit = widestRow > 0 ? std::max<float>(FPreview->MinZoomFactor(),
                                                   float(area.width()) * zoom / widestRow)
                                 : float(FPreview->MinZoomFactor());
  float heightFit = FPreview->LargestZoomFactor();
  // Rows that do not exist are not counted, so a short document is not shrunk to make room for
  // them.
  int count = std::min(rows.Count() - firstRow, FPreview->PageYCount());
  for (int k = firstRow; k < firstRow + count; ++k) {
    int height = BottomOf(rows[k].Bounds) - rows[firstRow].Bounds.y();
    if (height <= 0) continue;
    float fit = float(zoom) * area.height() / height;
    // Each pass fits one more row, and a row that would push the zoom under the minimum ends the
    // loop with the earlier fit kept. At zoom 100, with an area 600 high and rows of 1000 with a
    // gap of 10, one row fits at 60 and two at about 29.9; with a minimum of 30 the result stays
    // 60.
    if (fit < FPreview->MinZoomFactor()) break;
    heightFit = std::min(heightFit, fit);
  }
  FPreview->SetZoomFactorF(std::min(heightFit, widthFit));
}

void TdxCustomPreviewLayoutCalculator::CalculateZoomFactor() {
  // The psZooming state marks a fit in progress, so a nested call made while the zoom is being set
  // ends here instead of recursing.
  if (FPreview->PageCount() == 0 || FPreview->FState.Contains(psZooming)) return;
  int start, end;
  GetVisiblePageRange(start, end);
  if (start == -1) {
    // Pages not laid out yet (their bounds are empty): lay them out at the
    // current zoom to know which are visible.
    CalculatePagesLayout();
    GetVisiblePageRange(start, end);
  }
  if (start == -1) return;
  FPreview->FState.Include(psZooming);
  // Clears the state however the function is left; a state left set would block every later fit.
  TdxScopeExit clear([this] { FPreview->FState.Exclude(psZooming); });
  if (FPreview->ZoomMode() == pzmPageWidth)
    CalculateZoomFactorForPageWidth(start, end);
  else if (FPreview->ZoomMode() == pzmPages)
    CalculateZoomFactorForPages(start, end);
  else if (FPreview->ZoomFactor() > FPreview->LargestZoomFactor())
    // A zoom taken before these pages came may be too large for them.
    FPreview->SetZoomFactor(FPreview->LargestZoomFactor());
}

// Places pages from left to right, breaking rows as NeedNewRow decides. In an area 1000 wide with
// a gap of 10, pages 400 wide go to x 0 and 410; a third at 820 would end at 1220 and so opens a
// new row. The finished row is 810 wide, its trailing gap removed.
void TdxCustomPreviewLayoutCalculator::CalculateRows(const QRect& area) {
  TdxPreviewPagesRowList& rows = FPreview->PagesRows();
  rows.Clear();
  int gap = GetPageGap();
  int zoom = FPreview->ZoomFactor();
  QRect cursor = FromEdges(area.x(), area.y(), RightOf(area), area.y());
  int left = area.x(), top = area.y(), bottom = area.y();
  int startIndex = 0, column = 0;
  for (int i = 0; i < FPreview->PageCount(); ++i) {
    TdxPreviewPage* page = FPreview->Page(i);
    QSize pixels = page->PageSize()->ActualSizeInPixels();
    QSize size(LayoutScaled(pixels.width(), zoom), LayoutScaled(pixels.height(), zoom));
    cursor = FromEdges(left, top, RightOf(area), bottom);
    // The first page of a row is never tested, so a page wider than the area gets a row of its own
    // and no empty row is added.
    if (i > startIndex && NeedNewRow(column, cursor, size)) {
      rows.Add(startIndex, i - 1, FromEdges(area.x(), top, left - gap, bottom));
      top = LayoutSum(bottom, gap);
      bottom = top;
      left = area.x();
      startIndex = i;
      column = 0;
    }
    if (top >= TdxCustomPreview::MaxLayoutPixels || left >= TdxCustomPreview::MaxLayoutPixels)
      size = QSize(0, 0);
    page->FCell = QPoint(column, rows.Count());
    page->FBounds = QRect(left, top, size.width(), size.height());
    bottom = std::max(bottom, LayoutSum(top, size.height()));
    left = LayoutSum(left, int64_t(size.width()) + gap);
    ++column;
  }
  // The loop adds a row only when the next one begins, so the last is added here. With no pages
  // this is a row from 0 to -1, which IndexOfPage matches to no page.
  rows.Add(startIndex, FPreview->PageCount() - 1, FromEdges(area.x(), top, left - gap, bottom));
}

void TdxCustomPreviewLayoutCalculator::AlignRows(const QRect& area) {
  const TdxPreviewPagesRowList& rows = FPreview->PagesRows();
  for (int r = 0; r < rows.Count(); ++r) {
    const TdxPreviewPagesRow& row = rows[r];
    // A row wider than the area gets a shift of 0 and stays at the left edge. Only the pages move:
    // the row's Bounds keep their place and width.
    int dx = std::max(0, (area.width() - row.Bounds.width()) / 2);
    for (int i = row.StartIndex; i <= row.FinishIndex; ++i) {
      TdxPreviewPage* page = FPreview->Page(i);
      // Centres each page within its row's height: a page 600 high in a row of 800 moves down by
      // 100.
      page->FBounds.translate(dx, (row.Bounds.height() - page->FBounds.height()) / 2);
    }
  }
}

void TdxCustomPreviewLayoutCalculator::CenterPagesVertically(const QRect& area) {
  int dy = (area.height() - FPreview->GetPagesBounds().height()) / 2;
  // Content taller than the area keeps its top, since a negative shift would push the first row
  // above the origin.
  if (dy <= 0) return;
  FPreview->OffsetPagesBounds(0, dy);
  FPreview->PagesRows().OffsetBounds(0, dy);
}

// Turns layout coordinates into client coordinates. Every call shifts the bounds again, so it must
// run once per CalculateRows. Pages and rows move together to stay in step.
void TdxCustomPreviewLayoutCalculator::ApplyScrollPosition() {
  FPreview->OffsetPagesBounds(-FPreview->LeftPos(), -GetTopPos());
  FPreview->PagesRows().OffsetBounds(-FPreview->LeftPos(), -GetTopPos());
}

void TdxCustomPreviewLayoutCalculator::CalculatePagesLayout() {
  QRect area = FPreview->GetPagesArea();
  CalculateRows(area);
  if (!FPreview->IsNonCenterizePages()) {
    AlignRows(area);
    if (!FPreview->IsNonCenterizePagesVertically()) CenterPagesVertically(area);
  }
  ApplyScrollPosition();
}

QRect TdxCustomPreviewLayoutCalculator::GetPageBounds(int index) const {
  return FPreview->Page(index)->SiteBounds();
}

void TdxCustomPreviewLayoutCalculator::Calculate(TdxChangeType type) {
  if (type != ctLight) {
    // The zoom comes first because FIndent is scaled by it: indents of 5 and 5 at zoom 150 give
    // 15. The layout below then reads these indents through GetPageGap.
    CalculateZoomFactor();
    FPreview->FAbsoluteIndentLeft = FPreview->GetAbsoluteIndentLeft();
    FPreview->FAbsoluteIndentRight = FPreview->GetAbsoluteIndentRight();
    FPreview->FIndent = (FPreview->FAbsoluteIndentLeft + FPreview->FAbsoluteIndentRight) *
                        FPreview->ZoomFactor() / 100;
  }
  CalculatePagesLayout();
}
