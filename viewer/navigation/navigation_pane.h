#pragma once

#include <QFont>
#include <QWidget>
#include <memory>
#include <vector>

#include "viewer/navigation/navigation_pane_options.h"
#include "viewer/view_info_cell.h"

class TdxPDFCustomViewer;
class TdxPDFViewerAttachments;
class TdxPDFViewerBookmarks;
class TdxPDFViewerNavigationPanePage;
class TdxPDFViewerNavigationPaneViewInfo;
class TdxPDFViewerThumbnails;

// The pane at the viewer's left edge: a strip of page buttons (thumbnails,
// bookmarks, attachments) and the active page's area with its header
// (caption, minimise, maximise), tool bar and the page's own control. The
// area is hidden (minimised), at its width (normal) or over the whole
// viewer (maximised); a splitter at its right edge sets its width. Strip,
// header and tool bar are cells the pane draws; the pages' controls are its
// child widgets.
class TdxPDFViewerNavigationPane : public QWidget, public IdxPDFViewerCellOwner {
 public:
  explicit TdxPDFViewerNavigationPane(TdxPDFCustomViewer* viewer);
  ~TdxPDFViewerNavigationPane() override;

  TdxPDFCustomViewer* Viewer() const { return FViewer; }
  TdxPDFViewerOptionsNavigationPane& Options() const { return *FOptions; }
  TdxPDFViewerThumbnails& Thumbnails() const { return *FThumbnails; }
  TdxPDFViewerBookmarks& Bookmarks() const { return *FBookmarks; }
  TdxPDFViewerAttachments& Attachments() const { return *FAttachments; }
  // In the order thumbnails, bookmarks, attachments.
  const std::vector<TdxPDFViewerNavigationPanePage*>& Pages() const { return FPages; }
  const std::vector<TdxPDFViewerNavigationPanePage*>& VisiblePages() const { return FVisiblePages; }

  TdxPDFViewerNavigationPanePage* ActivePage() const { return FActivePage; }
  // The active page again toggles minimised; another becomes active, a
  // minimised pane turning normal.
  void SetActivePage(TdxPDFViewerNavigationPanePage* page);
  TWindowState ActivePageState() const { return FActivePageState; }
  // Without an active page the state is always minimised.
  void SetActivePageState(TWindowState state);
  TdxPDFViewerNavigationPaneActivePage GetActivePageKind() const;
  // The visible page of the kind, else none.
  void SetActivePageKind(TdxPDFViewerNavigationPaneActivePage kind);
  void Minimize() { SetActivePageState(wsMinimized); }
  void ToggleMinimize();
  void Restore();
  void ToggleMaximize();
  bool IsMaximized() const { return FActivePageState == wsMaximized; }

  int PageSize() const { return FPageSize; }
  void SetPageSize(int size);
  // Recalculated; every page's control cleared and filled; then restored
  // with restore, minimised without (or without an active page).
  void Refresh(bool restore);
  // Every page's control cleared, no active page, minimised.
  void Clear();
  // A document is shown, the options allow the pane, a page is visible.
  bool IsPaneVisible() const;
  // The pane's width in the viewer (0 when not visible).
  int Width() const;
  // The document area left by the pane.
  QRect AdjustClientBounds(const QRect& rect) const;
  void PageVisibilityChanged(TdxPDFViewerNavigationPanePage* page);
  // Relays the pane out and places it in the viewer; the thumbnails follow
  // the viewer's page.
  void Recalculate();
  // A bookmark used: run it, minimising the pane when asked.
  void ExecuteBookmarkOperation(const struct TdxPDFInteractiveOperation& operation);
  // Cells' enabled states changed (selection, expansion).
  void UpdateCellStates();
  TdxPDFViewerNavigationPaneViewInfo* ViewInfo() const { return FViewInfo.get(); }
  QRect ButtonsBounds() const;
  QRect PageBounds() const;
  QRect SplitterBounds() const;
  // The cell under a pane point, or null.
  TdxPDFViewerCellViewInfo* CellAt(QPoint point) const;
  bool ShowHints() const;
  QFont CaptionFont() const;

  // IdxPDFViewerCellOwner
  TdxPDFViewerCellViewInfo* HotCell() const override { return FHotCell; }
  TdxPDFViewerCellViewInfo* PressedCell() const override { return FPressedCell; }
  TdxPDFViewerCellViewInfo* FocusedCell() const override { return nullptr; }
  void CellDestroyed(TdxPDFViewerCellViewInfo* cell) override;
  void InvalidateRect(const QRect& rect) override { update(rect); }
  QWidget* Widget() const override { return const_cast<TdxPDFViewerNavigationPane*>(this); }
  double ScaleFactor() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateVisiblePages();
  bool IsPageVisible(TdxPDFViewerNavigationPanePage* page) const;
  void CalculateLayout();
  void SetHotCell(TdxPDFViewerCellViewInfo* cell);

  TdxPDFCustomViewer* FViewer;
  std::unique_ptr<TdxPDFViewerOptionsNavigationPane> FOptions;
  std::unique_ptr<TdxPDFViewerThumbnails> FThumbnails;
  std::unique_ptr<TdxPDFViewerBookmarks> FBookmarks;
  std::unique_ptr<TdxPDFViewerAttachments> FAttachments;
  std::vector<TdxPDFViewerNavigationPanePage*> FPages;
  std::vector<TdxPDFViewerNavigationPanePage*> FVisiblePages;
  std::unique_ptr<TdxPDFViewerNavigationPaneViewInfo> FViewInfo;
  TdxPDFViewerNavigationPanePage* FActivePage = nullptr;
  TWindowState FActivePageState = wsMinimized;
  TWindowState FPrevActivePageState = wsNormal;
  int FPageSize;
  TdxPDFViewerCellViewInfo* FHotCell = nullptr;
  TdxPDFViewerCellViewInfo* FPressedCell = nullptr;
  // The splitter drag: the pointer's start and the page size then.
  bool FResizing = false;
  int FResizeStartX = 0;
  int FResizeStartSize = 0;
  int FRecalculating = 0;
};
