/*
 * Implements the interactive document view: loading and clearing, page selection, zoom, scrolling,
 * coordinate conversion, input, and the navigation and find panes. A load goes through Load, which
 * clears the old document, holds an update lock while the new one is read and then releases it;
 * the document's callbacks rebuild the pages and refresh the pane. Keys and mouse events go on to
 * FController, which also owns the history of views. Programmatic scrolls and rebuilds lock that
 * history, so that one user action does not leave several entries. A smooth page move keeps its
 * goal in FTargetSelectedPageIndex until the animation ends. Whatever points into the document has
 * to be dropped before the document is.
 */
#include "viewer/pdf_viewer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <cmath>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/file_attachment.h"
#include "pdf/document/model/page_tree.h"
#include "platform/gui/mul_div.h"
#include "platform/scope_exit.h"
#include "viewer/dialogs/dialog_strings.h"
#include "viewer/dialogs/password_dialog.h"
#include "viewer/document_disposer.h"
#include "viewer/document_hit_test.h"
#include "viewer/document_preload.h"
#include "viewer/editing_controller.h"
#include "viewer/find_panel.h"
#include "viewer/hyperlink_view_info.h"
#include "viewer/menus/popup_menu_strings.h"
#include "viewer/menus/viewer_popup_menus.h"
#include "viewer/navigation/attachment_folder.h"
#include "viewer/navigation/document_outline_list.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_pages.h"
#include "viewer/navigation/page_thumbnail_viewer.h"
#include "viewer/plain_text_display.h"
#include "viewer/printing/pdf_print_dialog.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_document_state.h"
#include "viewer/viewer_layout_calculator.h"
#include "viewer/viewer_page.h"
#include "viewer/viewer_painter.h"
#include "viewer/viewer_text_search.h"

namespace {

constexpr int StaleFolderSweepDelayMs = 1000;

}  // namespace

TdxPDFCustomViewer::TdxPDFCustomViewer(QWidget* parent) : TdxPDFDocumentCustomViewer(parent) {
  RegisterViewerViewInfoClasses();
  FViewerOptionsZoom = std::make_unique<TdxPDFViewerOptionsZoom>(this);
  FViewerOptionsBehavior = std::make_unique<TdxPDFViewerOptionsBehavior>(this);
  FViewerOptionsForm = std::make_unique<TdxPDFViewerOptionsForm>(this);
  FViewerOptionsSelection = std::make_unique<TdxPDFViewerOptionsSelection>(this);
  FViewerOptionsView = std::make_unique<TdxPDFViewerOptionsView>(this);
  FPainter = std::make_unique<TdxPDFViewerPainter>(this);
  FController = std::make_unique<TdxPDFViewerController>(this);
  FTextSearch = std::make_unique<TdxPDFViewerTextSearch>(this);
  FDisposer = std::make_unique<TdxPDFDocumentDisposer>();
  FFindPanel = std::make_unique<TdxPDFViewerFindPanel>(this);
  // Attachment folders a crashed run left behind go, on a thread, a second
  // after the first viewer is made: its window's first frame comes first,
  // and the listing of a crowded temporary folder would share its
  // processors. This run's own folders are never swept.
  QTimer::singleShot(StaleFolderSweepDelayMs, this,
                     [] { TdxPDFViewerAttachmentFolder::RemoveStaleFolders(); });
  FAttachmentFolder = std::make_unique<TdxPDFViewerAttachmentFolder>();
  FNavigationPane = new TdxPDFViewerNavigationPane(this);
  // The scroll area raises its scroll bars at each layout of its children;
  // the pane is to stay over their ends (and over all of them when maximised).
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    if (QWidget* container = bar->parentWidget(); container && container != this)
      container->installEventFilter(this);
  // Made after FViewerOptionsView, because CreateLayoutCalculator reads the page layout from it.
  FLayoutCalculator = CreateLayoutCalculator();
  FMinZoomFactor = GetDefaultMinZoomFactor();
  SetOptionsBehavior({pobKeyNavigation, pobThumbTracking});
  FOptionsView = {povAutoHideScrollBars, povDefaultDrawPageBackground, povPageSelection};
  FOptionsHint = {pohShowOnScroll};
  // A click selects or follows a link; it never zooms as a print preview's does.
  FOptionsZoom = {};
  // Page moves jump unless the host asks for smooth scrolling.
  SetSmoothScrolling(false);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  FDocument->OnGetPassword = [this](TdxPDFCustomEncryptionAlgorithm*, std::string& password) {
    return DoGetPassword(password);
  };
  FDocument->OnLoaded = [this](TdxPDFDocument* sender, const TdxPDFDocumentLoadInfo& info) {
    DocumentLoaded(sender, info);
  };
  FDocument->OnUnloaded = [this](TdxPDFDocument*) { DocumentUnloaded(); };
}

TdxPDFCustomViewer::~TdxPDFCustomViewer() {
  FDestroying = true;
  // The callbacks capture this viewer, so they are taken off first; a document that unloads during
  // the teardown then has no half-destroyed viewer to call.
  FDocument->OnLoaded = nullptr;
  FDocument->OnUnloaded = nullptr;
  FDocument->OnGetPassword = nullptr;
  FPopupMenu.reset();
  // The pane's thumbnails wait for their render before the document goes.
  delete FNavigationPane;
  // Clear, UpdateNavigationPaneBounds and the hooks test this pointer, so null keeps a late call
  // during the rest of the teardown away from the deleted widget.
  FNavigationPane = nullptr;
  FOutlines.reset();
  FFindPanel.reset();
  FTextSearch.reset();
  FController.reset();
}

// Loading and clearing.

