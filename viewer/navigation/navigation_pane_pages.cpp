/*
 * Implements the three pages of the pane: page thumbnails with a size slider, the bookmark tree
 * and the attachment list. A page is filled by Populate and emptied by Clear; its control reports
 * clicks, keys and selection back to the page, which then acts on the viewer or the pane. Long
 * content arrives in portions: bookmark rows as the view reaches them, attachments in timed slices
 * run from the event loop. The thumbnails page keeps a lock count, so that the viewer's current
 * page and the selected thumbnail can follow each other without looping.
 */
#include "viewer/navigation/navigation_pane_pages.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <chrono>
#include <functional>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/file_attachment.h"
#include "platform/scope_exit.h"
#include "viewer/dialogs/document_properties_dialog.h"
#include "viewer/dialogs/rotate_pages_dialog.h"
#include "viewer/file_attachment_comparer.h"
#include "viewer/menus/popup_menu_strings.h"
#include "viewer/menus/viewer_popup_menus.h"
#include "viewer/navigation/attachment_model.h"
#include "viewer/navigation/bookmark_model.h"
#include "viewer/navigation/document_outline_list.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_view_info.h"
#include "viewer/navigation/page_thumbnail_viewer.h"
#include "viewer/pdf_viewer.h"
#include "viewer/viewer_icons.h"

namespace {

// The button keeps both callbacks: enabled is asked again at each IsEnabled call, click runs
// later. Whatever they capture has to outlive the tool bar's cells.
std::unique_ptr<TdxPDFViewerNavigationPaneToolButton> ToolButton(
    TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar, const char* icon, const char* hint,
    std::function<bool()> enabled, std::function<void()> click) {
  return std::make_unique<TdxPDFViewerNavigationPaneToolButton>(
      toolBar.Owner(), TdxViewerIcons::Get(icon), PopupMenuText(hint), std::move(enabled),
      std::move(click));
}

}  // namespace

// Thumbnails.

TdxPDFViewerThumbnails::TdxPDFViewerThumbnails(TdxPDFViewerNavigationPane* pane)
    : TdxPDFViewerNavigationPanePage(pane),
      FOptions(std::make_unique<TdxPDFViewerOptionsNavigationPage>(pane->Viewer(), this)) {}

TdxPDFViewerThumbnails::~TdxPDFViewerThumbnails() {
  if (FViewer) {
    // The handlers capture this page, so they are cut before the viewer is torn down and could
    // still call one.
    FViewer->OnSelectedPageChanged = nullptr;
    FViewer->OnThumbnailSizeChanged = nullptr;
  }
  // Its renderer waits for the task in flight before the document may go.
  delete FViewer;
  // Both controls are also children of the pane. Deleting a child takes it off its parent's list,
  // so the pane does not delete it a second time; if they were never made, both pointers are null
  // and nothing happens.
  delete FSizeTrackBar;
}

// Creates the viewer and the slider at the first call and returns at once on later ones. It is
// const because const getters call it, hence the cast for the steps that change the page. FViewer
// is set before Populate runs, so Populate finds it and a nested call ends at the first test.
void TdxPDFViewerThumbnails::MakeControls() const {
  if (FViewer) return;
  auto* self = const_cast<TdxPDFViewerThumbnails*>(this);
  FViewer = new TdxPDFDocumentPageThumbnailViewer(FPane);
  FSizeTrackBar = new QSlider(Qt::Horizontal, FPane);
  FViewer->setObjectName("PageThumbnails");
  FViewer->hide();
  // While the count is raised ThumbnailSelected ignores selections, so setting up the viewer
  // cannot move the document.
  ++self->FLockCount;
  FViewer->SetMaxSize(1000);
  FViewer->SetMinSize(160);
  // Slider and viewer set each other's size. The circle ends because QSlider emits valueChanged
  // only for a value that differs from its present one.
  FViewer->OnThumbnailSizeChanged = [this] { FSizeTrackBar->setValue(FViewer->ThumbnailSize()); };
  FViewer->OnSelectedPageChanged = [self](int index) { self->ThumbnailSelected(index); };
  FViewer->OnContextMenu = [this](QPoint point) {
    TdxPDFViewerThumbnailsPopupMenu(Viewer()).Popup(point);
  };
  --self->FLockCount;
  FSizeTrackBar->setObjectName("ThumbnailSizeTrackBar");
  FSizeTrackBar->hide();
  FSizeTrackBar->setToolTip(PopupMenuText(sdxPDFViewerNavigationPaneZoomPageThumbnails));
  // Taken from the viewer, so it has to come after the size limits are set there.
  FSizeTrackBar->setRange(FViewer->MinSize(), FViewer->MaxSize());
  FSizeTrackBar->setSingleStep(50);
  FSizeTrackBar->setPageStep(50);
  FSizeTrackBar->setValue(FViewer->MinSize());
  // Connected after the range and the first value are set; earlier, both of those calls could have
  // sent a size to the viewer.
  QObject::connect(FSizeTrackBar, &QSlider::valueChanged,
                   [this](int value) { FViewer->SetThumbnailSize(value); });
  // The document loaded before the controls were made.
  if (Viewer()->IsDocumentLoaded()) self->Populate();
}

