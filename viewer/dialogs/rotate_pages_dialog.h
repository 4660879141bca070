#pragma once

#include <QDialog>
#include <vector>

#include "platform/geometry.h"

class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class TdxPDFCustomViewer;

// Turns chosen pages of the document: a rotation, a page range (all, the
// selected pages, the current page, or typed ranges) and a subset (odd or
// even numbers, portrait or landscape pages).
class TdxPDFViewerRotatePagesDialogForm : public QDialog {
 public:
  // Selected page numbers count from 1.
  TdxPDFViewerRotatePagesDialogForm(QWidget* owner, TdxPDFCustomViewer* viewer,
                                    std::vector<int> selectedPages);

  // Page indexes from 0 that OK would turn.
  const std::vector<int>& PagesToRotate() const { return FPagesToRotate; }
  TcxRotationAngle Rotation() const;
  // Empty when the typed ranges are fine.
  QString PageRangeError() const { return FPageRangeError; }

  QComboBox* RotationBox() const { return FRotation; }
  QRadioButton* RangeAll() const { return FAll; }
  QRadioButton* RangeSelection() const { return FSelection; }
  QRadioButton* RangeCurrentPage() const { return FCurrentPage; }
  QRadioButton* RangeCustom() const { return FCustom; }
  QLineEdit* PageRangesEdit() const { return FPageRanges; }
  QComboBox* PageNumbersBox() const { return FPageNumbers; }
  QComboBox* PageOrientationBox() const { return FPageOrientation; }
  QGroupBox* PageRangeGroup() const { return FPageRangeGroup; }
  QGroupBox* PageSubsetGroup() const { return FPageSubsetGroup; }
  QPushButton* OkButton() const { return FOk; }

  // Turns the pages in one document update.
  void ApplyRotation();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // One builder a group, each with its controls' handlers.
  QFormLayout* CreateRotationRow();
  QGroupBox* CreatePageRangeGroup();
  QGroupBox* CreatePageSubsetGroup();
  QDialogButtonBox* CreateButtons();
  void PageRangeChoiceChanged();
  void CalculatePageRange();
  void ValidatePageRanges();

  TdxPDFCustomViewer* FViewer;
  std::vector<int> FSelectedPages;
  std::vector<int> FPagesToRotate;
  QString FPageRangeError;
  QComboBox* FRotation;
  QRadioButton* FAll;
  QRadioButton* FSelection;
  QRadioButton* FCurrentPage;
  QRadioButton* FCustom;
  QLineEdit* FPageRanges;
  QLabel* FPageRangeErrorLabel;
  QComboBox* FPageNumbers;
  QComboBox* FPageOrientation;
  QGroupBox* FPageRangeGroup;
  QGroupBox* FPageSubsetGroup;
  QPushButton* FOk;
};

// Only with a document; true when confirmed (the pages are then turned).
bool ShowRotatePagesDialog(TdxPDFCustomViewer* viewer, const std::vector<int>& selectedPages);