void TdxPDFCustomViewer::BeginDocumentLoading(bool busy) {
  FIsDocumentLoading = true;
  // The picture on screen stays while the load (and its password prompt)
  // runs. An empty view keeps none: loading, it paints its background alone.
  FLockedStateImage = isVisible() && IsDocumentLoaded() ? viewport()->grab().toImage() : QImage();
  // This lock covers Clear alone and ends with CancelUpdate. The lock taken further down is a
  // separate one, held through the whole read and released by EndDocumentLoading.
  BeginUpdate();
  Clear();
  CancelUpdate();
  // Set before the read starts, since the password is asked for while the document is being read.
  FDocument->SetPasswordAttemptsLimit(FPasswordAttemptsLimit);
  BeginUpdate();
  FBusyCursor = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TdxPDFCustomViewer::EndDocumentLoading() {
  // Qt stacks override cursors, so the cursor is restored only if this load set one; an unmatched
  // restore would take off somebody else's.
  if (std::exchange(FBusyCursor, false)) QApplication::restoreOverrideCursor();
  // The lock is released while the loading flag and the old picture are still in place, so a paint
  // that happens during the layout shows the picture and not half-built pages. Both are dropped
  // right after.
  EndUpdate();
  FLockedStateImage = QImage();
  FIsDocumentLoading = false;
  if (IsDocumentLoaded()) {
    ScrollContentTo(0, 0, false);
    // The fit zoom settled after the pages were laid out: one state again.
    ClearViewStateHistory();
  }
  viewport()->update();
}

// Brackets a read between BeginDocumentLoading and EndDocumentLoading. If the read throws, what
// was loaded so far is cleared while updates are still locked, then the lock, the cursor and the
// picture are undone, and the exception goes on to the caller.
void TdxPDFCustomViewer::Load(const std::function<void()>& load, bool busy) {
  BeginDocumentLoading(busy);
  try {
    load();
  } catch (...) {
    Clear();
    EndDocumentLoading();
    throw;
  }
  EndDocumentLoading();
}

void TdxPDFCustomViewer::LoadFromFile(const std::string& fileName) {
  Load([&] { FDocument->LoadFromFile(fileName); });
}

// While this is set, an empty view paints its background without the info text, so a document
// known to be on its way does not flash the text first.
void TdxPDFCustomViewer::SetDocumentAwaited(bool value) {
  if (value == FIsDocumentAwaited) return;
  FIsDocumentAwaited = value;
  viewport()->update();
}

// Returns false only when the preload holds no document. True does not promise that the picture of
// the first page was used, just that the document was passed to LoadDocument.
bool TdxPDFCustomViewer::LoadPreloaded(TdxPDFDocumentPreload& preload) {
  std::unique_ptr<TdxPDFDocument> document = preload.TakeDocument();
  if (!document) return false;
  LoadDocument(*document);
  TdxPDFDocumentPreload::TPage page = preload.TakeFirstPage();
  if (page.Image.isNull() || PageCount() == 0 || !Renderer()) return true;
  // The picture made ahead is kept only if it is what the view would render now: no rotation, the
  // same pixel ratio and pixel size, and a scale within one part in ten thousand. At a scale of
  // 1.5 that allows a difference of 0.00015. Otherwise it is dropped, as it would not fit the page
  // on screen.
  const TdxPDFRenderPageSnapshot snapshot = CreateRenderSnapshot(0);
  if (snapshot.Angle == ra0 && snapshot.DevicePixelRatio == page.Image.devicePixelRatio() &&
      snapshot.PixelSize == page.Image.size() &&
      std::fabs(snapshot.Scale - page.Scale) <= 1e-4f * page.Scale)
    Renderer()->Storage().AddThumbnail(0, page.Image, GetRenderFactor(0));
  return true;
}

void TdxPDFCustomViewer::LoadDocument(TdxPDFDocument& document) {
  // An empty document is turned away before Load begins, so the document on show stays.
  if (document.IsEmpty()) return;
  // Read already: nothing to wait for (and the animated wait cursor would
  // cost the X server dozens of images at start-up).
  Load([&] { FDocument->TakeLoaded(document); }, false);
}

void TdxPDFCustomViewer::LoadFromStream(TStream& stream) {
  Load([&] { FDocument->LoadFromStream(stream); });
}

bool TdxPDFCustomViewer::IsDocumentLoaded() const {
  // Reads false for the whole of Clear, so handlers guarded by it leave a document that is being
  // taken apart alone.
  return !FIsDocumentClearing && FDocument && !FDocument->IsEmpty();
}

bool TdxPDFCustomViewer::IsDocumentAvailable() const {
  return TdxPDFDocumentCustomViewer::IsDocumentAvailable() && IsDocumentLoaded();
}

void TdxPDFCustomViewer::Clear() {
  FStartSelectedPageIndex = FTargetSelectedPageIndex = -1;
  // Clear can be entered twice. The outer call sets the flag and, at its end, empties the
  // document; if that raises the unloaded notification, DocumentUnloaded calls Clear again and
  // this branch answers it without repeating the work.
  if (FIsDocumentClearing) {
    // The document's own unloaded notification, arriving inside the clear.
    RecreatePages();
    if (OnDocumentUnloaded) OnDocumentUnloaded();
    return;
  }
  FIsDocumentClearing = true;
  {
    // The flag falls when the block is left, by an exception as well; left standing, it would make
    // IsDocumentLoaded false for good.
    TdxScopeExit reset([this] { FIsDocumentClearing = false; });
    TdxPDFDocumentCustomViewer::Clear();
    if (FNavigationPane) FNavigationPane->Clear();
    FOutlines.reset();
    // What was written of the document's attachments goes with it.
    if (FAttachmentFolder) FAttachmentFolder->Remove();
    if (FController) FController->Clear();
    FHighlights.Clear();
    FSelection.Clear();
    SetPageCount(0);
    // Nothing of the view holds the document's objects now: a big one is
    // freed on a thread while the window goes on.
    FDisposer->Clear(*FDocument);
  }
  // In the destructor's teardown there is nothing left worth laying out or repainting.
  if (!FDestroying) {
    LayoutChanged(ctHard);
    viewport()->update();
  }
}

void TdxPDFCustomViewer::DocumentUnloaded() {
  // Under an update lock the notification is ignored: BeginDocumentLoading has then already
  // cleared the view, or is doing so.
  if (IsUpdateLocked() || FDestroying) return;
  Clear();
}

void TdxPDFCustomViewer::DocumentUnloadedHook() {
  // Nothing of the pane may hold the document's objects once it clears.
  if (FNavigationPane) FNavigationPane->Clear();
  FOutlines.reset();
  // Unlike Clear, this keeps the page list and takes away only the selection and the cells of each
  // page.
  ClearSelection();
  for (int i = 0; i < PageCount(); ++i) static_cast<TdxPDFViewerPage*>(Page(i))->ClearCells();
}

void TdxPDFCustomViewer::DocumentLoadedHook() {
  // The outline was edited (bookmarks changed, the items of a deleted page
  // taken out): the tree's rows point into the outline read before, so the
  // tree lets go of them before the list is made again.
  if (FDestroying) return;
  if (FNavigationPane) FNavigationPane->Bookmarks().Clear();
  // Nothing is built here; Outlines() makes the list again when it is next asked for.
  FOutlines.reset();
  if (FNavigationPane && IsDocumentLoaded()) FNavigationPane->Bookmarks().Populate();
}

void TdxPDFCustomViewer::DocumentChangedHook() {
  // An attachment added, removed or renamed: the list's rows point at the
  // attachments listed before.
  if (FDestroying || !FNavigationPane) return;
  if (IsDocumentLoaded())
    FNavigationPane->Attachments().Populate();
  else
    FNavigationPane->Attachments().Clear();
}

void TdxPDFCustomViewer::DocumentLoaded(TdxPDFDocument* sender,
                                        const TdxPDFDocumentLoadInfo& info) {
  // This lock nests inside the one held by Load, so during a load the layout is still postponed
  // after the block below ends.
  BeginUpdate();
  {
    TdxScopeExit end([this] { EndUpdate(); });
    FStartSelectedPageIndex = FTargetSelectedPageIndex = -1;
    // The angle is set on the state itself and not through SetRotationAngle, so a new document
    // starts unrotated without a history entry or a call of OnRotationAngleChanged.
    if (DocumentState()) DocumentState()->SetRotationAngle(ra0);
    RecreatePages();
    // Index -1 stands for no selected page, the only valid value when the document has no pages.
    SetSelPageIndex(PageCount() > 0 ? 0 : -1);
    ClearViewStateHistory();
  }
  // The bookmarks tree lets go of the old outline before it goes.
  if (FNavigationPane) FNavigationPane->Bookmarks().Clear();
  FOutlines.reset();
  if (FNavigationPane) FNavigationPane->Refresh(false);
  if (OnDocumentLoaded) OnDocumentLoaded(sender, info);
}

void TdxPDFCustomViewer::RecreatePages() {
  // The open field editor is closed without keeping what was typed, since the page it sits on is
  // about to be replaced; HideEdit(true) is the call that keeps the value.
  if (FController) FController->EditingController().HideEdit(false);
  ExecuteWithHistoryLocked([this] {
    BeginUpdate();
    TdxScopeExit end([this] { EndUpdate(); });
    // The renderer is emptied before the pages go, so no bitmap of an old page is shown for a new
    // one with the same index.
    ClearRenderer();
    if (DocumentState()) DocumentState()->CalculateScreenFactors();
    LoadDocumentPages();
  });
  TdxPDFViewerViewState* state = FController->HistoryController().CurrentViewState();
  if (!state || PageCount() == 0) return;
  // Back to the page of the current view, which is not a new view.
  int index = std::clamp(state->FCurrentPageIndex, 0, PageCount() - 1);
  // The page list may have become shorter than when the view was recorded, hence the clamp above:
  // a recorded index of 9 with 4 pages left selects page 3.
  ExecuteWithHistoryLocked([this, index] {
    SetSelPageIndex(index);
    FCanMakeVisibleAnimate = false;
    TdxScopeExit restore([this] { FCanMakeVisibleAnimate = true; });
    MakePageVisible(index, false);
  });
}

void TdxPDFCustomViewer::LoadDocumentPages() {
  ExecuteWithResyncLocked([this] {
    SetPageCount(0);
    // Both tests are needed: the notification that arrives inside Clear may come while the
    // document still has pages, and building those again would tie the view to objects about to be
    // freed.
    if (!FIsDocumentClearing && !FDocument->IsEmpty()) CreatePages();
  });
}

std::unique_ptr<TdxPreviewPage> TdxPDFCustomViewer::CreatePage() {
  return std::make_unique<TdxPDFViewerPage>(this);
}

std::unique_ptr<TdxCustomPreviewLayoutCalculator> TdxPDFCustomViewer::CreateLayoutCalculator() {
  // Only the single-page continuous layout has a calculator of its own; other layouts share the
  // automatic one. Whatever is returned here must derive from TdxPDFViewerCustomLayoutCalculator,
  // because Scrolled and ApplyZoomAnchor cast to it unchecked.
  if (FViewerOptionsView && FViewerOptionsView->PageLayout() == plSinglePageContinuous)
    return std::make_unique<TdxPDFViewerColumnContinuousCalculator>(this, 1);
  return std::make_unique<TdxPDFViewerAutomaticLayoutCalculator>(this);
}

std::unique_ptr<TdxPDFViewerCustomDocumentState> TdxPDFCustomViewer::CreateDocumentState(
    TdxPDFDocument* document) {
  return std::make_unique<TdxPDFViewerDocumentState>(document, this);
}

TdxPDFViewerDocumentState* TdxPDFCustomViewer::ViewerDocumentState() const {
  // Null when there is no state or it is of another class, so callers have to test the result.
  return dynamic_cast<TdxPDFViewerDocumentState*>(DocumentState());
}

void TdxPDFCustomViewer::PagesChanged() {
  RecreatePages();
  UpdateRenderer(true);
}

void TdxPDFCustomViewer::ContentChanged() {
  // The cells describe the old content and go before the base class reacts to the change.
  for (int i = 0; i < PageCount(); ++i) static_cast<TdxPDFViewerPage*>(Page(i))->ClearCells();
  TdxPDFDocumentCustomViewer::ContentChanged();
  // An edit whose field went with the change ends here, before any repaint.
  if (FController) FController->EditingController().UpdateEditBounds();
}

// Password and links.

bool TdxPDFCustomViewer::DoGetPassword(std::string& password) {
  // A host's handler replaces the dialog entirely. For the dialog the buffer is emptied first, so
  // a password tried before is not carried into the next attempt.
  if (OnGetPassword) return OnGetPassword(this, password);
  password.clear();
  return ShowPasswordDialog(this, password);
}

bool TdxPDFCustomViewer::DoHyperlinkClick(const std::string& uri) {
  // The result is the reverse of the handler's flag: true tells the caller to follow the link
  // itself. Without a handler, or with one that leaves the flag alone, that is the outcome.
  bool handled = false;
  if (OnHyperlinkClick) OnHyperlinkClick(this, uri, handled);
  return !handled;
}

bool TdxPDFCustomViewer::DoConfirmOpenUri(const QString& uri) {
  if (OnConfirmOpenUri) return OnConfirmOpenUri(uri);
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                  DialogText(sdxPDFViewerOpenUriQuestion), QMessageBox::Open | QMessageBox::Cancel,
                  window());
  box.button(QMessageBox::Open)->setText(DialogText(sdxPDFViewerDialogButtonOpen));
  box.button(QMessageBox::Cancel)->setText(DialogText(sdxPDFViewerDialogButtonCancel));
  SetPlainInformativeText(box, uri);
  // Cancel is both the default and the escape button, so a hasty Enter or Esc opens nothing.
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  // Qt's default is to detect rich text; a fixed plain format shows markup as the characters it
  // consists of.
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Open;
}

