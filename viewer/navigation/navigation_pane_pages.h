#pragma once

#include <QHash>
#include <QIcon>
#include <QListView>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <chrono>
#include <memory>
#include <vector>

#include "viewer/navigation/navigation_pane_page.h"

class QSlider;
class TdxPDFDocumentOutlineItem;
class TdxPDFDocumentOutlineList;
class TdxPDFDocumentPageThumbnailViewer;
class TdxPDFViewerAttachmentModel;
class TdxPDFViewerBookmarkModel;
class TdxPDFFileAttachment;
class TdxPDFViewerBookmarks;
class TdxPDFViewerAttachments;

// The page thumbnails, kept in step with the viewer's page both ways, with
// a size track bar and commands to print and rotate the selected pages.
class TdxPDFViewerThumbnails : public TdxPDFViewerNavigationPanePage {
 public:
  explicit TdxPDFViewerThumbnails(TdxPDFViewerNavigationPane* pane);
  ~TdxPDFViewerThumbnails() override;

  TdxPDFViewerNavigationPaneActivePage Kind() const override { return apThumbnails; }
  QString GetCaption() const override;
  TdxPDFViewerOptionsNavigationPage& Options() const override;
  // Visible unless switched off: it shows any document.
  bool IsVisible() const override;
  bool IsEmpty() const override { return false; }
  void Clear() override;
  void Populate() override;
  QWidget* Control() const override;
  void SetControlBounds(const QRect& rect) override;
  void CreateToolBarCells(TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar) override;
  void ToolBarLaidOut(const QRect& freeArea) override;
  std::unique_ptr<TdxPDFViewerCustomPopupMenu> CreateOptionsMenu() const override;

  // The controls are made when first shown or asked for: most sessions never
  // open the pane, and a thumbnail view costs the window's start-up time.
  TdxPDFDocumentPageThumbnailViewer& ThumbnailViewer() const;
  QSlider& SizeTrackBar() const;
  // Null until made.
  TdxPDFDocumentPageThumbnailViewer* ThumbnailViewerIfMade() const { return FViewer; }
  void EnlargePageThumbnails();
  void ReducePageThumbnails();
  bool CanEnlargePageThumbnails() const;
  bool CanReducePageThumbnails() const;
  // Prints exactly the selected pages, when printing is possible.
  void PrintPages();
  // The rotate-pages dialog with the selected pages; the selection stays.
  void RotatePages();
  // Selects the viewer's current page (the thumbnails visible, no animated scroll).
  void SyncWithCurrentPage();

 protected:
  QIcon DefaultGlyph() const override;

 private:
  // The thumbnails' selection event: the viewer follows.
  void ThumbnailSelected(int index);
  void MakeControls() const;

  std::unique_ptr<TdxPDFViewerOptionsNavigationPage> FOptions;
  mutable TdxPDFDocumentPageThumbnailViewer* FViewer = nullptr;
  mutable QSlider* FSizeTrackBar = nullptr;
  int FLockCount = 0;
};

// The outline as a tree; a click or Enter on a bookmark goes to it. The rows
// are a model over the outline, read as they are shown.
class TdxPDFViewerBookmarkTreeView : public QTreeView {
 public:
  explicit TdxPDFViewerBookmarkTreeView(TdxPDFViewerBookmarks* page);
  TdxPDFViewerBookmarkModel& Model() const { return *FModel; }
  // The outline item of a node, or null.
  TdxPDFDocumentOutlineItem* ItemOf(const QModelIndex& node) const;
  bool IsSelected(const QModelIndex& node) const;
  // Reads more rows where the last row shown ends what its parent has made;
  // the view itself asks only for more top-level rows.
  void FetchWhereShown();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The node's own rectangle holds the point (not its expand arrow).
  bool OnNode(const QModelIndex& node, const QPoint& point) const;
  void ScheduleFetch();

  TdxPDFViewerBookmarks* FPage;
  TdxPDFViewerBookmarkModel* FModel;
  QPersistentModelIndex FPressedNode;
  bool FFetchScheduled = false;
};