TdxPDFDocumentPageThumbnailViewer& TdxPDFViewerThumbnails::ThumbnailViewer() const {
  MakeControls();
  return *FViewer;
}

QSlider& TdxPDFViewerThumbnails::SizeTrackBar() const {
  MakeControls();
  return *FSizeTrackBar;
}

QString TdxPDFViewerThumbnails::GetCaption() const {
  return PopupMenuText(sdxPDFViewerNavigationPaneThumbnailsCaption);
}

QIcon TdxPDFViewerThumbnails::DefaultGlyph() const {
  return TdxViewerIcons::Get("view-preview");
}

TdxPDFViewerOptionsNavigationPage& TdxPDFViewerThumbnails::Options() const {
  return *FOptions;
}

// Unlike the base, it does not ask whether the page is empty: bDefault shows it too, and bFalse
// alone hides it.
bool TdxPDFViewerThumbnails::IsVisible() const {
  return FOptions->Visible() != bFalse;
}

void TdxPDFViewerThumbnails::Clear() {
  if (FViewer) FViewer->Clear();
}

void TdxPDFViewerThumbnails::Populate() {
  // Nothing is lost by returning: MakeControls calls Populate itself if a document is loaded by
  // then.
  if (!FViewer) return;
  {
    // Making the pages selects the first one: that is not the user's choice,
    // and must not send the view to page 1.
    ++FLockCount;
    TdxScopeExit unlock([this] { --FLockCount; });
    FViewer->SetDocument(Viewer()->IsDocumentLoaded() ? Viewer()->Document() : nullptr);
    FSizeTrackBar->setValue(FViewer->ThumbnailSize());
  }
  // Has to run after the block has released the lock, as the sync returns while the count is above
  // zero.
  SyncWithCurrentPage();
}

QWidget* TdxPDFViewerThumbnails::Control() const {
  return FViewer;
}

void TdxPDFViewerThumbnails::SetControlBounds(const QRect& rect) {
  // An empty rectangle means hidden, and hiding is no reason to create the controls.
  if (!rect.isEmpty()) MakeControls();
  // Read before the base call, which may change it; the two together detect the step from hidden
  // to shown.
  const bool wasVisible = FViewer && FViewer->isVisible();
  TdxPDFViewerNavigationPanePage::SetControlBounds(rect);
  // The slider lies in the tool bar, outside the control's bounds, so the base call does not hide
  // it. ToolBarLaidOut shows it again.
  if (rect.isEmpty() && FSizeTrackBar) FSizeTrackBar->hide();
  // Shown again: the view may have moved while the thumbnails were hidden.
  if (!wasVisible && FViewer && FViewer->isVisible()) SyncWithCurrentPage();
}

void TdxPDFViewerThumbnails::CreateToolBarCells(TdxPDFViewerNavigationPaneToolBarViewInfo&) {}

void TdxPDFViewerThumbnails::ToolBarLaidOut(const QRect& freeArea) {
  // 196 pixels at scale 1, 294 at scale 1.5.
  const int width = static_cast<int>(196 * Pane()->ScaleFactor());
  // Stays empty when the slider does not fit, which hides it below. Otherwise it sits at the right
  // end: QRect::right() is left + width - 1, so a free area from x 100 that is 300 wide has
  // right() 399, and a slider 196 wide starts at 399 + 1 - 196 = 204.
  QRect bounds;
  if (freeArea.width() >= width)
    bounds = QRect(freeArea.right() + 1 - width, freeArea.top(), width, freeArea.height());
  // No room and no slider yet: leave without making the controls.
  if (bounds.isEmpty() && !FSizeTrackBar) return;
  MakeControls();
  if (FSizeTrackBar->geometry() != bounds) FSizeTrackBar->setGeometry(bounds);
  FSizeTrackBar->setVisible(!bounds.isEmpty());
}

