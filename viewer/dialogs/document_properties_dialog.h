#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class TdxPDFCustomViewer;
class TdxPDFDateTime;

// The loaded document's description (file, title, author, dates, producer)
// and its advanced facts (version, folder, size, pages, page size).
class TdxPDFViewerDocumentPropertiesDialogForm : public QDialog {
 public:
  TdxPDFViewerDocumentPropertiesDialogForm(QWidget* owner, TdxPDFCustomViewer* viewer);
  // The value label's text by the label's name ("lbTitle", "lbFileSize", ...).
  QString Value(const QString& name) const;
  QLabel* LocationLabel() const { return FLocation; }

  // "1.5 MB (1,572,864 Bytes)".
  static QString FileSizeText(int64_t size);
  // The locale's short date, and its time unless midnight; empty for the null date.
  static QString DateText(const TdxPDFDateTime& date);
  // Inches with one decimal: "8.3 x 11.7 in".
  static QString PageSizeText(double widthPoints, double heightPoints, double userUnit);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  QLabel* AddRow(class QFormLayout* layout, const char* captionId, const char* name,
                 const QString& value);

  QLabel* FLocation = nullptr;
  QString FFolder;
};

// Only with a document; true when closed with OK.
bool ShowDocumentPropertiesDialog(TdxPDFCustomViewer* viewer);