bool TdxPDFCustomViewer::DoOpenUrl(const QUrl& url) {
  // The handler's result counts as the outcome of opening; OpenAttachment tells the user when it
  // is false.
  if (OnOpenUrl) return OnOpenUrl(url);
  return QDesktopServices::openUrl(url);
}

// History.

void TdxPDFCustomViewer::GoToNextView() {
  FController->HistoryController().GoToNextView();
}

void TdxPDFCustomViewer::GoToPrevView() {
  FController->HistoryController().GoToPrevView();
}

bool TdxPDFCustomViewer::CanGoToNextView() const {
  return FController->HistoryController().CanGoToNextView();
}

bool TdxPDFCustomViewer::CanGoToPrevView() const {
  return FController->HistoryController().CanGoToPrevView();
}

void TdxPDFCustomViewer::ClearViewStateHistory() {
  FController->HistoryController().Clear();
}

void TdxPDFCustomViewer::ExecuteWithHistoryLocked(const std::function<void()>& proc) {
  // FController must exist here, which is why ApplyZoomAnchor tests it before calling. The lock is
  // lifted by the scope exit, so a proc that throws does not leave the history shut.
  TdxPDFViewerViewStateHistoryController& history = FController->HistoryController();
  history.LockHistory();
  TdxScopeExit unlock([&history] { history.UnlockHistory(); });
  proc();
}

void TdxPDFCustomViewer::AddScrollingViewState() {
  if (FController) FController->AddScrollingViewState();
}

// Rotation and tools.

void TdxPDFCustomViewer::RotateClockwise() {
  // The controller counts counterclockwise turns as positive, so a clockwise quarter turn is -90.
  FController->Rotate(-90);
}

void TdxPDFCustomViewer::RotateCounterclockwise() {
  FController->Rotate(90);
}

void TdxPDFCustomViewer::SetRotationAngle(TcxRotationAngle angle) {
  TdxPDFViewerCustomDocumentState* state = DocumentState();
  if (!state || state->RotationAngle() == angle) return;
  // Bitmaps of the old rotation must not be shown, not even as placeholders.
  ClearRenderer();
  // The state gets its angle before the pages are recreated, because RecreatePages recalculates
  // the state's screen factors and lays the pages out from it.
  state->SetRotationAngle(angle);
  RecreatePages();
  // The thumbnails turn with the view (they share its document state).
  if (FNavigationPane) {
    if (TdxPDFDocumentPageThumbnailViewer* thumbnails =
            FNavigationPane->Thumbnails().ThumbnailViewerIfMade()) {
      thumbnails->ClearRenderer();
      thumbnails->RecreatePages(false);
    }
  }
  // RecreatePages ran with the history locked, so the rotation is recorded here, once, with the
  // final layout.
  FController->HistoryController().AddViewState(vsctRotation);
  if (OnRotationAngleChanged) OnRotationAngleChanged();
}

