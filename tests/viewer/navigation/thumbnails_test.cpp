#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "tests/support/corpus.h"
#include "tests/support/render_agreement.h"
#include "tests/viewer/navigation/navigation_fixture.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/navigation/document_outline_list.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_pages.h"
#include "viewer/navigation/page_thumbnail_viewer.h"

namespace {

class Thumbnails : public ::testing::Test {
 protected:
  void Load(int pages) {
    FViewer.OptionsNavigationPane().SetVisible(true);
    ShowViewer(FViewer, 900, 700);
    FViewer.LoadFromFile(WriteNavigationFixture(FFolder, pages, false, {}));
    FViewer.OptionsNavigationPane().SetActivePage(apThumbnails);
    // The pane lays the page it shows out when its events run, as before
    // any click of a user.
    QCoreApplication::processEvents();
  }
  TdxPDFDocumentPageThumbnailViewer& View() {
    return FViewer.NavigationPane()->Thumbnails().ThumbnailViewer();
  }
  std::vector<int> VisiblePages() {
    std::vector<int> result;
    for (int i = 0; i < View().PageCount(); ++i)
      if (View().IsPageVisible(i)) result.push_back(i);
    return result;
  }
  // Every visible thumbnail has its bitmap, at its own width.
  bool VisibleRendered() {
    for (int i : VisiblePages()) {
      const TdxPDFDocumentViewerCacheItem* item = View().Renderer()->Storage().GetItem(i);
      if (!item || item->Bitmap.isNull() ||
          std::abs(item->Bitmap.width() - View().ImageBounds(i).width()) > 1)
        return false;
    }
    return !VisiblePages().empty();
  }

  QTemporaryDir FFolder;
  TdxPDFViewer FViewer;
};

TEST_F(Thumbnails, RenderedInTheBackgroundOnlyTheVisibleOnesKept) {
  Load(60);
  ASSERT_TRUE(View().isVisible());
  EXPECT_NE(dynamic_cast<TdxPDFDocumentPageThumbnailViewer::TRenderer*>(View().Renderer()),
            nullptr);
  EXPECT_EQ(View().ThumbnailSize(), 160);
  ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleRendered(); }, 20000));
  const std::vector<int> first = VisiblePages();
  ASSERT_LT(first.back(), 40);
  auto& storage = View().Renderer()->Storage();
  for (int i = 0; i < View().PageCount(); ++i)
    EXPECT_EQ(storage.IsWanted(i), View().IsPageVisible(i)) << i;
  EXPECT_EQ(storage.MainCount(), int(first.size()));
  // Scrolled to the end: the first pages leave the main store.
  View().verticalScrollBar()->setValue(View().verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleRendered(); }, 20000));
  EXPECT_FALSE(View().IsPageVisible(0));
  EXPECT_FALSE(storage.IsWanted(0));
  EXPECT_TRUE(storage.GetBitmap(0).isNull());
  EXPECT_EQ(storage.MainCount(), int(VisiblePages().size()));
}

// Scrolled far, the thumbnails give back the file's pages they read but
// none of the view's content: the view's page keeps its parsed commands.
TEST_F(Thumbnails, ScrolledFarTheyLeaveTheViewsPagesTheirContent) {
  // The view draws its first page before the thumbnails are shown: a
  // thumbnail that parsed a page first gives its commands back after it.
  ShowViewer(FViewer, 900, 700);
  FViewer.LoadFromFile(WriteNavigationFixture(FFolder, 60, false, {}));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !FViewer.Renderer()->Storage().GetBitmap(0).isNull(); }, 20000));
  TdxPDFPage* first = FViewer.Document()->Catalog()->Pages()->GetPage(0);
  auto parsed = [&] {
    RefPtr<TdxPDFPageData> data = first->LoadedPageData();
    return data && data->Commands();
  };
  ASSERT_TRUE(parsed());
  FViewer.OptionsNavigationPane().SetVisible(true);
  FViewer.OptionsNavigationPane().SetActivePage(apThumbnails);
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleRendered(); }, 20000));
  ASSERT_TRUE(parsed());
  auto* renderer = static_cast<TdxPDFDocumentViewerAsyncRenderer*>(View().Renderer());
  EXPECT_EQ(renderer->FarContentReleaseCount(), 0);
  View().verticalScrollBar()->setValue(View().verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return VisibleRendered() && renderer->FarContentReleaseCount() > 0 &&
               renderer->Service().PendingCount() == 0 && renderer->Service().ActiveCount() == 0;
      },
      20000));
  EXPECT_TRUE(parsed());
  EXPECT_FALSE(FViewer.Renderer()->Storage().GetBitmap(0).isNull());
}

