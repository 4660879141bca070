/*
 * Shows a print dialog with a live preview and runs the job to a printer or a file. The sheets'
 * setup lives in the report link's printer page and the chosen pages in FPagesToPrint; controls
 * that shape the sheets write there and call UpdateReport, which rebuilds the report and refreshes
 * the preview. FUpdating mutes that path while code fills the controls. Accepting the dialog goes
 * through done(), which calls Print and can keep the dialog open after a failure.
 * ExecutePrintDialog wraps it all, loading the caller's settings before and copying them back
 * after.
 */
#include "viewer/printing/pdf_print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "pdf/document/document.h"
#include "pdf/document/model/document_information.h"
#include "viewer/page_range_text.h"
#include "viewer/printing/pdf_print_preview.h"
#include "viewer/printing/print_progress_dialog.h"
#include "viewer/printing/print_strings.h"

namespace {

constexpr int LeftColumnWidth = 360;

// Sizes are in tenths of a millimetre. The order matters: PrinterChanged fills cbPaper from this
// list and PaperChanged uses the combo box row as an index into it.
const std::vector<TdxPrintPaper>& StandardPapers() {
  static const std::vector<TdxPrintPaper> papers = {
      TdxPrintPaper::Letter(), {"Legal", 2159, 3556}, TdxPrintPaper::A4(),
      {"A3", 2970, 4200},      {"A5", 1480, 2100},
  };
  return papers;
}

QString PaperText(const TdxPrintPaper& paper) {
  return QString("%1 (%2 x %3 mm)")
      .arg(QString::fromStdString(paper.Name))
      .arg(paper.Width / 10.0)
      .arg(paper.Height / 10.0);
}

// The engine's captions drop one accelerator mark: "&&" stays "&".
QString WithoutAccelerator(const QString& text) {
  QString result;
  for (int i = 0; i < text.size(); ++i) {
    // Skips the mark and copies whatever follows it, so "&Print" gives "Print" and "A && B" gives
    // "A & B". A lone mark at the very end has nothing after it and is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    result += text[i];
  }
  return result;
}

}  // namespace

TdxPDFPrintDialog::TdxPDFPrintDialog(TdxPDFDocument* document, int currentPageIndex,
                                     TcxRotationAngle angle, QWidget* parent,
                                     const TdxPDFViewerPrinterPage* setup)
    : QDialog(parent),
      FDocument(document),
      FCurrentPageIndex(currentPageIndex),
      FLink(std::make_unique<TdxPDFViewerReportLink>(document, angle)) {
  // The caller's setup is only copied in here; ExecutePrintDialog writes the changed one back.
  // FSetupPaper is kept apart because PrinterChanged overwrites the page's paper, yet passes this
  // one along at every change of printer.
  if (setup) {
    FLink->PrinterPage().Assign(*setup);
    FSetupPaper = setup->Paper;
  }
  setWindowTitle(WithoutAccelerator(PrintText(sdxPrintDialogCaption)));
  CreateControls();
  // Filling the combo box emits currentIndexChanged, perhaps more than once. Muted here, it leaves
  // the single explicit PrinterChanged below to set paper and margins for the selected printer.
  FUpdating = true;
  LoadPrinters();
  FUpdating = false;
  PrinterChanged();
  RefreshControls();
  FPreview->SetReportLink(FLink.get());
  UpdateReport();
}

// The preview goes before the report it shows.
TdxPDFPrintDialog::~TdxPDFPrintDialog() {
  // As a child widget it would otherwise be deleted by the QWidget base destructor, which runs
  // after the member FLink has been destroyed. Deleting it here also takes it off its parent's
  // list, so it is not deleted twice.
  delete FPreview;
}

TdxPDFViewerPrinterPage& TdxPDFPrintDialog::PrinterPage() {
  return FLink->PrinterPage();
}

// The preview is created last, although handlers connected in the groups before it reach FPreview
// through UpdateReport. So the groups set their initial values before connecting the signals; a
// value set after its connect could run a handler with no preview there yet.
void TdxPDFPrintDialog::CreateControls() {
  auto* main = new QHBoxLayout(this);
  // A column of known width, so that wrapped texts get their height.
  auto* column = new QWidget(this);
  column->setFixedWidth(LeftColumnWidth);
  auto* left = new QVBoxLayout(column);
  left->setContentsMargins(0, 0, 0, 0);
  main->addWidget(column);
  left->addWidget(CreatePrinterGroup());
  left->addWidget(CreatePageRangeGroup());
  left->addWidget(CreateCopiesGroup());
  left->addWidget(CreatePlacementGroup());
  left->addWidget(CreateOrientationGroup());
  left->addStretch();
  main->addLayout(CreatePreviewColumn(), 1);
  resize(1070, 664);
}

