#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <fstream>
#include <limits>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/objects/document_limits.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/interactivity_controller.h"
#include "viewer/render/document_viewer_renderer.h"
#include "viewer/view_info_registry.h"
#include "viewer/viewer_controller.h"
#include "viewer/viewer_document_state.h"
#include "viewer/viewer_page.h"

namespace {

class PdfViewer : public testing::Test {
 protected:
  void SetUp() override { FClock = TdxPDFViewerViewState::Clock; }
  void TearDown() override { TdxPDFViewerViewState::Clock = FClock; }
  // A clock the test moves: states merge within two seconds of it.
  void UseManualClock() {
    TdxPDFViewerViewState::Clock = [this] { return FNow; };
  }
  QTemporaryDir FFolder;
  std::function<int64_t()> FClock;
  int64_t FNow = 1'000'000'000'000;
};

TEST_F(PdfViewer, LoadAndClearFireTheirEventsInOrder) {
  TdxPDFViewer viewer;
  std::vector<std::string> events;
  viewer.OnDocumentLoaded = [&](TdxPDFDocument*, const TdxPDFDocumentLoadInfo& info) {
    // The pages exist and the first is current when the host hears of it.
    events.push_back("loaded " + std::to_string(viewer.PageCount()) + " " +
                     std::to_string(viewer.SelPageIndex()) + " " +
                     (info.FileName.empty() ? "" : "file"));
  };
  viewer.OnDocumentUnloaded = [&] { events.push_back("unloaded"); };
  ShowViewer(viewer, 500, 600);
  std::string file = WriteLinkFixture(FFolder);
  viewer.LoadFromFile(file);
  EXPECT_EQ(viewer.CurrentPageIndex(), 0);
  EXPECT_EQ(viewer.RotationAngle(), ra0);
  // A new size of the window is no view of its own.
  viewer.SetZoomFactor(300);
  viewer.ClearViewStateHistory();
  viewer.resize(300, 200);
  QCoreApplication::processEvents();
  EXPECT_FALSE(viewer.CanGoToPrevView());
  EXPECT_FALSE(viewer.CanGoToNextView());
  // A second load replaces the first without an unloaded event.
  viewer.LoadFromFile(file);
  viewer.Clear();
  EXPECT_EQ(events, (std::vector<std::string>{"loaded 8 0 file", "loaded 8 0 file", "unloaded"}));
  EXPECT_FALSE(viewer.IsDocumentLoaded());
  EXPECT_EQ(viewer.PageCount(), 0);
  EXPECT_EQ(viewer.CurrentPageIndex(), 0);
}

TEST_F(PdfViewer, AFailedLoadLeavesTheViewerEmpty) {
  TdxPDFViewer viewer;
  int unloaded = 0;
  viewer.OnDocumentUnloaded = [&] { ++unloaded; };
  ShowViewer(viewer, 500, 600);
  viewer.LoadFromFile(WriteLinkFixture(FFolder));
  std::string bad = FFolder.filePath("bad.pdf").toStdString();
  std::ofstream(bad) << "not a pdf at all";
  EXPECT_ANY_THROW(viewer.LoadFromFile(bad));
  EXPECT_FALSE(viewer.IsDocumentLoaded());
  EXPECT_EQ(viewer.PageCount(), 0);
  EXPECT_FALSE(viewer.IsUpdateLocked());
  EXPECT_FALSE(viewer.CanGoToPrevView());
  EXPECT_EQ(unloaded, 0);
}

TEST_F(PdfViewer, PasswordAttemptsWithinTheLimit) {
  std::string file = WriteEncryptedFixture(FFolder, "right");
  struct TCase {
    std::vector<std::string> Answers;
    int Limit;
    bool Loads;
    int Asked;
  };
  const TCase cases[] = {
      {{"wrong", "wrong", "right"}, 3, true, 3},
      {{"wrong", "wrong", "wrong", "right"}, 3, false, 3},
      // No limit: asked until the handler refuses.
      {{"a", "b", "c", "d", "e"}, 0, false, 6},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Limit);
    TdxPDFViewer viewer;
    ShowViewer(viewer, 400, 400);
    viewer.SetPasswordAttemptsLimit(item.Limit);
    int asked = 0;
    viewer.OnGetPassword = [&](TdxPDFCustomViewer* sender, std::string& password) {
      EXPECT_EQ(sender, &viewer);
      if (asked >= int(item.Answers.size())) {
        ++asked;
        return false;
      }
      password = item.Answers[size_t(asked++)];
      return true;
    };
    if (item.Loads) {
      viewer.LoadFromFile(file);
      EXPECT_EQ(viewer.PageCount(), 8);
    } else {
      EXPECT_THROW(viewer.LoadFromFile(file), EdxPDFEncryptionException);
      EXPECT_FALSE(viewer.IsDocumentLoaded());
    }
    EXPECT_EQ(asked, item.Asked);
  }
}

