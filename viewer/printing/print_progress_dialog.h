#pragma once

#include <QDialog>
#include <string>

#include "viewer/printing/print_job_thread.h"

class QLabel;
class QProgressBar;
class QPushButton;

// Shown while a print job runs on its thread: which sheet is being printed,
// a bar and Cancel. Window-modal over the window that started the job, so
// that the job's document is neither changed nor closed under it; the
// windows behind it go on painting. Cancel (Escape, the dialog's close)
// stops the job once the sheet being drawn is done; the dialog stays until
// the job has ended.
class TdxPDFPrintProgressDialog : public QDialog {
 public:
  struct TResult {
    bool Canceled = false;
    // Empty when the job printed (or was canceled).
    std::string Error;
    // A window the job ran under was asked to close meanwhile: it was held
    // until the job ended, and is closed again now.
    bool CloseRequested = false;
  };

  // The job run on its thread with the dialog over parent; returns once the
  // job has ended.
  static TResult Run(QWidget* parent, TdxPDFPrintJobThread::TJob job);

  QLabel* lblProgress = nullptr;
  QProgressBar* pbProgress = nullptr;
  QPushButton* btnCancel = nullptr;

  void reject() override;

 private:
  TdxPDFPrintProgressDialog(QWidget* parent, TdxPDFPrintJobThread& job);
  // The label and bar as far as the job has come; closes once it is done.
  void Refresh();

  TdxPDFPrintJobThread& FJob;
};