QGroupBox* TdxPDFPrintDialog::CreatePrinterGroup() {
  auto* printer = new QGroupBox(PrintText(sdxPrintDialogPrinterGroup), this);
  auto* printerLayout = new QVBoxLayout(printer);
  auto* nameRow = new QFormLayout;
  cbPrinters = new QComboBox(printer);
  nameRow->addRow(PrintText(sdxPrintDialogPrinter), cbPrinters);
  printerLayout->addLayout(nameRow);
  lblPrinterStatus = new QLabel(printer);
  lblPrinterStatus->setWordWrap(true);
  printerLayout->addWidget(lblPrinterStatus);
  cbPrintToFile = new QCheckBox(PrintText(sdxPrintDialogPrintToFile), printer);
  auto* fileRow = new QHBoxLayout;
  edFileName = new QLineEdit(printer);
  btnBrowse = new QPushButton("...", printer);
  fileRow->addWidget(cbPrintToFile);
  fileRow->addWidget(edFileName, 1);
  fileRow->addWidget(btnBrowse);
  printerLayout->addLayout(fileRow);
  cbPrintAsImage = new QCheckBox(PrintText(sdxPDFViewerPrintAsImage), printer);
  printerLayout->addWidget(cbPrintAsImage);

  // LoadPrinters fills this box with FUpdating set, and PrinterChanged returns at once in that
  // case.
  connect(cbPrinters, &QComboBox::currentIndexChanged, this, [this] { PrinterChanged(); });
  connect(cbPrintToFile, &QCheckBox::toggled, this, [this](bool on) {
    // The printer list comes back only if there is something in it; with no printers it stays
    // disabled whatever the check box says.
    cbPrinters->setEnabled(!on && !FPrinters.empty());
    edFileName->setEnabled(on);
    btnBrowse->setEnabled(on);
  });
  connect(btnBrowse, &QPushButton::clicked, this, [this] {
    QString name = QFileDialog::getSaveFileName(this, QString(), edFileName->text(), "PDF (*.pdf)");
    // A cancelled file dialog returns an empty string, and the name already typed stays.
    if (!name.isEmpty()) edFileName->setText(name);
  });
  // The flag changes no report here, so no UpdateReport follows; it reaches the job with the copy
  // of the printer page that Print makes. RefreshControls sets the box under FUpdating, which
  // keeps that from being written back.
  connect(cbPrintAsImage, &QCheckBox::toggled, this, [this](bool on) {
    if (FUpdating) return;
    PrinterPage().SetPrintAsImage(on);
  });
  return printer;
}