std::unique_ptr<TdxPDFViewerCustomPopupMenu> TdxPDFViewerThumbnails::CreateOptionsMenu() const {
  return std::make_unique<TdxPDFViewerThumbnailsPopupMenu>(Viewer());
}

void TdxPDFViewerThumbnails::EnlargePageThumbnails() {
  // QSlider clamps to its range, so with a maximum of 1000 a step from 980 ends at 1000, not 1030.
  SizeTrackBar().setValue(SizeTrackBar().value() + 50);
}

void TdxPDFViewerThumbnails::ReducePageThumbnails() {
  SizeTrackBar().setValue(SizeTrackBar().value() - 50);
}

// Goes through SizeTrackBar, so merely asking creates the controls if they are missing.
bool TdxPDFViewerThumbnails::CanEnlargePageThumbnails() const {
  return SizeTrackBar().value() < SizeTrackBar().maximum();
}

bool TdxPDFViewerThumbnails::CanReducePageThumbnails() const {
  return SizeTrackBar().value() > SizeTrackBar().minimum();
}

void TdxPDFViewerThumbnails::PrintPages() {
  if (!Viewer()->CanPrint()) return;
  const std::vector<int> pages = ThumbnailViewer().GetSelectedPageNumbers();
  // With no thumbnail selected nothing is sent to the printer, rather than the whole document.
  if (!pages.empty()) Viewer()->PrintPages(pages);
}

void TdxPDFViewerThumbnails::RotatePages() {
  if (!Viewer()->IsDocumentLoaded()) return;
  MakeControls();
  // Saved before the dialog and restored after it, so that changes to the thumbnails in between
  // need not cost the user the selection.
  FViewer->SaveSelection();
  ShowRotatePagesDialog(Viewer(), FViewer->GetSelectedPageNumbers());
  FViewer->RestoreSelection();
}

// Makes the thumbnails follow the viewer's page. It does nothing while they are hidden, as
// SetControlBounds syncs when they appear; during animated scrolling, when the current page is
// still changing; and under the lock, when the change began in the thumbnails themselves.
void TdxPDFViewerThumbnails::SyncWithCurrentPage() {
  if (!FViewer || !FViewer->isVisible() || Viewer()->IsAnimatedScrolling() || FLockCount > 0)
    return;
  const int index = Viewer()->CurrentPageIndex();
  // The viewer may have no current page, or its index may lie beyond the thumbnails made so far.
  if (index < 0 || index >= FViewer->PageCount()) return;
  ++FLockCount;
  TdxScopeExit unlock([this] { --FLockCount; });
  // A multiple selection survives while the view stays within it: with indices 2, 3 and 4
  // selected, going to 3 keeps all three, going to 7 leaves 7 alone selected.
  if (!FViewer->IsPageSelected(index)) FViewer->SetSelectedPages({index});
  FViewer->SetSelPageIndex(index);
  FViewer->EnsurePageVisible(index);
}

void TdxPDFViewerThumbnails::ThumbnailSelected(int index) {
  // A raised count means that code, not the user, made the selection.
  if (FLockCount > 0 || Viewer()->IsUpdateLocked() || index < 0) return;
  // Changing the viewer's page may call SyncWithCurrentPage; with the count raised that call
  // returns at once and the selection stays as the user made it.
  ++FLockCount;
  TdxScopeExit unlock([this] { --FLockCount; });
  Viewer()->SetCurrentPageIndex(index);
}

// Bookmarks.

