#pragma once

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "viewer/document_custom_viewer.h"
#include "viewer/preview/preview_zoom_anchor.h"
#include "viewer/view_state_history.h"
#include "viewer/viewer_highlights.h"
#include "viewer/viewer_options.h"
#include "viewer/viewer_pane_owner.h"

class QUrl;
class TStream;
class TdxPDFDocumentDisposer;
class TdxPDFDocumentOutlineList;
class TdxPDFDocumentPreload;
class TdxPDFFileAttachment;
class TdxPDFViewerAttachmentFolder;
class TdxPDFViewerCustomPopupMenu;
class TdxPDFViewerNavigationPane;
class TdxPDFViewerOptionsNavigationPane;
class TdxPDFViewerController;
class TdxPDFViewerFindPanel;
class TdxPDFViewerOptionsFindPanel;
class TdxPDFViewerPainter;
class TdxPDFViewerTextSearch;

// The PDF viewer control: loads and clears its document (asking the
// password), turns the document's pages into its pages, keeps the current
// page, zoom and rotation, records the views in a history, and hands the
// user's input to its controller. Events fire in this order on a load:
// the pages exist and the first page is current, then OnDocumentLoaded.
class TdxPDFCustomViewer : public TdxPDFDocumentCustomViewer, public IdxPDFViewerPaneOwner {
 public:
  explicit TdxPDFCustomViewer(QWidget* parent = nullptr);
  ~TdxPDFCustomViewer() override;

  // The engine's exception passes on after the viewer was cleared.
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  // The document a preload read (as LoadFromFile would), its first page
  // drawn there standing in for the page when the view shows it at that
  // size; false, with nothing done, when the preload has no document.
  bool LoadPreloaded(TdxPDFDocumentPreload& preload);
  // A document read elsewhere (a file read beside the one shown, which stays
  // until the new one has been read): its contents move here; nothing is
  // done when it is empty.
  void LoadDocument(TdxPDFDocument& document);
  void Clear() override;
  bool IsDocumentLoaded() const override;
  bool IsDocumentLoading() const { return FIsDocumentLoading; }
  // A document is on its way (a preload): no text says there is none.
  void SetDocumentAwaited(bool value);
  bool IsDocumentClearing() const { return FIsDocumentClearing; }
  bool IsDocumentAvailable() const override;

  // The view history.
  void GoToNextView();
  void GoToPrevView();
  bool CanGoToNextView() const;
  bool CanGoToPrevView() const;
  void ClearViewStateHistory();
  void ExecuteWithHistoryLocked(const std::function<void()>& proc);

  void RotateClockwise();
  void RotateCounterclockwise();
  void SetRotationAngle(TcxRotationAngle angle);

  // SelPageIndex, or 0 without a selected page.
  int CurrentPageIndex() const;
  void SetCurrentPageIndex(int index) { GoToPage(index, IsSmoothScrolling()); }
  void GoToPage(int index, bool animated);
  // The page an animated scroll heads for, else the current page.
  int TargetOrCurrentPageIndex() const;
  void SetSelPageIndex(int value) override;
  void SelectPage(int index) override;
  void MakePageVisible(int index, bool animated) override;
  // A page rectangle of page space into the client's pixels.
  QRectF ToViewerRect(int pageIndex, const TdxRectF& pageRect) const;
  QPointF ToViewerPoint(int pageIndex, TdxPointF point) const;
  // A client point into the page's user space.
  TdxPointF ToDocumentPoint(int pageIndex, QPointF point) const;

  bool HandTool() const { return FHandTool; }
  void SetHandTool(bool value);
  int PasswordAttemptsLimit() const { return FPasswordAttemptsLimit; }
  void SetPasswordAttemptsLimit(int value) { FPasswordAttemptsLimit = std::max(0, value); }