QGroupBox* TdxPDFPrintDialog::CreatePageRangeGroup() {
  auto* range = new QGroupBox(PrintText(sdxPrintDialogPageRange), this);
  auto* rangeLayout = new QGridLayout(range);
  rbtnAll = new QRadioButton(PrintText(sdxPrintDialogAll), range);
  rbtnCurrentPage = new QRadioButton(PrintText(sdxPrintDialogCurrentPage), range);
  rbtnPageRanges = new QRadioButton(PrintText(sdxPrintDialogPages), range);
  edPageRanges = new QLineEdit(range);
  lblPageRangesWarning = new QLabel(range);
  lblPageRangesWarning->setStyleSheet("color: #c00000");
  lblPageRangesWarning->setWordWrap(true);
  // Its place is kept while it is hidden, as high as the longer of its two
  // texts needs: the dialog never grows, so Print stays under the pointer.
  QSizePolicy policy = lblPageRangesWarning->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  lblPageRangesWarning->setSizePolicy(policy);
  // The label has not been laid out yet, so its height must be asked for at a given width. This
  // works because the left column's width is fixed.
  const int width = LeftColumnWidth - 24;
  int height = 0;
  for (const QString& text :
       {PrintText(sdxPrintDialogInvalidPageRanges), PageNumbersOutOfRangeText()}) {
    lblPageRangesWarning->setText(text);
    height = std::max(height, lblPageRangesWarning->heightForWidth(width));
  }
  // The texts were set only to be measured.
  lblPageRangesWarning->clear();
  lblPageRangesWarning->setFixedHeight(height);
  lblPageRangesWarning->hide();
  auto* legend = new QLabel(PrintText(sdxPrintDialogRangeLegend).remove('\r'), range);
  // Checked before its signal is connected, so SetPagesToPrint does not run during construction.
  rbtnAll->setChecked(true);
  rangeLayout->addWidget(rbtnAll, 0, 0);
  rangeLayout->addWidget(rbtnCurrentPage, 1, 0);
  rangeLayout->addWidget(rbtnPageRanges, 2, 0);
  rangeLayout->addWidget(edPageRanges, 2, 1);
  rangeLayout->addWidget(lblPageRangesWarning, 3, 0, 1, 2);
  rangeLayout->addWidget(legend, 4, 0, 1, 2);

  connect(rbtnAll, &QRadioButton::toggled, this, [this](bool on) {
    // An empty list stands for all pages; SetPagesToPrint then rebuilds the report only if another
    // choice was in force.
    if (on) SetPagesToPrint({});
  });
  connect(rbtnCurrentPage, &QRadioButton::toggled, this, [this](bool on) {
    // The list holds page numbers from 1 while FCurrentPageIndex counts from 0, so index 4 becomes
    // page 5.
    if (on) SetPagesToPrint({FCurrentPageIndex + 1});
  });
  // Nothing typed yet is no error: the warning waits for a text.
  connect(rbtnPageRanges, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !edPageRanges->text().isEmpty()) ApplyPageRanges();
  });
  // While typing the warning only goes, once the text reads.
  connect(edPageRanges, &QLineEdit::textEdited, this, [this] {
    // textEdited comes only from the user's typing, not from setText, so LoadDlgData can fill the
    // field without switching the choice to page ranges.
    if (!rbtnPageRanges->isChecked()) rbtnPageRanges->setChecked(true);
    if (ReadPageRanges().first == TdxPageRangeText::prcValid) lblPageRangesWarning->hide();
  });
  connect(edPageRanges, &QLineEdit::editingFinished, this, [this] {
    // The field also finishes editing when it merely loses the focus. Without this check, leaving
    // it while all pages or the current page is chosen would replace that choice.
    if (rbtnPageRanges->isChecked()) ApplyPageRanges();
  });
  return range;
}

QGroupBox* TdxPDFPrintDialog::CreateCopiesGroup() {
  auto* copies = new QGroupBox(PrintText(sdxPrintDialogCopies), this);
  auto* copiesLayout = new QFormLayout(copies);
  seCopies = new QSpinBox(copies);
  seCopies->setRange(1, 999);
  copiesLayout->addRow(PrintText(sdxPrintDialogNumberOfCopies), seCopies);
  cbCollate = new QCheckBox(PrintText(sdxPrintDialogCollate), copies);
  cbCollate->setChecked(true);
  copiesLayout->addRow(cbCollate);
  cbPageNumbers = new QComboBox(copies);
  // JobOptions maps the row to pnAll, pnOdd and pnEven by position, so the order here and the
  // array there must change together.
  cbPageNumbers->addItems({PrintText(sdxPrintDialogPrintAllPages),
                           PrintText(sdxPrintDialogPrintOddPages),
                           PrintText(sdxPrintDialogPrintEvenPages)});
  copiesLayout->addRow(cbPageNumbers);
  return copies;
}

