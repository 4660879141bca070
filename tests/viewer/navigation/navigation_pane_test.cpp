#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include "pdf/document/document.h"
#include "pdf/document/model/bookmark.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/file_attachment.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/viewer/navigation/navigation_fixture.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/navigation/attachment_model.h"
#include "viewer/navigation/bookmark_model.h"
#include "viewer/navigation/document_outline_list.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_pages.h"
#include "viewer/navigation/navigation_pane_view_info.h"
#include "viewer/navigation/page_thumbnail_viewer.h"

namespace {

const std::vector<TEmbeddedFileSpec> ThreeFiles = {
    {"b.txt", "bbb", "the b file"}, {"A.pdf", "%PDF", ""}, {"a.doc", "doc", "lower a"}};

class NavigationPane : public ::testing::Test {
 protected:
  void Load(int pages, bool outline, const std::vector<TEmbeddedFileSpec>& files) {
    FViewer.OptionsNavigationPane().SetVisible(true);
    ShowViewer(FViewer, 900, 700);
    FViewer.LoadFromFile(WriteNavigationFixture(FFolder, pages, outline, files));
  }
  TdxPDFViewerNavigationPane& Pane() { return *FViewer.NavigationPane(); }
  void Press(TdxPDFViewerCellViewInfo* cell) {
    ASSERT_TRUE(cell && cell->IsVisible());
    QTest::mousePress(&Pane(), Qt::LeftButton, {}, cell->Bounds().center());
    QTest::mouseRelease(&Pane(), Qt::LeftButton, {}, cell->Bounds().center());
  }
  void ClickPageButton(TdxPDFViewerNavigationPanePage& page) {
    Press(Pane().ViewInfo()->PageButton(&page));
  }
  TdxPDFViewerNavigationPanePageViewInfo* ActiveView() {
    return Pane().ViewInfo()->PageViewInfo(Pane().ActivePage());
  }

  QTemporaryDir FFolder;
  TdxPDFViewer FViewer;
};

TEST_F(NavigationPane, StatesFollowTheButtonsAndTheOptions) {
  Load(12, true, ThreeFiles);
  TdxPDFViewerNavigationPane& pane = Pane();
  ASSERT_EQ(pane.VisiblePages().size(), 3u);
  EXPECT_EQ(pane.ActivePage(), nullptr);
  EXPECT_EQ(pane.ActivePageState(), wsMinimized);
  struct TStep {
    const char* Event;
    std::function<void()> Act;
    TdxPDFViewerNavigationPaneActivePage Active;
    TWindowState State;
  };
  auto maximize = [&] { Press(ActiveView()->MaximizeButton()); };
  auto minimize = [&] { Press(ActiveView()->MinimizeButton()); };
  const TStep steps[] = {
      {"thumbnails button", [&] { ClickPageButton(pane.Thumbnails()); }, apThumbnails, wsNormal},
      {"again", [&] { ClickPageButton(pane.Thumbnails()); }, apThumbnails, wsMinimized},
      {"again", [&] { ClickPageButton(pane.Thumbnails()); }, apThumbnails, wsNormal},
      {"maximise", maximize, apThumbnails, wsMaximized},
      {"active button", [&] { ClickPageButton(pane.Thumbnails()); }, apThumbnails, wsMinimized},
      {"again: back to maximised", [&] { ClickPageButton(pane.Thumbnails()); }, apThumbnails,
       wsMaximized},
      {"restore", maximize, apThumbnails, wsNormal},
      {"bookmarks button", [&] { ClickPageButton(pane.Bookmarks()); }, apBookmarks, wsNormal},
      {"minimise", minimize, apBookmarks, wsMinimized},
      {"attachments button", [&] { ClickPageButton(pane.Attachments()); }, apAttachments, wsNormal},
      {"attachments hidden",
       [&] { FViewer.OptionsNavigationPane().Attachments().SetVisible(bFalse); }, apNone,
       wsMinimized},
      {"a state without a page", [&] { pane.SetActivePageState(wsNormal); }, apNone, wsMinimized},
      {"options choose bookmarks",
       [&] { FViewer.OptionsNavigationPane().SetActivePage(apBookmarks); }, apBookmarks, wsNormal},
      {"options choose a hidden page",
       [&] { FViewer.OptionsNavigationPane().SetActivePage(apAttachments); }, apNone, wsMinimized},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Event);
    step.Act();
    EXPECT_EQ(pane.GetActivePageKind(), step.Active);
    EXPECT_EQ(pane.ActivePageState(), step.State);
    // The splitter only in the normal state; the document area gone only when maximised.
    EXPECT_EQ(pane.SplitterBounds().isEmpty(), step.State != wsNormal);
    EXPECT_EQ(FViewer.ClientBounds().width() <= 0, step.State == wsMaximized);
    const int strip = pane.ViewInfo()->StripWidth();
    if (step.State == wsMinimized) {
      EXPECT_EQ(pane.Width(), strip);
    } else if (step.State == wsNormal) {
      EXPECT_EQ(pane.Width(), strip + pane.PageSize());
    }
  }
  EXPECT_EQ(pane.VisiblePages().size(), 2u);
}