TdxPDFViewerBookmarkTreeView::TdxPDFViewerBookmarkTreeView(TdxPDFViewerBookmarks* page)
    : QTreeView(page->Pane()), FPage(page), FModel(new TdxPDFViewerBookmarkModel) {
  // The tree becomes the model's owner and deletes it with itself.
  FModel->setParent(this);
  setObjectName("BookmarkTree");
  setModel(FModel);
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setFrameShape(QFrame::NoFrame);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Bold and italic rows are as high as the others: no row is measured.
  setUniformRowHeights(true);
  header()->setStretchLastSection(true);
  hide();
  // The tool bar's expand button depends on both the selection and the expansion, so a change of
  // either refreshes the cells.
  auto changed = [page] { page->Pane()->UpdateCellStates(); };
  connect(this, &QTreeView::expanded, changed);
  connect(this, &QTreeView::collapsed, changed);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, changed);
  // Three events can bring the end of the made rows into view: an expansion, new rows and
  // scrolling. As new rows ask again, fetching goes on by itself until the view is filled or the
  // model has no more.
  connect(this, &QTreeView::expanded, [this] { ScheduleFetch(); });
  connect(FModel, &QAbstractItemModel::rowsInserted, [this] { ScheduleFetch(); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, [this] { ScheduleFetch(); });
}

TdxPDFDocumentOutlineItem* TdxPDFViewerBookmarkTreeView::ItemOf(const QModelIndex& node) const {
  return FModel->ItemOf(node);
}

bool TdxPDFViewerBookmarkTreeView::IsSelected(const QModelIndex& node) const {
  return node.isValid() && selectionModel()->isSelected(node);
}

bool TdxPDFViewerBookmarkTreeView::OnNode(const QModelIndex& node, const QPoint& point) const {
  return node.isValid() && visualRect(node).contains(point);
}

// Merges a burst of requests into one fetch. The zero timer fires from the event loop, after the
// running change to the tree is finished, and is dropped if the tree is deleted first.
void TdxPDFViewerBookmarkTreeView::ScheduleFetch() {
  if (FFetchScheduled) return;
  FFetchScheduled = true;
  QTimer::singleShot(0, this, [this] {
    // Reset before fetching: the fetch inserts rows, and their signal must be able to schedule the
    // next round.
    FFetchScheduled = false;
    FetchWhereShown();
  });
}

// Finds the lowest row on screen, then climbs towards the root and fetches one portion from the
// first ancestor whose made rows end there and that has more to give.
void TdxPDFViewerBookmarkTreeView::FetchWhereShown() {
  if (!isVisible()) return;
  // The bottom pixel line of the viewport; an invalid index means that the rows do not reach it.
  QModelIndex node = indexAt(QPoint(1, viewport()->height() - 1));
  if (!node.isValid()) {
    // The rows end above the bottom: the last row of the tree.
    const int top = FModel->rowCount();
    node = top > 0 ? FModel->index(top - 1, 0) : QModelIndex();
    // Goes down through expanded nodes to the row drawn last. The children of a collapsed node are
    // not on screen and do not count.
    while (node.isValid() && isExpanded(node) && FModel->rowCount(node) > 0)
      node = FModel->index(FModel->rowCount(node) - 1, 0, node);
  }
  // Up from it while it is the last row its parent has made.
  for (; node.isValid(); node = node.parent()) {
    const QModelIndex parent = node.parent();
    // Example: a parent has 50 rows made and the node is row 49, so the end of that level is in
    // view. For row 30 there are made rows below it, and nothing needs fetching yet.
    if (node.row() != FModel->rowCount(parent) - 1) return;
    if (FModel->canFetchMore(parent)) {
      // One portion per call; the rows inserted schedule another look, with the event loop running
      // in between.
      FModel->fetchMore(parent);
      return;
    }
  }
}

void TdxPDFViewerBookmarkTreeView::mousePressEvent(QMouseEvent* event) {
  // The base class goes first, so that the selection tested below is the one after this press.
  QTreeView::mousePressEvent(event);
  const QPoint point = event->position().toPoint();
  const QModelIndex node = indexAt(point);
  // Only a press on the node's own rectangle (not its expand arrow) counts.
  FPressedNode = OnNode(node, point) ? node : QModelIndex();
  // A right press on an unselected node makes it the sole selection, so the menu applies to what
  // is under the pointer. A node that is already selected keeps the whole selection, so the menu
  // can serve several bookmarks.
  if (event->button() == Qt::RightButton && FPressedNode.isValid() && !IsSelected(node)) {
    clearSelection();
    // contextMenuEvent tests the current node, so it has to be moved along with the selection.
    setCurrentIndex(node);
    selectionModel()->select(node, QItemSelectionModel::Select);
  }
}

void TdxPDFViewerBookmarkTreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  // Taken and cleared before the tests, so one press can lead to one jump at most, whichever way
  // the method ends.
  const QModelIndex pressed = FPressedNode;
  FPressedNode = QModelIndex();
  // Clicks with Ctrl or Shift change the selection and must not jump.
  if (event->button() != Qt::LeftButton || !pressed.isValid() ||
      event->modifiers() != Qt::NoModifier)
    return;
  const QPoint point = event->position().toPoint();
  const QModelIndex node = indexAt(point);
  // Press and release have to meet on the same node; dragging off it before letting go cancels the
  // jump.
  if (node == pressed && IsSelected(node) && OnNode(node, point)) FPage->GoToBookmark();
}

void TdxPDFViewerBookmarkTreeView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    FPage->GoToBookmark();
    event->accept();
    return;
  }
  // Compares for Ctrl alone, so Ctrl+Shift+F still goes to the tree.
  if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
    FPage->Viewer()->ShowFindPanel();
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void TdxPDFViewerBookmarkTreeView::contextMenuEvent(QContextMenuEvent* event) {
  // Accepted even if no menu follows; otherwise the event would travel on to the parent widget.
  event->accept();
  const QModelIndex node = currentIndex();
  if (!IsSelected(node) || !OnNode(node, event->pos())) return;
  TdxPDFViewerBookmarkPopupMenu(FPage->Viewer()).Popup(event->globalPos());
}

TdxPDFViewerBookmarks::TdxPDFViewerBookmarks(TdxPDFViewerNavigationPane* pane)
    : TdxPDFViewerNavigationPanePage(pane),
      FOptions(std::make_unique<TdxPDFViewerOptionsBookmarks>(pane->Viewer(), this)),
      FTree(new TdxPDFViewerBookmarkTreeView(this)) {}

TdxPDFViewerBookmarks::~TdxPDFViewerBookmarks() {
  delete FTree;
}

QString TdxPDFViewerBookmarks::GetCaption() const {
  return PopupMenuText(sdxPDFViewerNavigationPaneBookmarksCaption);
}

QIcon TdxPDFViewerBookmarks::DefaultGlyph() const {
  return TdxViewerIcons::Get("bookmarks");
}

TdxPDFViewerOptionsNavigationPage& TdxPDFViewerBookmarks::Options() const {
  return *FOptions;
}

// Under bDefault this decides whether the page has a button. The viewer may have no outline list
// at all, which counts as empty.
bool TdxPDFViewerBookmarks::IsEmpty() const {
  TdxPDFDocumentOutlineList* list = Viewer()->Outlines();
  return !list || list->IsEmpty();
}

void TdxPDFViewerBookmarks::Clear() {
  FTree->Model().SetList(nullptr);
}

void TdxPDFViewerBookmarks::Populate() {
  TdxPDFViewerBookmarkModel& model = FTree->Model();
  model.SetList(Viewer()->Outlines());
  // The first rows at once (a list shown before keeps its rows); the rest as
  // the tree is shown and scrolled.
  if (model.rowCount() == 0 && model.canFetchMore({})) model.fetchMore({});
  // The tree's font derives from the viewer's, which may have changed since the last filling.
  UpdateTextSize();
}

QWidget* TdxPDFViewerBookmarks::Control() const {
  return FTree;
}

// Starts from the viewer's font, not the tree's own, so repeated calls do not add up: at 9 points
// large gives 13, however often it is set.
void TdxPDFViewerBookmarks::UpdateTextSize() {
  QFont font = Viewer()->font();
  const int extra = FOptions->TextSize() == btsLarge    ? 4
                    : FOptions->TextSize() == btsMedium ? 2
                                                        : 0;
  // A font sized in pixels reports -1 points and is left at its size.
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + extra);
  FTree->setFont(font);
}

void TdxPDFViewerBookmarks::CreateToolBarCells(TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar) {
  toolBar.AddButton(
      ToolButton(
          toolBar, "go-down", sdxPDFViewerNavigationPaneExpandCurrentBookmark,
          [this] { return CanExpandCurrentBookmark(); }, [this] { ExpandCurrentBookmark(); }),
      true);
}

std::unique_ptr<TdxPDFViewerCustomPopupMenu> TdxPDFViewerBookmarks::CreateOptionsMenu() const {
  return std::make_unique<TdxPDFViewerBookmarksPageOptionsPopupMenu>(Viewer());
}