  void SetZoomFactor(int value) override;
  // A fit keeps the place: Whole Page the current page's top, the others the
  // point at the view's centre.
  void SetZoomMode(TdxPreviewZoomMode value) override;
  bool IsZoomInProgress() const { return FZoomProcessCount > 0; }
  bool IsResizing() const { return FResizeProcessCount > 0; }
  bool IsPageHighlighted(int pageIndex) const;
  // A document that allows printing and a printing handler to run it.
  bool CanPrint() const;
  virtual void ShowPrintForm();
  // All the document's text.
  void SelectAll();
  bool CanCopy() const;
  QSize ContentSize() const { return GetContentSize(); }
  // The per-page content of the viewer's document state.
  class TdxPDFViewerDocumentState* ViewerDocumentState() const;
  TdxPDFViewerHighlights& Highlights() { return FHighlights; }
  TdxPDFViewerSelectionInfo& Selection() { return FSelection; }
  // A URI that is not plainly a web or mail address: the user decides.
  virtual bool DoConfirmOpenUri(const QString& uri);
  // Whether something opened it.
  virtual bool DoOpenUrl(const QUrl& url);

  TdxPDFViewerOptionsBehavior* OptionsBehavior() const { return FViewerOptionsBehavior.get(); }
  TdxPDFViewerOptionsForm* OptionsForm() const { return FViewerOptionsForm.get(); }
  TdxPDFViewerOptionsSelection* OptionsSelection() const { return FViewerOptionsSelection.get(); }
  TdxPDFViewerOptionsView* OptionsView() const { return FViewerOptionsView.get(); }
  TdxPDFViewerOptionsZoom* OptionsZoom() const { return FViewerOptionsZoom.get(); }
  TdxPDFViewerController* Controller() const override { return FController.get(); }
  TdxPDFViewerPainter* Painter() const { return FPainter.get(); }
  // Selecting and finding.
  TdxPDFViewerTextSearch* TextSearch() const override { return FTextSearch.get(); }
  TdxPDFViewerFindPanel* FindPanel() const { return FFindPanel.get(); }
  TdxPDFViewerOptionsFindPanel& OptionsFindPanel() const;
  void ShowFindPanel();
  void HideFindPanel() override;
  // IdxPDFViewerPaneOwner: what the find panel asks of its viewer.
  QWidget* OwnerControl() override { return this; }
  QWidget* OwnerViewport() override { return viewport(); }
  void ShowFindPanelOptionsMenu(QPoint globalPoint) override;
  void GoToPrevPage() override { TdxPDFDocumentCustomViewer::GoToPrevPage(); }
  void GoToNextPage() override { TdxPDFDocumentCustomViewer::GoToNextPage(); }
  void ZoomIn() override { TdxPDFDocumentCustomViewer::ZoomIn(); }
  void ZoomOut() override { TdxPDFDocumentCustomViewer::ZoomOut(); }
  bool IsFindPanelVisible() const;
  // The find command can be offered: a document and a panel shown on demand.
  bool CanUseFindPanel() const;

  // The navigation pane at the left edge, and its options.
  TdxPDFViewerNavigationPane* NavigationPane() const { return FNavigationPane; }
  TdxPDFViewerOptionsNavigationPane& OptionsNavigationPane() const;
  // Places the pane and leaves the rest of the control to the pages.
  void UpdateNavigationPaneBounds();
  // The loaded document's bookmarks, built on first request; null without a document.
  TdxPDFDocumentOutlineList* Outlines();
  // The attachment written into the document's private folder and handed to
  // the desktop (a type the desktop may run only after a question); nothing
  // for null or when OnAttachmentOpen handled it.
  void OpenAttachment(TdxPDFFileAttachment* attachment);
  // The attachment saved where the user chooses; the dialog proposes its safe base name.
  void SaveAttachment(TdxPDFFileAttachment* attachment);
  TdxPDFViewerAttachmentFolder& AttachmentFolder() const { return *FAttachmentFolder; }
  // Prints exactly these page numbers (from 1) when printing is possible.
  void PrintPages(const std::vector<int>& pageNumbers);
  // The context menu the client point asks for (text or image in the
  // selection, an attachment, else the page menu), built.
  TdxPDFViewerCustomPopupMenu* CreatePopupMenu(QPoint clientPoint);
  virtual bool DoConfirmOpenAttachment(const QString& fileName);
  virtual QString DoGetAttachmentSaveFileName(const QString& proposedName);
  // (The preview's option sets stay reachable as TdxCustomPreview::Options...)