// Opening the thumbnails keeps the reader's place: the pane follows the view,
// never the other way round (its first selection used to send the view to page 1).
TEST_F(NavigationPane, ThumbnailsOpenAtTheViewsPageWithoutMovingIt) {
  Load(12, false, {});
  TdxPDFViewerThumbnails& thumbnails = Pane().Thumbnails();
  for (int page : {7, 4}) {
    FViewer.GoToPage(page, false);
    QCoreApplication::processEvents();
    ASSERT_EQ(FViewer.CurrentPageIndex(), page);
    ClickPageButton(thumbnails);
    QCoreApplication::processEvents();
    EXPECT_EQ(FViewer.CurrentPageIndex(), page);
    TdxPDFDocumentPageThumbnailViewer& view = thumbnails.ThumbnailViewer();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.SelPageIndex(), page);
    EXPECT_EQ(view.SelectedPages(), std::vector<int>{page});
    EXPECT_TRUE(view.IsPageVisible(page));
    // Closed again; the second round opens thumbnails already made.
    ClickPageButton(thumbnails);
    QCoreApplication::processEvents();
  }
}
TEST_F(NavigationPane, PagesShowAsTheDocumentAsks) {
  struct TCase {
    bool Outline;
    std::vector<TEmbeddedFileSpec> Files;
    std::vector<TdxPDFViewerNavigationPaneActivePage> Pages;
  };
  const TCase cases[] = {
      {false, {}, {apThumbnails}},
      {true, {}, {apThumbnails, apBookmarks}},
      {false, ThreeFiles, {apThumbnails, apAttachments}},
      {true, ThreeFiles, {apThumbnails, apBookmarks, apAttachments}},
  };
  int n = 0;
  for (const TCase& c : cases) {
    FViewer.OptionsNavigationPane().SetVisible(true);
    ShowViewer(FViewer, 900, 700);
    FViewer.LoadFromFile(WriteNavigationFixture(FFolder, 3, c.Outline, c.Files,
                                                "case" + std::to_string(n++) + ".pdf"));
    std::vector<TdxPDFViewerNavigationPaneActivePage> shown;
    for (auto* page : Pane().VisiblePages()) shown.push_back(page->Kind());
    EXPECT_EQ(shown, c.Pages) << "case " << n;
    EXPECT_TRUE(Pane().isVisible());
  }
  FViewer.Clear();
  EXPECT_FALSE(Pane().IsPaneVisible());
  EXPECT_EQ(FViewer.ClientBounds().width(), FViewer.viewport()->width());
}