std::vector<TdxPDFDocumentOutlineItem*> TdxPDFViewerBookmarks::SelectedItems() const {
  std::vector<TdxPDFDocumentOutlineItem*> result;
  for (const QModelIndex& node : FTree->selectionModel()->selectedIndexes())
    if (TdxPDFDocumentOutlineItem* item = FTree->ItemOf(node)) result.push_back(item);
  return result;
}

bool TdxPDFViewerBookmarks::HasSelection() const {
  return FTree->selectionModel()->hasSelection();
}

void TdxPDFViewerBookmarks::GoToBookmark() {
  QModelIndex node = FTree->currentIndex();
  // The current node can be unselected, for instance after a Ctrl click on it. The first selected
  // node then stands in, and with none selected nothing is run.
  if (!FTree->IsSelected(node)) {
    const QModelIndexList selected = FTree->selectionModel()->selectedIndexes();
    node = selected.isEmpty() ? QModelIndex() : selected.front();
  }
  TdxPDFDocumentOutlineItem* item = FTree->ItemOf(node);
  // Goes through the pane rather than straight to the viewer, because the pane can minimise itself
  // after a bookmark is used.
  if (item) Pane()->ExecuteBookmarkOperation(item->GetInteractiveOperation());
}

bool TdxPDFViewerBookmarks::CanExpandCurrentBookmark() const {
  const QModelIndex node = FTree->currentIndex();
  return FTree->IsSelected(node) && FTree->Model().hasChildren(node) && !FTree->isExpanded(node);
}

void TdxPDFViewerBookmarks::ExpandCurrentBookmark() {
  const QModelIndex node = FTree->currentIndex();
  // Tests the selection again, so it can be called without asking CanExpandCurrentBookmark first.
  if (FTree->IsSelected(node)) FTree->expand(node);
}

// Walks the outline with its own stack instead of recursion, so its depth does not burden the call
// stack. It also looks below collapsed items: a tree view remembers the expansion of nodes hidden
// under them, and such a node counts.
bool TdxPDFViewerBookmarks::IsAnyBookmarkExpanded() const {
  TdxPDFDocumentOutlineList* list = FTree->Model().List();
  if (!list || !list->Root()) return false;
  // Only made items can have been expanded.
  std::vector<TdxPDFDocumentOutlineItem*> stack{list->Root()};
  while (!stack.empty()) {
    TdxPDFDocumentOutlineItem* item = stack.back();
    stack.pop_back();
    if (item->ChildCount() == 0) continue;
    // The root has no parent and no row in the tree, so it is passed over and just its children
    // are examined.
    if (item->Parent() && FTree->isExpanded(FTree->Model().IndexOf(item))) return true;
    for (int i = 0; i < item->ChildCount(); ++i) stack.push_back(item->Child(i));
  }
  return false;
}

// One expanded bookmark anywhere makes this collapse the tree; with none it expands it.
void TdxPDFViewerBookmarks::ExpandCollapseTopLevelBookmarks() {
  TdxPDFViewerBookmarkModel& model = FTree->Model();
  if (model.rowCount() == 0) return;
  // Decided before the tree is touched, since either branch changes the answer.
  const bool collapse = IsAnyBookmarkExpanded();
  FTree->setUpdatesEnabled(false);
  {
    // Painting is off during the change, so the steps in between are not drawn. The guard turns it
    // on again at the end of the block, before the tree scrolls to its first row.
    TdxScopeExit enable([this] { FTree->setUpdatesEnabled(true); });
    if (collapse)
      FTree->collapseAll();
    else
      FTree->expandAll();
  }
  FTree->scrollTo(model.index(0, 0));
}

void TdxPDFViewerBookmarks::Print(bool sections) {
  TdxPDFDocumentOutlineList* list = Viewer()->Outlines();
  if (!Viewer()->CanPrint() || !list) return;
  // The outline list turns the selected bookmarks into page numbers, with or without their
  // sections; an empty result prints nothing.
  const std::vector<int> pages = list->GetPageNumbers(SelectedItems(), sections);
  if (!pages.empty()) Viewer()->PrintPages(pages);
}

void TdxPDFViewerBookmarks::PrintPages() {
  Print(false);
}

void TdxPDFViewerBookmarks::PrintSections() {
  Print(true);
}

// Attachments.

