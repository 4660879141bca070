/*
 * Lets the user choose pages and a rotation, then turns those pages. Each change to the range
 * choice, the typed ranges or the subset boxes ends in CalculatePageRange, which rebuilds
 * FPagesToRotate, the group title and the OK button's state. ValidatePageRanges adds the error
 * text for typed ranges. The document stays untouched until ShowRotatePagesDialog calls
 * ApplyRotation after OK. Page numbers count from 1 in the selection and the typed text, while
 * FPagesToRotate holds indexes from 0.
 */
#include "viewer/dialogs/rotate_pages_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "pdf/document/model/page_tree.h"
#include "platform/scope_exit.h"
#include "viewer/dialogs/dialog_strings.h"
#include "viewer/page_range_text.h"
#include "viewer/pdf_viewer.h"
#include "viewer/printing/print_strings.h"

namespace {

QString WithoutAmpersands(QString text) {
  return text.remove('&');
}

}  // namespace

// All four builders must run before a radio button is checked: checking one runs
// PageRangeChoiceChanged, which uses the subset group, its boxes and the OK button, and these
// pointers have no value until their builders set them.
TdxPDFViewerRotatePagesDialogForm::TdxPDFViewerRotatePagesDialogForm(QWidget* owner,
                                                                     TdxPDFCustomViewer* viewer,
                                                                     std::vector<int> selectedPages)
    : QDialog(owner), FViewer(viewer), FSelectedPages(std::move(selectedPages)) {
  setObjectName("PDFViewerRotatePagesDialog");
  setWindowTitle(DialogText(sdxPDFViewerRotatePagesDialogCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(CreateRotationRow());
  layout->addWidget(CreatePageRangeGroup());
  layout->addWidget(CreatePageSubsetGroup());
  layout->addWidget(CreateButtons());
  // The last of these that applies is checked.
  FAll->setChecked(true);
  // isVisibleTo is asked because the dialog isn't shown yet, so isVisible() would be false for
  // every child.
  if (FSelection->isVisibleTo(this)) FSelection->setChecked(true);
  if (FCurrentPage->isVisibleTo(this)) FCurrentPage->setChecked(true);
  PageRangeChoiceChanged();
  resize(321, 498);
}

QFormLayout* TdxPDFViewerRotatePagesDialogForm::CreateRotationRow() {
  auto* rotation = new QFormLayout;
  FRotation = new QComboBox(this);
  FRotation->addItems({DialogText(sdxPDFViewerRotatePagesDialogClockwise),
                       DialogText(sdxPDFViewerRotatePagesDialogCounterclockwise),
                       DialogText(sdxPDFViewerRotatePagesDialogUpsideDown)});
  rotation->addRow(DialogText(sdxPDFViewerRotatePagesDialogRotation), FRotation);
  return rotation;
}

// The radio buttons share this group box as parent, which makes them exclusive. The typed-ranges
// edit reports to this dialog in two ways: its signals recalculate and validate, and the event
// filter screens keys before they reach it.
QGroupBox* TdxPDFViewerRotatePagesDialogForm::CreatePageRangeGroup() {
  FPageRangeGroup = new QGroupBox(this);
  auto* range = new QVBoxLayout(FPageRangeGroup);
  FAll = new QRadioButton(PrintText(sdxPrintDialogAll), FPageRangeGroup);
  FSelection = new QRadioButton(PrintText(sdxPrintDialogSelection), FPageRangeGroup);
  FCurrentPage = new QRadioButton(PrintText(sdxPrintDialogCurrentPage), FPageRangeGroup);
  FCustom = new QRadioButton(PrintText(sdxPrintDialogPages), FPageRangeGroup);
  FPageRanges = new QLineEdit(FPageRangeGroup);
  FPageRanges->setObjectName("edPageRanges");
  FPageRanges->setToolTip(PrintText(sdxPrintDialogRangeLegend));
  FPageRanges->installEventFilter(this);
  FPageRangeErrorLabel = new QLabel(FPageRangeGroup);
  FPageRangeErrorLabel->setStyleSheet("color: #c62828");
  FPageRangeErrorLabel->hide();
  for (QWidget* widget : std::initializer_list<QWidget*>{FAll, FSelection, FCurrentPage, FCustom,
                                                         FPageRanges, FPageRangeErrorLabel})
    range->addWidget(widget);
  // At most one of these two choices is offered. Selected pages {2, 5} offer the selection, {3}
  // offers the current page, and an empty list offers neither.
  FSelection->setVisible(FSelectedPages.size() > 1);
  FCurrentPage->setVisible(FSelectedPages.size() == 1);

  for (QRadioButton* button : {FAll, FSelection, FCurrentPage, FCustom})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      // A new choice toggles two buttons, the one switched off and the one switched on; only the
      // latter recalculates, so the work is done once.
      if (on) PageRangeChoiceChanged();
    });
  connect(FPageRanges, &QLineEdit::textChanged, this, [this] { CalculatePageRange(); });
  connect(FPageRanges, &QLineEdit::editingFinished, this, [this] { ValidatePageRanges(); });
  return FPageRangeGroup;
}