class TdxPDFViewerBookmarks : public TdxPDFViewerNavigationPanePage {
 public:
  explicit TdxPDFViewerBookmarks(TdxPDFViewerNavigationPane* pane);
  ~TdxPDFViewerBookmarks() override;

  TdxPDFViewerNavigationPaneActivePage Kind() const override { return apBookmarks; }
  QString GetCaption() const override;
  TdxPDFViewerOptionsNavigationPage& Options() const override;
  TdxPDFViewerOptionsBookmarks& BookmarksOptions() const { return *FOptions; }
  bool IsEmpty() const override;
  void Clear() override;
  void Populate() override;
  QWidget* Control() const override;
  void CreateToolBarCells(TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar) override;
  std::unique_ptr<TdxPDFViewerCustomPopupMenu> CreateOptionsMenu() const override;
  void UpdateTextSize() override;

  TdxPDFViewerBookmarkTreeView& Tree() const { return *FTree; }
  void GoToBookmark();
  void ExpandCurrentBookmark();
  void ExpandCollapseTopLevelBookmarks();
  void PrintPages();
  void PrintSections();
  bool CanExpandCurrentBookmark() const;
  bool HasSelection() const;
  bool IsAnyBookmarkExpanded() const;

 protected:
  QIcon DefaultGlyph() const override;

 private:
  void Print(bool sections);
  std::vector<TdxPDFDocumentOutlineItem*> SelectedItems() const;

  std::unique_ptr<TdxPDFViewerOptionsBookmarks> FOptions;
  TdxPDFViewerBookmarkTreeView* FTree;
};

// The attachments in file-name order (ordinal, case-sensitive), with the
// desktop's icon for each type and a hint of name, description, date, size.
class TdxPDFViewerAttachmentFileList : public QListView {
 public:
  explicit TdxPDFViewerAttachmentFileList(TdxPDFViewerAttachments* page);
  TdxPDFViewerAttachmentModel& Model() const { return *FModel; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TdxPDFViewerAttachments* FPage;
  TdxPDFViewerAttachmentModel* FModel;
};

class TdxPDFViewerAttachments : public TdxPDFViewerNavigationPanePage {
 public:
  explicit TdxPDFViewerAttachments(TdxPDFViewerNavigationPane* pane);
  ~TdxPDFViewerAttachments() override;

  TdxPDFViewerNavigationPaneActivePage Kind() const override { return apAttachments; }
  QString GetCaption() const override;
  TdxPDFViewerOptionsNavigationPage& Options() const override;
  bool IsEmpty() const override;
  void Clear() override;
  void Populate() override;
  QWidget* Control() const override;
  void CreateToolBarCells(TdxPDFViewerNavigationPaneToolBarViewInfo& toolBar) override;

  TdxPDFViewerAttachmentFileList& FileList() const { return *FList; }
  // The listed attachments in their order.
  const std::vector<TdxPDFFileAttachment*>& Items() const;
  TdxPDFFileAttachment* FocusedAttachment() const;
  // An item is focused: opening and saving are possible.
  bool HasAttachments() const { return FocusedAttachment() != nullptr; }
  void OpenAttachment();
  void SaveAttachment();
  // The lines of an attachment's hint.
  static QString HintText(const TdxPDFFileAttachment& attachment);
  // The icon of the file name's type, made once a type.
  QIcon IconFor(const QString& fileName);
  // Tree entries, pages and page annotations read between two answers of the
  // window: at most ReadPart, in steps of ReadStep for about ReadSlice (a
  // page's annotations looked at while a drawing thread parses them cost
  // more each).
  static constexpr size_t ReadPart = 2000;
  static constexpr size_t ReadStep = 100;
  static constexpr std::chrono::milliseconds ReadSlice{10};

 protected:
  QIcon DefaultGlyph() const override;

 private:
  // Reads the next part of the document's list, the rest later; the rows
  // once all is read (they are sorted by name).
  void ReadOn(int reading, bool later);

  std::unique_ptr<TdxPDFViewerOptionsNavigationPage> FOptions;
  TdxPDFViewerAttachmentFileList* FList;
  QHash<QString, QIcon> FIcons;
  // Counts the reads started: a part of an ended one does nothing.
  int FReading = 0;
};