void TdxPDFCustomViewer::SetHandTool(bool value) {
  if (value == FHandTool) return;
  FHandTool = value;
  ClearSelection();
  viewport()->update();
  if (OnHandToolChanged) OnHandToolChanged();
}

bool TdxPDFCustomViewer::IsPageHighlighted(int pageIndex) const {
  return pageIndex == SelPageIndex() && FViewerOptionsView->HighlightCurrentPage();
}

bool TdxPDFCustomViewer::CanPrint() const {
  // Without an OnShowPrintForm handler printing is off altogether, also for PrintPages, which asks
  // this method first.
  return OnShowPrintForm && IsDocumentLoaded() && FDocument->AllowPrinting();
}

void TdxPDFCustomViewer::ShowPrintForm() {
  if (CanPrint()) OnShowPrintForm(this);
}

bool TdxPDFCustomViewer::CanCopy() const {
  return IsDocumentLoaded() && FDocument->AllowContentExtraction();
}

// Options.

void TdxPDFCustomViewer::OptionsChanged(TdxChangeType type) {
  // Changes that arrive during a clear are skipped; Clear does a hard layout of its own once the
  // document is gone.
  if (FIsDocumentClearing) return;
  LayoutChanged(type);
  viewport()->update();
}

void TdxPDFCustomViewer::PageLayoutChanged() {
  // The order matters: the new calculator has to be in place before the pages are recreated and
  // laid out, and the layout has to be done before the current page is scrolled into view by its
  // bounds.
  FLayoutCalculator = CreateLayoutCalculator();
  RecreatePages();
  LayoutChanged(ctHard);
  if (PageCount() > 0) MakePageVisible(CurrentPageIndex(), false);
}

void TdxPDFCustomViewer::SelectionOptionsChanged() {
  // Everything derived from the old options goes before the hard layout: the open editor, the page
  // contents held by the state, the selection and the pages' cells. Anything left would keep
  // following the old settings.
  FController->EditingController().HideEdit(false);
  if (TdxPDFViewerDocumentState* state = ViewerDocumentState()) state->ClearPageContents();
  ClearSelection();
  for (int i = 0; i < PageCount(); ++i) static_cast<TdxPDFViewerPage*>(Page(i))->ClearCells();
  OptionsChanged(ctHard);
}

// Pages and navigation.

int TdxPDFCustomViewer::CurrentPageIndex() const {
  // Gives 0 when nothing is selected, even in a viewer without pages, so test PageCount() before
  // using the result as an index.
  return SelPageIndex() < 0 ? 0 : SelPageIndex();
}

int TdxPDFCustomViewer::TargetOrCurrentPageIndex() const {
  // During an animated move the goal counts as the current page. A second FindNextPage in that
  // time therefore starts from the goal and not from the page just passing by.
  return FTargetSelectedPageIndex != -1 ? FTargetSelectedPageIndex : CurrentPageIndex();
}

void TdxPDFCustomViewer::SetSelPageIndex(int value) {
  // With no pages the upper bound is also -1, so any value becomes -1, no selection.
  value = std::clamp(value, -1, PageCount() - 1);
  if (value == FSelPageIndex) return;
  // DoSelectingPage can refuse the page, and the selection then stays as it was; callers cannot
  // assume that the index was taken.
  if (value != -1 && !DoSelectingPage(value)) return;
  // The page an animated scroll passes over does not become current.
  bool quiet = IsAnimatedScrolling() && FTargetSelectedPageIndex != -1;
  if (!quiet) DoSelectedPageChanging(FSelPageIndex);
  // The old index may lie beyond the end when the page list has been rebuilt with fewer pages,
  // hence the range test.
  if (FSelPageIndex >= 0 && FSelPageIndex < PageCount()) Page(FSelPageIndex)->Invalidate();
  FSelPageIndex = value;
  if (value != -1) Page(value)->Invalidate();
  viewport()->update();
  if (!quiet) DoSelectedPageChanged();
}

void TdxPDFCustomViewer::SelectPage(int index) {
  // With smooth scrolling only the goal is noted. The page becomes selected in
  // AnimatedScrollFinished, so the caller has to start the scroll.
  if (IsSmoothScrolling())
    FTargetSelectedPageIndex = index;
  else
    SetSelPageIndex(index);
}

void TdxPDFCustomViewer::GoToPage(int index, bool animated) {
  if (PageCount() == 0) return;
  index = std::clamp(index, 0, PageCount() - 1);
  // An animated request is compared with the goal, a jump with the page really selected. While the
  // view glides from page 2 to 7, another animated request for 7 is ignored, but a jump to 7 still
  // goes through.
  if (animated ? index == TargetOrCurrentPageIndex() : index == SelPageIndex()) return;
  if (animated) {
    FTargetSelectedPageIndex = index;
    MakePageVisible(index, true);
  } else {
    // An old goal is dropped before the selection, because SetSelPageIndex sends no change
    // notifications while an animated move has a goal.
    FTargetSelectedPageIndex = -1;
    SetSelPageIndex(index);
    FCanMakeVisibleAnimate = false;
    TdxScopeExit restore([this] { FCanMakeVisibleAnimate = true; });
    MakePageVisible(index, false);
  }
  AddScrollingViewState();
}

void TdxPDFCustomViewer::MakePageVisible(int index, bool animated) {
  if (index < 0 || index >= PageCount()) return;
  animated = animated && FCanMakeVisibleAnimate;
  // While the count is above zero, Scrolled adds no history entry for the scroll made here; one
  // entry follows after the block.
  ++FScrollingLockCount;
  {
    TdxScopeExit unlock([this] { --FScrollingLockCount; });
    if (!animated) StopAnimatedScroll();
    // The bounds read next have to belong to the present layout, so it is calculated first.
    FLayoutCalculator->CalculatePagesLayout();
    // Vertically only: the horizontal position stays.
    QRect bounds = Page(index)->SiteBounds();
    QRect area = GetPagesArea();
    int dy = 0;
    // A page above the area, or taller than it, is aligned at the top; one that reaches below it
    // moves just far enough to show its bottom. With an area from 0 to 599, a page from 700 to 999
    // gives dy = 400, while one 800 high that starts at 100 gives dy = 100. A page wholly in view
    // gives 0.
    if (bounds.top() < area.top() || bounds.height() > area.height())
      dy = bounds.top() - area.top();
    else if (bounds.bottom() > area.bottom())
      dy = bounds.bottom() - area.bottom();
    ScrollContentTo(LeftPos(), TopPos() + dy, animated);
  }
  AddScrollingViewState();
}

bool TdxPDFCustomViewer::IsLastPageTopHidden() const {
  if (PageCount() == 0) return false;
  return Page(PageCount() - 1)->FBounds.top() < GetPagesArea().top();
}

void TdxPDFCustomViewer::ScrollToBottom() {
  // Asks for a position far beyond the end of a document. Half of the largest int leaves room for
  // offsets to be added without overflow.
  ScrollContentTo(LeftPos(), std::numeric_limits<int>::max() / 2, IsSmoothScrolling());
}

