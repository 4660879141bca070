#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "viewer/page_range_text.h"
#include "viewer/printing/print_dlg_data.h"
#include "viewer/printing/print_job.h"
#include "viewer/printing/printer_repository.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class TdxPDFDocument;
class TdxPDFPrintPreview;

// The dialog every print job passes through: the printer (a CUPS queue or a
// file), page range, copies, paper, placement and scaling, centring,
// orientation and printing as an image, with a preview of the printed
// sheets that follows every change. It prints by itself when confirmed:
// the job runs on a thread of its own, with its progress and Cancel shown
// over the dialog, and the dialog closes once the job has printed (a failure
// is shown in the dialog, a cancel closes it). Cancel prints nothing.
class TdxPDFPrintDialog : public QDialog {
 public:
  // Run on the job's thread with copies of what it prints.
  using TPrintFunction =
      std::function<void(TdxPDFDocument*, TcxRotationAngle, const TdxPDFViewerPrinterPage&,
                         const TdxPrintJobOptions&, const TdxPrintTarget&, TdxPrintJobProgress*)>;

  // The document must allow printing (the entry points check; the report
  // link refuses otherwise). currentPageIndex from 0. The sheets start as
  // the setup says when one is given (its paper where the printer names none).
  TdxPDFPrintDialog(TdxPDFDocument* document, int currentPageIndex, TcxRotationAngle angle,
                    QWidget* parent = nullptr, const TdxPDFViewerPrinterPage* setup = nullptr);
  ~TdxPDFPrintDialog() override;

  TdxPDFViewerReportLink& ReportLink() { return *FLink; }
  TdxPDFViewerPrinterPage& PrinterPage();
  TdxPDFPrintPreview* Preview() const { return FPreview; }
  // The page numbers the report prints (from 1; empty: every page).
  const std::vector<int>& PagesToPrint() const { return FPagesToPrint; }
  TdxPrintJobOptions JobOptions() const;
  TdxPrintTarget Target() const;
  // The dialog printed when it closed.
  bool Printed() const { return FPrinted; }
  // What prints; PrintDocument unless replaced.
  TPrintFunction PrintFunction = PrintDocument;
  // The text shown when no CUPS queue exists (the application's language).
  void SetNoPrintersText(const QString& text);
  // The page-range choice and the output file a previous print left.
  void LoadDlgData(const TdxPrintDlgData& data);
  TdxPrintDlgData DlgData() const;

  // Controls (named as the form names them).
  QComboBox* cbPrinters = nullptr;
  QLabel* lblPrinterStatus = nullptr;
  QCheckBox* cbPrintToFile = nullptr;
  QLineEdit* edFileName = nullptr;
  QPushButton* btnBrowse = nullptr;
  QCheckBox* cbPrintAsImage = nullptr;
  QRadioButton* rbtnAll = nullptr;
  QRadioButton* rbtnCurrentPage = nullptr;
  QRadioButton* rbtnPageRanges = nullptr;
  QLineEdit* edPageRanges = nullptr;
  QLabel* lblPageRangesWarning = nullptr;
  QSpinBox* seCopies = nullptr;
  QCheckBox* cbCollate = nullptr;
  QComboBox* cbPageNumbers = nullptr;
  QComboBox* cbPaper = nullptr;
  QSpinBox* seMargins = nullptr;
  QGroupBox* gbxPlacementAndScaling = nullptr;
  QRadioButton* rbtnAdjustTo = nullptr;
  QSpinBox* seScaleFactor = nullptr;
  QRadioButton* rbtnFitToWidth = nullptr;
  QCheckBox* cbCenterHorz = nullptr;
  QCheckBox* cbCenterVert = nullptr;
  QGroupBox* Orientation = nullptr;
  QRadioButton* rbtnAutoOrientation = nullptr;
  QRadioButton* rbtnPortrait = nullptr;
  QRadioButton* rbtnLandscape = nullptr;
  QGroupBox* gbxPreview = nullptr;
  QLabel* lblStatus = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnCancel = nullptr;

  void done(int result) override;

 private:
  void CreateControls();
  // One builder a group, each with its controls' handlers.
  QGroupBox* CreatePrinterGroup();
  QGroupBox* CreatePageRangeGroup();
  QGroupBox* CreateCopiesGroup();
  QGroupBox* CreatePlacementGroup();
  QGroupBox* CreateOrientationGroup();
  // The preview, the status line and the buttons.
  QVBoxLayout* CreatePreviewColumn();
  QString PageNumbersOutOfRangeText() const;
  // The page-range text read as it stands (blanks removed).
  std::pair<TdxPageRangeText::TCheck, std::vector<int>> ReadPageRanges() const;
  void LoadPrinters();
  void RefreshControls();
  // The report rebuilt from the settings and pages; the preview follows.
  void UpdateReport();
  void SetPagesToPrint(const std::vector<int>& pages);
  // The page-range text taken when it reads; false (and the warning shown) otherwise.
  bool ApplyPageRanges();
  void PrinterChanged();
  void PaperChanged();
  void SetOrientation(TdxPrinterOrientation orientation);
  enum TPrintResult { prPrinted, prFailed, prCanceled };
  TPrintResult Print();

  TdxPDFDocument* FDocument;
  int FCurrentPageIndex;
  std::unique_ptr<TdxPDFViewerReportLink> FLink;
  std::vector<int> FPagesToPrint;
  std::vector<TdxPrinterInfo> FPrinters;
  // The chosen printer's unprintable margins (tenths of a millimetre).
  TdxRect FMinMargins;
  // The paper when the printer names none.
  TdxPrintPaper FSetupPaper = TdxPrintPaper::Letter();
  TdxPDFPrintPreview* FPreview = nullptr;
  bool FPrinted = false;
  bool FUpdating = false;
  // A job runs: the dialog neither prints again nor closes meanwhile.
  bool FPrinting = false;
};

// The print command of the viewer and the application: the dialog for the
// document at the view's page and rotation, shown only when the document
// may be printed; whether it printed. pages (from 1), when given, are the
// page range offered. setup, when given, is how the sheets start and takes
// what the dialog changed in them; data, when given, the page-range choice
// and output file to start with, and what was printed with (kept only when
// the dialog printed).
bool ExecutePrintDialog(TdxPDFDocument* document, int currentPageIndex, TcxRotationAngle angle,
                        QWidget* parent, const std::vector<int>& pages = {},
                        TdxPDFViewerPrinterPage* setup = nullptr, TdxPrintDlgData* data = nullptr);
