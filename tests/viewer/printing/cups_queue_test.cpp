#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "pdf/document/document.h"
#include "tests/support/process.h"
#include "tests/viewer/printing/print_test_support.h"
#include "tests/viewer/printing/private_cupsd.h"
#include "viewer/printing/pdf_print_dialog.h"
#include "viewer/printing/printer_repository.h"

namespace {

// A job through the dialog's own code path reaches a real CUPS queue (a
// private scheduler whose device writes a file) as the PDF of its sheets.
TEST(CupsQueue, TheDialogPrintsToAQueue) {
  if (TestProcess::Run("pdfinfo -v").Status != 0 || TestProcess::Run("pdftotext -v").Status != 0)
    GTEST_SKIP() << "poppler-utils not installed";
  TPrivateCupsd cupsd;
  if (!cupsd.Started()) GTEST_SKIP() << "no private CUPS scheduler: " << cupsd.Error();

  std::vector<TdxPrinterInfo> printers = TdxPrinterRepository::Printers();
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].Name, cupsd.QueueName());
  EXPECT_EQ(printers[0].Description, "Test queue");
  EXPECT_TRUE(printers[0].IsDefault);
  EXPECT_EQ(TdxPrinterRepository::DefaultPrinter(), cupsd.QueueName());

  QTemporaryDir folder;
  TdxPDFDocument document;
  document.LoadFromFile(WritePrintFixture(folder.filePath("fixture.pdf").toStdString()));
  TdxPDFPrintDialog dialog(&document, 0, ra0);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_FALSE(dialog.lblPrinterStatus->isVisible());
  EXPECT_EQ(dialog.cbPrinters->currentData().toString().toStdString(), cupsd.QueueName());
  // The queue's default paper (the scheduler's A4) is the sheets' paper.
  EXPECT_EQ(dialog.PrinterPage().Paper.Width, 2100);
  EXPECT_EQ(dialog.PrinterPage().Paper.Height, 2970);
  dialog.seCopies->setValue(2);
  dialog.btnPrint->click();
  ASSERT_TRUE(dialog.Printed()) << dialog.lblStatus->text().toStdString();
  ASSERT_TRUE(cupsd.WaitForJobs(30)) << "the job did not come out";

  std::string out = cupsd.OutputFile();
  // A4, the wide page on a landscape sheet; collated copies: 1 2 3 1 2 3.
  std::vector<TSheetInfo> sizes = SheetSizes(out);
  ASSERT_EQ(sizes.size(), 6u);
  const char* words[] = {"Alpha", "Bravo", "Charlie", "Alpha", "Bravo", "Charlie"};
  for (int i = 0; i < 6; ++i) {
    bool landscape = i % 3 == 1;
    EXPECT_NEAR(sizes[i].Width, landscape ? 841.89 : 595.28, 0.2) << "sheet " << i + 1;
    EXPECT_NEAR(sizes[i].Height, landscape ? 595.28 : 841.89, 0.2) << "sheet " << i + 1;
    EXPECT_NE(PageText(out, i + 1).find(words[i]), std::string::npos) << "sheet " << i + 1;
  }
}

}  // namespace