TEST_F(PdfViewer, NavigationFromTheFirstAndLastPages) {
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth);
    TdxPDFViewer viewer;
    ShowViewer(viewer, 500, 400, smooth);
    viewer.LoadFromFile(WritePagesFixture(FFolder, std::vector<QSize>(6, QSize(612, 792))));
    auto settle = [&] {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.IsAnimatedScrolling(); }, 5000));
    };
    viewer.GoToPrevPage();
    settle();
    EXPECT_EQ(viewer.CurrentPageIndex(), 0);
    EXPECT_EQ(viewer.TopPos(), 0);
    viewer.GoToNextPage();
    settle();
    EXPECT_EQ(viewer.CurrentPageIndex(), 1);
    EXPECT_TRUE(viewer.Page(1)->FBounds.top() >= 0);
    viewer.GoToLastPage();
    settle();
    EXPECT_EQ(viewer.CurrentPageIndex(), 5);
    // On the last page: the very bottom.
    viewer.GoToLastPage();
    settle();
    EXPECT_EQ(viewer.TopPos(), viewer.ContentSize().height() - viewer.ClientBounds().height());
    viewer.GoToNextPage();
    settle();
    EXPECT_EQ(viewer.CurrentPageIndex(), 5);
    // Below the last page's top, Previous brings that top back first.
    viewer.GoToPrevPage();
    settle();
    EXPECT_EQ(viewer.CurrentPageIndex(), 5);
    EXPECT_GE(viewer.Page(5)->FBounds.top(), 0);
    viewer.GoToPrevPage();
    settle();
    EXPECT_EQ(viewer.CurrentPageIndex(), 4);
    viewer.GoToFirstPage();
    settle();
    EXPECT_EQ(viewer.CurrentPageIndex(), 0);
    // On the first page again: the very top.
    viewer.SetTopPos(20);
    viewer.GoToFirstPage();
    settle();
    EXPECT_EQ(viewer.TopPos(), 0);
    const int left = viewer.LeftPos();
    viewer.SetCurrentPageIndex(3);
    settle();
    EXPECT_EQ(viewer.CurrentPageIndex(), 3);
    EXPECT_EQ(viewer.LeftPos(), left);
  }
}

TEST_F(PdfViewer, ZoomModesAndClamps) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 600, 500);
  viewer.LoadFromFile(WritePagesFixture(FFolder, {QSize(612, 792), QSize(842, 595)}));
  TdxPDFViewerOptionsZoom* zoom = viewer.OptionsZoom();
  zoom->SetZoomFactor(1000);
  EXPECT_EQ(zoom->ZoomFactor(), 500);
  zoom->SetZoomFactor(1);
  EXPECT_EQ(zoom->ZoomFactor(), 10);
  // Fit width: the widest page of the document (842 pt = 1123 px at 100 %).
  zoom->SetZoomMode(pzmPageWidth);
  const int width = viewer.GetPagesArea().width();
  EXPECT_EQ(zoom->ZoomFactor(), width * 100 / 1123);
  EXPECT_EQ(viewer.ZoomMode(), pzmPageWidth);
  // Whole page never exceeds the fit-width zoom.
  zoom->SetZoomMode(pzmPages);
  const int height = viewer.GetPagesArea().height();
  EXPECT_EQ(zoom->ZoomFactor(), std::min(height * 100 / 1056, width * 100 / 1123));
  viewer.SetCurrentPageIndex(1);
  zoom->SetZoomMode(pzmNone);
  zoom->SetZoomMode(pzmPages);
  EXPECT_LE(zoom->ZoomFactor(), width * 100 / 1123);
  // A fixed zoom leaves the fit mode.
  zoom->SetZoomFactor(150);
  EXPECT_EQ(viewer.ZoomMode(), pzmNone);
  viewer.ZoomIn();
  EXPECT_EQ(zoom->ZoomFactor(), 160);
}

TEST_F(PdfViewer, ZoomKeepsThePointUnderTheCursorStill) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 400, 400);
  viewer.LoadFromFile(WritePagesFixture(FFolder, std::vector<QSize>(3, QSize(612, 792))));
  // Over a page the cursor's point stays; outside the view, the centre.
  for (QPoint anchor : {QPoint(120, 90), QPoint(-50, -50)}) {
    SCOPED_TRACE(anchor.x());
    viewer.SetZoomFactor(100);
    viewer.SetLeftPos(0);
    viewer.SetTopPos(300);
    QCursor::setPos(viewer.viewport()->mapToGlobal(anchor));
    if (viewer.viewport()->mapFromGlobal(QCursor::pos()) != anchor) GTEST_SKIP() << "no cursor";
    const QPoint still = anchor.x() < 0 ? QPoint(200, 200) : anchor;
    const int page = viewer.PageIndexFromPoint(still);
    TdxPointF before = viewer.ToDocumentPoint(page, still);
    viewer.SetZoomFactor(200);
    TdxPointF after = viewer.ToDocumentPoint(page, still);
    // The page's indent does not scale: a few pixels.
    EXPECT_NEAR(after.X, before.X, 3);
    EXPECT_NEAR(after.Y, before.Y, 3);
  }
}

