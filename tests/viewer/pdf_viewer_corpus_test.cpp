/*
 * Runs a shown viewer over corpus documents and checks where navigation ends. One test takes the
 * links that a command line tool lists, clicks them and compares the pages reached; the other
 * executes bookmarks directly and then steps through the view history.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <sstream>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/outline.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/interactivity_controller.h"

namespace {

struct TLink {
  int Page;  // from 1
  // In page coordinates, which PagePoint turns into a point of the view.
  float Left, Bottom, Right, Top;
  int TargetPage;  // from 1
};

// The links qvpdf-tool lists that go to a page of the document.
std::vector<TLink> ToolLinks(const std::string& file) {
  std::vector<TLink> links;
  std::istringstream lines(
      TestProcess::Run(std::string(QV_TOOL_PATH) + " links " + TestProcess::Quote(file)).Out);
  std::string line;
  while (std::getline(lines, line)) {
    TLink link{};
    std::string kind;
    // Six conversions mean the line matched through its target page; a line with another kind of
    // target stops earlier and is left out.
    if (std::sscanf(line.c_str(), "%d %f %f %f %f page %d", &link.Page, &link.Left, &link.Bottom,
                    &link.Right, &link.Top, &link.TargetPage) == 6)
      links.push_back(link);
  }
  return links;
}

std::string CorpusFile(const char* name) {
  return TestCorpus::Root() + "/" + name;
}

TEST(PdfViewerCorpus, ClickedLinksGoWhereTheirTargetsSay) {
  QV_REQUIRE_CORPUS();
  for (const char* name : {"pdfjs/issue6204.pdf", "qpdf/qpdf__deterministic-id-in.pdf"}) {
    std::string file = CorpusFile(name);
    if (!std::filesystem::exists(file)) continue;
    SCOPED_TRACE(name);
    std::vector<TLink> links = ToolLinks(file);
    ASSERT_FALSE(links.empty());
    if (links.size() > 12) links.resize(12);
    TdxPDFViewer viewer;
    ShowViewer(viewer, 700, 700);
    viewer.LoadFromFile(file);
    viewer.SetZoomFactor(60);
    int moves = 0;
    for (const TLink& link : links) {
      viewer.SetCurrentPageIndex(link.Page - 1);
      float x = (link.Left + link.Right) / 2, y = (link.Bottom + link.Top) / 2;
      QPoint point = PagePoint(viewer, link.Page - 1, x, y);
      // Into view when the link lies below the page's first screen.
      if (!viewer.ClientBounds().contains(point)) {
        // Brings the point to half the view's height: at y 900 in a view 700 high the top moves by
        // 550, which puts the point at 350 unless the scroll range ends first.
        viewer.SetTopPos(viewer.TopPos() + point.y() - viewer.ClientBounds().height() / 2);
        // The scroll moved the page, so the old point no longer lies on the link.
        point = PagePoint(viewer, link.Page - 1, x, y);
      }
      ASSERT_TRUE(viewer.ClientBounds().contains(point));
      ClickAt(viewer, point);
      EXPECT_EQ(viewer.CurrentPageIndex(), link.TargetPage - 1) << link.Page;
      ++moves;
    }
    // Back through the history to where the first click started.
    while (viewer.CanGoToPrevView()) viewer.GoToPrevView();
    EXPECT_EQ(viewer.CurrentPageIndex(), 0);
    EXPECT_GT(moves, 0);
  }
}

TEST(PdfViewerCorpus, BookmarksShowTheirDestinations) {
  QV_REQUIRE_CORPUS();
  std::string file = CorpusFile("pdfjs/nested_outline.pdf");
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "nested_outline.pdf not in the corpus";
  TdxPDFViewer viewer;
  ShowViewer(viewer, 600, 700);
  viewer.LoadFromFile(file);
  TdxPDFOutlines* outlines = viewer.Document()->Catalog()->GetOutlines();
  ASSERT_TRUE(outlines);
  std::vector<TdxPDFOutline*> items = outlines->AllItems();
  ASSERT_EQ(items.size(), 9u);
  // A user's pace: each move its own view.
  int64_t now = 1'000'000'000'000;
  // The clock is shared by all view states and the replacement refers to a local variable, so
  // nothing may leave the test between here and the restore at its end.
  auto saved = TdxPDFViewerViewState::Clock;
  TdxPDFViewerViewState::Clock = [&now] { return now; };
  // The items go to pages 1 to 9 in reading order.
  for (int i = 8; i >= 0; --i) {
    // Five seconds is more than the two within which states merge.
    now += 5000;
    TdxPDFViewerInteractivityController::Execute(&viewer, items[size_t(i)]);
    EXPECT_EQ(viewer.CurrentPageIndex(), i);
    EXPECT_TRUE(viewer.Page(i)->PartVisible());
  }
  viewer.GoToPrevView();
  // The loop ended with page index 1 and then 0, so one step back gives 1 and one forward gives 0.
  EXPECT_EQ(viewer.CurrentPageIndex(), 1);
  viewer.GoToNextView();
  EXPECT_EQ(viewer.CurrentPageIndex(), 0);
  TdxPDFViewerViewState::Clock = saved;
}

}  // namespace