  // Option changes: a hard change relays out, a light one repaints.
  void OptionsChanged(TdxChangeType type);
  void PageLayoutChanged();
  void SelectionOptionsChanged();
  void RecreatePages();
  // Changes whenever cells of pages go (pages removed or cells rebuilt).
  int64_t CellsGeneration() const { return PagesGeneration() + FCellsCleared; }
  void CellsCleared() { ++FCellsCleared; }

  // Events.
  std::function<void(TdxPDFDocument*, const TdxPDFDocumentLoadInfo&)> OnDocumentLoaded;
  std::function<void()> OnDocumentUnloaded;
  // Answers the document's password request; without it the dialog asks.
  std::function<bool(TdxPDFCustomViewer*, std::string& password)> OnGetPassword;
  // Before a link's URI opens; set handled to open nothing.
  std::function<void(TdxPDFCustomViewer*, const std::string& uri, bool& handled)> OnHyperlinkClick;
  // Replace the question and the desktop's opening (tests, hosts).
  std::function<bool(const QString& uri)> OnConfirmOpenUri;
  std::function<bool(const QUrl& url)> OnOpenUrl;
  std::function<void()> OnHandToolChanged;
  // The print command: the printing part's dialog for this viewer.
  std::function<void(TdxPDFCustomViewer*)> OnShowPrintForm;
  std::function<void()> OnRotationAngleChanged;
  std::function<void(QKeyEvent*)> OnKeyDown;
  // Page being searched and percent of the pages done; a handler stops the
  // search by raising the silent abort.
  std::function<void(int pageIndex, int percent)> OnSearchProgress;
  std::function<void()> OnSelectionChanged;
  // Before an attachment opens or is saved; set handled to do nothing more.
  std::function<void(TdxPDFCustomViewer*, TdxPDFFileAttachment*, bool& handled)> OnAttachmentOpen;
  std::function<void(TdxPDFCustomViewer*, TdxPDFFileAttachment*, bool& handled)> OnAttachmentSave;
  // Replace the question before opening a runnable type, and the save
  // dialog (an empty name cancels; proposed: the attachment's name in the
  // document's folder) (tests, hosts).
  std::function<bool(const QString& fileName)> OnConfirmOpenAttachment;
  std::function<QString(const QString& proposed)> OnGetAttachmentSaveFileName;
  // Printing chosen pages; without it the print dialog opens with them.
  std::function<void(TdxPDFCustomViewer*, const std::vector<int>& pageNumbers)> OnPrintPages;

  virtual bool DoGetPassword(std::string& password);
  virtual bool DoHyperlinkClick(const std::string& uri);