TEST_F(Thumbnails, PixelsAgreeWithTheToolsRenderingAtTheirSize) {
  Load(4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleRendered(); }, 20000));
  for (int index : {0, 3}) {
    const QImage bitmap =
        View().Renderer()->Storage().GetBitmap(index).convertToFormat(QImage::Format_RGB32);
    RenderAgreement::TGrayImage ours;
    ours.Width = bitmap.width();
    ours.Height = bitmap.height();
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < bitmap.width(); ++x) {
        const QRgb pixel = bitmap.pixel(x, y);
        ours.Pixels.push_back(static_cast<uint8_t>(
            std::lround(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel))));
      }
    // The page is 200 points wide.
    const double dpi = bitmap.width() * 72.0 / 200;
    const RenderAgreement::TGrayImage tool =
        RenderAgreement::RenderWithTool(QV_TOOL_PATH, FViewer.Document()->LoadInfo().FileName,
                                        index + 1, dpi, FFolder.path().toStdString());
    ASSERT_FALSE(tool.IsEmpty()) << FViewer.Document()->LoadInfo().FileName << " dpi " << dpi;
    EXPECT_LE(RenderAgreement::BlockDifference(ours, tool), RenderAgreement::Tolerance)
        << "page " << index + 1 << " at " << bitmap.width() << " pixels";
  }
}

TEST_F(Thumbnails, SelectionFollowsTheViewerAndNeverOutlivesItsPages) {
  Load(12);
  FViewer.GoToPage(5, false);
  EXPECT_EQ(View().SelPageIndex(), 5);
  EXPECT_TRUE(View().IsPageSelected(5));
  EXPECT_TRUE(View().IsPageVisible(5));
  // A click on a thumbnail moves the viewer.
  View().EnsurePageVisible(1);
  QCoreApplication::processEvents();
  QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().ImageBounds(1).center());
  EXPECT_EQ(FViewer.CurrentPageIndex(), 1);
  // Shift+click selects the range from the anchor; Ctrl+click takes one out.
  View().EnsurePageVisible(3);
  QCoreApplication::processEvents();
  QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    View().ImageBounds(3).center());
  EXPECT_EQ(View().GetSelectedPageNumbers(), (std::vector<int>{2, 3, 4}));
  View().EnsurePageVisible(2);
  QCoreApplication::processEvents();
  QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::ControlModifier,
                    View().ImageBounds(2).center());
  EXPECT_EQ(View().GetSelectedPageNumbers(), (std::vector<int>{2, 4}));
  View().SetSelectedPages({8, 9, 10, 11});
  View().SaveSelection();
  // Pages deleted: no selected index is left beyond the new count.
  FViewer.Document()->Pages().Delete(std::vector<int>{11, 10, 9, 8, 7, 6});
  QCoreApplication::processEvents();
  EXPECT_EQ(View().PageCount(), 6);
  for (int index : View().SelectedPages()) EXPECT_LT(index, 6);
  View().RestoreSelection();
  for (int index : View().SelectedPages()) EXPECT_LT(index, 6);
  // A new document: size back to the minimum, nothing selected.
  View().SetThumbnailSize(400);
  FViewer.LoadFromFile(WriteNavigationFixture(FFolder, 3, false, {}, "other.pdf"));
  EXPECT_EQ(View().ThumbnailSize(), 160);
  EXPECT_EQ(View().PageCount(), 3);
}

TEST_F(Thumbnails, TurnWithTheView) {
  Load(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleRendered(); }, 20000));
  EXPECT_LT(View().ImageBounds(0).width(), View().ImageBounds(0).height());
  FViewer.RotateClockwise();
  EXPECT_GT(View().ImageBounds(0).width(), View().ImageBounds(0).height());
  // The bitmap of the old turn is not kept: the new one is landscape too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleRendered(); }, 20000));
  const QImage bitmap = View().Renderer()->Storage().GetBitmap(0);
  EXPECT_GT(bitmap.width(), bitmap.height());
}