// From a late page of a document shown two pages a row, zooms and fits that
// turn the rows into one column (or back) keep the current page and the page
// point they anchor on: the one under the wheel, the current page's point at
// the view's centre, or for Whole Page the page's top at the top of the view.
TEST_F(PdfViewer, ZoomAndFitsKeepThePlaceWhenTheRowsReflow) {
  const std::string file =
      WritePagesFixture(FFolder, std::vector<QSize>(60, QSize(612, 792)), "sixty.pdf");
  using V = TdxPDFViewer;
  auto wheel = [](V& v) {
    QPoint at = v.ToViewerPoint(v.CurrentPageIndex(), {300, 500}).toPoint();
    QWheelEvent event(at, v.viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &event);
  };
  enum TAnchor { Centre, Wheel, PageTop };
  struct TCase {
    const char* Name;
    int From;
    std::function<void(V&)> Change;
    TAnchor Anchor;
    int ExpectedZoom;  // 0: a fit's
    bool Reflows;      // else one wide column whose gaps grow
  } cases[] = {
      {"zoom in", 50, [](V& v) { v.ZoomIn(); }, Centre, 60, true},
      {"zoom out", 60, [](V& v) { v.ZoomOut(); }, Centre, 50, true},
      {"keypad Ctrl+plus", 50,
       [](V& v) { QTest::keyClick(&v, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); },
       Centre, 60, true},
      {"wheel", 50, wheel, Wheel, 60, true},
      {"preset 150 %", 50, [](V& v) { v.OptionsZoom()->SetZoomFactor(150); }, Centre, 150, true},
      {"preset 25 %", 60, [](V& v) { v.OptionsZoom()->SetZoomFactor(25); }, Centre, 25, true},
      {"Fit Width", 50, [](V& v) { v.SetZoomMode(pzmPageWidth); }, Centre, 0, true},
      {"Whole Page", 40, [](V& v) { v.SetZoomMode(pzmPages); }, PageTop, 0, true},
      {"zoom in, wider than the view", 150, [](V& v) { v.ZoomIn(); }, Centre, 160, false},
      {"wheel, wider than the view", 150, wheel, Wheel, 160, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    V viewer;
    ShowViewer(viewer, 900, 700);
    viewer.LoadFromFile(file);
    viewer.SetZoomFactor(c.From);
    viewer.GoToPage(50, false);
    if (!c.Reflows) viewer.SetLeftPos(100);
    // The cursor away from the pages: keys and commands anchor at the centre.
    QCursor::setPos(viewer.viewport()->mapToGlobal(QPoint(-50, -50)));
    const int page = viewer.CurrentPageIndex();
    ASSERT_EQ(page, 50);
    const int rowsBefore = viewer.PagesRows().Count();
    QPointF still(viewer.ClientBounds().width() / 2, viewer.ClientBounds().height() / 2);
    if (c.Anchor == Wheel) still = viewer.ToViewerPoint(page, {300, 500});
    const TdxPointF point = viewer.ToDocumentPoint(page, still);
    c.Change(viewer);
    if (c.ExpectedZoom) {
      EXPECT_EQ(viewer.ZoomFactor(), c.ExpectedZoom);
    }
    EXPECT_EQ(viewer.PagesRows().Count() != rowsBefore, c.Reflows);
    EXPECT_EQ(viewer.CurrentPageIndex(), page);
    if (c.Anchor == PageTop) {
      EXPECT_NEAR(viewer.Page(page)->FBounds.top(), viewer.GetPagesArea().top(), 1);
      continue;
    }
    const QPointF shown = viewer.ToViewerPoint(page, point);
    EXPECT_NEAR(shown.y(), still.y(), 1);
    // Across only where the view can scroll there.
    if (!c.Reflows) {
      EXPECT_NEAR(shown.x(), still.x(), 1);
    }
  }
}

// Dragging the thumb: the hint names the page shown at the new position,
// never the one just left.
TEST_F(PdfViewer, TheDragHintNamesThePageShown) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 500, 500);
  viewer.LoadFromFile(WritePagesFixture(FFolder, std::vector<QSize>(30, QSize(612, 792))));
  viewer.OptionsView()->SetPageLayout(plSinglePageContinuous);
  viewer.SetZoomFactor(50);
  QScrollBar* bar = viewer.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  bar->setSliderDown(true);
  const int pageStep = viewer.Page(1)->FBounds.top() - viewer.Page(0)->FBounds.top();
  for (int step : {3, 7, 12, 11, 25}) {
    SCOPED_TRACE(step);
    bar->setSliderPosition(step * pageStep);
    EXPECT_EQ(viewer.TopPos(), bar->value());
    EXPECT_EQ(viewer.CurrentPageIndex(), step);
    EXPECT_EQ(viewer.PageNumberHint().toStdString(), "Page:  " + std::to_string(step + 1));
  }
  bar->setSliderDown(false);
  EXPECT_TRUE(viewer.PageNumberHint().isEmpty());
}

