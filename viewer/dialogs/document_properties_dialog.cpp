/*
 * Builds a read-only form of the loaded document's facts and shows it modally. The constructor
 * reads the document information and the viewer once, turns each fact into text with the static
 * formatters and adds it through AddRow, so the form is a snapshot that doesn't follow later
 * changes. A missing information object leaves its rows empty instead of dropping them. The
 * location row differs from the rest: an event filter on its label opens the folder kept in
 * FFolder.
 */
#include "viewer/dialogs/document_properties_dialog.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "pdf/base/utils/pdf_date_time.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/model/page_tree.h"
#include "viewer/dialogs/dialog_strings.h"
#include "viewer/pdf_viewer.h"

namespace {

QString FromStd(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// Gives the same size twice, first with FormatFileSize's flag set and then, in parentheses, with
// it cleared.
QString TdxPDFViewerDocumentPropertiesDialogForm::FileSizeText(int64_t size) {
  return FromStd(TdxPDFUtils::FormatFileSize(size, true)) + " (" +
         FromStd(TdxPDFUtils::FormatFileSize(size, false)) + ")";
}

QString TdxPDFViewerDocumentPropertiesDialogForm::DateText(const TdxPDFDateTime& date) {
  if (date.IsNull()) return {};
  // The stored moment is converted to local time first, so both the date and the midnight test
  // below follow the user's time zone.
  QDateTime value = QDateTime::fromSecsSinceEpoch(date.UnixTime()).toLocalTime();
  QLocale locale;
  QString text = locale.toString(value.date(), QLocale::ShortFormat);
  // A time of exactly midnight is left out, so a date without a time of day doesn't show a
  // meaningless zero time.
  if (value.time() != QTime(0, 0))
    text += " " + locale.toString(value.time(), QLocale::ShortFormat);
  return text;
}

// Points become inches by multiplying with the user unit and dividing by 72, then rounding to a
// tenth. A 612 x 792 page with user unit 1 gives "8.5 x 11 in": 792 / 72 is exactly 11, so its
// decimal is dropped. With user unit 2 the same page gives "17 x 22 in".
QString TdxPDFViewerDocumentPropertiesDialogForm::PageSizeText(double widthPoints,
                                                               double heightPoints,
                                                               double userUnit) {
  auto inches = [userUnit](double points) {
    double value = std::round(points * userUnit / 72 * 10) / 10;
    return QString::number(value, 'f', value == std::floor(value) ? 0 : 1);
  };
  return QString("%1 x %2 %3").arg(inches(widthPoints), inches(heightPoints), "in");
}

// The object name set here is the key by which Value() finds the label again, so it must be unique
// within the dialog.
QLabel* TdxPDFViewerDocumentPropertiesDialogForm::AddRow(QFormLayout* layout, const char* captionId,
                                                         const char* name, const QString& value) {
  auto* label = new QLabel(value, this);
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Titles, authors and the like come from the document. As plain text, any markup in them is
  // shown literally, where the label's default format could render it.
  label->setTextFormat(Qt::PlainText);
  layout->addRow(DialogText(captionId), label);
  return label;
}

// An unknown name gives an empty string, the same result as a row without a value.
QString TdxPDFViewerDocumentPropertiesDialogForm::Value(const QString& name) const {
  auto* label = findChild<QLabel*>(name);
  return label ? label->text() : QString();
}

TdxPDFViewerDocumentPropertiesDialogForm::TdxPDFViewerDocumentPropertiesDialogForm(
    QWidget* owner, TdxPDFCustomViewer* viewer)
    : QDialog(owner) {
  setObjectName("PDFViewerDocumentPropertiesDialog");
  setWindowTitle(DialogText(sdxPDFViewerDocumentPropertiesCaption));
  // The document is used without a check, so the viewer must have one loaded;
  // ShowDocumentPropertiesDialog makes sure of that. The information object may be null, hence the
  // test on each row.
  TdxPDFDocument* document = viewer->Document();
  TdxPDFDocumentInformation* info = document->Information();
  auto* layout = new QVBoxLayout(this);
  auto* description = new QGroupBox(DialogText(sdxPDFViewerDocumentPropertiesDescription), this);
  auto* descriptionLayout = new QFormLayout(description);
  const QString fileName = info ? FromStd(info->FileName()) : QString();
  AddRow(descriptionLayout, sdxPDFViewerDocumentPropertiesFile, "lbFile",
         QFileInfo(fileName).fileName());
  AddRow(descriptionLayout, sdxPDFViewerDocumentPropertiesTitle, "lbTitle",
         info ? FromStd(info->Title()) : QString());
  AddRow(descriptionLayout, sdxPDFViewerDocumentPropertiesAuthor, "lbAuthor",
         info ? FromStd(info->Author()) : QString());
  AddRow(descriptionLayout, sdxPDFViewerDocumentPropertiesSubject, "lbSubject",
         info ? FromStd(info->Subject()) : QString());
  AddRow(descriptionLayout, sdxPDFViewerDocumentPropertiesKeywords, "lbKeywords",
         info ? FromStd(info->Keywords()) : QString());
  AddRow(descriptionLayout, sdxPDFViewerDocumentPropertiesCreated, "lbCreated",
         info ? DateText(info->CreationDate()) : QString());
  AddRow(descriptionLayout, sdxPDFViewerDocumentPropertiesModified, "lbModified",
         info ? DateText(info->ModificationDate()) : QString());
  AddRow(descriptionLayout, sdxPDFViewerDocumentPropertiesApplication, "lbApplication",
         info ? FromStd(info->Application()) : QString());
  layout->addWidget(description);

  auto* advanced = new QGroupBox(DialogText(sdxPDFViewerDocumentPropertiesAdvanced), this);
  auto* advancedLayout = new QFormLayout(advanced);
  AddRow(advancedLayout, sdxPDFViewerDocumentPropertiesProducer, "lbProducer",
         info ? FromStd(info->Producer()) : QString());
  AddRow(advancedLayout, sdxPDFViewerDocumentPropertiesVersion, "lbVersion",
         info ? FromStd(TdxPDFUtils::ConvertToStr(info->Version())) : QString());
  if (!fileName.isEmpty()) {
    // A relative name is resolved against the current directory. The slash is added only when
    // absent, because the root folder already ends with one.
    FFolder = QFileInfo(fileName).absolutePath();
    if (!FFolder.endsWith('/')) FFolder += '/';
  }
  FLocation = AddRow(advancedLayout, sdxPDFViewerDocumentPropertiesLocation, "lbLocation", FFolder);
  FLocation->setCursor(Qt::PointingHandCursor);
  // Takes back the text selection AddRow allowed: this label acts as a link, and its clicks are
  // caught by eventFilter.
  FLocation->setTextInteractionFlags(Qt::NoTextInteraction);
  FLocation->installEventFilter(this);
  AddRow(advancedLayout, sdxPDFViewerDocumentPropertiesFileSize, "lbFileSize",
         info ? FileSizeText(info->FileSize()) : QString());
  AddRow(advancedLayout, sdxPDFViewerDocumentPropertiesPageCount, "lbPageCount",
         QString::number(viewer->PageCount()));
  // Stays empty when there are no pages or the current one has no document page behind it.
  QString pageSize;
  if (viewer->PageCount() > 0)
    if (TdxPDFPage* page = viewer->ViewerPage(viewer->CurrentPageIndex())->DocumentPage()) {
      TdxPointF size = page->Size();
      pageSize = PageSizeText(size.X, size.Y, page->UserUnit());
    }
  AddRow(advancedLayout, sdxPDFViewerDocumentPropertiesPageSize, "lbPageSize", pageSize);
  layout->addWidget(advanced);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setText(DialogText(sdxPDFViewerDialogButtonOK));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  resize(426, 498);
}

// Acts on the release of any mouse button and does nothing when the file name gave no folder. The
// event still goes on to the base class, so the label's own handling isn't cut off.
bool TdxPDFViewerDocumentPropertiesDialogForm::eventFilter(QObject* object, QEvent* event) {
  // The folder opens through the desktop as a folder URL: nothing is run.
  if (object == FLocation && event->type() == QEvent::MouseButtonRelease && !FFolder.isEmpty())
    QDesktopServices::openUrl(QUrl::fromLocalFile(FFolder));
  return QDialog::eventFilter(object, event);
}

bool ShowDocumentPropertiesDialog(TdxPDFCustomViewer* viewer) {
  if (!viewer || !viewer->IsDocumentLoaded()) return false;
  TdxPDFViewerDocumentPropertiesDialogForm dialog(viewer->window(), viewer);
  // OK is the only button; closing the dialog another way, such as with Escape, returns false.
  return dialog.exec() == QDialog::Accepted;
}
