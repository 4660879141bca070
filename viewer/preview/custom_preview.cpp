/*
 * Keeps a row of page objects with one selected page and one zoom, and paints them inside a
 * scrolling control. A change to pages, zoom or view counts ends in a layout request;
 * CalculateLayout passes it to the layout calculator, and painting, hit testing and scrolling then
 * read the bounds stored in the pages. BeginUpdate and EndUpdate bracket several changes, as
 * layout and page drawing are refused while the control is locked. Most setters return early when
 * nothing changes, and events fire after the new state is stored, except those that ask about or
 * announce a selection beforehand.
 */
#include "viewer/preview/custom_preview.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/gui/look_and_feel_painter.h"
#include "platform/gui/mul_div.h"
#include "viewer/preview/preview_hint_window.h"

// While this constructor runs, the virtual factories and defaults resolve to this class's own
// versions, even when a derived viewer is being built. The derived part has to apply its own
// overrides afterwards.
TdxCustomPreview::TdxCustomPreview(QWidget* parent) : TcxScrollingControl(parent) {
  FPagesContentCache =
      std::make_unique<TdxPreviewPageContentCachePool>(GetPageContentCacheCapacity());
  FLayoutCalculator = CreateLayoutCalculator();
  FOptionsBehavior = {pobAllowDragMargins, pobKeyNavigation, pobThumbTracking, pobAutoSwapMargins};
  FOptionsView = {povAutoHideScrollBars, povDefaultDrawPageBackground, povMargins,
                  povPageSelection};
  FOptionsZoom = {pozZoomOnClick};
  FOptionsHint = {pohShowForMargins, pohShowOnDrag, pohShowOnScroll};
  FOptionsStore = {posZoom};
  FMaxZoomFactor = GetDefaultMaxZoomFactor();
  FMinZoomFactor = GetDefaultMinZoomFactor();
  FPageSize = CreatePageSizeOptions();
  FPageSize->OnChange = [this](TdxPreviewPageSizeOptions*) { PageSizeChanged(); };
  FZoomFactorF = static_cast<float>(GetDefaultZoomFactor());
  FPrevZoomFactor = ZoomFactor();
  FZoomStep = GetDefaultZoomStep();
  resize(320, 460);
  setMouseTracking(true);
}

TdxCustomPreview::~TdxCustomPreview() {
  // Raised before the pages go, so SetPageCount(0) frees them and returns without choosing a
  // selection, laying out or calling the owner's handlers on a control that is being destroyed.
  FDestroying = true;
  HideHints();
  SetPageCount(0);
}

std::unique_ptr<TdxCustomPreviewLayoutCalculator> TdxCustomPreview::CreateLayoutCalculator() {
  return std::make_unique<TdxCustomPreviewLayoutCalculator>(this);
}

std::unique_ptr<TdxPreviewPage> TdxCustomPreview::CreatePage() {
  return std::make_unique<TdxPreviewPage>(this);
}

std::unique_ptr<TdxPreviewPageSizeOptions> TdxCustomPreview::CreatePageSizeOptions() {
  return std::make_unique<TdxPreviewPageSizeOptions>(this, QSize(2100, 2970));
}

QString TdxCustomPreview::GetDefaultNoPagesText() const {
  return QStringLiteral("There are no pages to display");
}

QString TdxCustomPreview::NoPagesText() const {
  // The flag, not the text, decides: an empty text that was set on purpose stays empty and does
  // not bring the default back.
  return FIsNoPagesTextAssigned ? FNoPagesText : GetDefaultNoPagesText();
}

void TdxCustomPreview::SetNoPagesText(const QString& value) {
  FNoPagesText = value;
  FIsNoPagesTextAssigned = true;
  viewport()->update();
}

QMargins TdxCustomPreview::PageBorders() const {
  return TdxLookAndFeelPainter::Default().PrintPreviewPageBordersScaledWidth(100);
}