// The thumbnails are made when the pane first shows them (a window's start
// does not pay for them), with the document and the turn the view has then.
TEST_F(Thumbnails, MadeWhenFirstShownWithTheViewsDocumentAndTurn) {
  FViewer.OptionsNavigationPane().SetVisible(true);
  ShowViewer(FViewer, 900, 700);
  FViewer.LoadFromFile(WriteNavigationFixture(FFolder, 3, false, {}));
  QCoreApplication::processEvents();
  TdxPDFViewerThumbnails& thumbnails = FViewer.NavigationPane()->Thumbnails();
  EXPECT_EQ(thumbnails.ThumbnailViewerIfMade(), nullptr);
  FViewer.RotateClockwise();
  EXPECT_EQ(thumbnails.ThumbnailViewerIfMade(), nullptr);
  FViewer.OptionsNavigationPane().SetActivePage(apThumbnails);
  QCoreApplication::processEvents();
  ASSERT_NE(thumbnails.ThumbnailViewerIfMade(), nullptr);
  EXPECT_TRUE(View().isVisible());
  EXPECT_EQ(View().PageCount(), 3);
  EXPECT_GT(View().ImageBounds(0).width(), View().ImageBounds(0).height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return VisibleRendered(); }, 20000));
  // Closed and opened again, the same ones show the next document.
  FViewer.LoadFromFile(WriteNavigationFixture(FFolder, 5, false, {}, "other.pdf"));
  FViewer.OptionsNavigationPane().SetActivePage(apThumbnails);
  QCoreApplication::processEvents();
  EXPECT_EQ(View().PageCount(), 5);
}

TEST(ThumbnailSize, ClampedAndStepped) {
  TdxPDFDocumentPageThumbnailViewer view;
  int changes = 0;
  view.OnThumbnailSizeChanged = [&] { ++changes; };
  view.SetThumbnailSize(100);
  EXPECT_EQ(view.ThumbnailSize(), 160);
  EXPECT_EQ(changes, 0);
  view.SetThumbnailSize(5000);
  EXPECT_EQ(view.ThumbnailSize(), 1000);
  view.SetThumbnailSize(1000);
  EXPECT_EQ(changes, 1);
}

// Bookmarks of real files: the destination page becomes current.
TEST(BookmarksCorpus, FollowingABookmarkMakesItsPageCurrent) {
  QV_REQUIRE_CORPUS();
  for (const char* name :
       {"qpdf/qpdf__page-labels-and-outlines.pdf", "qpdf/qpdf__outlines-split-11-20.pdf",
        "qpdf/qpdf__outlines-with-old-root-dests.pdf"}) {
    SCOPED_TRACE(name);
    TdxPDFViewer viewer;
    viewer.OptionsNavigationPane().SetVisible(true);
    ShowViewer(viewer, 900, 700);
    viewer.LoadFromFile(TestCorpus::Root() + "/" + name);
    TdxPDFViewerBookmarks& bookmarks = viewer.NavigationPane()->Bookmarks();
    TdxPDFDocumentOutlineList* list = viewer.Outlines();
    ASSERT_TRUE(list && !list->IsEmpty());
    QAbstractItemModel& model = *bookmarks.Tree().model();
    ASSERT_EQ(model.rowCount() > 0, true);
    int followed = 0;
    // Every node, each level read whole.
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty()) {
      const QModelIndex node = stack.back();
      stack.pop_back();
      while (model.canFetchMore(node)) model.fetchMore(node);
      for (int row = model.rowCount(node) - 1; row >= 0; --row)
        stack.push_back(model.index(row, 0, node));
      TdxPDFDocumentOutlineItem* item = bookmarks.Tree().ItemOf(node);
      const int page = list->PageNumber(item);
      if (page == 0) continue;
      // From another page, so that the move is seen.
      viewer.GoToPage(page == 1 ? viewer.PageCount() - 1 : 0, false);
      bookmarks.Tree().clearSelection();
      bookmarks.Tree().setCurrentIndex(node);
      bookmarks.GoToBookmark();
      EXPECT_EQ(viewer.CurrentPageIndex(), page - 1) << item->Title().toStdString();
      ++followed;
    }
    EXPECT_GT(followed, 0);
  }
}

}  // namespace