 protected:
  void ContentChanged() override;
  void DocumentLoaded(TdxPDFDocument* sender, const TdxPDFDocumentLoadInfo& info);
  void DocumentUnloaded();
  void DocumentUnloadedHook() override;
  void DocumentLoadedHook() override;
  void DocumentChangedHook() override;
  void PagesChanged() override;
  std::unique_ptr<TdxPDFViewerCustomDocumentState> CreateDocumentState(
      TdxPDFDocument* document) override;
  void LoadDocumentPages();
  // busy: the wait cursor while loading (not for a document read already).
  void BeginDocumentLoading(bool busy = true);
  void EndDocumentLoading();
  std::unique_ptr<TdxPreviewPage> CreatePage() override;
  std::unique_ptr<TdxCustomPreviewLayoutCalculator> CreateLayoutCalculator() override;
  int GetDefaultMinZoomFactor() const override { return 10; }
  void GetPageNumberText(int startIndex, int endIndex, QString& text) const override;
  void SelectPageAtPoint(QPoint) override {}
  bool IsLayoutChanged(int pageIndex) const override;
  void DoGoToFirstPage() override;
  void DoGoToLastPage() override;
  void DoGoToNextPage() override;
  void DoGoToPrevPage() override;
  void FindFirstPage() override;
  void FindLastPage() override;
  void FindNextPage() override;
  void FindPrevPage() override;
  void DoZoomFactorChanged() override;
  void DoZoomModeChanged() override;
  void DoSelectedPageChanged() override;
  void Scrolled() override;
  void AnimatedScrollFinished() override;
  void DrawContent(QPainter& painter, const QRect& rect) override;
  void DrawInfoText(QPainter& painter) override;
  void DrawPageBackground(QPainter& painter, TdxPreviewPage* page, bool selected) override;
  void ClearSelection() override;
  void Paint(QPainter& painter, const QRect& updateRect) override;

  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool DoZoomOnWheel(int delta, bool ctrl) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void CalculateLayout(TdxChangeType type) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load(const std::function<void()>& load, bool busy = true);
  void AddScrollingViewState();
  void ScrollToBottom();
  bool IsLastPageTopHidden() const;
  // Scrolls the pending zoom anchor's point back under its client point.
  void ApplyZoomAnchor();

  std::unique_ptr<TdxPDFViewerOptionsBehavior> FViewerOptionsBehavior;
  std::unique_ptr<TdxPDFViewerOptionsForm> FViewerOptionsForm;
  std::unique_ptr<TdxPDFViewerOptionsSelection> FViewerOptionsSelection;
  std::unique_ptr<TdxPDFViewerOptionsView> FViewerOptionsView;
  std::unique_ptr<TdxPDFViewerOptionsZoom> FViewerOptionsZoom;
  std::unique_ptr<TdxPDFViewerPainter> FPainter;
  std::unique_ptr<TdxPDFViewerController> FController;
  std::unique_ptr<TdxPDFViewerTextSearch> FTextSearch;
  // Frees the documents cleared (another file opened, or none).
  std::unique_ptr<TdxPDFDocumentDisposer> FDisposer;
  std::unique_ptr<TdxPDFViewerFindPanel> FFindPanel;
  // A child widget; deleted first in the destructor.
  TdxPDFViewerNavigationPane* FNavigationPane = nullptr;
  std::unique_ptr<TdxPDFDocumentOutlineList> FOutlines;
  std::unique_ptr<TdxPDFViewerAttachmentFolder> FAttachmentFolder;
  std::unique_ptr<TdxPDFViewerCustomPopupMenu> FPopupMenu;
  TdxPDFViewerHighlights FHighlights;
  TdxPDFViewerSelectionInfo FSelection;
  // The picture kept on screen while a load runs.
  QImage FLockedStateImage;
  bool FIsDocumentLoading = false;
  bool FBusyCursor = false;
  bool FIsDocumentAwaited = false;
  bool FIsDocumentClearing = false;
  bool FHandTool = false;
  bool FCanMakeVisibleAnimate = true;
  int FPasswordAttemptsLimit = 3;
  int FStartSelectedPageIndex = -1;
  int FTargetSelectedPageIndex = -1;
  int FScrollingLockCount = 0;
  int FZoomProcessCount = 0;
  // Taken before a zoom or fit changes the layout, applied after it.
  std::optional<TdxPreviewZoomAnchor> FZoomAnchor;
  // Where the wheel turned, while its event is handled.
  std::optional<QPoint> FWheelPoint;
  int FResizeProcessCount = 0;
  int64_t FCellsCleared = 0;
};

// The control the application places: all behaviour is the custom viewer's.
class TdxPDFViewer : public TdxPDFCustomViewer {
 public:
  using TdxPDFCustomViewer::TdxPDFCustomViewer;
};