TEST_F(NavigationPane, BookmarksAreATreeAndAClickGoesToThePage) {
  Load(12, true, {});
  TdxPDFViewerBookmarks& bookmarks = Pane().Bookmarks();
  ClickPageButton(bookmarks);
  TdxPDFViewerBookmarkTreeView& tree = bookmarks.Tree();
  QAbstractItemModel& model = *tree.model();
  auto node = [&](std::initializer_list<int> path) {
    QModelIndex index;
    for (int row : path) {
      if (model.canFetchMore(index)) model.fetchMore(index);
      index = model.index(row, 0, index);
    }
    return index;
  };
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(node({0}).data().toString(), "A");
  EXPECT_EQ(node({0, 0}).data().toString(), "A1");
  EXPECT_EQ(node({0, 0, 0}).data().toString(), "A1a");
  EXPECT_EQ(node({0, 1}).data().toString(), "A2");
  EXPECT_EQ(model.rowCount(node({0})), 2);
  const QModelIndex b = node({1});
  EXPECT_EQ(b.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_TRUE(b.data(Qt::FontRole).value<QFont>().bold() &&
              b.data(Qt::FontRole).value<QFont>().italic());
  EXPECT_FALSE(node({0}).data(Qt::FontRole).isValid());
  EXPECT_TRUE(tree.isVisible());
  // A click on B: page 8 becomes current.
  tree.scrollTo(b);
  QPoint point = tree.visualRect(b).center();
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, point);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(FViewer.CurrentPageIndex(), 7);
  // Pressing on one bookmark and releasing over another does nothing.
  const QModelIndex d = node({3});
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(d).center());
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(FViewer.CurrentPageIndex(), 7);
  // Enter on A2 (an /XYZ destination).
  tree.expandAll();
  tree.setCurrentIndex(node({0, 1}));
  QTest::keyClick(&tree, Qt::Key_Return);
  EXPECT_EQ(FViewer.CurrentPageIndex(), 5);
  // A right press selects the bookmark under it alone.
  const QModelIndex a1 = node({0, 0});
  QTest::mousePress(tree.viewport(), Qt::RightButton, {}, tree.visualRect(a1).center());
  QTest::mouseRelease(tree.viewport(), Qt::RightButton, {}, tree.visualRect(a1).center());
  EXPECT_EQ(tree.selectionModel()->selectedIndexes(), QModelIndexList{a1});
  EXPECT_EQ(tree.currentIndex(), a1);
  // The bookmark outside the document goes nowhere.
  tree.setCurrentIndex(node({2}));
  bookmarks.GoToBookmark();
  EXPECT_EQ(FViewer.CurrentPageIndex(), 5);
  // Hide after use minimises the pane.
  FViewer.OptionsNavigationPane().Bookmarks().SetHideAfterUse(true);
  tree.setCurrentIndex(node({0}));
  bookmarks.GoToBookmark();
  EXPECT_EQ(FViewer.CurrentPageIndex(), 1);
  EXPECT_EQ(Pane().ActivePageState(), wsMinimized);
}

TEST_F(NavigationPane, ExpandingAndTextSize) {
  Load(12, true, {});
  TdxPDFViewerBookmarks& bookmarks = Pane().Bookmarks();
  ClickPageButton(bookmarks);
  TdxPDFViewerBookmarkTreeView& tree = bookmarks.Tree();
  QAbstractItemModel& model = *tree.model();
  auto top = [&](int row) { return model.index(row, 0); };
  tree.collapseAll();
  EXPECT_FALSE(bookmarks.IsAnyBookmarkExpanded());
  bookmarks.ExpandCollapseTopLevelBookmarks();
  EXPECT_TRUE(tree.isExpanded(model.index(0, 0, top(0))));
  // One expanded branch anywhere: everything collapses.
  tree.collapseAll();
  tree.expand(top(3));
  EXPECT_TRUE(bookmarks.IsAnyBookmarkExpanded());
  bookmarks.ExpandCollapseTopLevelBookmarks();
  EXPECT_FALSE(bookmarks.IsAnyBookmarkExpanded());
  tree.setCurrentIndex(top(0));
  EXPECT_TRUE(bookmarks.CanExpandCurrentBookmark());
  bookmarks.ExpandCurrentBookmark();
  EXPECT_TRUE(tree.isExpanded(top(0)));
  EXPECT_FALSE(tree.isExpanded(model.index(0, 0, top(0))));
  EXPECT_FALSE(bookmarks.CanExpandCurrentBookmark());
  // A bookmark without children cannot be expanded.
  tree.setCurrentIndex(top(1));
  EXPECT_FALSE(bookmarks.CanExpandCurrentBookmark());
  const qreal base = FViewer.font().pointSizeF();
  FViewer.OptionsNavigationPane().Bookmarks().SetTextSize(btsLarge);
  EXPECT_EQ(tree.font().pointSizeF(), base + 4);
  FViewer.OptionsNavigationPane().Bookmarks().SetTextSize(btsMedium);
  EXPECT_EQ(tree.font().pointSizeF(), base + 2);
}