QGroupBox* TdxPDFPrintDialog::CreatePlacementGroup() {
  gbxPlacementAndScaling =
      new QGroupBox(WithoutAccelerator(PrintText(sdxPDFViewerPagePlacementAndScaling)), this);
  auto* placement = new QGridLayout(gbxPlacementAndScaling);
  cbPaper = new QComboBox(gbxPlacementAndScaling);
  seMargins = new QSpinBox(gbxPlacementAndScaling);
  seMargins->setRange(0, 100);
  rbtnAdjustTo = new QRadioButton(PrintText(sdxAdjustTo), gbxPlacementAndScaling);
  seScaleFactor = new QSpinBox(gbxPlacementAndScaling);
  seScaleFactor->setRange(TdxPDFViewerPrinterPage::MinScaleFactor,
                          TdxPDFViewerPrinterPage::MaxScaleFactor);
  // Set before the connect below, so this starting value does not reach the printer page.
  // RefreshControls later shows the page's own factor.
  seScaleFactor->setValue(100);
  seScaleFactor->setEnabled(false);
  rbtnFitToWidth = new QRadioButton(PrintText(sdxFitToPageWidth), gbxPlacementAndScaling);
  cbCenterHorz = new QCheckBox(PrintText(sdxCenterHorizontally), gbxPlacementAndScaling);
  cbCenterVert = new QCheckBox(PrintText(sdxCenterVertically), gbxPlacementAndScaling);
  auto* paperLabel = new QLabel(PrintText(sdxPrintDialogPaper), gbxPlacementAndScaling);
  paperLabel->setBuddy(cbPaper);
  auto* marginsLabel = new QLabel(PrintText(sdxPrintDialogMargins), gbxPlacementAndScaling);
  marginsLabel->setBuddy(seMargins);
  placement->addWidget(paperLabel, 0, 0);
  placement->addWidget(cbPaper, 0, 1, 1, 2);
  placement->addWidget(marginsLabel, 1, 0);
  placement->addWidget(seMargins, 1, 1);
  placement->addWidget(rbtnAdjustTo, 2, 0);
  placement->addWidget(seScaleFactor, 2, 1);
  placement->addWidget(new QLabel(PrintText(sdxPercentOfNormalSize)), 2, 2);
  placement->addWidget(rbtnFitToWidth, 3, 0, 1, 3);
  placement->addWidget(new QLabel(PrintText(sdxCenterOnPage)), 4, 0);
  placement->addWidget(cbCenterHorz, 4, 1);
  placement->addWidget(cbCenterVert, 4, 2);

  connect(cbPaper, &QComboBox::currentIndexChanged, this, [this] { PaperChanged(); });
  // The one value in millimetres is applied to all four sides, each raised to the printer's
  // minimum. With 3 entered and a left minimum of 42 tenths, the left margin becomes 42 while a
  // side with a minimum of 20 gets 30.
  connect(seMargins, &QSpinBox::valueChanged, this, [this](int mm) {
    if (FUpdating) return;
    int tenths = mm * 10;
    PrinterPage().Margins = {std::max(tenths, FMinMargins.Left), std::max(tenths, FMinMargins.Top),
                             std::max(tenths, FMinMargins.Right),
                             std::max(tenths, FMinMargins.Bottom)};
    UpdateReport();
  });
  // clicked is emitted for the user's action but not for setChecked, so RefreshControls can move
  // the mark without running this handler. That is why it needs no FUpdating check, and the same
  // holds for the other clicked handlers in the dialog.
  connect(rbtnAdjustTo, &QRadioButton::clicked, this, [this] {
    rbtnFitToWidth->setChecked(!rbtnAdjustTo->isChecked());
    seScaleFactor->setEnabled(rbtnAdjustTo->isChecked());
    PrinterPage().SetScaleFactor(seScaleFactor->value());
    UpdateReport();
  });
  connect(rbtnFitToWidth, &QRadioButton::clicked, this, [this] {
    rbtnAdjustTo->setChecked(!rbtnFitToWidth->isChecked());
    seScaleFactor->setEnabled(rbtnAdjustTo->isChecked());
    PrinterPage().ScaleMode = smFit;
    UpdateReport();
  });
  connect(seScaleFactor, &QSpinBox::valueChanged, this, [this](int value) {
    // The spin box does emit valueChanged when code sets it, so RefreshControls has to be kept out
    // here. The factor also counts only while scaling by percentage is chosen.
    if (FUpdating || !rbtnAdjustTo->isChecked()) return;
    // Set even when equal: the preview is rebuilt each time.
    PrinterPage().SetScaleFactor(value);
    UpdateReport();
  });
  connect(cbCenterHorz, &QCheckBox::clicked, this, [this](bool on) {
    if (on == PrinterPage().CenterOnPageH) return;
    PrinterPage().CenterOnPageH = on;
    UpdateReport();
  });
  connect(cbCenterVert, &QCheckBox::clicked, this, [this](bool on) {
    if (on == PrinterPage().CenterOnPageV) return;
    PrinterPage().CenterOnPageV = on;
    UpdateReport();
  });
  return gbxPlacementAndScaling;
}