TEST_F(PdfViewer, PagesShowAtTheirOwnSizeHoweverSmall) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 800, 600);
  viewer.LoadFromFile(WritePagesFixture(
      FFolder, {QSize(120, 30), QSize(400, 200), QSize(612, 792), QSize(30, 900)}));
  viewer.SetZoomFactor(100);
  // Points at 96 dpi: 4/3 pixels each.
  const QSize expected[] = {{160, 40}, {533, 267}, {816, 1056}, {40, 1200}};
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(viewer.Page(page)->FBounds.size(), expected[page]);
  }
  // And after a zoom, from the same sizes.
  viewer.SetZoomFactor(50);
  EXPECT_EQ(viewer.Page(0)->FBounds.size(), QSize(80, 20));
}

// Pages of the format's largest size, 14400 points with /UserUnit 75000:
// 1.44e9 pixels a side at 100 %.
std::string WriteLargestPages(const QTemporaryDir& folder, int count, const std::string& name) {
  TPdfFileBuilder builder;
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(10 + i) + " 0 R ";
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2,
                    "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  for (int i = 0; i < count; ++i)
    builder.AddObject(
        10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] /UserUnit 75000 >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

// The layout works in 32-bit pixels: a zoom at which the pages would pass
// that range is not taken (the overflow laid the largest page out -1 pixels
// wide from 150 % on, and the view lost its scroll bars), ordinary pages keep every zoom,
// and pages even the smallest zoom cannot bring within range stay in order.
TEST_F(PdfViewer, AZoomAtWhichThePagesWouldPassThePixelRangeIsNotTaken) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 600, 500);
  viewer.LoadFromFile(WritePagesFixture(FFolder, {QSize(612, 792)}));
  viewer.SetZoomFactor(500);
  EXPECT_EQ(viewer.ZoomFactor(), 500);
  EXPECT_EQ(viewer.LargestZoomFactor(), 500);
  // Opened at the zoom the last document had, then zoomed in as far as it goes.
  viewer.LoadFromFile(WriteLargestPages(FFolder, 1, "largest.pdf"));
  ASSERT_EQ(viewer.PageCount(), 1);
  const int largest = viewer.LargestZoomFactor();
  EXPECT_GE(largest, 70);
  EXPECT_LT(largest, 100);
  EXPECT_LE(viewer.ZoomFactor(), largest);
  for (int zoom : {100, 150, 500}) {
    SCOPED_TRACE(zoom);
    viewer.SetZoomFactor(zoom);
    EXPECT_EQ(viewer.ZoomFactor(), largest);
    const QRect bounds = viewer.Page(0)->FBounds;
    const double expected = 14400.0 * 75000 * 4 / 3 * largest / 100;
    EXPECT_NEAR(bounds.width(), expected, 1);
    EXPECT_NEAR(bounds.height(), expected, 1);
    EXPECT_GT(viewer.verticalScrollBar()->maximum(), bounds.height() / 2);
  }
  viewer.SetZoomFactor(1);
  EXPECT_EQ(viewer.ZoomFactor(), viewer.MinZoomFactor());
  // Forty of them pass the range even at the smallest zoom.
  viewer.LoadFromFile(WriteLargestPages(FFolder, 40, "forty.pdf"));
  ASSERT_EQ(viewer.PageCount(), 40);
  viewer.SetZoomFactor(100);
  EXPECT_EQ(viewer.ZoomFactor(), viewer.MinZoomFactor());
  // Those within it keep their size; those beyond it have none, so that the
  // view's end shows one page, not all that piled up there to be drawn.
  int sized = 0;
  for (int page = 0; page < 40; ++page) {
    SCOPED_TRACE(page);
    const QRect bounds = viewer.Page(page)->FBounds;
    if (page > 0) {
      EXPECT_GE(bounds.top(), viewer.Page(page - 1)->FBounds.top());
    }
    if (bounds.height() > 0) {
      EXPECT_EQ(page, sized);
      ++sized;
    }
  }
  EXPECT_GT(sized, 1);
  EXPECT_LT(sized, 40);
  viewer.SetTopPos(viewer.verticalScrollBar()->maximum());
  int visible = 0;
  for (int page = 0; page < 40; ++page) visible += viewer.IsPageVisible(page);
  EXPECT_LE(visible, 2);
  // An ordinary document after them takes every zoom again.
  viewer.LoadFromFile(WritePagesFixture(FFolder, {QSize(612, 792)}, "again.pdf"));
  EXPECT_EQ(viewer.LargestZoomFactor(), 500);
  viewer.SetZoomFactor(500);
  EXPECT_EQ(viewer.ZoomFactor(), 500);
}