// One indent serves both the left and the top edge, so the wider of the two borders counts:
// borders of 1 at the left and 3 at the top give 4 + 3 = 7. GetAbsoluteIndentRight does the same
// for right and bottom.
int TdxCustomPreview::GetAbsoluteIndentLeft() const {
  QMargins borders = PageBorders();
  return 4 + std::max(borders.left(), borders.top());
}

int TdxCustomPreview::GetAbsoluteIndentRight() const {
  QMargins borders = PageBorders();
  return 4 + std::max(borders.right(), borders.bottom());
}

void TdxCustomPreview::EndUpdate() {
  // An unmatched call is ignored, so the count can't go below zero. Each matched call requests a
  // layout, but CalculateLayout turns it away while the control is still locked, leaving the work
  // to the outermost call.
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  LayoutChanged(ctHard);
}

QRect TdxCustomPreview::GetPagesArea() const {
  // Uses the indents last stored by RefreshPagesContent. With indents 7 and 9, a client of 320 x
  // 460 at the origin gives an area at (7, 7) of 304 x 444.
  QRect client = ClientBounds();
  return QRect(client.x() + FAbsoluteIndentLeft, client.y() + FAbsoluteIndentLeft,
               client.width() - FAbsoluteIndentLeft - FAbsoluteIndentRight,
               client.height() - FAbsoluteIndentLeft - FAbsoluteIndentRight);
}

QRect TdxCustomPreview::GetPagesBounds(int startIndex, int endIndex) const {
  // -2 stands for the last page. Other indexes are cut to the existing pages, and a range left
  // without pages gives an empty rectangle.
  if (endIndex == -2) endIndex = PageCount() - 1;
  startIndex = std::max(0, startIndex);
  endIndex = std::min(PageCount() - 1, endIndex);
  QRect bounds;
  if (startIndex > endIndex) return bounds;
  int left = Page(startIndex)->FBounds.x(), top = Page(startIndex)->FBounds.y();
  // Edges are x + width, since QRect::right() is one pixel less. Pages at (10, 10) of 100 x 50 and
  // (10, 80) of 120 x 50 give (10, 10) of 120 x 120.
  int right = left + Page(startIndex)->FBounds.width();
  int bottom = top + Page(startIndex)->FBounds.height();
  // Empty page rectangles count too (a page of no size still has a place).
  for (int i = startIndex + 1; i <= endIndex; ++i) {
    const QRect& r = Page(i)->FBounds;
    left = std::min(left, r.x());
    top = std::min(top, r.y());
    right = std::max(right, r.x() + r.width());
    bottom = std::max(bottom, r.y() + r.height());
  }
  return QRect(left, top, right - left, bottom - top);
}

void TdxCustomPreview::OffsetPagesBounds(int dx, int dy) {
  for (auto& page : FPages) page->FBounds.translate(dx, dy);
}

int TdxCustomPreview::PageIndexFromPoint(QPoint point) const {
  for (int i = 0; i < PageCount(); ++i)
    if (Page(i)->HasPoint(point)) return i;
  return -1;
}

void TdxCustomPreview::GetPartVisiblePageRanges(int& startIndex, int& endIndex) const {
  // Reports only the first unbroken run of visible pages: if pages 2 to 4 and page 7 are visible,
  // the answer is 2 and 4. Both stay -1 when no page is visible.
  startIndex = endIndex = -1;
  for (int i = 0; i < PageCount(); ++i) {
    bool visible = Page(i)->PartVisible();
    if (startIndex < 0) {
      if (visible) startIndex = endIndex = i;
    } else if (visible) {
      endIndex = i;
    } else {
      break;
    }
  }
}

void TdxCustomPreview::GetVisiblePageRanges(int& startIndex, int& endIndex) const {
  startIndex = endIndex = -1;
  for (int i = 0; i < PageCount(); ++i) {
    bool visible = Page(i)->Visible();
    if (startIndex < 0) {
      if (visible) startIndex = endIndex = i;
    } else if (visible) {
      endIndex = i;
    } else {
      break;
    }
  }
}