QGroupBox* TdxPDFPrintDialog::CreateOrientationGroup() {
  Orientation = new QGroupBox(PrintText(sdxOrientation).trimmed(), this);
  auto* orientation = new QHBoxLayout(Orientation);
  rbtnAutoOrientation = new QRadioButton(PrintText(sdxAutoOrientation), Orientation);
  rbtnPortrait = new QRadioButton(PrintText(sdxPortrait), Orientation);
  rbtnLandscape = new QRadioButton(PrintText(sdxLandscape), Orientation);
  orientation->addWidget(rbtnAutoOrientation);
  orientation->addWidget(rbtnPortrait);
  orientation->addWidget(rbtnLandscape);

  connect(rbtnAutoOrientation, &QRadioButton::clicked, this, [this] { SetOrientation(poAuto); });
  connect(rbtnPortrait, &QRadioButton::clicked, this, [this] { SetOrientation(poPortrait); });
  connect(rbtnLandscape, &QRadioButton::clicked, this, [this] { SetOrientation(poLandscape); });
  // The group is handed to CreateControls, which places it last in the left column above the
  // stretch.
  return Orientation;
}

QVBoxLayout* TdxPDFPrintDialog::CreatePreviewColumn() {
  auto* right = new QVBoxLayout;
  gbxPreview = new QGroupBox(WithoutAccelerator(PrintText(sdxPreview)), this);
  auto* previewLayout = new QVBoxLayout(gbxPreview);
  FPreview = new TdxPDFPrintPreview(gbxPreview);
  FPreview->setMinimumSize(360, 420);
  previewLayout->addWidget(FPreview);
  right->addWidget(gbxPreview, 1);
  lblStatus = new QLabel(this);
  lblStatus->setWordWrap(true);
  right->addWidget(lblStatus);
  auto* buttons = new QDialogButtonBox(this);
  btnPrint = buttons->addButton(PrintText(sdxPrintDialogPrint), QDialogButtonBox::AcceptRole);
  btnCancel = buttons->addButton(PrintText(sdxCancel), QDialogButtonBox::RejectRole);
  btnPrint->setDefault(true);
  right->addWidget(buttons);

  // Both roles end in done(): accept() passes Accepted, which starts the printing, and reject()
  // passes Rejected, which just closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  return right;
}

// Fills the printer list and selects the default one, or the first if none is marked as default.
// It relies on the caller to set FUpdating and to call PrinterChanged afterwards.
void TdxPDFPrintDialog::LoadPrinters() {
  FPrinters = TdxPrinterRepository::Printers();
  cbPrinters->clear();
  int selected = 0;
  for (size_t i = 0; i < FPrinters.size(); ++i) {
    const TdxPrinterInfo& info = FPrinters[i];
    QString text = QString::fromStdString(info.Name);
    // The description is shown only if it adds something to the name. The bare name goes in as the
    // item's data, which PrinterChanged and Target read, so the visible text may change freely.
    if (!info.Description.empty() && info.Description != info.Name)
      text += " - " + QString::fromStdString(info.Description);
    cbPrinters->addItem(text, QString::fromStdString(info.Name));
    if (info.IsDefault) selected = static_cast<int>(i);
  }
  if (FPrinters.empty()) {
    SetNoPrintersText(PrintText(sdxPrintDialogNoPrinters));
    // Checking the box emits toggled, whose handler enables the file name and the browse button.
    // Disabling the box afterwards keeps the file as the only target.
    cbPrintToFile->setChecked(true);
    cbPrintToFile->setEnabled(false);
    cbPrinters->setEnabled(false);
  } else {
    cbPrinters->setCurrentIndex(selected);
    lblPrinterStatus->hide();
    // The box starts unchecked, so toggled has not run and these two must be disabled by hand.
    edFileName->setEnabled(false);
    btnBrowse->setEnabled(false);
  }
}

// Does nothing once printers were found, so a caller need not check first. The minimum height is
// worked out from the wrapped text, to keep a long message from being cut off.
void TdxPDFPrintDialog::SetNoPrintersText(const QString& text) {
  if (!FPrinters.empty()) return;
  lblPrinterStatus->setText(text);
  lblPrinterStatus->setMinimumHeight(lblPrinterStatus->heightForWidth(LeftColumnWidth - 24));
  lblPrinterStatus->show();
}