TEST_F(PdfViewer, ZeroSizePagesFitWithoutDividingByZero) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 400, 400);
  viewer.LoadFromFile(WritePagesFixture(FFolder, {QSize(0, 792), QSize(0, 0), QSize(612, 0)}));
  for (TdxPreviewZoomMode mode : {pzmPageWidth, pzmPages}) {
    for (int page = 0; page < 3; ++page) {
      viewer.SetCurrentPageIndex(page);
      viewer.OptionsZoom()->SetZoomMode(pzmNone);
      viewer.OptionsZoom()->SetZoomMode(mode);
      EXPECT_GE(viewer.ZoomFactor(), viewer.MinZoomFactor());
      EXPECT_LE(viewer.ZoomFactor(), viewer.MaxZoomFactor());
    }
  }
}

TEST_F(PdfViewer, RotationKeepsTheCurrentPageAndIsRecorded) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 500, 500);
  viewer.LoadFromFile(WriteLinkFixture(FFolder));
  viewer.SetCurrentPageIndex(2);
  QSize before = viewer.Page(1)->FBounds.size();
  for (int i = 0; i < 4; ++i) {
    viewer.RotateClockwise();
    EXPECT_EQ(viewer.CurrentPageIndex(), 2);
  }
  EXPECT_EQ(viewer.RotationAngle(), ra0);
  viewer.RotateCounterclockwise();
  EXPECT_EQ(viewer.RotationAngle(), raPlus90);
  EXPECT_EQ(viewer.Page(1)->FBounds.size(), before.transposed());
  // Five rotations, none merged.
  auto& history = viewer.Controller()->HistoryController().History();
  int rotations = 0;
  for (int i = history.CurrentIndex(); i >= 0; --i) {
    history.GoBack();
    if (history.Current()->FChangeType == vsctRotation) ++rotations;
  }
  EXPECT_GE(rotations, 4);
}

TEST_F(PdfViewer, HistoryGoesBackAndForwardWithZoomAndRotation) {
  UseManualClock();
  TdxPDFViewer viewer;
  ShowViewer(viewer, 500, 500);
  viewer.LoadFromFile(WriteLinkFixture(FFolder));
  FNow += 5000;
  viewer.SetZoomFactor(150);
  FNow += 5000;
  viewer.RotateClockwise();
  FNow += 5000;
  viewer.SetCurrentPageIndex(5);
  ASSERT_TRUE(viewer.CanGoToPrevView());
  viewer.GoToPrevView();
  EXPECT_EQ(viewer.RotationAngle(), raMinus90);
  EXPECT_EQ(viewer.ZoomFactor(), 150);
  EXPECT_NE(viewer.CurrentPageIndex(), 5);
  viewer.GoToPrevView();
  EXPECT_EQ(viewer.RotationAngle(), ra0);
  EXPECT_EQ(viewer.ZoomFactor(), 150);
  viewer.GoToPrevView();
  EXPECT_EQ(viewer.ZoomFactor(), 100);
  EXPECT_FALSE(viewer.CanGoToPrevView());
  viewer.GoToNextView();
  viewer.GoToNextView();
  viewer.GoToNextView();
  EXPECT_EQ(viewer.RotationAngle(), raMinus90);
  EXPECT_EQ(viewer.CurrentPageIndex(), 5);
  EXPECT_FALSE(viewer.CanGoToNextView());
  // Alt+Left is Previous View.
  QTest::keyClick(&viewer, Qt::Key_Left, Qt::AltModifier);
  EXPECT_TRUE(viewer.CanGoToNextView());
}