QGroupBox* TdxPDFViewerRotatePagesDialogForm::CreatePageSubsetGroup() {
  FPageSubsetGroup = new QGroupBox(DialogText(sdxPDFViewerRotatePagesDialogPageSubset), this);
  auto* subset = new QFormLayout(FPageSubsetGroup);
  FPageNumbers = new QComboBox(FPageSubsetGroup);
  FPageNumbers->addItems({DialogText(sdxPDFViewerRotatePagesDialogAllPages),
                          DialogText(sdxPDFViewerRotatePagesDialogOddPages),
                          DialogText(sdxPDFViewerRotatePagesDialogEvenPages)});
  subset->addRow(DialogText(sdxPDFViewerRotatePagesDialogPageNumbers), FPageNumbers);
  FPageOrientation = new QComboBox(FPageSubsetGroup);
  FPageOrientation->addItems(
      {WithoutAmpersands(DialogText(sdxPDFViewerRotatePagesDialogAnyOrientation)),
       WithoutAmpersands(DialogText(sdxPDFViewerRotatePagesDialogPortraitPages)),
       WithoutAmpersands(DialogText(sdxPDFViewerRotatePagesDialogLandscapePages))});
  subset->addRow(DialogText(sdxPDFViewerRotatePagesDialogPageOrientation), FPageOrientation);

  // Connected after the items are added: the first item moves the index from -1 to 0, and the
  // handler would then run before CreateButtons has set FOk.
  connect(FPageNumbers, &QComboBox::currentIndexChanged, this, [this] { CalculatePageRange(); });
  connect(FPageOrientation, &QComboBox::currentIndexChanged, this,
          [this] { CalculatePageRange(); });
  return FPageSubsetGroup;
}