// Zoom.

int TdxCustomPreview::ZoomFactor() const {
  // Halves go to the even neighbour: 72.5 reads as 72 and 73.5 as 74. Comparisons and limits use
  // this whole percent, not the stored fraction.
  return RoundHalfEvenToInt(FZoomFactorF);
}

int TdxCustomPreview::LargestZoomFactor() const {
  // Crossed limits would break std::clamp below, which needs its lower bound first; the maximum
  // wins, as in SetZoomFactor.
  if (FMinZoomFactor > FMaxZoomFactor) return FMaxZoomFactor;
  // Measured once for the pages as they are: the actions ask at every update.
  if (FLayoutExtent < 0) {
    // A negative extent means it must be measured again; SetPageCount and PageSizeChanged reset
    // it.
    const int64_t gap =
        std::max(0, GetAbsoluteIndentLeft()) + std::max(0, GetAbsoluteIndentRight());
    // Either side of every page counts: rows and columns lay them out either way.
    FLayoutExtent = gap;
    // With a gap of 10, three pages of 800 x 1100 pixels add up to 10 + 3 * 1110 = 3340.
    for (const auto& page : FPages) {
      QSize size = page->PageSize()->ActualSizeInPixels();
      FLayoutExtent += std::max({size.width(), size.height(), 0}) + gap;
    }
  }
  // An extent of half MaxLayoutPixels allows 200 percent. The clamp keeps the answer at or above
  // the minimum zoom, even for a document too long for it.
  const int64_t largest = MaxLayoutPixels * 100 / std::max<int64_t>(FLayoutExtent, 1);
  return static_cast<int>(std::clamp<int64_t>(largest, FMinZoomFactor, FMaxZoomFactor));
}

void TdxCustomPreview::SetZoomFactor(int value) {
  int clamped = FMinZoomFactor > FMaxZoomFactor
                    ? FMaxZoomFactor
                    : std::clamp(value, FMinZoomFactor, LargestZoomFactor());
  // Compares whole percents after limiting, so asking for more than the largest zoom while already
  // there causes no layout and no event.
  if (clamped == ZoomFactor()) return;
  BeginUpdate();
  FPrevZoomFactor = ZoomFactor();
  FNeedUpdateZoomState = true;
  FZoomFactorF = static_cast<float>(clamped);
  // A zoom set directly ends the current zoom mode. While psZooming is set the mode survives,
  // unless a page width calculation is running and its value had to be limited.
  if (!FState.Contains(psZooming) ||
      (FCalculateZoomFactorForPageWidthCounter > 0 && clamped != value)) {
    FZoomMode = pzmNone;
    FZoomed = ZoomFactor() >= 100;
  }
  EndUpdate();
  DoZoomFactorChanged();
}

void TdxCustomPreview::SetZoomFactorF(float value) {
  // 72.4 goes through SetZoomFactor as 72, and the fraction is put back afterwards. If the largest
  // zoom is 60, the check fails and 60 stays.
  SetZoomFactor(RoundHalfEvenToInt(value));
  // The fraction is kept unless the limits moved the value.
  if (RoundHalfEvenToInt(value) == ZoomFactor()) FZoomFactorF = value;
}

void TdxCustomPreview::SetMinZoomFactor(int value) {
  // The upper bound is raised to the default minimum if the maximum lies below it, which keeps the
  // clamp range valid.
  value = std::clamp(value, GetDefaultMinZoomFactor(),
                     std::max(GetDefaultMinZoomFactor(), FMaxZoomFactor));
  if (value == FMinZoomFactor) return;
  FMinZoomFactor = value;
  SetZoomFactor(std::max(ZoomFactor(), value));
}

void TdxCustomPreview::SetMaxZoomFactor(int value) {
  // The minimum wins over a smaller maximum. A current zoom above the new maximum is then brought
  // down to it.
  value = std::max(FMinZoomFactor, value);
  if (value == FMaxZoomFactor) return;
  FMaxZoomFactor = value;
  SetZoomFactor(std::min(value, ZoomFactor()));
}