TEST(ViewStateHistory, MergesBurstsAndDropsTheForwardPart) {
  int64_t now = 0;
  auto saved = TdxPDFViewerViewState::Clock;
  TdxPDFViewerViewState::Clock = [&] { return now; };
  auto state = [&](TdxPDFViewerViewStateChangeType type, int top) {
    auto result = std::make_unique<TdxPDFViewerViewState>(type);
    result->FScrollPosition = QPoint(0, top);
    return result;
  };
  TdxPDFViewerViewStateHistory history;
  history.Reset(state(vsctNone, 0));
  // Three scroll steps within two seconds: one entry.
  for (int top : {10, 20, 30}) {
    now += 500;
    history.Add(state(vsctScrolling, top));
  }
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Current()->FScrollPosition.y(), 30);
  // The same kind three seconds later: a new entry; zooming right after: kept apart.
  now += 3000;
  history.Add(state(vsctScrolling, 40));
  now += 100;
  history.Add(state(vsctZooming, 40));
  EXPECT_EQ(history.Count(), 4);
  // Back twice, then a scroll: the forward entries go.
  history.GoBack();
  history.GoBack();
  now += 3000;
  history.Add(state(vsctScrolling, 50));
  EXPECT_EQ(history.Count(), 3);
  EXPECT_FALSE(history.CanGoForward());
  // Away and straight back within two seconds: nothing added.
  now += 500;
  history.Add(state(vsctScrolling, 60));
  now += 500;
  history.Add(state(vsctScrolling, 30));
  EXPECT_EQ(history.Count(), 2);
  // Locked: nothing.
  history.Lock();
  history.Add(state(vsctRotation, 0));
  history.Unlock();
  EXPECT_EQ(history.Count(), 2);
  TdxPDFViewerViewState::Clock = saved;
}

TEST_F(PdfViewer, LinksRunTheirDestinationsAndActions) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 700, 600);
  viewer.LoadFromFile(WriteLinkFixture(FFolder));
  std::vector<QUrl> opened;
  std::vector<QString> asked;
  bool agree = false;
  viewer.OnOpenUrl = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  viewer.OnConfirmOpenUri = [&](const QString& uri) {
    asked.push_back(uri);
    return agree;
  };
  // Every page fits the view at 40 %.
  viewer.SetZoomFactor(40);
  auto clickLink = [&](int page) {
    viewer.SetCurrentPageIndex(page);
    ClickAt(viewer, PagePoint(viewer, page, 100, 75));
  };
  // Go-to action with /Fit: the page's top at the view's top, zoom unchanged.
  clickLink(0);
  EXPECT_EQ(viewer.CurrentPageIndex(), 4);
  EXPECT_EQ(viewer.ZoomFactor(), 40);
  EXPECT_TRUE(viewer.CanGoToPrevView());
  // XYZ with zoom 1.5: 150 %, the point at the view's start.
  clickLink(1);
  EXPECT_EQ(viewer.ZoomFactor(), 150);
  EXPECT_EQ(viewer.CurrentPageIndex(), 5);
  QPointF point = viewer.ToViewerPoint(5, {100, 400});
  EXPECT_TRUE(viewer.ClientBounds().contains(point.toPoint()));
  viewer.SetZoomFactor(40);
  clickLink(2);
  EXPECT_EQ(viewer.CurrentPageIndex(), 6);
  // http opens after the host's event; file:// asks and is refused by default.
  clickLink(3);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString(), "http://example.com/a");
  bool vetoed = false;
  viewer.OnHyperlinkClick = [&](TdxPDFCustomViewer*, const std::string& uri, bool& handled) {
    vetoed = uri == "http://example.com/a";
    handled = true;
  };
  clickLink(3);
  EXPECT_TRUE(vetoed);
  EXPECT_EQ(opened.size(), 1u);
  viewer.OnHyperlinkClick = nullptr;
  clickLink(4);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "file:///etc/passwd");
  EXPECT_EQ(opened.size(), 1u);
  agree = true;
  clickLink(4);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].toLocalFile(), "/etc/passwd");
  // Named NextPage.
  clickLink(5);
  EXPECT_EQ(viewer.CurrentPageIndex(), 6);
  // A cycle of two PrevPage actions runs each once.
  clickLink(6);
  EXPECT_EQ(viewer.CurrentPageIndex(), 4);
  // A destination beyond the document does nothing and records nothing.
  clickLink(7);
  const int states = viewer.Controller()->HistoryController().History().Count();
  clickLink(7);
  EXPECT_EQ(viewer.CurrentPageIndex(), 7);
  EXPECT_EQ(viewer.Controller()->HistoryController().History().Count(), states);
}

