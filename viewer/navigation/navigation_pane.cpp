/*
 * Hosts the thumbnail, bookmark and attachment pages beside the document and keeps track of which
 * one is active and whether it is minimised, normal or maximised. Changes to page, state or width
 * end in Recalculate, which has the viewer place the pane and then lays out its cells. Mouse input
 * is matched against those cells, with the splitter taking precedence. The hot and pressed cells
 * are plain pointers into the view info, kept valid by CellDestroyed.
 */
#include "viewer/navigation/navigation_pane.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/scope_exit.h"
#include "viewer/navigation/navigation_pane_pages.h"
#include "viewer/navigation/navigation_pane_view_info.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_controller.h"

TdxPDFViewerNavigationPane::TdxPDFViewerNavigationPane(TdxPDFCustomViewer* viewer)
    : QWidget(viewer), FViewer(viewer) {
  setObjectName("NavigationPane");
  setMouseTracking(true);
  setAutoFillBackground(false);
  FOptions = std::make_unique<TdxPDFViewerOptionsNavigationPane>(viewer, this);
  FPageSize = static_cast<int>(300 * ScaleFactor());
  FThumbnails = std::make_unique<TdxPDFViewerThumbnails>(this);
  FBookmarks = std::make_unique<TdxPDFViewerBookmarks>(this);
  FAttachments = std::make_unique<TdxPDFViewerAttachments>(this);
  // Plain pointers to the pages owned above. Their order here is the order of FVisiblePages.
  FPages = {FThumbnails.get(), FBookmarks.get(), FAttachments.get()};
  FViewInfo = std::make_unique<TdxPDFViewerNavigationPaneViewInfo>(this);
  hide();
}

TdxPDFViewerNavigationPane::~TdxPDFViewerNavigationPane() {
  // Cells first: they tell the pane when they go.
  FViewInfo.reset();
  FHotCell = FPressedCell = nullptr;
  FAttachments.reset();
  FBookmarks.reset();
  FThumbnails.reset();
}

double TdxPDFViewerNavigationPane::ScaleFactor() const {
  // 96 dots per inch count as a scale of 1, so 144 give 1.5.
  return logicalDpiX() > 0 ? logicalDpiX() / 96.0 : 1.0;
}

QFont TdxPDFViewerNavigationPane::CaptionFont() const {
  QFont result = FViewer->font();
  result.setBold(true);
  return result;
}

bool TdxPDFViewerNavigationPane::ShowHints() const {
  return FViewer->OptionsBehavior()->ShowHints();
}

// Both pointers may refer to a cell that is being rebuilt; clearing them here keeps later mouse
// events from using a destroyed cell.
void TdxPDFViewerNavigationPane::CellDestroyed(TdxPDFViewerCellViewInfo* cell) {
  if (FHotCell == cell) FHotCell = nullptr;
  if (FPressedCell == cell) FPressedCell = nullptr;
}

// Pages and states.

void TdxPDFViewerNavigationPane::UpdateVisiblePages() {
  FVisiblePages.clear();
  for (TdxPDFViewerNavigationPanePage* page : FPages) {
    if (page->IsVisible())
      FVisiblePages.push_back(page);
    else
      page->SetControlBounds(QRect());
  }
  // The cells are made anew from the visible pages, so this must follow the filling of
  // FVisiblePages.
  FViewInfo->CreateCells();
}

bool TdxPDFViewerNavigationPane::IsPageVisible(TdxPDFViewerNavigationPanePage* page) const {
  return std::find(FVisiblePages.begin(), FVisiblePages.end(), page) != FVisiblePages.end();
}

// Choosing the active page again toggles it between minimised and open. A null or invisible page
// closes the pane down to its strip.
void TdxPDFViewerNavigationPane::SetActivePage(TdxPDFViewerNavigationPanePage* page) {
  if (page && !IsPageVisible(page)) page = nullptr;
  if (page && page == FActivePage) {
    ToggleMinimize();
    return;
  }
  FActivePage = page;
  if (!page) {
    FActivePageState = wsMinimized;
  } else if (FActivePageState == wsMinimized) {
    FPrevActivePageState = wsMinimized;
    FActivePageState = wsNormal;
  }
  Recalculate();
}

void TdxPDFViewerNavigationPane::SetActivePageState(TWindowState state) {
  if (!FActivePage) state = wsMinimized;
  if (state == FActivePageState) return;
  // Remembered so that ToggleMinimize can return to it: a maximised pane that was minimised opens
  // maximised again.
  FPrevActivePageState = FActivePageState;
  FActivePageState = state;
  Recalculate();
}

TdxPDFViewerNavigationPaneActivePage TdxPDFViewerNavigationPane::GetActivePageKind() const {
  return FActivePage ? FActivePage->Kind() : apNone;
}