void TdxCustomPreview::SetZoomMode(TdxPreviewZoomMode value) {
  if (value == FZoomMode) return;
  FZoomMode = value;
  // The layout is requested before the event, so outside an update lock a handler finds the pages
  // already laid out for the new mode.
  LayoutChanged(ctHard);
  DoZoomModeChanged();
}

void TdxCustomPreview::ZoomIn() {
  SetZoomFactor(ZoomFactor() + FZoomStep);
}

void TdxCustomPreview::ZoomOut() {
  SetZoomFactor(ZoomFactor() - FZoomStep);
}

void TdxCustomPreview::SetZoomed(bool value) {
  // Factor and mode are saved before SetZoomFactor(100), which may itself reset the mode. Once
  // zoomed, a call acts whatever its value: at 100 it returns to the saved view, at another factor
  // such as 150 it first goes to 100.
  if (value && !FZoomed) {
    FZoomed = true;
    FUnzoomedFactor = ZoomFactor();
    FUnzoomedMode = FZoomMode;
    SetZoomFactor(100);
  } else if (FZoomed) {
    if (ZoomFactor() == 100) {
      FZoomed = false;
      int factor = FUnzoomedFactor;
      SetZoomMode(FUnzoomedMode);
      // If the restored mode already produced this factor, the call returns at once and the mode
      // stays. A different factor is applied as a direct zoom, which ends the mode unless
      // psZooming is set.
      SetZoomFactor(factor);
    } else {
      SetZoomFactor(100);
    }
  }
  MakePageVisible(FSelPageIndex, false);
  viewport()->update();
}

void TdxCustomPreview::SetPageXCount(int value) {
  SetPageXYCount(value, FPageYCount);
}

void TdxCustomPreview::SetPageYCount(int value) {
  SetPageXYCount(FPageXCount, value);
}

void TdxCustomPreview::SetPageXYCount(int x, int y) {
  // Zero and negative counts become 1. Both counts change together so that one layout serves them,
  // and unchanged counts leave the zoom mode alone.
  x = std::max(1, x);
  y = std::max(1, y);
  if (x == FPageXCount && y == FPageYCount) return;
  FPageXCount = x;
  FPageYCount = y;
  FZoomMode = pzmPages;
  LayoutChanged(ctHard);
}

void TdxCustomPreview::SetOptionsBehavior(TdxPreviewOptionsBehavior value) {
  FOptionsBehavior = value;
  // Without thumb tracking a dragged thumb moves the content when released.
  horizontalScrollBar()->setTracking(IsThumbTracking());
  verticalScrollBar()->setTracking(IsThumbTracking());
}

void TdxCustomPreview::SetOptionsView(TdxPreviewOptionsView value) {
  if (value == FOptionsView) return;
  FOptionsView = value;
  viewport()->update();
}

void TdxCustomPreview::PageSizeChanged() {
  FLayoutExtent = -1;
  // Under a zoom mode the factor restarts from 100 before the layout; a zoom chosen directly
  // (pzmNone) is kept.
  if (FZoomMode != pzmNone) FZoomFactorF = 100;
  LayoutChanged(ctHard);
}

void TdxCustomPreview::DoZoomFactorChanged() {
  if (OnZoomFactorChanged) OnZoomFactorChanged();
}

void TdxCustomPreview::DoZoomModeChanged() {
  if (OnZoomModeChanged) OnZoomModeChanged();
}

void TdxCustomPreview::DoCalcPageCount() {
  if (!IsUpdateLocked() && OnCalcPageCount) OnCalcPageCount();
}

// Pages and selection.