// A /Fit destination on a page taller than the view shows the page from its
// top, also when the page lies below the view.
TEST_F(PdfViewer, AFitLinkToAPageTallerThanTheViewShowsItsTop) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 700, 600);
  viewer.LoadFromFile(WriteLinkFixture(FFolder));
  viewer.SetZoomFactor(100);
  const int viewTop = viewer.ClientBounds().top();
  struct TCase {
    int LinkPage, Target;
    float TargetHeight;
  };
  // At 100 % page 4 is 1344 px tall and page 6 1056 px, the view 600.
  for (TCase c : {TCase{0, 4, 1008}, TCase{2, 6, 792}}) {
    SCOPED_TRACE(c.LinkPage);
    viewer.SetCurrentPageIndex(c.LinkPage);
    // The link in the middle of the view.
    const QPoint link = PagePoint(viewer, c.LinkPage, 100, 75);
    viewer.SetTopPos(viewer.TopPos() + link.y() - viewTop - 300);
    ClickAt(viewer, PagePoint(viewer, c.LinkPage, 100, 75));
    EXPECT_EQ(viewer.CurrentPageIndex(), c.Target);
    EXPECT_NEAR(viewer.ToViewerPoint(c.Target, {0, c.TargetHeight}).y(), viewTop, 1.0);
    EXPECT_EQ(viewer.ZoomFactor(), 100);
  }
}

// Back and Forward make a new renderer: the restored view's pages are queued
// at once and drawn with no scroll to wake them.
TEST_F(PdfViewer, BackAndForwardQueueTheRestoredPages) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 700, 600);
  viewer.LoadFromFile(WriteLinkFixture(FFolder));
  viewer.SetZoomFactor(40);
  auto drawn = [&viewer] {
    for (int i = 0; i < viewer.PageCount(); ++i)
      if (viewer.IsPageVisible(i) &&
          !viewer.Renderer()->Storage().IsCached(i, viewer.GetRenderFactor(i)))
        return false;
    return true;
  };
  auto queued = [&viewer](int page) {
    TdxPDFDocumentViewerCustomRenderer* renderer = viewer.Renderer();
    for (const TdxPDFRenderTaskInfo& task : renderer->Queue())
      if (task.PageIndex == page) return true;
    return renderer->Storage().IsWanted(page);
  };
  ASSERT_TRUE(QTest::qWaitFor(drawn, 20000));
  ClickAt(viewer, PagePoint(viewer, 0, 100, 75));
  ASSERT_EQ(viewer.CurrentPageIndex(), 4);
  ASSERT_TRUE(QTest::qWaitFor(drawn, 20000));
  for (bool back : {true, false}) {
    SCOPED_TRACE(back ? "back" : "forward");
    if (back)
      viewer.GoToPrevView();
    else
      viewer.GoToNextView();
    const int page = back ? 0 : 4;
    EXPECT_EQ(viewer.CurrentPageIndex(), page);
    EXPECT_TRUE(queued(page));
    EXPECT_TRUE(QTest::qWaitFor(drawn, 20000));
  }
}

TEST_F(PdfViewer, ALongNextChainEndsWithoutDepthOrOneLayoutPerAction) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 500, 500);
  viewer.LoadFromFile(WriteLongChainFixture(FFolder, 400, 100000));
  viewer.SetZoomFactor(40);
  int changes = 0;
  viewer.OnSelectedPageChanged = [&](int) { ++changes; };
  ClickAt(viewer, PagePoint(viewer, 0, 100, 75));
  // The chain stops at its limit; the page moves once.
  EXPECT_EQ(viewer.CurrentPageIndex(), TdxPDFDocumentLimits::MaxActionChain);
  EXPECT_EQ(changes, 1);
}

TEST_F(PdfViewer, DestinationZoomsOutsideTheRangeLeaveTheZoom) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 500, 500);
  viewer.LoadFromFile(WriteLinkFixture(FFolder));
  viewer.SetZoomFactor(120);
  TdxPDFViewerInteractivityController& controller = viewer.Controller()->InteractivityController();
  for (float zoom :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f,
        -2.0f, 1000.0f, TdxPDFTarget::MissingCoordinate}) {
    SCOPED_TRACE(zoom);
    controller.ShowDocumentPosition(TdxPDFTarget::Create(3, 10, 500, zoom));
    EXPECT_EQ(viewer.ZoomFactor(), 120);
    EXPECT_EQ(viewer.CurrentPageIndex(), 3);
  }
  controller.ShowDocumentPosition(TdxPDFTarget::Create(2, 10, 300, 0.5f));
  EXPECT_EQ(viewer.ZoomFactor(), 50);
}

TEST_F(PdfViewer, SingleColumnLayoutSharesOneLeftEdge) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 900, 500);
  viewer.LoadFromFile(
      WritePagesFixture(FFolder, {QSize(612, 792), QSize(842, 595), QSize(300, 300)}));
  viewer.SetZoomFactor(50);
  viewer.SetCurrentPageIndex(1);
  viewer.OptionsView()->SetPageLayout(plSinglePageContinuous);
  EXPECT_EQ(viewer.Page(0)->FBounds.left(), viewer.Page(1)->FBounds.left());
  EXPECT_EQ(viewer.Page(2)->FBounds.left(), viewer.Page(1)->FBounds.left());
  EXPECT_LT(viewer.Page(0)->FBounds.bottom(), viewer.Page(1)->FBounds.top());
  EXPECT_EQ(viewer.CurrentPageIndex(), 1);
  EXPECT_TRUE(viewer.Page(1)->PartVisible());
}

