// A print job runs on a thread of its own: the window goes on painting and
// answering, its progress and Cancel are shown over the print dialog, and
// what it prints is what the synchronous job prints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "pdf/document/document.h"
#include "tests/gui_main/event_loop_gap.h"
#include "tests/support/process.h"
#include "tests/viewer/printing/print_test_support.h"
#include "tests/viewer/printing/private_cupsd.h"
#include "viewer/printing/pdf_print_dialog.h"
#include "viewer/printing/print_job.h"
#include "viewer/printing/print_progress_dialog.h"

namespace {

using TestProcess::Quote;

constexpr int LongDocumentPages = 60;

std::string FileBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the GUI thread saw of the progress dialog while the job ran.
struct TProgressSeen {
  int Looks = 0;
  bool WindowModal = true;
  int Sheets = 0;
  // Shown with some sheets printed and some left: the loop ran mid-job.
  bool Midway = false;
  int LastValue = 0;
  QString Text;
};

class PrintInBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestProcess::Run("pdftotext -v").Status != 0 || TestProcess::Run("pdfinfo -v").Status != 0)
      GTEST_SKIP() << "poppler-utils not installed";
    ASSERT_TRUE(FFolder.isValid());
    FDocument.LoadFromFile(WriteLongPrintFixture(Path("long.pdf"), LongDocumentPages));
    ASSERT_EQ(FDocument.PageCount(), LongDocumentPages);
    FWindow.resize(400, 300);
    FWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    FDialog = std::make_unique<TdxPDFPrintDialog>(&FDocument, 0, ra0, &FWindow);
    FDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FDialog.get()));
    ASSERT_TRUE(FDialog->cbPrintToFile->isChecked());
  }
  std::string Path(const char* name) const { return FFolder.filePath(name).toStdString(); }

  // Print clicked; each look at the progress dialog recorded and then
  // given to act (until it answers true). The most time the GUI thread
  // spent between two ticks of its timer until the dialog closed.
  double PrintWatching(const std::string& out,
                       const std::function<bool(TdxPDFPrintProgressDialog&)>& act = nullptr) {
    FDialog->edFileName->setText(QString::fromStdString(out));
    bool acted = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* progress = dynamic_cast<TdxPDFPrintProgressDialog*>(QApplication::activeModalWidget());
      if (!progress || !progress->isVisible()) return;
      ++FSeen.Looks;
      FSeen.WindowModal = FSeen.WindowModal && progress->windowModality() == Qt::WindowModal;
      const int value = progress->pbProgress->value(), sheets = progress->pbProgress->maximum();
      FSeen.Sheets = sheets;
      FSeen.LastValue = value;
      if (value > 0 && value < sheets) FSeen.Midway = true;
      if (!progress->lblProgress->text().isEmpty()) FSeen.Text = progress->lblProgress->text();
      if (act && !acted) acted = act(*progress);
    });
    look.start(5);
    return LongestTimerGap([this] { FDialog->btnPrint->click(); },
                           [this] { return !FDialog->isVisible(); });
  }

  TNoCupsServer FNoCups;
  QTemporaryDir FFolder;
  TdxPDFDocument FDocument;
  QWidget FWindow;
  std::unique_ptr<TdxPDFPrintDialog> FDialog;
  TProgressSeen FSeen;
};