void TdxPDFPrintDialog::LoadDlgData(const TdxPrintDlgData& data) {
  edFileName->setText(QString::fromStdString(data.FileName));
  // Without printers the file is the only target.
  if (!FPrinters.empty()) cbPrintToFile->setChecked(data.PrintToFile);
  // The text must be in place before a button is checked: the toggled handler of rbtnPageRanges
  // reads this field at once and skips an empty one. The buttons' handlers then bring
  // FPagesToPrint in line with the loaded choice.
  edPageRanges->setText(QString::fromStdString(data.PageRanges));
  switch (data.PageRange) {
    case prCurrent:
      rbtnCurrentPage->setChecked(true);
      break;
    case prRange:
      rbtnPageRanges->setChecked(true);
      break;
    default:
      rbtnAll->setChecked(true);
      break;
  }
}

// The counterpart of LoadDlgData. The range text and the file name are returned even if their
// options are not chosen, so they can be offered again next time.
TdxPrintDlgData TdxPDFPrintDialog::DlgData() const {
  TdxPrintDlgData data;
  data.PageRange = rbtnCurrentPage->isChecked()  ? prCurrent
                   : rbtnPageRanges->isChecked() ? prRange
                                                 : prAll;
  data.PageRanges = edPageRanges->text().toStdString();
  data.PrintToFile = cbPrintToFile->isChecked();
  data.FileName = edFileName->text().toStdString();
  return data;
}

// Copies the printer page into the controls, never the other way. It clears FUpdating at the end
// whatever it was before, so a caller with more controls to fill under the flag must set it again.
void TdxPDFPrintDialog::RefreshControls() {
  FUpdating = true;
  const TdxPDFViewerPrinterPage& page = PrinterPage();
  rbtnAdjustTo->setChecked(page.ScaleMode == smAdjust);
  rbtnFitToWidth->setChecked(page.ScaleMode == smFit);
  seScaleFactor->setEnabled(page.ScaleMode == smAdjust);
  seScaleFactor->setValue(page.ScaleFactor());
  rbtnAutoOrientation->setChecked(page.Orientation == poAuto);
  rbtnPortrait->setChecked(page.Orientation == poPortrait);
  rbtnLandscape->setChecked(page.Orientation == poLandscape);
  cbPrintAsImage->setChecked(page.PrintAsImage());
  cbCenterHorz->setChecked(page.CenterOnPageH);
  cbCenterVert->setChecked(page.CenterOnPageV);
  // The spin box shows whole millimetres of the top margin only. A top of 63 appears as 6; without
  // the flag that 6 would come back as 60 and be spread over all four sides.
  seMargins->setValue(page.Margins.Top / 10);
  FUpdating = false;
}

// Takes over the paper and the minimum margins of the selected printer, then refreshes the
// controls and the preview. Without a printer the name is empty, and DefaultPaper is still asked
// for a paper.
void TdxPDFPrintDialog::PrinterChanged() {
  if (FUpdating) return;
  std::string name = cbPrinters->currentData().toString().toStdString();
  // A reference, so DefaultPaper fills the member itself; the margins handler later uses it as the
  // lower limit.
  TdxRect& minMargins = FMinMargins;
  TdxPrintPaper paper = TdxPrinterRepository::DefaultPaper(name, &minMargins, FSetupPaper);
  // Clearing and refilling the list would otherwise call PaperChanged for rows selected on the way
  // and overwrite the page's paper.
  FUpdating = true;
  cbPaper->clear();
  int selected = -1;
  for (const TdxPrintPaper& standard : StandardPapers()) {
    // Compared by size and not by name: a printer's paper of 1480 x 2100 selects the A5 row
    // whatever it is called.
    if (standard.Width == paper.Width && standard.Height == paper.Height)
      selected = cbPaper->count();
    cbPaper->addItem(PaperText(standard));
  }
  // A size not in the list gets a row of its own after the standard ones, at index 5.
  if (selected < 0) {
    selected = cbPaper->count();
    cbPaper->addItem(PaperText(paper));
  }
  cbPaper->setCurrentIndex(selected);
  // Cleared before the calls below, since UpdateReport returns at once while the flag is set.
  FUpdating = false;
  TdxPDFViewerPrinterPage& page = PrinterPage();
  page.Paper = paper;
  // The margins brought out of the printer's unprintable area.
  page.Margins = {std::max(page.Margins.Left, minMargins.Left),
                  std::max(page.Margins.Top, minMargins.Top),
                  std::max(page.Margins.Right, minMargins.Right),
                  std::max(page.Margins.Bottom, minMargins.Bottom)};
  RefreshControls();
  UpdateReport();
}