// A hundred thousand bookmarks, the first with 5,000 children: the
// window answers a timer at once after the load, the rows are made as they
// are shown (a batch past the view at most), and scrolling to the end of a
// level or of an opened node reads the next batch there.
TEST_F(NavigationPane, AHundredThousandBookmarksAreReadAsTheyAreShown) {
  FViewer.OptionsNavigationPane().SetVisible(true);
  ShowViewer(FViewer, 900, 700);
  const std::string path = WriteWideNavigationFixture(FFolder, 100000, 5000, 0);
  int64_t madeAtTheTimer = -1;
  QTimer::singleShot(
      0, [&] { madeAtTheTimer = FViewer.Outlines() ? FViewer.Outlines()->ItemsMade() : -2; });
  FViewer.LoadFromFile(path);
  TdxPDFViewerBookmarks& bookmarks = Pane().Bookmarks();
  ClickPageButton(bookmarks);
  TdxPDFViewerBookmarkTreeView& tree = bookmarks.Tree();
  QAbstractItemModel& model = *tree.model();
  QCoreApplication::processEvents();
  // The view asks for a batch more at each layout of an unfinished level.
  const int batch = TdxPDFViewerBookmarkModel::FetchCount;
  EXPECT_GE(madeAtTheTimer, 0);
  EXPECT_LE(madeAtTheTimer, 2 * batch);
  TdxPDFDocumentOutlineList& list = *FViewer.Outlines();
  EXPECT_LE(model.rowCount(), 2 * batch);
  // To the end, three times: more rows each time, a few batches at most.
  for (int i = 1; i <= 3; ++i) {
    const int before = model.rowCount();
    tree.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(model.rowCount(), before);
    EXPECT_LE(model.rowCount(), before + 2 * batch);
  }
  EXPECT_EQ(list.ItemsMade(), model.rowCount());
  const int top = model.rowCount();
  EXPECT_EQ(model.index(top - 1, 0).data().toString(), "Bookmark " + QString::number(top - 1));
  // The first bookmark is closed; opened, it shows its first children.
  tree.scrollToTop();
  const QModelIndex first = model.index(0, 0);
  EXPECT_TRUE(model.hasChildren(first));
  EXPECT_FALSE(tree.isExpanded(first));
  EXPECT_EQ(model.rowCount(first), 0);
  tree.expand(first);
  QCoreApplication::processEvents();
  EXPECT_GT(model.rowCount(first), 0);
  EXPECT_LE(model.rowCount(first), 3 * batch);
  // Scrolled to its last row made: more of its children.
  for (int i = 0; i < 2; ++i) {
    const int before = model.rowCount(first);
    tree.scrollTo(model.index(before - 1, 0, first), QAbstractItemView::PositionAtBottom);
    QCoreApplication::processEvents();
    EXPECT_GT(model.rowCount(first), before);
  }
  EXPECT_EQ(list.ItemsMade(), model.rowCount() + model.rowCount(first));
  EXPECT_LT(list.ItemsMade(), 20 * batch);
  // A click on a row far down still goes to its page.
  const QModelIndex row = model.index(top - 2, 0);
  tree.scrollTo(row);
  const QPoint point = tree.visualRect(row).center();
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, point);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(FViewer.CurrentPageIndex(), (top - 2) % 3);
}

