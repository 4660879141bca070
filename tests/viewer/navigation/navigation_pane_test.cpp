#include <gtest/gtest.h>

#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "pdf/document/document.h"
#include "pdf/document/model/file_attachment.h"
#include "tests/viewer/navigation/navigation_fixture.h"
#include "tests/viewer/pdf_viewer_test_support.h"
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
  QTreeWidget& tree = bookmarks.Tree();
  ASSERT_EQ(tree.topLevelItemCount(), 4);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "A");
  EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "A1");
  EXPECT_EQ(tree.topLevelItem(0)->child(0)->child(0)->text(0), "A1a");
  EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0), "A2");
  QTreeWidgetItem* b = tree.topLevelItem(1);
  EXPECT_EQ(b->foreground(0).color(), QColor(255, 0, 0));
  EXPECT_TRUE(b->font(0).bold() && b->font(0).italic());
  EXPECT_TRUE(tree.isVisible());
  // A click on B: page 8 becomes current.
  tree.scrollToItem(b);
  QPoint point = tree.visualItemRect(b).center();
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, point);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(FViewer.CurrentPageIndex(), 7);
  // Pressing on one bookmark and releasing over another does nothing.
  QTreeWidgetItem* d = tree.topLevelItem(3);
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(d).center());
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(FViewer.CurrentPageIndex(), 7);
  // Enter on A2 (an /XYZ destination).
  tree.expandAll();
  tree.setCurrentItem(tree.topLevelItem(0)->child(1));
  QTest::keyClick(&tree, Qt::Key_Return);
  EXPECT_EQ(FViewer.CurrentPageIndex(), 5);
  // The bookmark outside the document goes nowhere.
  tree.setCurrentItem(tree.topLevelItem(2));
  bookmarks.GoToBookmark();
  EXPECT_EQ(FViewer.CurrentPageIndex(), 5);
  // Hide after use minimises the pane.
  FViewer.OptionsNavigationPane().Bookmarks().SetHideAfterUse(true);
  tree.setCurrentItem(tree.topLevelItem(0));
  bookmarks.GoToBookmark();
  EXPECT_EQ(FViewer.CurrentPageIndex(), 1);
  EXPECT_EQ(Pane().ActivePageState(), wsMinimized);
}

TEST_F(NavigationPane, ExpandingAndTextSize) {
  Load(12, true, {});
  TdxPDFViewerBookmarks& bookmarks = Pane().Bookmarks();
  ClickPageButton(bookmarks);
  QTreeWidget& tree = bookmarks.Tree();
  tree.collapseAll();
  EXPECT_FALSE(bookmarks.IsAnyBookmarkExpanded());
  bookmarks.ExpandCollapseTopLevelBookmarks();
  EXPECT_TRUE(tree.topLevelItem(0)->child(0)->isExpanded());
  // One expanded branch anywhere: everything collapses.
  tree.collapseAll();
  tree.topLevelItem(3)->setExpanded(true);
  bookmarks.ExpandCollapseTopLevelBookmarks();
  EXPECT_FALSE(bookmarks.IsAnyBookmarkExpanded());
  tree.setCurrentItem(tree.topLevelItem(0));
  EXPECT_TRUE(bookmarks.CanExpandCurrentBookmark());
  bookmarks.ExpandCurrentBookmark();
  EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
  EXPECT_FALSE(tree.topLevelItem(0)->child(0)->isExpanded());
  EXPECT_FALSE(bookmarks.CanExpandCurrentBookmark());
  const qreal base = FViewer.font().pointSizeF();
  FViewer.OptionsNavigationPane().Bookmarks().SetTextSize(btsLarge);
  EXPECT_EQ(tree.font().pointSizeF(), base + 4);
  FViewer.OptionsNavigationPane().Bookmarks().SetTextSize(btsMedium);
  EXPECT_EQ(tree.font().pointSizeF(), base + 2);
}

TEST_F(NavigationPane, AttachmentsAreListedByOrdinalNameWithTheirHints) {
  Load(3, false, ThreeFiles);
  TdxPDFViewerAttachments& attachments = Pane().Attachments();
  QListWidget& list = attachments.FileList();
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.item(0)->text(), "A.pdf");
  EXPECT_EQ(list.item(1)->text(), "a.doc");
  EXPECT_EQ(list.item(2)->text(), "b.txt");
  EXPECT_FALSE(attachments.HasAttachments());
  list.setCurrentRow(2);
  EXPECT_TRUE(attachments.HasAttachments());
  EXPECT_EQ(attachments.FocusedAttachment()->FileName(), "b.txt");
  const QStringList hint = list.item(2)->toolTip().split('\n');
  ASSERT_EQ(hint.size(), 4);
  EXPECT_EQ(hint[0], "Name: b.txt");
  EXPECT_EQ(hint[1], "Description: the b file");
  EXPECT_TRUE(hint[2].startsWith("Modified: "));
  EXPECT_TRUE(hint[3].startsWith("Size: "));
  // Without a description: no such line.
  EXPECT_EQ(list.item(0)->toolTip().split('\n').size(), 3);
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