void TdxCustomPreview::SetPageCount(int value) {
  value = std::max(0, value);
  if (value == PageCount()) return;
  // Raised only when pages go, not when they are added, so whoever remembers the number can tell
  // that pages it refers to may no longer exist.
  if (PageCount() > value) ++FPagesGeneration;
  FLayoutExtent = -1;
  while (PageCount() > value) FPages.pop_back();
  // Pages come and go only at the end, so the remaining ones keep their FIndex. PageCount() before
  // the push is the new page's position.
  while (PageCount() < value) {
    std::unique_ptr<TdxPreviewPage> page = CreatePage();
    page->CreatePageSize();
    page->FIndex = PageCount();
    FPages.push_back(std::move(page));
  }
  if (FDestroying) return;
  ResyncSelPageIndex();
  LayoutChanged(ctHard);
}

bool TdxCustomPreview::DoSelectingPage(int index) {
  // Without a handler every page may be selected. ResyncSelPageIndex asks while searching and
  // SetSelPageIndex asks again, so a handler can be called more than once for a page.
  bool canSelect = true;
  if (OnSelectingPage) OnSelectingPage(index, canSelect);
  return canSelect;
}

void TdxCustomPreview::DoSelectedPageChanging(int oldIndex) {
  if (OnSelectedPageChanging) OnSelectedPageChanging(oldIndex);
}

void TdxCustomPreview::DoSelectedPageChanged() {
  if (OnSelectedPageChanged) OnSelectedPageChanged(FSelPageIndex);
}

void TdxCustomPreview::SetSelPageIndex(int value) {
  // -1 means no selection and is the only value left when there are no pages. It is never put to
  // the handler, so clearing can't be refused.
  value = std::clamp(value, -1, PageCount() - 1);
  if (value == FSelPageIndex) return;
  if (value != -1 && !DoSelectingPage(value)) return;
  DoSelectedPageChanging(FSelPageIndex);
  if (FSelPageIndex >= 0 && FSelPageIndex < PageCount()) Page(FSelPageIndex)->Invalidate();
  FSelPageIndex = value;
  if (value != -1) {
    // While the user is scrolling, the selection follows the view; moving the content to the page
    // here would work against the scroll bar, unless CanMakeSelPageVisibleOnScroll allows it.
    if (!IsScrollBarAction() || CanMakeSelPageVisibleOnScroll()) EnsurePageVisible(value);
    Page(value)->Invalidate();
  }
  DoSelectedPageChanged();
}

void TdxCustomPreview::ResyncSelPageIndex() {
  // Tries the current page or the last one left, then goes back to the nearest page allowed, then
  // searches from the start. With page 7 selected and 5 pages left, it begins at 4. With no
  // selection, the first allowed page is chosen.
  int index = std::min(FSelPageIndex, PageCount() - 1);
  while (index >= 0 && !DoSelectingPage(index)) --index;
  if (index < 0)
    for (int i = 0; i < PageCount(); ++i)
      if (DoSelectingPage(i)) {
        index = i;
        break;
      }
  // The stored index may be past the end already; select afresh.
  if (FSelPageIndex >= PageCount()) FSelPageIndex = -1;
  SetSelPageIndex(index);
}

void TdxCustomPreview::MakePageVisible(int index, bool animated) {
  // Covers the -1 that SetZoomed passes when no page is selected.
  if (index < 0 || index >= PageCount()) return;
  if (!animated) StopAnimatedScroll();
  FLayoutCalculator->CalculatePagesLayout();
  QRect bounds = FLayoutCalculator->GetPageBounds(index);
  QRect area = GetPagesArea();
  // Finds the shortest move that shows the page, its near edge winning if it doesn't fit. For an
  // area of 10 to 110, a page at 150 to 200 moves by 90, and one at 20 to 220 by 10, so that its
  // start is at the edge.
  auto offset = [](int low, int high, int areaLow, int areaHigh) {
    int d = high > areaHigh ? high - areaHigh : 0;
    if (low - d < areaLow) d = low - areaLow;
    return d;
  };
  int dx = offset(bounds.x(), bounds.x() + bounds.width(), area.x(), area.x() + area.width());
  int dy = offset(bounds.y(), bounds.y() + bounds.height(), area.y(), area.y() + area.height());
  ScrollContentTo(LeftPos() + dx, TopPos() + dy, animated);
  // The scroll position may have changed, so the page bounds are computed again.
  FLayoutCalculator->CalculatePagesLayout();
}