TEST_F(NavigationPane, AttachmentsAreListedByOrdinalNameWithTheirHints) {
  Load(3, false, ThreeFiles);
  TdxPDFViewerAttachments& attachments = Pane().Attachments();
  TdxPDFViewerAttachmentFileList& list = attachments.FileList();
  QAbstractItemModel& model = *list.model();
  auto row = [&](int index) { return model.index(index, 0); };
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(row(0).data().toString(), "A.pdf");
  EXPECT_EQ(row(1).data().toString(), "a.doc");
  EXPECT_EQ(row(2).data().toString(), "b.txt");
  EXPECT_FALSE(row(0).data(Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(attachments.HasAttachments());
  list.setCurrentIndex(row(2));
  EXPECT_TRUE(attachments.HasAttachments());
  EXPECT_EQ(attachments.FocusedAttachment()->FileName(), "b.txt");
  const QStringList hint = row(2).data(Qt::ToolTipRole).toString().split('\n');
  ASSERT_EQ(hint.size(), 4);
  EXPECT_EQ(hint[0], "Name: b.txt");
  EXPECT_EQ(hint[1], "Description: the b file");
  EXPECT_TRUE(hint[2].startsWith("Modified: "));
  EXPECT_TRUE(hint[3].startsWith("Size: "));
  // Without a description: no such line.
  EXPECT_EQ(row(0).data(Qt::ToolTipRole).toString().split('\n').size(), 3);
}

// Ten thousand attachments: the list is read in parts with the window
// answering between them (a timer fires before the read ends), the page
// shows once it is read, and only the rows shown are asked for their
// caption, icon and hint.
TEST_F(NavigationPane, TenThousandAttachmentsAreReadInPartsAndListedAsTheyAreShown) {
  const int count = 10000;
  FViewer.OptionsNavigationPane().SetVisible(true);
  ShowViewer(FViewer, 900, 700);
  const std::string path = WriteWideNavigationFixture(FFolder, 0, 0, count);
  TdxPDFViewerAttachments& attachments = Pane().Attachments();
  TdxPDFViewerAttachmentFileList& list = attachments.FileList();
  QAbstractItemModel& model = *list.model();
  int ticks = 0, rowsAtTheFirstTick = -1;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (ticks++ == 0) rowsAtTheFirstTick = model.rowCount();
  });
  timer.start(0);
  FViewer.LoadFromFile(path);
  auto shows = [&] {
    const auto pages = Pane().VisiblePages();
    return std::find(pages.begin(), pages.end(), &attachments) != pages.end();
  };
  EXPECT_FALSE(shows());
  for (int i = 0; i < 1000 && model.rowCount() == 0; ++i) QCoreApplication::processEvents();
  timer.stop();
  EXPECT_EQ(rowsAtTheFirstTick, 0);
  EXPECT_GE(ticks, int(count / TdxPDFViewerAttachments::ReadPart) - 1);
  ASSERT_EQ(model.rowCount(), count);
  EXPECT_TRUE(shows());
  ClickPageButton(attachments);
  QCoreApplication::processEvents();
  const int shown = list.viewport()->height() / std::max(1, list.sizeHintForRow(0)) + 2;
  EXPECT_LE(list.Model().RowsAsked(), shown);
  // Sorted by name: the file's last is the list's first.
  EXPECT_EQ(model.index(0, 0).data().toString(), "file1000001.txt");
  list.setFocus();
  list.setCurrentIndex(model.index(0, 0));
  QTest::keyClick(&list, Qt::Key_End);
  QCoreApplication::processEvents();
  EXPECT_EQ(attachments.FocusedAttachment()->FileName(), "file1010000.txt");
  EXPECT_TRUE(attachments.HasAttachments());
  EXPECT_LE(list.Model().RowsAsked(), 3 * shown);
  // Another document while a read goes on: nothing of the first is listed.
  FViewer.LoadFromFile(path);
  FViewer.LoadFromFile(WriteNavigationFixture(FFolder, 3, false, ThreeFiles, "three.pdf"));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(NavigationPane, TheSplitterResizesMaximisesAndMinimises) {
  Load(3, false, {});
  ClickPageButton(Pane().Thumbnails());
  const int before = Pane().PageSize();
  auto drag = [&](int toX) {
    const QPoint start = Pane().SplitterBounds().center();
    QTest::mousePress(&Pane(), Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(toX, start.y()),
                     Pane().mapToGlobal(QPointF(toX, start.y())), Qt::LeftButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(&Pane(), &move);
    QTest::mouseRelease(&Pane(), Qt::LeftButton, {}, QPoint(toX, start.y()));
  };
  drag(Pane().SplitterBounds().center().x() + 100);
  EXPECT_EQ(Pane().PageSize(), before + 100);
  EXPECT_EQ(Pane().ActivePageState(), wsNormal);
  drag(FViewer.width() - 5);
  EXPECT_EQ(Pane().ActivePageState(), wsMaximized);
  Pane().Restore();
  drag(Pane().ButtonsBounds().right() + 5);
  EXPECT_EQ(Pane().ActivePageState(), wsMinimized);
}

}  // namespace

// The pane covers the scroll bars' ends it lies over, also once they come
// and go with the zoom: maximised, the document area and its scroll bars are
// gone, and the pane's restore button at the right end is not under one.
TEST_F(NavigationPane, ThePaneLiesOverTheScrollBarsInEveryState) {
  Load(12, false, {});
  // The scroll bars as the application has them.
  FViewer.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FViewer.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ClickPageButton(Pane().Thumbnails());
  auto paneAt = [&](QPoint point) {
    QWidget* hit = FViewer.childAt(point);
    return hit && (hit == &Pane() || Pane().isAncestorOf(hit));
  };
  for (int zoom : {100, 400, 100, 300}) {
    SCOPED_TRACE(zoom);
    FViewer.OptionsZoom()->SetZoomFactor(zoom);
    QCoreApplication::processEvents();
    ASSERT_TRUE(FViewer.verticalScrollBar()->isVisible());
    EXPECT_EQ(FViewer.horizontalScrollBar()->isVisible(), zoom > 100);
    // The strip's bottom end, where the horizontal scroll bar begins.
    EXPECT_TRUE(paneAt(QPoint(Pane().ViewInfo()->StripWidth() / 2, FViewer.height() - 3)));
    Press(ActiveView()->MaximizeButton());
    ASSERT_EQ(Pane().ActivePageState(), wsMaximized);
    QCoreApplication::processEvents();
    EXPECT_TRUE(paneAt(QPoint(FViewer.width() - 3, FViewer.height() / 2)));
    EXPECT_TRUE(paneAt(ActiveView()->MaximizeButton()->Bounds().center()));
    EXPECT_TRUE(paneAt(QPoint(FViewer.width() / 2, FViewer.height() - 3)));
    Press(ActiveView()->MaximizeButton());
    ASSERT_EQ(Pane().ActivePageState(), wsNormal);
    QCoreApplication::processEvents();
  }
}

TEST_F(NavigationPane, BookmarksShownFollowAnEditOfTheOutline) {
  // The tree shows part of a lazily read outline; an edit of the document
  // takes items out of it (a page deleted) or replaces it (bookmarks changed):
  // the rows shown never point at items that went.
  using TEdit = std::function<void(TdxPDFViewer&)>;
  const std::vector<std::pair<const char*, TEdit>> edits = {
      {"page delete", [](TdxPDFViewer& viewer) { viewer.Document()->Pages().Delete(0); }},
      {"bookmark delete",
       [](TdxPDFViewer& viewer) {
         TdxPDFBookmarkList& list = viewer.Document()->Catalog()->Bookmarks();
         list.Delete(0);
         viewer.Document()->Catalog()->GetOutlines();
       }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    FViewer.OptionsNavigationPane().SetVisible(true);
    ShowViewer(FViewer, 900, 700);
    FViewer.LoadFromFile(WriteWideNavigationFixture(FFolder, 1000, 600, 0));
    TdxPDFViewerBookmarks& bookmarks = Pane().Bookmarks();
    ClickPageButton(bookmarks);
    TdxPDFViewerBookmarkTreeView& tree = bookmarks.Tree();
    QAbstractItemModel& model = *tree.model();
    QCoreApplication::processEvents();
    tree.expand(model.index(0, 0));
    QCoreApplication::processEvents();
    ASSERT_GT(model.rowCount(model.index(0, 0)), 0);
    edit(FViewer);
    QCoreApplication::processEvents();
    // Bookmark 0 (page 1, with every child) is gone in both edits.
    ASSERT_GT(model.rowCount(), 0);
    EXPECT_EQ(model.index(0, 0).data().toString(), "Bookmark 1");
    for (int i = 0; i < 3; ++i) {
      tree.scrollToBottom();
      QCoreApplication::processEvents();
    }
    const QModelIndex first = model.index(0, 0);
    tree.expand(first);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.hasChildren(first));
    const int top = model.rowCount();
    const QString last = model.index(top - 1, 0).data().toString();
    // Rows stay in file order: no bookmark is skipped or shown twice.
    for (int row = 1; row < top; ++row)
      EXPECT_LT(model.index(row - 1, 0).data().toString().mid(9).toInt(),
                model.index(row, 0).data().toString().mid(9).toInt())
          << row << " " << last.toStdString();
    FViewer.Clear();
  }
}

// An attachment removed or renamed while the list shows it: the rows follow
// the document and never name an attachment that went.
TEST_F(NavigationPane, AttachmentsShownFollowAnEditOfTheList) {
  Load(3, false, ThreeFiles);
  TdxPDFViewerAttachments& attachments = Pane().Attachments();
  ClickPageButton(attachments);
  TdxPDFViewerAttachmentFileList& list = attachments.FileList();
  QAbstractItemModel& model = *list.model();
  // The list is read in parts, the window answering between them.
  auto readOn = [&] {
    for (int i = 0; i < 100 && model.rowCount() == 0; ++i) QCoreApplication::processEvents();
  };
  readOn();
  ASSERT_EQ(model.rowCount(), 3);
  list.setCurrentIndex(model.index(1, 0));
  TdxPDFFileAttachmentList& files = FViewer.Document()->Catalog()->FileAttachments();
  TdxPDFFileAttachment* doc = nullptr;
  for (int i = 0; i < files.Count(); ++i)
    if (files.Item(i)->FileName() == "a.doc") doc = files.Item(i);
  ASSERT_NE(doc, nullptr);
  files.Remove(doc);
  list.viewport()->repaint();
  readOn();
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(0, 0).data().toString(), "A.pdf");
  EXPECT_EQ(model.index(1, 0).data().toString(), "b.txt");
  EXPECT_FALSE(model.index(1, 0).data(Qt::ToolTipRole).toString().isEmpty());
  EXPECT_NE(attachments.FocusedAttachment(), doc);
}