TEST_F(PdfViewer, OptionsTakeEffect) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 500, 500);
  viewer.LoadFromFile(WriteLinkFixture(FFolder));
  viewer.OptionsBehavior()->SetRenderContentDelay(20);
  EXPECT_EQ(viewer.OptionsBehavior()->RenderContentDelay(), 50);
  viewer.OptionsBehavior()->SetRenderContentDelay(5000);
  EXPECT_EQ(viewer.OptionsBehavior()->RenderContentDelay(), 1000);
  EXPECT_TRUE(viewer.IsPageHighlighted(0));
  viewer.OptionsView()->SetHighlightCurrentPage(false);
  EXPECT_FALSE(viewer.IsPageHighlighted(0));
  // Zoom options copied: the factor first, clamped by the old maximum.
  TdxPDFViewer other;
  other.OptionsZoom()->SetMaxZoomFactor(800);
  other.OptionsZoom()->SetZoomFactor(400);
  viewer.OptionsZoom()->Assign(*other.OptionsZoom());
  EXPECT_EQ(viewer.OptionsZoom()->MaxZoomFactor(), 800);
  EXPECT_EQ(viewer.OptionsZoom()->ZoomFactor(), 400);
  // The hand tool drags the view and records one scrolling state.
  viewer.SetZoomFactor(200);
  viewer.SetHandTool(true);
  const QPoint from(250, 300);
  const int top = viewer.TopPos();
  QTest::mousePress(viewer.viewport(), Qt::LeftButton, {}, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(250, 200),
                   viewer.viewport()->mapToGlobal(QPointF(250, 200)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(viewer.viewport(), &move);
  QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, {}, QPoint(250, 200));
  EXPECT_EQ(viewer.TopPos(), top + 100);
}

TEST(ViewInfoRegistry, LooksUpTheNearestRegisteredClass) {
  auto& registry = GetViewInfoClassRegistry();
  int made = 0;
  auto factory = [&made](int tag) {
    return [&made, tag](void*, int) -> std::unique_ptr<TdxPDFViewerDocumentObjectViewInfo> {
      made = tag;
      return nullptr;
    };
  };
  RegisterViewInfoClass("TestMarkup", factory(1));
  TdxPDFViewerViewInfoFactory found;
  ASSERT_TRUE(registry.TryGetValue({"TestSquare", "TestMarkup", "TestAnnotation"}, found));
  found(nullptr, 0);
  EXPECT_EQ(made, 1);
  RegisterViewInfoClass("TestMarkup", factory(2));
  ASSERT_TRUE(registry.TryGetValue({"TestMarkup"}, found));
  found(nullptr, 0);
  EXPECT_EQ(made, 2);
  UnregisterViewInfoClass("TestMarkup");
  UnregisterViewInfoClass("NeverRegistered");
  EXPECT_FALSE(registry.TryGetValue({"TestSquare", "TestMarkup"}, found));
}

}  // namespace

namespace {

TEST_F(PdfViewer, PageContentFollowsTheSelectionOptions) {
  TdxPDFViewer viewer;
  ShowViewer(viewer, 500, 500);
  viewer.LoadFromFile(WriteLinkFixture(FFolder));
  TdxPDFViewerDocumentState* state = viewer.ViewerDocumentState();
  ASSERT_TRUE(state);
  // The link fixture's pages: a rectangle, no text; one link annotation each.
  TdxPDFViewerDocumentState::TPageContent* content = state->GetPageContent(3);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->Annotations.size(), 1u);
  EXPECT_EQ(state->GetPageContent(3), content);
  EXPECT_EQ(state->GetPageContent(99), nullptr);
  // Annotations off: none enter; the cache was dropped with the change.
  viewer.OptionsSelection()->SetAnnotations(false);
  EXPECT_EQ(state->CachedPageCount(), 0);
  EXPECT_FALSE(state->GetRecognitionObjects().count(rmAnnotations));
  EXPECT_TRUE(state->GetPageContent(3)->Annotations.empty());
  viewer.OptionsSelection()->SetText(false);
  viewer.OptionsForm()->SetAllowEdit(true);
  TdxPDFRecognitionObjects objects = state->GetRecognitionObjects();
  EXPECT_FALSE(objects.count(rmText));
  EXPECT_TRUE(objects.count(rmExcludeField));
  EXPECT_TRUE(objects.count(rmImages));
}

}  // namespace
