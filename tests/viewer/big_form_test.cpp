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
#include "pdf/interactive/form.h"
#include "tests/support/big_form_file.h"
#include "tests/viewer/pdf_viewer_test_support.h"
#include "viewer/document_preload.h"
#include "viewer/render/document_viewer_renderer.h"
#include "viewer/viewer_page.h"
#include "viewer/widget_view_info.h"

namespace {

std::string WriteBigForm(const QTemporaryDir& folder, int count) {
  const std::string path = folder.filePath("big.pdf").toStdString();
  std::ofstream(path, std::ios::binary) << BigFormPdf(count);
  return path;
}

bool WaitForPreload(TdxPDFDocumentPreload& preload) {
  return QTest::qWaitFor([&] { return preload.IsDone(); }, 60000);
}

TdxPDFViewerPage& BigFormPage(TdxPDFViewer& viewer) {
  return *static_cast<TdxPDFViewerPage*>(viewer.Page(0));
}

// The GUI thread's own time, in milliseconds: a loaded machine's scheduling
// does not count, only what the thread does between two returns to its loop.
double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// The most time the thread spent between two ticks of a 10 ms timer while
// its event loop ran until the condition held (or a minute passed).
double LongestTimerGap(const std::function<bool()>& done) {
  QEventLoop loop;
  double last = ThreadMilliseconds(), longest = 0;
  QTimer ticks, check, limit;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const double now = ThreadMilliseconds();
    longest = std::max(longest, now - last);
    last = now;
  });
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  ticks.start(10);
  check.start(5);
  limit.start(60000);
  loop.exec();
  return std::max(longest, ThreadMilliseconds() - last);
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
  EXPECT_LT(gap, 100);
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