TdxPDFViewerAttachmentFileList::TdxPDFViewerAttachmentFileList(TdxPDFViewerAttachments* page)
    : QListView(page->Pane()), FPage(page), FModel(new TdxPDFViewerAttachmentModel(page)) {
  FModel->setParent(this);
  setObjectName("AttachmentList");
  setModel(FModel);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::NoFrame);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows of one height: a long list is laid out without measuring each row.
  setUniformItemSizes(true);
  hide();
  // Needed beside currentChanged, which stays silent when the row clicked is already the current
  // one.
  connect(this, &QListView::clicked, [page] { page->Pane()->UpdateCellStates(); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged,
          [page] { page->Pane()->UpdateCellStates(); });
  connect(this, &QListView::doubleClicked, [page] { page->OpenAttachment(); });
}

void TdxPDFViewerAttachmentFileList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    FPage->OpenAttachment();
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void TdxPDFViewerAttachmentFileList::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // With no attachment at the current row there is nothing for a menu to act on; the event still
  // counts as handled.
  if (!FModel->AttachmentOf(currentIndex())) return;
  TdxPDFViewerNavigationPaneAttachmentPopupMenu(FPage->Viewer()).Popup(event->globalPos());
}

void TdxPDFViewerAttachmentFileList::leaveEvent(QEvent* event) {
  QListView::leaveEvent(event);
  // The viewer takes the focus back.
  if (FPage->Viewer()->focusPolicy() != Qt::NoFocus && hasFocus()) FPage->Viewer()->setFocus();
}

TdxPDFViewerAttachments::TdxPDFViewerAttachments(TdxPDFViewerNavigationPane* pane)
    : TdxPDFViewerNavigationPanePage(pane),
      FOptions(std::make_unique<TdxPDFViewerOptionsNavigationPage>(pane->Viewer(), this)),
      FList(new TdxPDFViewerAttachmentFileList(this)) {}

TdxPDFViewerAttachments::~TdxPDFViewerAttachments() {
  // Also stops a read under way: ReadOn's timer has the list as its context, so a waiting call,
  // which captures this page, is dropped together with the list.
  delete FList;
}

QString TdxPDFViewerAttachments::GetCaption() const {
  return PopupMenuText(sdxPDFViewerNavigationPaneAttachmentsCaption);
}

QIcon TdxPDFViewerAttachments::DefaultGlyph() const {
  return TdxViewerIcons::Get("mail-attachment");
}

TdxPDFViewerOptionsNavigationPage& TdxPDFViewerAttachments::Options() const {
  return *FOptions;
}

bool TdxPDFViewerAttachments::IsEmpty() const {
  // A loaded document may still lack a catalog, so both are tested before the list is reached.
  if (!Viewer()->IsDocumentLoaded() || !Viewer()->Document()->Catalog()) return true;
  // Until the list is read the page has nothing to show.
  const TdxPDFFileAttachmentList& list =
      Viewer()->Document()->Catalog()->FileAttachmentsBeingRead();
  return !list.IsRead() || list.Count() == 0;
}

void TdxPDFViewerAttachments::Clear() {
  // Ends a running read: a timer call still waiting carries the old number and returns at once in
  // ReadOn.
  ++FReading;
  FList->Model().SetItems({});
  FIcons.clear();
}

const std::vector<TdxPDFFileAttachment*>& TdxPDFViewerAttachments::Items() const {
  return FList->Model().Items();
}

QIcon TdxPDFViewerAttachments::IconFor(const QString& fileName) {
  // Goes by the file name alone; the attachment's bytes are not looked at.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  // Keyed by type, not by name, so a.txt and b.txt share one theme lookup. Clear empties the
  // cache.
  auto found = FIcons.find(type.name());
  if (found != FIcons.end()) return found.value();
  // Tries the type's own icon, then the generic one of its kind, then the paper clip that the page
  // itself uses.
  const QIcon icon = QIcon::fromTheme(
      type.iconName(),
      QIcon::fromTheme(type.genericIconName(), TdxViewerIcons::Get("mail-attachment")));
  FIcons.insert(type.name(), icon);
  return icon;
}

void TdxPDFViewerAttachments::Populate() {
  Clear();
  // Clear has just raised FReading, so this passes the number of the new read. The first slice
  // runs inside this call, and a short list can be complete when it returns.
  if (Viewer()->IsDocumentLoaded() && Viewer()->Document()->Catalog()) ReadOn(FReading, false);
}