void TdxPDFViewerNavigationPane::SetActivePageKind(TdxPDFViewerNavigationPaneActivePage kind) {
  TdxPDFViewerNavigationPanePage* page = nullptr;
  for (TdxPDFViewerNavigationPanePage* item : FVisiblePages)
    if (item->Kind() == kind) page = item;
  // Without this check, setting the kind that is already active would reach the toggle in
  // SetActivePage and minimise the pane.
  if (page == FActivePage) return;
  SetActivePage(page);
}

void TdxPDFViewerNavigationPane::ToggleMinimize() {
  if (FActivePageState == wsMinimized)
    SetActivePageState(FPrevActivePageState == wsMinimized ? wsNormal : FPrevActivePageState);
  else
    Minimize();
}

void TdxPDFViewerNavigationPane::Restore() {
  SetActivePageState(FActivePage ? wsNormal : wsMinimized);
}

void TdxPDFViewerNavigationPane::ToggleMaximize() {
  if (FActivePageState == wsMaximized)
    Restore();
  else
    SetActivePageState(wsMaximized);
}

void TdxPDFViewerNavigationPane::SetPageSize(int size) {
  // Some of the strip's and the document area's width always remains; a
  // viewer not shown yet has no width of its own to leave.
  const int margin = static_cast<int>(50 * ScaleFactor());
  if (FViewer->isVisible())
    size = std::min(size, FViewer->width() - FViewInfo->StripWidth() - margin);
  // Applied last, so the lower limit wins in a narrow viewer. At scale 1, with a viewer of 1000
  // and a strip of 40, the size stays between 50 and 910.
  size = std::max(size, margin);
  if (size == FPageSize) return;
  FPageSize = size;
  // Taken before the layout changes, so that the same page can be brought back into view
  // afterwards.
  const int page = FViewer->CurrentPageIndex();
  Recalculate();
  if (FViewer->PageCount() > 0) FViewer->MakePageVisible(page, false);
}

void TdxPDFViewerNavigationPane::Refresh(bool restore) {
  for (TdxPDFViewerNavigationPanePage* page : FPages) page->Refresh();
  // Drops an active page that is no longer visible before the choice between Restore and Minimize
  // is made.
  PageVisibilityChanged(nullptr);
  if (FActivePage && restore)
    Restore();
  else
    Minimize();
  Recalculate();
}

void TdxPDFViewerNavigationPane::Clear() {
  for (TdxPDFViewerNavigationPanePage* page : FPages) page->Clear();
  // Set directly rather than through SetActivePage, which would run an extra layout while the page
  // list is still the old one.
  FActivePage = nullptr;
  FActivePageState = wsMinimized;
  UpdateVisiblePages();
  Recalculate();
}

void TdxPDFViewerNavigationPane::PageVisibilityChanged(TdxPDFViewerNavigationPanePage*) {
  UpdateVisiblePages();
  if (FActivePage && !IsPageVisible(FActivePage)) {
    FActivePage = nullptr;
    FActivePageState = wsMinimized;
  }
  Recalculate();
}

bool TdxPDFViewerNavigationPane::IsPaneVisible() const {
  return FViewer->IsDocumentLoaded() && FOptions->Visible() && !FVisiblePages.empty();
}

int TdxPDFViewerNavigationPane::Width() const {
  if (!IsPaneVisible()) return 0;
  const int strip = FViewInfo->StripWidth();
  // With a strip of 40 and a page size of 300 the pane is 40 wide when minimised, 340 when normal
  // and as wide as the viewer when maximised.
  if (!FActivePage || FActivePageState == wsMinimized) return strip;
  if (FActivePageState == wsMaximized) return std::max(strip, FViewer->width());
  return strip + FPageSize;
}

QRect TdxPDFViewerNavigationPane::AdjustClientBounds(const QRect& rect) const {
  // A maximised pane leaves the document area no room, which an empty rectangle expresses.
  if (IsPaneVisible() && IsMaximized()) return QRect();
  QRect result = rect.adjusted(Width(), 0, 0, 0);
  return result.width() > 0 ? result : QRect();
}

void TdxPDFViewerNavigationPane::Recalculate() {
  // The calls below can lead back here; a nested call returns at once. The counter is lowered on
  // every way out, exceptions included.
  if (FRecalculating) return;
  ++FRecalculating;
  TdxScopeExit done([this] { --FRecalculating; });
  // The viewer sets the pane's geometry first, because CalculateLayout works from the pane's own
  // rect.
  FViewer->UpdateNavigationPaneBounds();
  CalculateLayout();
  FThumbnails->SyncWithCurrentPage();
  update();
}

void TdxPDFViewerNavigationPane::CalculateLayout() {
  // Empty bounds stand for a pane that is not shown.
  FViewInfo->SetBounds(IsPaneVisible() ? rect() : QRect());
  FViewInfo->CalculateLayout();
}