void TdxPDFPrintDialog::PaperChanged() {
  if (FUpdating) return;
  int index = cbPaper->currentIndex();
  // The standard papers come first in the combo box, in the order of their list, so the row serves
  // as the index. With nothing selected the index is -1 and the paper is left alone.
  if (index >= 0 && index < static_cast<int>(StandardPapers().size()))
    PrinterPage().Paper = StandardPapers()[static_cast<size_t>(index)];
  UpdateReport();
}

void TdxPDFPrintDialog::SetOrientation(TdxPrinterOrientation orientation) {
  rbtnAutoOrientation->setChecked(orientation == poAuto);
  rbtnPortrait->setChecked(orientation == poPortrait);
  rbtnLandscape->setChecked(orientation == poLandscape);
  // Read before the rebuild, which may change the preview's pages and its selection. It is put
  // back afterwards only if a page with that index still exists.
  int selected = FPreview->SelPageIndex();
  PrinterPage().Orientation = orientation;
  UpdateReport();
  if (selected >= 0 && selected < FPreview->PageCount()) {
    FPreview->SetSelPageIndex(selected);
    FPreview->MakePageVisible(selected, false);
  }
}

// The one place where the report is rebuilt. A failure in BuildReport is caught and shown in the
// status label instead of leaving a signal handler as an exception, and the preview is told of the
// change in either case.
void TdxPDFPrintDialog::UpdateReport() {
  if (FUpdating) return;
  try {
    FLink->BuildReport(FPagesToPrint);
  } catch (const std::exception& e) {
    lblStatus->setText(QString::fromStdString(e.what()));
  }
  FPreview->ReportChanged();
}

void TdxPDFPrintDialog::SetPagesToPrint(const std::vector<int>& pages) {
  // Spares a rebuild if the list stays the same, as when editing of the range field ends without a
  // change.
  if (pages == FPagesToPrint) return;
  FPagesToPrint = pages;
  UpdateReport();
}

// Puts the document's real limits into the message, so that 12 pages read "1 - 12". Replacing the
// whole "%d - %d" means that a translated text must contain exactly this piece.
QString TdxPDFPrintDialog::PageNumbersOutOfRangeText() const {
  const int count = FDocument ? FDocument->PageCount() : 0;
  return PrintText(sdxPrintDialogPageNumbersOutOfRange)
      .replace("%d - %d", QString("%1 - %2").arg(1).arg(count));
}

// Only reads: spaces are removed from a copy of the text, and neither the field nor FPagesToPrint
// changes. That lets the typing handler call it at each keystroke.
std::pair<TdxPageRangeText::TCheck, std::vector<int>> TdxPDFPrintDialog::ReadPageRanges() const {
  const int count = FDocument ? FDocument->PageCount() : 0;
  std::vector<int> pages;
  TdxPageRangeText::TCheck result = TdxPageRangeText::ReadPageNumbers(
      edPageRanges->text().remove(' ').toStdString(), count, pages);
  return {result, std::move(pages)};
}

// Makes the typed ranges the pages to print, or shows why they cannot be used and returns false.
// On failure FPagesToPrint keeps its former list, so the preview goes on showing the last valid
// choice.
bool TdxPDFPrintDialog::ApplyPageRanges() {
  QString text = edPageRanges->text().remove(' ');
  // Writes the text back without spaces, so "1, 3 - 5" becomes "1,3-5". setText emits no
  // textEdited, so the typing handler is not run again.
  if (text != edPageRanges->text()) edPageRanges->setText(text);
  auto [result, pages] = ReadPageRanges();
  switch (result) {
    case TdxPageRangeText::prcValid:
      lblPageRangesWarning->hide();
      SetPagesToPrint(pages);
      return true;
    case TdxPageRangeText::prcOutOfRange:
      lblPageRangesWarning->setText(PageNumbersOutOfRangeText());
      break;
    case TdxPageRangeText::prcInvalid:
      lblPageRangesWarning->setText(PrintText(sdxPrintDialogInvalidPageRanges));
      break;
  }
  lblPageRangesWarning->show();
  return false;
}

TdxPrintJobOptions TdxPDFPrintDialog::JobOptions() const {
  TdxPrintJobOptions options;
  options.Pages = FPagesToPrint;
  options.Copies = seCopies->value();
  options.Collate = cbCollate->isChecked();
  const TdxPrintPageNumbers numbers[] = {pnAll, pnOdd, pnEven};
  // The clamp keeps the index inside the array: a combo box with no selection reports -1, which
  // becomes 0 and so pnAll.
  options.PageNumbers = numbers[std::clamp(cbPageNumbers->currentIndex(), 0, 2)];
  return options;
}