void TdxPDFCustomViewer::FindFirstPage() {
  int before = TargetOrCurrentPageIndex();
  TdxCustomPreview::FindFirstPage();
  // An index that stays at 0 means that the first page was current already. MakePageVisible would
  // stop once the page is in view, so the content is scrolled to its very start instead.
  if (TargetOrCurrentPageIndex() == before && before == 0) {
    ScrollContentTo(0, 0, IsSmoothScrolling());
    if (!IsSmoothScrolling()) SetSelPageIndex(0);
    return;
  }
  MakePageVisible(TargetOrCurrentPageIndex(), IsSmoothScrolling());
}

void TdxPDFCustomViewer::FindLastPage() {
  int before = TargetOrCurrentPageIndex();
  TdxCustomPreview::FindLastPage();
  // The counterpart of FindFirstPage at the other end. With no pages, before is 0 and PageCount()
  // - 1 is -1, so the test fails and MakePageVisible turns the index down.
  if (TargetOrCurrentPageIndex() == before && before == PageCount() - 1) {
    ScrollToBottom();
    if (!IsSmoothScrolling()) SetSelPageIndex(PageCount() - 1);
    return;
  }
  MakePageVisible(TargetOrCurrentPageIndex(), IsSmoothScrolling());
}

void TdxPDFCustomViewer::FindNextPage() {
  int before = TargetOrCurrentPageIndex();
  SelectNearestPage(before, 1);
  // When the index has not moved, the last page is scrolled on to its bottom; on another page the
  // view stays where it is.
  if (TargetOrCurrentPageIndex() == before) {
    if (before == PageCount() - 1) ScrollToBottom();
    return;
  }
  MakePageVisible(TargetOrCurrentPageIndex(), IsSmoothScrolling());
}

void TdxPDFCustomViewer::FindPrevPage() {
  int before = TargetOrCurrentPageIndex();
  // On the last page scrolled below its top, its top comes first.
  if (before == PageCount() - 1 && IsLastPageTopHidden()) {
    MakePageVisible(before, IsSmoothScrolling());
    return;
  }
  SelectNearestPage(before, -1);
  // No earlier page was selected, so FindFirstPage takes over and brings the start of the document
  // into view.
  if (TargetOrCurrentPageIndex() == before) {
    FindFirstPage();
    return;
  }
  MakePageVisible(TargetOrCurrentPageIndex(), IsSmoothScrolling());
}

void TdxPDFCustomViewer::DoGoToFirstPage() {
  FindFirstPage();
  AddScrollingViewState();
}

void TdxPDFCustomViewer::DoGoToLastPage() {
  FindLastPage();
  AddScrollingViewState();
}

void TdxPDFCustomViewer::DoGoToNextPage() {
  FindNextPage();
  AddScrollingViewState();
}

void TdxPDFCustomViewer::DoGoToPrevPage() {
  FindPrevPage();
  AddScrollingViewState();
}

void TdxPDFCustomViewer::GetPageNumberText(int, int, QString& text) const {
  // Appends to the text it is given and ignores the two numbers passed; page index 0 is shown as
  // 1.
  text += QString::number(CurrentPageIndex() + 1);
}

bool TdxPDFCustomViewer::IsLayoutChanged(int pageIndex) const {
  // Pages that fall into different rows count as a change even if the base class sees none;
  // resizeEvent stores the rows that the comparison starts from.
  return TdxPDFDocumentCustomViewer::IsLayoutChanged(pageIndex) ||
         PagesRows().HasStructureChanged();
}

// Zoom.

void TdxPDFCustomViewer::SetZoomFactor(int value) {
  ++FZoomProcessCount;
  TdxScopeExit done([this] { --FZoomProcessCount; });
  // The page point under the cursor stays still (the one at the view's
  // centre when the cursor is not over a page); a fit computes its zoom
  // inside the layout, anchored by its mode.
  const bool anchor =
      !IsUpdateLocked() && !FState.Contains(psZooming) && PageCount() > 0 && !FZoomAnchor;
  // No anchor is made under an update lock, during a zoom already running, or when one exists. An
  // anchor set by SetZoomMode therefore survives the zoom change that the mode brings about.
  if (anchor) {
    const QPointF centre(ClientBounds().width() / 2, ClientBounds().height() / 2);
    // The wheel event's own position is preferred, since the cursor may have moved on by the time
    // the event is handled.
    const QPoint cursor = FWheelPoint ? *FWheelPoint : viewport()->mapFromGlobal(QCursor::pos());
    FZoomAnchor = viewport()->rect().contains(cursor) && PageIndexFromPoint(cursor) >= 0
                      ? TdxPreviewZoomAnchor::AtPoint(*this, cursor)
                      : TdxPreviewZoomAnchor::OnPage(*this, CurrentPageIndex(), centre);
    RestartZooming();
  }
  // The base class lays the pages out at the new zoom; CalculateLayout then finds the anchor and
  // passes it to ApplyZoomAnchor, which uses it up.
  TdxPDFDocumentCustomViewer::SetZoomFactor(value);
  // An unchanged zoom lays nothing out.
  if (anchor) FZoomAnchor.reset();
}

void TdxPDFCustomViewer::SetZoomMode(TdxPreviewZoomMode value) {
  const bool anchor = value != ZoomMode() && value != pzmNone && !IsUpdateLocked() &&
                      IsDocumentLoaded() && PageCount() > 0 && !FZoomAnchor;
  if (anchor) {
    const QRect client = ClientBounds();
    // A fit to pages brings the top of the current page to the top of the view. The other modes
    // hold what lies at the view's centre.
    FZoomAnchor =
        value == pzmPages
            ? TdxPreviewZoomAnchor::AtPageTop(*this, CurrentPageIndex(),
                                              QPointF(client.width() / 2, GetPagesArea().top()))
            : TdxPreviewZoomAnchor::OnPage(*this, CurrentPageIndex(),
                                           QPointF(client.width() / 2, client.height() / 2));
  }
  TdxPDFDocumentCustomViewer::SetZoomMode(value);
  if (anchor) FZoomAnchor.reset();
}

void TdxPDFCustomViewer::ApplyZoomAnchor() {
  // The caller must have checked that an anchor is set. It is copied and dropped before the
  // scroll, because a layout started by that scroll would otherwise come back here through
  // CalculateLayout.
  const TdxPreviewZoomAnchor anchor = *FZoomAnchor;
  FZoomAnchor.reset();
  const QPoint position = anchor.ScrollPosition(*this);
  // The zoom records the view; its scroll is part of it.
  auto scroll = [&] { ScrollContentTo(position.x(), position.y(), false); };
  if (FController)
    ExecuteWithHistoryLocked(scroll);
  else
    scroll();
  // The scroll may have brought another page into the leading place, so the selected page is
  // worked out again afterwards.
  static_cast<TdxPDFViewerCustomLayoutCalculator*>(FLayoutCalculator.get())
      ->UpdateSelectedPage(false);
}

void TdxPDFCustomViewer::DoZoomFactorChanged() {
  TdxPDFDocumentCustomViewer::DoZoomFactorChanged();
  if (FController) FController->HistoryController().AddViewState(vsctZooming);
}

void TdxPDFCustomViewer::DoZoomModeChanged() {
  TdxPDFDocumentCustomViewer::DoZoomModeChanged();
  // A mode set under an update lock, as during a load, is not recorded, because its layout has not
  // been done yet.
  if (!IsUpdateLocked() && FController) FController->HistoryController().AddViewState(vsctZooming);
}