TEST_F(PrintInBackground, TheWindowGoesOnAndThePrintIsTheSynchronousJobs) {
  const std::string out = Path("background.pdf");
  const double gap = PrintWatching(out);
  EXPECT_LT(gap, 250) << "the GUI thread waited for the job";
  EXPECT_TRUE(FDialog->Printed());
  EXPECT_EQ(FDialog->result(), QDialog::Accepted);
  // The progress over the print dialog, counting the sheets as they print.
  EXPECT_GT(FSeen.Looks, 1);
  EXPECT_TRUE(FSeen.WindowModal);
  EXPECT_EQ(FSeen.Sheets, LongDocumentPages);
  EXPECT_TRUE(FSeen.Midway);
  EXPECT_TRUE(FSeen.Text.startsWith("Printing page ")) << FSeen.Text.toStdString();
  EXPECT_TRUE(FSeen.Text.endsWith(QString(" of %1").arg(LongDocumentPages)))
      << FSeen.Text.toStdString();

  // The same job on this thread, with what the dialog printed with.
  const std::string same = Path("synchronous.pdf");
  PrintDocument(&FDocument, ra0, FDialog->PrinterPage(), FDialog->JobOptions(),
                {"", same, 300, "long"});
  const std::vector<TSheetInfo> sizes = SheetSizes(out), expected = SheetSizes(same);
  ASSERT_EQ(sizes.size(), static_cast<size_t>(LongDocumentPages));
  ASSERT_EQ(expected.size(), sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i)
    EXPECT_TRUE(sizes[i].Width == expected[i].Width && sizes[i].Height == expected[i].Height) << i;
  const std::string text = TestProcess::Run("pdftotext " + Quote(out) + " -").Out;
  EXPECT_EQ(text, TestProcess::Run("pdftotext " + Quote(same) + " -").Out);
  EXPECT_NE(text.find("Sheet 1\n"), std::string::npos);
  EXPECT_NE(text.find("Sheet " + std::to_string(LongDocumentPages) + "\n"), std::string::npos);
  // The last sheet drawn alike.
  const std::string last = std::to_string(LongDocumentPages);
  for (const std::string& file : {out, same})
    TestProcess::Run("pdftoppm -r 20 -gray -f " + last + " -l " + last + " -singlefile " +
                     Quote(file) + " " + Quote(file));
  EXPECT_TRUE(FileBytes(out + ".pgm") == FileBytes(same + ".pgm"));
  EXPECT_FALSE(FileBytes(out + ".pgm").empty());
}

// Cancel stops the job after the sheet being drawn: the file printed to
// stays as it was, and the dialog closes without having printed.
TEST_F(PrintInBackground, CancelStopsTheJobAndLeavesTheFileAsItWas) {
  const std::string out = Path("kept.pdf");
  std::ofstream(out, std::ios::binary) << "the user's own file";
  bool disabled = false, returnCanceled = true;
  PrintWatching(out, [&](TdxPDFPrintProgressDialog& progress) {
    // Return (as on Print) does not cancel; the button does.
    QTest::keyClick(&progress, Qt::Key_Return);
    returnCanceled = !progress.btnCancel->isEnabled();
    progress.btnCancel->click();
    disabled = !progress.btnCancel->isEnabled();
    return true;
  });
  EXPECT_FALSE(returnCanceled);
  EXPECT_TRUE(disabled);
  EXPECT_FALSE(FDialog->isVisible());
  EXPECT_FALSE(FDialog->Printed());
  EXPECT_EQ(FDialog->result(), QDialog::Rejected);
  EXPECT_LT(FSeen.LastValue, LongDocumentPages);
  EXPECT_TRUE(FileBytes(out) == "the user's own file");
}

// The document's window asked to close while its document prints waits for
// the job, and closes once it has ended.
TEST_F(PrintInBackground, ClosingTheWindowWaitsForTheJob) {
  const std::string out = Path("whole.pdf");
  bool refused = false, stillShown = false;
  int printedThen = 0;
  PrintWatching(out, [&](TdxPDFPrintProgressDialog& progress) {
    printedThen = progress.pbProgress->value();
    refused = !FWindow.close();
    stillShown = FWindow.isVisible();
    return true;
  });
  EXPECT_LT(printedThen, LongDocumentPages);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(stillShown);
  EXPECT_TRUE(FDialog->Printed());
  EXPECT_EQ(SheetSizes(out).size(), static_cast<size_t>(LongDocumentPages));
  EXPECT_TRUE(QTest::qWaitFor([this] { return !FWindow.isVisible(); }, 5000));
}

}  // namespace