// Fills either the file name or the printer, not both, so the job can tell its destination from
// the one that is set.
TdxPrintTarget TdxPDFPrintDialog::Target() const {
  TdxPrintTarget target;
  if (cbPrintToFile->isChecked())
    target.FileName = edFileName->text().toStdString();
  else
    target.Printer = cbPrinters->currentData().toString().toStdString();
  // The job may go to the queue from another thread.
  if (!target.Printer.empty()) target.Server = TdxPrinterRepository::Server();
  std::string title =
      FDocument && FDocument->Information() ? FDocument->Information()->Title() : std::string();
  // A document without information or with an empty title still gets a name for its job.
  target.Title = title.empty() ? "PDF document" : title;
  return target;
}

TdxPDFPrintDialog::TPrintResult TdxPDFPrintDialog::Print() {
  // The field is read once more, because its text may not have been applied yet. Bad ranges stop
  // the job before anything is sent, with the warning already shown by ApplyPageRanges.
  if (rbtnPageRanges->isChecked() && !ApplyPageRanges()) return prFailed;
  TdxPrintTarget target = Target();
  if (cbPrintToFile->isChecked() && target.FileName.empty()) {
    lblStatus->setText(PrintText(sdxPrintDialogNoFileName));
    return prFailed;
  }
  lblStatus->clear();
  // The job's own copies: the dialog's controls are not read on its thread.
  TdxPDFDocument* document = FDocument;
  TcxRotationAngle angle = FLink->Angle();
  TdxPDFViewerPrinterPage page = PrinterPage();
  TdxPrintJobOptions options = JobOptions();
  // While this is set, done() ignores every request to close, so the dialog stays alive until Run
  // has returned.
  FPrinting = true;
  TdxPDFPrintProgressDialog::TResult result =
      TdxPDFPrintProgressDialog::Run(this, [print = PrintFunction, document, angle, page, options,
                                            target](TdxPrintJobProgress& progress) {
        print(document, angle, page, options, target, &progress);
      });
  FPrinting = false;
  if (!result.Error.empty()) {
    lblStatus->setText(QString::fromStdString(result.Error));
    // Asked to close meanwhile: the failure is not waited on.
    return result.CloseRequested ? prCanceled : prFailed;
  }
  if (result.Canceled) return prCanceled;
  // Set only after a job that ended without error or cancelling; ExecutePrintDialog returns it and
  // uses it to decide whether to hand back the dialog's data.
  FPrinted = true;
  return prPrinted;
}

// Every way of closing the dialog passes through here. Accepting prints first: success closes with
// Accepted, a failure returns early and leaves the dialog open with its message, and a cancelled
// job closes it as Rejected.
void TdxPDFPrintDialog::done(int result) {
  if (FPrinting) return;
  if (result == QDialog::Accepted) switch (Print()) {
      case prPrinted:
        break;
      case prFailed:
        return;
      case prCanceled:
        result = QDialog::Rejected;
        break;
    }
  QDialog::done(result);
}

bool ExecutePrintDialog(TdxPDFDocument* document, int currentPageIndex, TcxRotationAngle angle,
                        QWidget* parent, const std::vector<int>& pages,
                        TdxPDFViewerPrinterPage* setup, TdxPrintDlgData* data) {
  // A document that cannot be printed shows no dialog and leaves setup and data untouched.
  if (!TdxPDFViewerReportLink(document, angle).CanPrint()) return false;
  TdxPDFPrintDialog dialog(document, currentPageIndex, angle, parent, setup);
  if (data) dialog.LoadDlgData(*data);
  // Pages given by the caller take precedence over a range loaded from data, so they come second.
  // The text is set before the button is checked, because the button's handler reads it.
  if (!pages.empty()) {
    dialog.edPageRanges->setText(QString::fromStdString(TdxPageRangeText::Write(pages)));
    dialog.rbtnPageRanges->setChecked(true);
  }
  dialog.exec();
  // The sheets' setup lasts as the dialog left it (as a report link's
  // printer page does); the rest only as it was printed with.
  if (setup) *setup = dialog.PrinterPage();
  if (data && dialog.Printed()) *data = dialog.DlgData();
  return dialog.Printed();
}