void TdxPDFCustomViewer::DoSelectedPageChanged() {
  if (FNavigationPane) FNavigationPane->Thumbnails().SyncWithCurrentPage();
  TdxPDFDocumentCustomViewer::DoSelectedPageChanged();
}

// Scrolling and resizing.

void TdxPDFCustomViewer::Scrolled() {
  TdxPDFDocumentCustomViewer::Scrolled();
  // Comes before the early return, so an open editor follows its field even when the rest of the
  // work is skipped.
  if (FController) FController->EditingController().UpdateEditBounds();
  if (!IsDocumentLoaded() || IsUpdateLocked()) return;
  // In an animated move towards a goal the pages gliding by are not selected;
  // AnimatedScrollFinished selects the goal.
  if (!(IsAnimatedScrolling() && FTargetSelectedPageIndex != -1))
    static_cast<TdxPDFViewerCustomLayoutCalculator*>(FLayoutCalculator.get())
        ->UpdateSelectedPage(true);
  // Scrolls made by MakePageVisible and the steps of an animation are left out, as both record
  // their view once at the end.
  if (FScrollingLockCount == 0 && !IsAnimatedScrolling()) AddScrollingViewState();
}

void TdxPDFCustomViewer::AnimatedScrollFinished() {
  if (!IsUpdateLocked() && IsDocumentLoaded() && FTargetSelectedPageIndex != -1) {
    // The goal is taken out before SetSelPageIndex is called, so the change is announced even if
    // the scroll still counts as animated at this moment.
    int target = FTargetSelectedPageIndex;
    FTargetSelectedPageIndex = -1;
    SetSelPageIndex(target);
  }
  // Reset also when the test above failed; a goal left behind would make TargetOrCurrentPageIndex
  // report a page nobody is moving to.
  FStartSelectedPageIndex = FTargetSelectedPageIndex = -1;
  AddScrollingViewState();
}

void TdxPDFCustomViewer::CalculateLayout(TdxChangeType type) {
  TdxPDFDocumentCustomViewer::CalculateLayout(type);
  // Pages laid out at a new zoom: the anchored place is scrolled back.
  if (FZoomAnchor && type != ctLight && !IsUpdateLocked() && IsDocumentLoaded()) ApplyZoomAnchor();
  // Done after the anchor's scroll, so the editor lands where its field finally is.
  if (FController) FController->EditingController().UpdateEditBounds();
}

// When this returns false, Qt hands the Tab key on to keyPressEvent, and so to the controller.
// Without a document, Tab moves the focus between widgets as usual.
bool TdxPDFCustomViewer::focusNextPrevChild(bool next) {
  // Tab moves among the document's fields.
  if (IsDocumentLoaded()) return false;
  return TdxPDFDocumentCustomViewer::focusNextPrevChild(next);
}

void TdxPDFCustomViewer::resizeEvent(QResizeEvent* event) {
  // A new size is no new view: the layout and the scroll it makes are not recorded.
  PagesRows().StoreStructure();
  // The rows were stored before the base class lays out for the new size, so IsLayoutChanged can
  // tell whether the pages have been regrouped.
  ExecuteWithHistoryLocked([&] {
    ++FResizeProcessCount;
    TdxScopeExit done([this] { --FResizeProcessCount; });
    TdxPDFDocumentCustomViewer::resizeEvent(event);
  });
}

// Painting.

void TdxPDFCustomViewer::Paint(QPainter& painter, const QRect& updateRect) {
  // The picture is drawn whole, whatever part was asked for. A load into an empty view has no
  // picture and goes on to DrawContent.
  if (FIsDocumentLoading && !FLockedStateImage.isNull()) {
    painter.drawImage(QPoint(0, 0), FLockedStateImage);
    return;
  }
  TdxPDFDocumentCustomViewer::Paint(painter, updateRect);
}

void TdxPDFCustomViewer::DrawContent(QPainter& painter, const QRect& rect) {
  DrawBackground(painter, ClientBounds());
  if (PageCount() > 0) {
    painter.save();
    TdxScopeExit restore([&painter] { painter.restore(); });
    painter.setClipRect(ClientBounds());
    DrawPages(painter, rect);
  } else if (!FIsDocumentLoading && !FIsDocumentAwaited) {
    DrawInfoText(painter);
  }
}

void TdxPDFCustomViewer::DrawInfoText(QPainter& painter) {
  TdxPDFDocumentCustomViewer::DrawInfoText(painter);
}

void TdxPDFCustomViewer::DrawPageBackground(QPainter& painter, TdxPreviewPage* page, bool) {
  FPainter->DrawPageBackground(painter, page->SiteBounds(), page->FBounds,
                               IsPageHighlighted(page->Index()));
}

// Coordinates.

QPointF TdxPDFCustomViewer::ToViewerPoint(int pageIndex, TdxPointF point) const {
  // A bad index or a page without a document page gives the point (0, 0), which cannot be told
  // from a real result, so callers should pass a valid index.
  if (pageIndex < 0 || pageIndex >= PageCount()) return {};
  TdxPDFDocumentCustomViewerPage* page = ViewerPage(pageIndex);
  TdxPDFPage* documentPage = page->DocumentPage();
  if (!documentPage) return {};
  TdxRectF box = documentPage->Bounds();
  double w = std::fabs(box.Right - box.Left), h = std::fabs(box.Top - box.Bottom);
  // User space has y growing upwards; u and v are measured from the box's top-left corner with v
  // growing downwards, as on screen.
  double u = point.X - std::min(box.Left, box.Right), v = std::max(box.Top, box.Bottom) - point.Y;
  double x = u, y = v, width = w, height = h;
  // Turns (u, v) clockwise and swaps the sides for quarter turns. For a 600 by 800 box at the
  // origin and 90 degrees, the point (100, 700) has u = 100 and v = 100, which gives x = 700 and y
  // = 100 on a page 800 wide and 600 high. With bounds of 400 by 300 at (10, 20) the result is
  // (360, 70).
  switch (documentPage->CalculateRotationAngle(RotationAngle())) {
    case 90:
      x = h - v, y = u, width = h, height = w;
      break;
    case 180:
      x = w - u, y = h - v;
      break;
    case 270:
      x = v, y = w - u, width = h, height = w;
      break;
    default:
      break;
  }
  const QRect& bounds = page->FBounds;
  // A box without width or height would divide by zero below, so its points fall on the page's
  // corner.
  if (width <= 0 || height <= 0) return QPointF(bounds.topLeft());
  return QPointF(bounds.x() + x * bounds.width() / width,
                 bounds.y() + y * bounds.height() / height);
}

QRectF TdxPDFCustomViewer::ToViewerRect(int pageIndex, const TdxRectF& rect) const {
  QPointF a = ToViewerPoint(pageIndex, {rect.Left, rect.Top});
  QPointF b = ToViewerPoint(pageIndex, {rect.Right, rect.Bottom});
  // The flipped y axis and the rotation can swap the corners, and normalising keeps the width and
  // height from being negative.
  return QRectF(a, b).normalized();
}

