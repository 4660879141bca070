#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/form.h"
#include "tests/gui_main/event_loop_gap.h"
#include "tests/support/big_form_file.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/document_preload.h"
#include "viewer/hyperlink_view_info.h"
#include "viewer/render/document_viewer_renderer.h"
#include "viewer/viewer_limits.h"
#include "viewer/viewer_page.h"
#include "viewer/widget_view_info.h"

namespace {

std::string WriteBigForm(const QTemporaryDir& folder, int count) {
  const std::string path = folder.filePath("big.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << BigFormPdf(count);
  return path;
}

// One letter page of the count of links (URI actions, no appearance) in a
// grid of 10-point cells, then one square with an appearance.
std::string WriteManyLinks(const QTemporaryDir& folder, int count) {
  std::string annots;
  for (int i = 0; i <= count; ++i) annots += std::to_string(100 + i) + " 0 R ";
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  builder.AddStream(5, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]",
                    "1 0 0 rg 0 0 10 10 re f");
  for (int i = 0; i < count; ++i) {
    const int x = i % 60 * 10, y = i / 60 % 78 * 10;
    builder.AddObject(100 + i, "<< /Type /Annot /Subtype /Link /Rect [" + std::to_string(x) + " " +
                                   std::to_string(y) + " " + std::to_string(x + 9) + " " +
                                   std::to_string(y + 9) + "] /A << /S /URI /URI (https://e.test/" +
                                   std::to_string(i) + ") >> >>");
  }
  builder.AddObject(100 + count,
                    "<< /Type /Annot /Subtype /Square /Rect [600 780 610 790] "
                    "/AP << /N 5 0 R >> >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string path = folder.filePath("links.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

bool WaitForPreload(TdxPDFDocumentPreload& preload) {
  return QTest::qWaitFor([&] { return preload.IsDone(); }, 60000);
}

TdxPDFViewerPage& BigFormPage(TdxPDFViewer& viewer) {
  return *static_cast<TdxPDFViewerPage*>(viewer.Page(0));
}

class BigForm : public ::testing::Test {
 public:
  void SetUp() override {
    FViewer = std::make_unique<TdxPDFViewer>();
    ShowViewer(*FViewer, 700, 800);
    FViewer->OptionsForm()->SetAllowEdit(true);
  }

 protected:
  QTemporaryDir FFolder;
  std::unique_ptr<TdxPDFViewer> FViewer;
};

// Read on the preload's thread with its form, the document is shown at once;
// its page's cells are made a slice at a time while it draws in the
// background, and the event loop answers all along. The cells are those of a
// whole build: every field's, in /Annots order, on the form's own fields.
TEST_F(BigForm, APageOfThousandsOfFieldsLeavesTheEventLoopLive) {
  // Enough that one build of the cells alone takes longer than the gap
  // allowed, under the sanitizers.
  const int count = 20000;
  TdxPDFDocumentPreload preload(WriteBigForm(FFolder, count));
  ASSERT_TRUE(WaitForPreload(preload));
  ASSERT_TRUE(FViewer->LoadPreloaded(preload));
  // The form read on the thread came along with the document.
  EXPECT_NE(FViewer->Document()->Form(), nullptr);
  TdxPDFViewerPage& page = BigFormPage(*FViewer);
  const double gap = LongestTimerGap([&] {
    return page.CellsComplete() && !FViewer->Renderer()->Storage().GetBitmap(0).isNull();
  });
  ASSERT_TRUE(page.CellsComplete());
  // The slices above show the list is not read in one go; this bounds a
  // slice, with room for a slow machine (a slice here shares its locks with
  // the renderer parsing the same links: 40-110 ms under the sanitizers).
  EXPECT_LT(gap, 250);
  const auto& cells = page.Cells();
  ASSERT_EQ(cells.size(), size_t(count));
  TdxPDFForm& form = TdxPDFForm::Of(*FViewer->Document());
  EXPECT_EQ(form.FieldCount(), count);
  for (int i : {0, 1, count / 2, count - 1}) {
    auto* cell = dynamic_cast<TdxPDFViewerWidgetViewInfo*>(cells[i].get());
    ASSERT_NE(cell, nullptr) << i;
    EXPECT_EQ(cell->Field(), form.GetField("f" + std::to_string(i)).get()) << i;
  }
}

// A page listing more annotations than the preload reads is shown before any
// is read; the view reads the list a slice at a time (the links' cells
// first) while its renderer draws the page, and the event loop answers all
// along. No link is made into an annotation model object, by the drawing or
// by the cells; each link reads its action when asked.
TEST_F(BigForm, APageOfManyLinksIsShownBeforeItsListIsRead) {
  const int count = 30000;
  static_assert(30000 > TdxPDFViewerLimits::MaxPreloadedAnnotations);
  TdxPDFDocumentPreload preload(WriteManyLinks(FFolder, count));
  ASSERT_TRUE(WaitForPreload(preload));
  ASSERT_TRUE(FViewer->LoadPreloaded(preload));
  TdxPDFViewerPage& page = BigFormPage(*FViewer);
  // The first slice makes some links' cells, not all of them.
  const size_t first = page.Cells().size();
  EXPECT_FALSE(page.CellsComplete());
  EXPECT_LT(first, size_t(count));
  const double gap = LongestTimerGap([&] {
    return page.CellsComplete() && !FViewer->Renderer()->Storage().GetBitmap(0).isNull();
  });
  ASSERT_TRUE(page.CellsComplete());
  // The slices above show the list is not read in one go; this bounds a
  // slice, with room for a slow machine (a slice here shares its locks with
  // the renderer parsing the same links: 40-110 ms under the sanitizers).
  EXPECT_LT(gap, 250);
  const auto& cells = page.Cells();
  int links = 0;
  for (const auto& cell : cells)
    links += dynamic_cast<TdxPDFViewerHyperlinkViewInfo*>(cell.get()) != nullptr;
  EXPECT_EQ(links, count);
  ASSERT_GE(cells.size(), size_t(count));
  auto* last = dynamic_cast<TdxPDFViewerHyperlinkViewInfo*>(cells[count - 1].get());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Hint(), "https://e.test/" + std::to_string(count - 1));
  // The topmost link under a point is the last one listed there.
  const QRectF rect = last->PageRect();
  const TdxRectF pageRect(rect.left(), rect.bottom(), rect.right(), rect.top());
  EXPECT_EQ(page.CellAt(FViewer->ToViewerRect(0, pageRect).center()), last);
  // The square's model alone, made to draw it.
  TdxPDFPage* documentPage = FViewer->Document()->Catalog()->Pages()->GetPage(0);
  EXPECT_EQ(documentPage->GetPageData()->MadeAnnotationObjectCount(), 1u);
}

// Closing at any moment of the load: the preload while it reads, the view
// while its cells are half made and the page draws in the background.
TEST_F(BigForm, ClosingDuringTheLoadIsSafe) {
  const std::string file = WriteBigForm(FFolder, 5000);
  { TdxPDFDocumentPreload reading(file); }
  TdxPDFDocumentPreload preload(file);
  ASSERT_TRUE(WaitForPreload(preload));
  ASSERT_TRUE(FViewer->LoadPreloaded(preload));
  TdxPDFViewerPage& page = BigFormPage(*FViewer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page.Cells().empty(); }, 60000));
  FViewer.reset();
  // What was posted for the view goes with it.
  QTest::qWait(50);
}

}  // namespace
