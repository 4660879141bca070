#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "pdf/document/document.h"
#include "tests/support/process.h"
#include "tests/viewer/printing/print_test_support.h"
#include "tests/viewer/printing/private_cupsd.h"
#include "viewer/page_range_text.h"
#include "viewer/printing/pdf_print_dialog.h"
#include "viewer/printing/pdf_print_preview.h"

namespace {

// Every sheet of the preview drawn (the background work finished).
bool WaitForPreview(TdxPDFPrintPreview& preview) {
  return QTest::qWaitFor(
      [&] {
        QCoreApplication::processEvents();
        return !preview.IsRendering() && preview.RenderedSheetCount() > 0;
      },
      20000);
}

// The preview's image of a sheet as shown: the colour at a point given as
// a share of the sheet's width and height.
QColor PreviewColorAt(TdxPDFPrintPreview& preview, double x, double y) {
  QImage shot = preview.viewport()->grab().toImage();
  QRect bounds = preview.SelPage()->FBounds;
  return shot.pixelColor(bounds.left() + static_cast<int>(x * bounds.width()),
                         bounds.top() + static_cast<int>(y * bounds.height()));
}

class PrintDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFolder.isValid());
    FDocument.LoadFromFile(WritePrintFixture(FFolder.filePath("fixture.pdf").toStdString()));
    ASSERT_EQ(FDocument.PageCount(), 3);
  }
  // A dialog that records what it would print instead of printing.
  std::unique_ptr<TdxPDFPrintDialog> CreateDialog(int currentPage = 0) {
    auto dialog = std::make_unique<TdxPDFPrintDialog>(&FDocument, currentPage, ra0);
    dialog->PrintFunction = [this](TdxPDFDocument*, TcxRotationAngle,
                                   const TdxPDFViewerPrinterPage& page,
                                   const TdxPrintJobOptions& options, const TdxPrintTarget& target,
                                   TdxPrintJobProgress*) {
      ++FPrintCount;
      FPrintedPage = page;
      FPrintedOptions = options;
      FPrintedTarget = target;
    };
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
  }

  TNoCupsServer FNoCups;
  QTemporaryDir FFolder;
  TdxPDFDocument FDocument;
  int FPrintCount = 0;
  TdxPDFViewerPrinterPage FPrintedPage;
  TdxPrintJobOptions FPrintedOptions;
  TdxPrintTarget FPrintedTarget;
};

TEST_F(PrintDialog, WithoutQueuesItSaysSoAndPrintsToAFile) {
  auto dialog = CreateDialog();
  EXPECT_TRUE(dialog->lblPrinterStatus->isVisible());
  EXPECT_TRUE(dialog->lblPrinterStatus->text().contains("No printers are set up"));
  EXPECT_FALSE(dialog->lblPrinterStatus->text().contains("Windows"));
  EXPECT_TRUE(dialog->cbPrintToFile->isChecked());
  EXPECT_FALSE(dialog->cbPrinters->isEnabled());
  // The defaults: Letter without a printer, fit, centred, automatic orientation.
  EXPECT_EQ(dialog->PrinterPage().Paper, TdxPrintPaper::Letter());
  EXPECT_TRUE(dialog->rbtnFitToWidth->isChecked());
  EXPECT_FALSE(dialog->seScaleFactor->isEnabled());
  EXPECT_TRUE(dialog->cbCenterHorz->isChecked() && dialog->cbCenterVert->isChecked());
  EXPECT_TRUE(dialog->rbtnAutoOrientation->isChecked());
  EXPECT_EQ(dialog->Preview()->PageCount(), 3);
  // No file chosen: it stays open and prints nothing.
  dialog->btnPrint->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(FPrintCount, 0);
  EXPECT_FALSE(dialog->lblStatus->text().isEmpty());
}

TEST_F(PrintDialog, CancelPrintsNothing) {
  auto dialog = CreateDialog();
  dialog->edFileName->setText(FFolder.filePath("never.pdf"));
  dialog->btnCancel->click();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(FPrintCount, 0);
  EXPECT_FALSE(dialog->Printed());
}