TdxPointF TdxPDFCustomViewer::ToDocumentPoint(int pageIndex, QPointF point) const {
  if (pageIndex < 0 || pageIndex >= PageCount()) return {};
  TdxPDFDocumentCustomViewerPage* page = ViewerPage(pageIndex);
  TdxPDFPage* documentPage = page->DocumentPage();
  if (!documentPage) return {};
  TdxRectF box = documentPage->Bounds();
  double w = std::fabs(box.Right - box.Left), h = std::fabs(box.Top - box.Bottom);
  int rotation = documentPage->CalculateRotationAngle(RotationAngle());
  // On a quarter turn the page's height runs along the screen's width, so the two sides change
  // places in the scaling below.
  bool turned = rotation == 90 || rotation == 270;
  const QRect& bounds = page->FBounds;
  if (bounds.width() <= 0 || bounds.height() <= 0) return {};
  double x = (point.x() - bounds.x()) * (turned ? h : w) / bounds.width();
  double y = (point.y() - bounds.y()) * (turned ? w : h) / bounds.height();
  double u = x, v = y;
  // Undoes the turn made in ToViewerPoint. In the example there, (360, 70) scales back to x = 700
  // and y = 100, so u = 100 and v = 800 - 700 = 100, and the result is (100, 700) again. A change
  // to one method needs the matching change in the other.
  switch (rotation) {
    case 90:
      u = y, v = h - x;
      break;
    case 180:
      u = w - x, v = h - y;
      break;
    case 270:
      u = w - y, v = x;
      break;
    default:
      break;
  }
  // Nothing is limited to the box: a point beside the page gives coordinates outside it.
  return {static_cast<float>(std::min(box.Left, box.Right) + u),
          static_cast<float>(std::max(box.Top, box.Bottom) - v)};
}

// Input.

void TdxPDFCustomViewer::keyPressEvent(QKeyEvent* event) {
  if (!IsDocumentLoaded()) {
    event->ignore();
    return;
  }
  // The host sees the key first, but its handler cannot stop it, as the event's accepted state is
  // not read afterwards.
  if (OnKeyDown) OnKeyDown(event);
  // KeyPress gets the typed text only if KeyDown did not use the key, so one stroke is not handled
  // twice.
  if (FController->KeyDown(event->key(), event->modifiers()) ||
      FController->KeyPress(event->text())) {
    event->accept();
    return;
  }
  TdxPDFDocumentCustomViewer::keyPressEvent(event);
}

void TdxPDFCustomViewer::mousePressEvent(QMouseEvent* event) {
  TdxPDFDocumentCustomViewer::mousePressEvent(event);
  if (!IsDocumentLoaded()) return;
  // The scroll stops before the controller gets the press, so the place pressed does not slide
  // away from under the cursor.
  StopAnimatedScroll();
  FController->MouseDown(event->button(), event->position().toPoint());
}

void TdxPDFCustomViewer::mouseMoveEvent(QMouseEvent* event) {
  TdxPDFDocumentCustomViewer::mouseMoveEvent(event);
  if (IsDocumentLoaded()) FController->MouseMove(event->buttons(), event->position().toPoint());
}

void TdxPDFCustomViewer::mouseReleaseEvent(QMouseEvent* event) {
  TdxPDFDocumentCustomViewer::mouseReleaseEvent(event);
  if (IsDocumentLoaded()) FController->MouseUp(event->button(), event->position().toPoint());
}

void TdxPDFCustomViewer::wheelEvent(QWheelEvent* event) {
  // A zoom by the wheel anchors where the wheel turned.
  FWheelPoint = event->position().toPoint();
  // The point lasts for the base call alone, within which SetZoomFactor reads it. Later zooms go
  // by the cursor again.
  TdxScopeExit clear([this] { FWheelPoint.reset(); });
  TdxPDFDocumentCustomViewer::wheelEvent(event);
}

bool TdxPDFCustomViewer::DoZoomOnWheel(int delta, bool ctrl) {
  // A zoom by the wheel keeps the value being typed, as a click elsewhere
  // would; the editor left open kept its old size over the zoomed field.
  if (delta != 0 && (ctrl || IsZoomOnMouseRoll()) && PageCount() > 0 && FController)
    FController->EditingController().HideEdit(true);
  return TdxPDFDocumentCustomViewer::DoZoomOnWheel(delta, ctrl);
}

void TdxPDFCustomViewer::leaveEvent(QEvent* event) {
  TdxPDFDocumentCustomViewer::leaveEvent(event);
  if (FController) FController->MouseLeave();
}

void TdxPDFCustomViewer::contextMenuEvent(QContextMenuEvent* event) {
  if (!IsDocumentLoaded()) {
    event->ignore();
    return;
  }
  event->accept();
  if (TdxPDFViewerCustomPopupMenu* menu = CreatePopupMenu(event->pos()))
    menu->Popup(event->globalPos());
}

TdxPDFViewerCustomPopupMenu* TdxPDFCustomViewer::CreatePopupMenu(QPoint clientPoint) {
  TdxPDFViewerDocumentHitTest& hitTest = FController->HitTest();
  // The hit test may still hold an earlier position, so it is worked out anew for the point of the
  // click.
  hitTest.Recalculate(clientPoint);
  std::unique_ptr<TdxPDFViewerCustomPopupMenu> menu;
  // The first match wins. Text or an image outside the selection does not count, so a click there
  // ends at the page menu unless it hits an attachment.
  if (hitTest.HitAtSelection() && hitTest.HitAtText())
    menu = std::make_unique<TdxPDFViewerTextPopupMenu>(this);
  else if (hitTest.HitAtSelection() && hitTest.HitAtImage())
    menu = std::make_unique<TdxPDFViewerImagePopupMenu>(this);
  else if (hitTest.HitAtAttachment())
    menu = std::make_unique<TdxPDFViewerAttachmentPopupMenu>(this);
  else
    menu = std::make_unique<TdxPDFViewerPagePopupMenu>(this);
  // The viewer owns the menu. The returned pointer is good until the next call replaces the menu
  // or the viewer is destroyed.
  FPopupMenu = std::move(menu);
  FPopupMenu->Initialize();
  return FPopupMenu.get();
}

// The navigation pane.

TdxPDFViewerOptionsNavigationPane& TdxPDFCustomViewer::OptionsNavigationPane() const {
  return FNavigationPane->Options();
}

void TdxPDFCustomViewer::UpdateNavigationPaneBounds() {
  if (!FNavigationPane || FDestroying) return;
  const int width = FNavigationPane->Width();
  const bool maximized = width > 0 && FNavigationPane->IsMaximized();
  // The left margin makes room for the pane. In a control 1000 wide, a pane of 250 leaves the
  // viewport 750; a maximised pane takes all 1000.
  const QMargins margins(maximized ? this->width() : width, 0, 0, 0);
  // Set only on a change, because new margins resize the viewport and have its content laid out
  // again.
  if (viewportMargins() != margins) setViewportMargins(margins);
  const QRect bounds =
      width > 0 ? QRect(0, 0, maximized ? this->width() : width, height()) : QRect();
  if (FNavigationPane->geometry() != bounds) FNavigationPane->setGeometry(bounds);
  // Over the scroll bars' left ends: they span the whole control.
  if (!bounds.isEmpty() && FNavigationPane->isHidden()) FNavigationPane->raise();
  // A width of 0 gives an empty rectangle, which hides the pane.
  FNavigationPane->setVisible(!bounds.isEmpty());
}