QDialogButtonBox* TdxPDFViewerRotatePagesDialogForm::CreateButtons() {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FOk = buttons->button(QDialogButtonBox::Ok);
  FOk->setText(DialogText(sdxPDFViewerDialogButtonOK));
  buttons->button(QDialogButtonBox::Cancel)->setText(DialogText(sdxPDFViewerDialogButtonCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  return buttons;
}

// The table follows the order in which CreateRotationRow adds the items. An index of -1, no item
// chosen, is clamped to the first entry.
TcxRotationAngle TdxPDFViewerRotatePagesDialogForm::Rotation() const {
  constexpr TcxRotationAngle angles[] = {raPlus90, raMinus90, ra180};
  return angles[std::clamp(FRotation->currentIndex(), 0, 2)];
}

// The subset filters don't apply to a single current page, and the edit is only open for typed
// ranges.
void TdxPDFViewerRotatePagesDialogForm::PageRangeChoiceChanged() {
  FPageSubsetGroup->setEnabled(!FCurrentPage->isChecked());
  FPageRanges->setEnabled(FCustom->isChecked());
  CalculatePageRange();
}

// Collects candidate page numbers from the checked choice, then filters them by number and
// orientation. With all pages of a 4-page document and the even subset, numbers 2 and 4 remain,
// stored as indexes 1 and 3, and the title receives 2 and 4 as its values.
void TdxPDFViewerRotatePagesDialogForm::CalculatePageRange() {
  const int count = FViewer->PageCount();
  std::vector<int> candidates;
  if (FCustom->isChecked()) {
    TdxPageRangeText::ReadPageNumbers(FPageRanges->text().toStdString(), count, candidates);
  } else if (FSelection->isChecked()) {
    candidates = FSelectedPages;
  } else if (FCurrentPage->isChecked()) {
    if (!FSelectedPages.empty()) candidates = {FSelectedPages.back()};
  } else {
    for (int i = 1; i <= count; ++i) candidates.push_back(i);
  }
  FPagesToRotate.clear();
  bool valid = !candidates.empty();
  // One number outside 1 to count rejects the whole list; the pages that do exist aren't turned on
  // their own.
  for (int number : candidates) valid = valid && number >= 1 && number <= count;
  if (valid) {
    const bool current = FCurrentPage->isChecked();
    // The subset boxes keep their setting while disabled, so it has to be ignored here for the
    // current page.
    const int numbers = current ? 0 : FPageNumbers->currentIndex();
    const int orientation = current ? 0 : FPageOrientation->currentIndex();
    TdxPDFDocument* document = FViewer->Document();
    for (int number : candidates) {
      if ((numbers == 1 && number % 2 == 0) || (numbers == 2 && number % 2 != 0)) continue;
      if (orientation != 0) {
        TdxPointF size = GetPageInfoSize(document->GetPageInfo(number - 1));
        // A square page counts as portrait. Item 1 wants portrait and item 2 landscape, so a page
        // is skipped when its shape and the choice disagree.
        bool portrait = size.Y >= size.X;
        if (portrait != (orientation == 1)) continue;
      }
      FPagesToRotate.push_back(number - 1);
    }
  }
  FPageRangeGroup->setTitle(
      FormatDialogText(sdxPDFViewerRotatePagesDialogPageRange,
                       {static_cast<long long>(FPagesToRotate.size()), count}));
  if (FCustom->isChecked()) ValidatePageRanges();
  // Pages are needed as well as an error-free text: typing "2" with the odd subset is a valid
  // range that leaves nothing to turn.
  FOk->setEnabled(!FPagesToRotate.empty() && FPageRangeError.isEmpty());
}

void TdxPDFViewerRotatePagesDialogForm::ValidatePageRanges() {
  FPageRangeError.clear();
  if (FCustom->isChecked()) {
    std::vector<int> numbers;
    const int count = FViewer->PageCount();
    // Read against the page count: a range past it is not expanded.
    if (TdxPageRangeText::ReadPageNumbers(FPageRanges->text().toStdString(), count, numbers) !=
        TdxPageRangeText::prcValid)
      FPageRangeError = PrintText(sdxPrintDialogPageNumbersOutOfRange)
                            .replace("%d - %d", QString("%1 - %2").arg(1).arg(count));
  }
  FPageRangeErrorLabel->setText(FPageRangeError);
  FPageRangeErrorLabel->setVisible(!FPageRangeError.isEmpty());
  FOk->setEnabled(!FPagesToRotate.empty() && FPageRangeError.isEmpty());
}

// Screens keys typed into the ranges edit. Returning false lets the edit handle the key; returning
// true swallows it, after a beep. Events of other objects go to the base class.
bool TdxPDFViewerRotatePagesDialogForm::eventFilter(QObject* object, QEvent* event) {
  if (object == FPageRanges && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    QString text = key->text();
    // Editing and moving keys pass; the text is checked as typed.
    if (text.isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Tab || key->key() == Qt::Key_Escape)
      return false;
    FCustom->setChecked(true);
    QChar c = text.at(0);
    // isDigit() also accepts digits of other scripts, so the code is limited to ASCII.
    bool digit = c.isDigit() && c.unicode() < 128;
    // A comma, dash or Backspace makes sense only after something has been typed. Any other
    // character that gets this far, a blank included, is refused.
    bool punctuation =
        (c == ',' || c == '-' || key->key() == Qt::Key_Backspace) && !FPageRanges->text().isEmpty();
    if (digit || punctuation) return false;
    QApplication::beep();
    return true;
  }
  return QDialog::eventFilter(object, event);
}

void TdxPDFViewerRotatePagesDialogForm::ApplyRotation() {
  if (FPagesToRotate.empty()) return;
  TdxPDFDocument* document = FViewer->Document();
  document->BeginUpdate();
  // Ends the update on every way out, also when turning a page throws, so the document isn't left
  // locked.
  TdxScopeExit end([document] { document->EndUpdate(); });
  for (int index : FPagesToRotate)
    if (index >= 0 && index < document->PageCount())
      document->GetPageInfo(index).Rotate(Rotation());
}

bool ShowRotatePagesDialog(TdxPDFCustomViewer* viewer, const std::vector<int>& selectedPages) {
  if (!viewer || !viewer->IsDocumentLoaded()) return false;
  TdxPDFViewerRotatePagesDialogForm dialog(viewer->window(), viewer, selectedPages);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The pages and the angle are read from the form's own members and controls, so this must run
  // while the dialog still exists.
  dialog.ApplyRotation();
  return true;
}