void TdxPDFViewerNavigationPane::UpdateCellStates() {
  FViewInfo->CalculateLayout();
  update();
}

void TdxPDFViewerNavigationPane::ExecuteBookmarkOperation(
    const TdxPDFInteractiveOperation& operation) {
  FViewer->Controller()->ExecuteOperation(operation);
  if (FOptions->Bookmarks().HideAfterUse()) Minimize();
}

QRect TdxPDFViewerNavigationPane::ButtonsBounds() const {
  return FViewInfo->ButtonsBounds();
}

QRect TdxPDFViewerNavigationPane::PageBounds() const {
  return FViewInfo->PageBounds();
}

QRect TdxPDFViewerNavigationPane::SplitterBounds() const {
  return FViewInfo->SplitterBounds();
}

TdxPDFViewerCellViewInfo* TdxPDFViewerNavigationPane::CellAt(QPoint point) const {
  return FViewInfo->CalculateHitTest(point);
}

// Painting and input.

void TdxPDFViewerNavigationPane::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  FViewInfo->Draw(painter, event->rect());
}

void TdxPDFViewerNavigationPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  CalculateLayout();
}

void TdxPDFViewerNavigationPane::SetHotCell(TdxPDFViewerCellViewInfo* cell) {
  if (cell == FHotCell) return;
  FHotCell = cell;
  FViewInfo->UpdateState();
  update();
}

bool TdxPDFViewerNavigationPane::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    TdxPDFViewerCellViewInfo* cell = CellAt(help->pos());
    // Only the part before the first "|" is shown: "Close|Closes the pane" gives "Close".
    const QString hint = cell && ShowHints() ? cell->GetHint().section('|', 0, 0) : QString();
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), hint, this, cell->Bounds());
    return true;
  }
  return QWidget::event(event);
}

void TdxPDFViewerNavigationPane::mousePressEvent(QMouseEvent* event) {
  QToolTip::hideText();
  const QPoint point = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  // Tested before the cells, so a press on the splitter starts a drag and never a click.
  if (SplitterBounds().contains(point)) {
    FResizing = true;
    FResizeStartX = point.x();
    FResizeStartSize = FPageSize;
    return;
  }
  TdxPDFViewerCellViewInfo* cell = CellAt(point);
  // A page button answers the press.
  if (dynamic_cast<TdxPDFViewerNavigationPanePageButtonViewInfo*>(cell)) {
    SetHotCell(nullptr);
    // The cell is not touched after its click, and FPressedCell stays unset, so the release does
    // not click it a second time.
    cell->Click();
    return;
  }
  FPressedCell = cell;
  FViewInfo->UpdateState();
  update();
}

void TdxPDFViewerNavigationPane::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (FResizing) {
    // Measured from the start of the drag, not from the last move: 300 at x = 340 becomes 360 at x
    // = 400. Limits applied on the way therefore do not add up to an offset.
    SetPageSize(FResizeStartSize + point.x() - FResizeStartX);
    return;
  }
  setCursor(SplitterBounds().contains(point) ? Qt::SplitHCursor : Qt::ArrowCursor);
  SetHotCell(CellAt(point));
}

void TdxPDFViewerNavigationPane::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // A drag begun in the document area ends here as well.
  if (FResizing) {
    FResizing = false;
    // Against either end the width stays and the pane maximises or minimises.
    const int margin = static_cast<int>(50 * ScaleFactor());
    // At scale 1 in a viewer 1000 wide, a release at 950 or beyond counts as the right end.
    if (point.x() >= FViewer->width() - margin) {
      FPageSize = FResizeStartSize;
      ToggleMaximize();
    } else if (point.x() <= ButtonsBounds().right() + margin) {
      // The moves of the drag have already changed FPageSize, so the width from before it is put
      // back for the next time the pane opens.
      FPageSize = FResizeStartSize;
      Minimize();
    }
    return;
  }
  TdxPDFViewerCellViewInfo* pressed = FPressedCell;
  // Cleared before the click, so the state update below no longer sees a pressed cell.
  FPressedCell = nullptr;
  // A click needs press and release on the same cell; moving off before the release cancels it.
  if (pressed && pressed == CellAt(point)) pressed->Click();
  FViewInfo->UpdateState();
  update();
}

void TdxPDFViewerNavigationPane::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Without a further move event over the pane, the last cell would otherwise stay highlighted.
  SetHotCell(nullptr);
}

// An accepted event is not passed on to the parent widget, so the viewer does not scroll the
// document for it.
void TdxPDFViewerNavigationPane::wheelEvent(QWheelEvent* event) {
  // Nothing scrolls over the strip and headers; the pages' controls take their own.
  event->accept();
}