bool TdxPDFCustomViewer::event(QEvent* event) {
  const bool result = TdxPDFDocumentCustomViewer::event(event);
  // In a Qt scroll area resizeEvent reports the viewport; a new size of the control itself arrives
  // here, and the pane follows it once the base class is done.
  if (event->type() == QEvent::Resize && FNavigationPane) FNavigationPane->Recalculate();
  return result;
}

bool TdxPDFCustomViewer::eventFilter(QObject* watched, QEvent* event) {
  // The constructor installs this filter on the scroll bars' containers and not on the pane, so
  // raising the pane does not bring the event back.
  if (event->type() == QEvent::ZOrderChange && !FDestroying && FNavigationPane &&
      FNavigationPane->isVisible())
    FNavigationPane->raise();
  return TdxPDFDocumentCustomViewer::eventFilter(watched, event);
}

TdxPDFDocumentOutlineList* TdxPDFCustomViewer::Outlines() {
  if (!IsDocumentLoaded()) return nullptr;
  // Built on first use and kept until FOutlines is reset by a clear, a load or an edit of the
  // document, so the returned pointer must not be held across those.
  if (!FOutlines) {
    FOutlines = std::make_unique<TdxPDFDocumentOutlineList>();
    FOutlines->Populate(FDocument->Catalog());
  }
  return FOutlines.get();
}

bool TdxPDFCustomViewer::CanUseFindPanel() const {
  return IsDocumentLoaded() && FFindPanel && FFindPanel->Options().DisplayMode() == fpdmManual;
}

// Attachments and printing chosen pages.

bool TdxPDFCustomViewer::DoConfirmOpenAttachment(const QString& fileName) {
  if (OnConfirmOpenAttachment) return OnConfirmOpenAttachment(fileName);
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                  PopupMenuText(sdxPDFViewerAttachmentMayExecute),
                  QMessageBox::Open | QMessageBox::Cancel, window());
  SetPlainInformativeText(box, fileName);
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Open;
}

QString TdxPDFCustomViewer::DoGetAttachmentSaveFileName(const QString& proposedName) {
  // The attachment's own name (never a folder of the document's choosing), in
  // the document's folder.
  const QString name = QFileInfo(proposedName).fileName();
  const std::string& document = FDocument->LoadInfo().FileName;
  // An attachment named "../x/b.txt" in a document /docs/a.pdf is proposed as /docs/b.txt. A
  // document without a file name, such as one read from a stream, leaves the bare name.
  const QString proposal =
      document.empty() ? name
                       : QFileInfo(QString::fromStdString(document)).dir().absoluteFilePath(name);
  if (OnGetAttachmentSaveFileName) return OnGetAttachmentSaveFileName(proposal);
  // The dialog asks before overwriting.
  return QFileDialog::getSaveFileName(
      QApplication::activeWindow() ? QApplication::activeWindow() : window(), QString(), proposal,
      "*.*");
}

void TdxPDFCustomViewer::OpenAttachment(TdxPDFFileAttachment* attachment) {
  if (!attachment || !IsDocumentLoaded()) return;
  bool handled = false;
  // A handler that sets the flag takes over entirely; the attachment is then neither read nor
  // written here.
  if (OnAttachmentOpen) OnAttachmentOpen(this, attachment, handled);
  if (handled) return;
  const std::string name = attachment->FileName();
  TBytes data;
  std::string path;
  try {
    // A file that does not decode is refused: nothing is written or handed on.
    data = attachment->ReadData();
    path = FAttachmentFolder->Write(name, data);
  } catch (const std::exception& error) {
    // Errors that IsFatal picks out go on to the caller; the others end in a message, and the
    // viewer carries on.
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    QMessageBox::warning(window(), QApplication::applicationDisplayName(),
                         QString::fromStdString(error.what()));
    return;
  }
  // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole string is
  // shown.
  const QString shown = QString::fromStdString(path.substr(path.find_last_of('/') + 1));
  // The question comes only for files that may execute. Declining leaves the written copy in the
  // attachment folder, which Clear removes along with the document.
  if (TdxPDFViewerAttachmentFolder::MayExecute(path, data) && !DoConfirmOpenAttachment(shown))
    return;
  // The desktop's handler for the file, never a shell command line; a file
  // that nothing opens is said so (the reason would reach no one else).
  if (DoOpenUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) return;
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                  PopupMenuText(sdxPDFViewerAttachmentCannotOpen), QMessageBox::Ok, window());
  SetPlainInformativeText(box, shown);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TdxPDFCustomViewer::SaveAttachment(TdxPDFFileAttachment* attachment) {
  if (!attachment || !IsDocumentLoaded()) return;
  bool handled = false;
  if (OnAttachmentSave) OnAttachmentSave(this, attachment, handled);
  if (handled) return;
  const QString fileName =
      DoGetAttachmentSaveFileName(QString::fromStdString(attachment->FileName()));
  // An empty name means that the dialog was cancelled.
  if (fileName.isEmpty()) return;
  TBytes data;
  try {
    // Read before the file is opened: one that does not decode leaves the target as it was.
    data = attachment->ReadData();
  } catch (const std::exception& error) {
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    QMessageBox::warning(window(), QApplication::applicationDisplayName(),
                         QString::fromStdString(error.what()));
    return;
  }
  QFile file(fileName);
  // A short write counts as a failure as much as a file that does not open. An attachment of no
  // bytes compares 0 with 0 and leaves an empty file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) !=
          qint64(data.size()))
    QMessageBox::warning(window(), QApplication::applicationDisplayName(), file.errorString());
}

void TdxPDFCustomViewer::PrintPages(const std::vector<int>& pageNumbers) {
  if (!CanPrint() || pageNumbers.empty()) return;
  // The host's handler takes the place of the print dialog and has to do the printing itself.
  if (OnPrintPages) {
    OnPrintPages(this, pageNumbers);
    return;
  }
  ExecutePrintDialog(FDocument, CurrentPageIndex(), RotationAngle(), this, pageNumbers);
}

// Selecting and finding.

void TdxPDFCustomViewer::ClearSelection() {
  // The viewer's own selection and the controller's are separate, so both are emptied.
  FSelection.Clear();
  if (FController && FController->SelectionController())
    FController->SelectionController()->Clear();
}

void TdxPDFCustomViewer::SelectAll() {
  if (FController && FController->SelectionController())
    FController->SelectionController()->SelectAll();
}

void TdxPDFCustomViewer::ShowFindPanel() {
  // The display mode outranks the call: fpdmNever keeps the panel shut here, as fpdmAlways keeps
  // it open in HideFindPanel.
  if (FFindPanel->Options().DisplayMode() == fpdmNever) return;
  FFindPanel->SetVisible(true);
  FFindPanel->FocusSearchBox();
}

void TdxPDFCustomViewer::HideFindPanel() {
  if (FFindPanel->Options().DisplayMode() == fpdmAlways) return;
  FFindPanel->SetVisible(false);
}

void TdxPDFCustomViewer::ShowFindPanelOptionsMenu(QPoint globalPoint) {
  // The menu is a temporary that is gone at the end of this statement, unlike FPopupMenu, so
  // nothing may refer to it after Popup returns.
  TdxPDFViewerFindPanelOptionsPopupMenu(this).Popup(globalPoint);
}

bool TdxPDFCustomViewer::IsFindPanelVisible() const {
  return FFindPanel && FFindPanel->IsVisible();
}

TdxPDFViewerOptionsFindPanel& TdxPDFCustomViewer::OptionsFindPanel() const {
  return FFindPanel->Options();
}