// Reads the attachments in slices. A call takes steps of ReadStep until the list is read, ReadPart
// is reached or ReadSlice has passed, then queues itself with the same number. The model stays
// empty until the last slice, so rows appear together and sorted.
void TdxPDFViewerAttachments::ReadOn(int reading, bool later) {
  // A later part of a read that a Clear ended, or of another document's.
  if (reading != FReading || !Viewer()->IsDocumentLoaded() || !Viewer()->Document()->Catalog())
    return;
  TdxPDFFileAttachmentList& attachments =
      Viewer()->Document()->Catalog()->FileAttachmentsBeingRead();
  const auto end = std::chrono::steady_clock::now() + ReadSlice;
  bool read = false;
  for (size_t part = 0; !read && part < ReadPart; part += ReadStep) {
    read = attachments.RefreshSome(ReadStep);
    // Tested after a step, not before it, so even a slow slice makes some progress and the read
    // comes to an end.
    if (std::chrono::steady_clock::now() > end) break;
  }
  if (!read) {
    // The window answers between the parts.
    QTimer::singleShot(0, FList, [this, reading] { ReadOn(reading, true); });
    return;
  }
  std::vector<TdxPDFFileAttachment*> list;
  // Entries without an attachment are left out, so the rows need no null test.
  for (int i = 0; i < attachments.Count(); ++i)
    if (TdxPDFFileAttachment* attachment = attachments.Item(i)) list.push_back(attachment);
  FList->Model().SetItems(TdxPDFFileAttachmentComparer::Sorted(std::move(list)));
  // Read after the pane laid out its pages: the page may show now.
  if (later) Pane()->PageVisibilityChanged(this);
  // The open and save buttons take their state from HasAttachments, whose answer may just have
  // changed.
  Pane()->UpdateCellStates();
}

QWidget* TdxPDFViewerAttachments::Control() const {
  return FList;
}

void TdxPDFViewerAttachments::CreateToolBarCells(
    TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar) {
  toolBar.AddButton(ToolButton(
      toolBar, "document-open", sdxPDFViewerNavigationPaneOpenAttachment,
      [this] { return HasAttachments(); }, [this] { OpenAttachment(); }));
  toolBar.AddButton(ToolButton(
      toolBar, "document-save", sdxPDFViewerNavigationPaneSaveAttachment,
      [this] { return HasAttachments(); }, [this] { SaveAttachment(); }));
}

// Goes by the current row, so the buttons, the keys and a double click act on the same attachment.
TdxPDFFileAttachment* TdxPDFViewerAttachments::FocusedAttachment() const {
  return FList->Model().AttachmentOf(FList->currentIndex());
}

void TdxPDFViewerAttachments::OpenAttachment() {
  Viewer()->OpenAttachment(FocusedAttachment());
}

void TdxPDFViewerAttachments::SaveAttachment() {
  Viewer()->SaveAttachment(FocusedAttachment());
}

QString TdxPDFViewerAttachments::HintText(const TdxPDFFileAttachment& attachment) {
  QString text;
  // An empty value drops its label too, so the hint has no blank entries.
  auto line = [&text](const char* label, const QString& value) {
    if (!value.isEmpty()) text += PopupMenuText(label) + value + "\n";
  };
  line(sdxPDFViewerAttachmentHintName, QString::fromStdString(attachment.FileName()));
  line(sdxPDFViewerAttachmentHintDescription, QString::fromStdString(attachment.Description()));
  // The date is asked for only when the specification carries file data.
  if (attachment.FileSpecification()->FileData())
    line(sdxPDFViewerAttachmentHintModified,
         TdxPDFViewerDocumentPropertiesDialogForm::DateText(attachment.ModificationDate()));
  // The size the file declares, or that of bytes read before: the hint shows
  // as the pointer rests on a row, and decoding a file of a gibibyte here
  // left the window without an answer for seconds.
  const int64_t size = attachment.FileSpecification()->FileData() ? attachment.KnownSize() : -1;
  // -1 stands for an unknown size and gives no line; 0 is a real size and is shown.
  if (size >= 0)
    line(sdxPDFViewerAttachmentHintSize,
         TdxPDFViewerDocumentPropertiesDialogForm::FileSizeText(size));
  // Removes the last line break; on an empty text it does nothing.
  text.chop(1);
  return text;
}