TEST_F(PrintDialog, RangesChooseTheSheetsOfThePreviewAndTheJob) {
  auto dialog = CreateDialog(1);
  TdxPDFPrintPreview* preview = dialog->Preview();
  dialog->rbtnCurrentPage->click();
  EXPECT_EQ(preview->PageCount(), 1);
  EXPECT_EQ(dialog->PagesToPrint(), std::vector<int>{2});
  dialog->rbtnAll->click();
  EXPECT_EQ(preview->PageCount(), 3);

  struct TCase {
    const char* Text;
    std::vector<int> Pages;  // empty: refused with the warning
    const char* Warning;
  } const cases[] = {
      {"3, 1", {3, 1}, ""},
      {"2-3", {2, 3}, ""},
      {"1-2000000000", {}, "Page numbers out of range (1 - 3)"},
      {"1,x", {}, "Invalid page ranges"},
  };
  for (const TCase& c : cases) {
    dialog->edPageRanges->setFocus();
    dialog->edPageRanges->selectAll();
    QTest::keyClicks(dialog->edPageRanges, c.Text);
    QTest::keyClick(dialog->edPageRanges, Qt::Key_Return);
    EXPECT_TRUE(dialog->rbtnPageRanges->isChecked());
    if (c.Pages.empty()) {
      EXPECT_TRUE(dialog->lblPageRangesWarning->isVisible()) << c.Text;
      EXPECT_EQ(dialog->lblPageRangesWarning->text(), c.Warning) << c.Text;
      EXPECT_TRUE(dialog->isVisible()) << c.Text;
    } else {
      EXPECT_FALSE(dialog->lblPageRangesWarning->isVisible()) << c.Text;
      EXPECT_EQ(dialog->PagesToPrint(), c.Pages) << c.Text;
      EXPECT_EQ(preview->PageCount(), static_cast<int>(c.Pages.size())) << c.Text;
    }
  }
  EXPECT_EQ(FPrintCount, 0);

  // The last accepted range prints, with copies and collation.
  dialog->edPageRanges->setText("3,1");
  dialog->seCopies->setValue(2);
  dialog->cbCollate->setChecked(false);
  dialog->cbPageNumbers->setCurrentIndex(1);
  dialog->edFileName->setText(FFolder.filePath("out.pdf"));
  dialog->btnPrint->click();
  EXPECT_EQ(FPrintCount, 1);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->Printed());
  EXPECT_EQ(FPrintedOptions.Pages, (std::vector<int>{3, 1}));
  EXPECT_EQ(FPrintedOptions.Copies, 2);
  EXPECT_FALSE(FPrintedOptions.Collate);
  EXPECT_EQ(FPrintedOptions.PageNumbers, pnOdd);
  EXPECT_EQ(FPrintedTarget.FileName, FFolder.filePath("out.pdf").toStdString());
}

// Leaving the range box (Tab or a click elsewhere) never moves Print: the
// warning has its place kept, and it speaks only of a text that does not
// read, never while a valid one is typed.
TEST_F(PrintDialog, TheDialogHoldsStillAroundTheRangeBox) {
  auto dialog = CreateDialog();
  QApplication::processEvents();
  const int height = dialog->height();
  const QPoint print = dialog->btnPrint->mapTo(dialog.get(), QPoint());
  auto stillThere = [&](const char* what) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(dialog->height(), height) << what;
    EXPECT_EQ(dialog->btnPrint->mapTo(dialog.get(), QPoint()), print) << what;
  };
  // Choosing Pages: with nothing typed yet says nothing.
  dialog->rbtnPageRanges->click();
  EXPECT_FALSE(dialog->lblPageRangesWarning->isVisible());
  stillThere("choice");
  struct TCase {
    const char* Text;
    const char* Warning;  // after leaving the box; empty: none
    bool ByTab;
  } const cases[] = {
      {"2", "", true},
      {"1,3,5-12", "Page numbers out of range (1 - 3)", false},
      {"1,x", "Invalid page ranges", true},
      {"1-3", "", false},
      {"x", "Invalid page ranges", false},
      {"3,1", "", true},
  };
  for (const TCase& c : cases) {
    dialog->edPageRanges->setFocus();
    dialog->edPageRanges->selectAll();
    for (const char* key = c.Text; *key; ++key) {
      QTest::keyClick(dialog->edPageRanges, *key);
      std::vector<int> pages;
      if (TdxPageRangeText::ParsePageRanges(dialog->edPageRanges->text().toStdString(), pages)) {
        EXPECT_FALSE(dialog->lblPageRangesWarning->isVisible()) << c.Text;
      }
    }
    if (c.ByTab) {
      QTest::keyClick(dialog->edPageRanges, Qt::Key_Tab);
    } else {
      dialog->seCopies->setFocus();
    }
    EXPECT_FALSE(dialog->edPageRanges->hasFocus()) << c.Text;
    EXPECT_EQ(dialog->lblPageRangesWarning->isVisible(), *c.Warning != 0) << c.Text;
    if (*c.Warning) {
      EXPECT_EQ(dialog->lblPageRangesWarning->text(), c.Warning) << c.Text;
    }
    stillThere(c.Text);
  }
  EXPECT_EQ(dialog->PagesToPrint(), (std::vector<int>{3, 1}));
}