// A file that does not declare its size: the hint, made as the pointer rests
// on the row, leaves the size out rather than decode the file on the spot
// (a gibibyte of zeros left the window without an answer for 7 s); once the
// file was read, the hint gives it.
TEST(AttachmentHint, GivesTheSizeOnlyWhenKnownWithoutDecoding) {
  QTemporaryDir folder;
  TPdfFileBuilder builder("1.7");
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names "
                    "[(big) 5 0 R] >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  builder.AddObject(5, "<< /Type /Filespec /F (big.bin) /EF << /F 6 0 R >> >>");
  builder.AddFlateStream(6, "/Type /EmbeddedFile", std::string(1 << 20, '\0'));
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const QString path = folder.filePath("big.pdf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(builder.Text()));
  file.close();
  TdxPDFDocument document;
  document.LoadFromFile(path.toStdString());
  TdxPDFFileAttachmentList& list = document.Catalog()->FileAttachments();
  ASSERT_EQ(list.Count(), 1);
  TdxPDFFileAttachment* big = list.Item(0);
  EXPECT_FALSE(TdxPDFViewerAttachments::HintText(*big).contains("Size: "));
  EXPECT_EQ(big->KnownSize(), -1);
  EXPECT_EQ(big->ReadData().size(), size_t(1) << 20);
  EXPECT_EQ(big->KnownSize(), 1 << 20);
  EXPECT_TRUE(TdxPDFViewerAttachments::HintText(*big).contains("Size: "));
}