void TdxCustomPreview::EnsurePageVisible(int index) {
  MakePageVisible(index, IsSmoothScrolling());
}

void TdxCustomPreview::RefreshPagesContent() {
  FPagesContentCache->InvalidateAll();
  DoCalcPageCount();
  FAbsoluteIndentLeft = GetAbsoluteIndentLeft();
  FAbsoluteIndentRight = GetAbsoluteIndentRight();
  viewport()->update();
}

// The scrolling control's part.

QSize TdxCustomPreview::GetContentSize() const {
  return QSize(FLayoutCalculator->GetContentWidth(), FLayoutCalculator->GetContentHeight());
}

QSize TdxCustomPreview::GetClientSize() const {
  return FLayoutCalculator->GetClientSize();
}

int TdxCustomPreview::GetScrollStep() const {
  return FLayoutCalculator->GetScrollStep();
}

void TdxCustomPreview::CalculateLayout(TdxChangeType type) {
  // Nothing is remembered here; EndUpdate requests the layout that was skipped.
  if (IsUpdateLocked()) return;
  FLayoutCalculator->Calculate(type);
}

// Painting.

void TdxCustomPreview::Paint(QPainter& painter, const QRect& updateRect) {
  // An empty update rectangle stands for the whole client area.
  DrawContent(painter, updateRect.isEmpty() ? ClientBounds() : updateRect);
}

void TdxCustomPreview::DrawContent(QPainter& painter, const QRect& rect) {
  DrawBackground(painter, rect);
  if (PageCount() > 0)
    DrawPages(painter, rect);
  else
    DrawInfoText(painter);
}

void TdxCustomPreview::DrawBackground(QPainter& painter, const QRect& rect) {
  TdxLookAndFeelPainter::Default().DrawPrintPreviewScaledBackground(painter, rect);
}

void TdxCustomPreview::DrawPages(QPainter& painter, const QRect& updateRect) {
  // Under a lock the layout is held back, so the bounds may not match the pages yet.
  if (IsUpdateLocked()) return;
  for (int i = 0; i < PageCount(); ++i) {
    TdxPreviewPage* page = Page(i);
    if (!page->SiteBounds().intersects(updateRect)) continue;
    DrawPageBackground(painter, page, page->Selected());
    page->Draw(painter);
  }
}

void TdxCustomPreview::DrawPageBackground(QPainter& painter, TdxPreviewPage* page, bool selected) {
  if (OnDrawPageBackground) OnDrawPageBackground(painter, page->FBounds, page->Index());
  // A handler has already painted the page, so the default background is turned off whatever the
  // option says; the painter still receives the bounds and the selection state.
  TdxLookAndFeelPainter::Default().DrawPrintPreviewPageScaledBackground(
      painter, page->SiteBounds(), page->FBounds, 100,
      !OnDrawPageBackground && IsDefaultDrawPageBackground(), selected && IsPageSelection());
}

void TdxCustomPreview::DoDrawPageContent(QPainter& painter, const QRect& rect, int pageIndex) {
  if (OnDrawPageContent) OnDrawPageContent(painter, rect, pageIndex);
}

void TdxCustomPreview::DrawInfoText(QPainter& painter) {
  painter.setPen(TdxLookAndFeelPainter::Default().PrintPreviewBackgroundTextColor());
  painter.setFont(font());
  QRect client = ClientBounds();
  // The text is measured with the same wrapping flags it is drawn with, so the centred rectangle
  // holds the lines as they were broken.
  QRect measured = painter.boundingRect(client, Qt::TextWordWrap | Qt::AlignCenter, NoPagesText());
  QRect centred(QPoint(0, 0), measured.size());
  centred.moveCenter(client.center());
  painter.drawText(centred, Qt::TextWordWrap | Qt::AlignCenter, NoPagesText());
}