// Each control changes the page setup and the preview shows it: the first
// page's red square moves with centring and scaling, the sheet turns with
// the orientation.
TEST_F(PrintDialog, ControlsChangeThePreview) {
  auto dialog = CreateDialog();
  TdxPDFPrintPreview* preview = dialog->Preview();
  preview->SetSelPageIndex(0);
  ASSERT_TRUE(WaitForPreview(*preview));
  // Fit and centred: the 300 x 400 page fills the Letter sheet's width; its
  // red square is near the sheet's top-left.
  EXPECT_EQ(PreviewColorAt(*preview, 0.15, 0.2).red(), 255);
  EXPECT_LT(PreviewColorAt(*preview, 0.15, 0.2).green(), 60);

  // 50 %, centred: the page is small in the middle; its square's place is white.
  dialog->rbtnAdjustTo->click();
  EXPECT_TRUE(dialog->seScaleFactor->isEnabled());
  dialog->seScaleFactor->setValue(50);
  EXPECT_EQ(dialog->PrinterPage().ScaleMode, smAdjust);
  EXPECT_EQ(dialog->PrinterPage().ScaleFactor(), 50);
  ASSERT_TRUE(WaitForPreview(*preview));
  EXPECT_EQ(PreviewColorAt(*preview, 0.15, 0.2), QColor(Qt::white));
  EXPECT_EQ(PreviewColorAt(*preview, 0.40, 0.36).red(), 255);

  // Not centred: the small page moves to the top-left corner.
  dialog->cbCenterHorz->click();
  dialog->cbCenterVert->click();
  EXPECT_FALSE(dialog->PrinterPage().CenterOnPageH || dialog->PrinterPage().CenterOnPageV);
  ASSERT_TRUE(WaitForPreview(*preview));
  EXPECT_EQ(PreviewColorAt(*preview, 0.40, 0.36), QColor(Qt::white));
  EXPECT_EQ(PreviewColorAt(*preview, 0.06, 0.06).red(), 255);

  // Landscape sheets for every page, the selection kept.
  preview->SetSelPageIndex(2);
  dialog->rbtnLandscape->click();
  EXPECT_EQ(dialog->PrinterPage().Orientation, poLandscape);
  EXPECT_EQ(preview->SelPageIndex(), 2);
  for (int i = 0; i < preview->PageCount(); ++i) {
    QRect bounds = preview->Page(i)->FBounds;
    EXPECT_GT(bounds.width(), bounds.height()) << i;
  }

  dialog->cbPrintAsImage->click();
  EXPECT_TRUE(dialog->PrinterPage().PrintAsImage());
  dialog->edFileName->setText(FFolder.filePath("out.pdf"));
  dialog->btnPrint->click();
  ASSERT_EQ(FPrintCount, 1);
  EXPECT_TRUE(FPrintedPage.PrintAsImage());
  EXPECT_EQ(FPrintedPage.Orientation, poLandscape);
  EXPECT_EQ(FPrintedPage.ScaleFactor(), 50);
}

// The print command opens no dialog for a document that forbids printing.
TEST_F(PrintDialog, TheCommandRefusesADocumentThatForbidsPrinting) {
  TdxPDFDocument locked;
  locked.LoadFromFile(WriteLockedPrintFixture(FFolder.filePath("plain.pdf").toStdString(),
                                              FFolder.filePath("locked.pdf").toStdString()));
  ASSERT_FALSE(locked.AllowPrinting());
  bool shown = false;
  // Should a dialog open, it is closed again so that the test ends.
  QTimer::singleShot(1000, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  EXPECT_FALSE(ExecutePrintDialog(&locked, 0, ra0, nullptr));
  QTest::qWait(1100);
  EXPECT_FALSE(shown);
}

}  // namespace
