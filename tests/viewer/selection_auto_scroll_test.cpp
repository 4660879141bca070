#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>

#include "tests/support/pdf_file_builder.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/document_hit_test.h"
#include "viewer/selection_auto_scroll.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"

namespace {

// Pages of 400 x 400 in Helvetica 10, each with the lines "pageN one two"
// at y 350 and "pageN three four" at y 330.
std::string WriteBook(const QTemporaryDir& folder, int pageCount) {
  TPdfFileBuilder builder;
  std::string kids;
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) +
                           " /MediaBox [0 0 400 400] >>");
  builder.AddObject(
      3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int i = 0; i < pageCount; ++i) {
    const std::string name = "page" + std::to_string(i + 1);
    builder.AddObject(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /Contents " +
                                      std::to_string(11 + 2 * i) +
                                      " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    builder.AddStream(11 + 2 * i, "",
                      "BT /F1 10 Tf 20 350 Td (" + name + " one two) Tj 0 -20 Td (" + name +
                          " three four) Tj ET\n");
  }
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath("book.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

class SelectionAutoScroll : public testing::Test {
 protected:
  void SetUp() override {
    ShowViewer(FViewer, 500, 400);
    FViewer.LoadFromFile(WriteBook(FFolder, 8));
    FViewer.OptionsView()->SetPageLayout(plSinglePageContinuous);
    FViewer.SetZoomFactor(100);
    FViewer.StopZooming();
    QCoreApplication::processEvents();
  }
  TdxPDFViewerSelectionController& Controller() {
    return *FViewer.Controller()->SelectionController();
  }
  TdxPDFViewerSelectionAutoScroll& AutoScroll() {
    return FViewer.Controller()->SelectionAutoScroll();
  }
  std::string Text() { return QString::fromStdU16String(Controller().AsText()).toStdString(); }
  // A move with the left button held, wherever the point is.
  void Move(QPoint point) {
    QMouseEvent event(QEvent::MouseMove, point, FViewer.viewport()->mapToGlobal(point),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FViewer.viewport(), &event);
  }
  // A drag started on a word of the page, taken a little along its line.
  void StartDrag(int page, float x, float y) {
    const QPoint start = PagePoint(FViewer, page, x, y);
    QTest::mousePress(FViewer.viewport(), Qt::LeftButton, {}, start);
    Move(start + QPoint(12, 0));
    ASSERT_TRUE(Controller().InProgress());
  }
  bool WaitForTop(const std::function<bool(int)>& condition) {
    return QTest::qWaitFor([&] { return condition(FViewer.TopPos()); }, 20000);
  }
  int Height() { return FViewer.viewport()->height(); }

  QTemporaryDir FFolder;
  TdxPDFViewer FViewer;
};

TEST_F(SelectionAutoScroll, StepsGrowWithTheDistanceAndAreBounded) {
  using S = TdxPDFViewerSelectionAutoScroll;
  EXPECT_GT(S::Step(1), 0);
  EXPECT_LT(S::Step(5), S::Step(60));
  EXPECT_LT(S::Step(60), S::Step(300));
  EXPECT_EQ(S::Step(-60), S::Step(60));
  EXPECT_EQ(S::Step(1 << 30), S::Step(100000));
  const QSize view(100, 50);
  EXPECT_EQ(S::Overshoot({0, 0}, view), QPoint(0, 0));
  EXPECT_EQ(S::Overshoot({99, 49}, view), QPoint(0, 0));
  EXPECT_EQ(S::Overshoot({100, 50}, view), QPoint(1, 1));
  EXPECT_EQ(S::Overshoot({-3, 70}, view), QPoint(-3, 21));
}

// Below the view the drag scrolls down and the selection runs from the
// word it started on to a later page; back inside, and after the release,
// the view stays.
TEST_F(SelectionAutoScroll, ADragBeyondTheBottomScrollsAndExtendsUntilReleased) {
  ASSERT_EQ(FViewer.TopPos(), 0);
  StartDrag(0, 19, 356);
  const QPoint below(Height() / 2, Height() + 120);
  Move(below);
  EXPECT_TRUE(AutoScroll().Active());
  const int pageHeight = FViewer.Page(0)->FBounds.height();
  ASSERT_TRUE(WaitForTop([&](int top) { return top > 2 * pageHeight; }));
  std::string text = Text();
  EXPECT_EQ(text.rfind("page1 one two", 0), 0u) << text.substr(0, 40);
  EXPECT_NE(text.find("page3 three four"), std::string::npos);

  // Back inside: it stops where it is, the selection ends under the pointer.
  Move(QPoint(Height() / 2, Height() / 2));
  EXPECT_FALSE(AutoScroll().Active());
  const int stopped = FViewer.TopPos();
  const std::string inside = Text();
  QTest::qWait(3 * TdxPDFViewerSelectionAutoScroll::IntervalMs);
  EXPECT_EQ(FViewer.TopPos(), stopped);

  // Out again it goes on; the release ends it.
  Move(below);
  ASSERT_TRUE(WaitForTop([&](int top) { return top > stopped + pageHeight; }));
  QTest::mouseRelease(FViewer.viewport(), Qt::LeftButton, {}, below);
  EXPECT_FALSE(AutoScroll().Active());
  const int released = FViewer.TopPos();
  const std::string selected = Text();
  QTest::qWait(3 * TdxPDFViewerSelectionAutoScroll::IntervalMs);
  EXPECT_EQ(FViewer.TopPos(), released);
  EXPECT_EQ(Text(), selected);
  EXPECT_GT(selected.size(), inside.size());
  EXPECT_EQ(selected.rfind("page1 one two", 0), 0u);
}

// Above the view it scrolls up, the selection taking the earlier pages.
TEST_F(SelectionAutoScroll, ADragAboveTheTopScrollsBack) {
  FViewer.ScrollContentTo(0, FViewer.Page(5)->FBounds.top() + FViewer.TopPos(), false);
  const int start = FViewer.TopPos();
  ASSERT_GT(start, 0);
  StartDrag(5, 19, 336);
  Move(QPoint(Height() / 2, -150));
  ASSERT_TRUE(WaitForTop([&](int top) { return top == 0; }));
  QTest::mouseRelease(FViewer.viewport(), Qt::LeftButton, {}, QPoint(Height() / 2, -150));
  std::string text = Text();
  EXPECT_NE(text.find("page1 three four"), std::string::npos) << text;
  EXPECT_NE(text.find("page6 one two"), std::string::npos) << text;
  EXPECT_EQ(text.find("page6 three"), std::string::npos) << text;
}

// Between two pages taller than the view (no page wholly in view) the
// point belongs to the nearer page, not to the first: a drag over the gap
// kept selecting from page 1 back to its start.
TEST_F(SelectionAutoScroll, AGapBetweenPagesTallerThanTheViewIsOnANearPage) {
  FViewer.ScrollContentTo(0, FViewer.Page(3)->FBounds.top() + FViewer.TopPos() - Height() / 2,
                          false);
  const QRect above = FViewer.Page(2)->FBounds, below = FViewer.Page(3)->FBounds;
  ASSERT_GT(above.height(), Height());
  ASSERT_LT(above.bottom() + 1, below.top());
  const QPoint gap(Height() / 2, (above.bottom() + below.top()) / 2);
  TdxPDFViewerDocumentHitTest& hit = FViewer.Controller()->HitTest();
  hit.Recalculate(gap);
  EXPECT_TRUE(hit.HitAtBackground());
  const int page = hit.Position().FPageIndex;
  EXPECT_TRUE(page == 2 || page == 3) << page;

  StartDrag(2, 19, 356);
  Move(gap);
  QTest::mouseRelease(FViewer.viewport(), Qt::LeftButton, {}, gap);
  EXPECT_EQ(Text().rfind("page3 one two", 0), 0u) << Text();
}

// A press that starts no selection (the hand tool, or on a page's empty
// part) scrolls nothing when dragged out.
TEST_F(SelectionAutoScroll, NoSelectionNoScroll) {
  const QPoint below(Height() / 2, Height() + 120);
  for (bool hand : {true, false}) {
    SCOPED_TRACE(hand ? "hand tool" : "empty part of the page");
    FViewer.SetHandTool(hand);
    QTest::mousePress(FViewer.viewport(), Qt::LeftButton, {}, PagePoint(FViewer, 0, 200, 100));
    Move(below);
    EXPECT_FALSE(AutoScroll().Active());
    QTest::mouseRelease(FViewer.viewport(), Qt::LeftButton, {}, below);
    FViewer.ScrollContentTo(0, 0, false);
  }
}

}  // namespace
