#include "viewer/printing/print_progress_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "viewer/printing/print_strings.h"

namespace {

// How often the dialog looks at the job.
constexpr int ProgressPollMs = 25;

// Holds back the close of the windows a job runs under (the print dialog,
// the document's window): their document is read by the job. Each close
// asked for meanwhile is asked again once the job has ended.
class TPrintCloseHold : public QObject {
 public:
  explicit TPrintCloseHold(QWidget* widget) {
    for (QWidget* window = widget ? widget->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
      FWindows.emplace_back(window);
      window->installEventFilter(this);
    }
  }
  ~TPrintCloseHold() override {
    for (const QPointer<QWidget>& window : FWindows)
      if (window) window->removeEventFilter(this);
  }
  bool CloseRequested() const { return !FHeld.empty(); }
  // Queued: after the caller has let the job's result be seen.
  void CloseHeldWindows() {
    for (const QPointer<QWidget>& window : FHeld)
      if (window)
        QMetaObject::invokeMethod(
            window, [window] { window->close(); }, Qt::QueuedConnection);
    FHeld.clear();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && std::find(FHeld.begin(), FHeld.end(), widget) == FHeld.end())
      FHeld.emplace_back(widget);
    event->ignore();
    return true;
  }

 private:
  std::vector<QPointer<QWidget>> FWindows;
  std::vector<QPointer<QWidget>> FHeld;
};

}  // namespace

TdxPDFPrintProgressDialog::TdxPDFPrintProgressDialog(QWidget* parent, TdxPDFPrintJobThread& job)
    : QDialog(parent), FJob(job) {
  setWindowTitle(PrintText(sdxPrintDialogCaption).remove('&'));
  auto* layout = new QVBoxLayout(this);
  lblProgress = new QLabel(this);
  layout->addWidget(lblProgress);
  pbProgress = new QProgressBar(this);
  pbProgress->setMinimumWidth(360);
  layout->addWidget(pbProgress);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnCancel = new QPushButton(PrintText(sdxCancel), this);
  // Not the default button: a Return meant for Print (or its key repeat)
  // must not cancel the job it started.
  btnCancel->setAutoDefault(false);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TdxPDFPrintProgressDialog::reject() {
  FJob.Cancel();
  btnCancel->setEnabled(false);
}

void TdxPDFPrintProgressDialog::Refresh() {
  const int sheets = FJob.Sheets(), printed = FJob.Printed();
  if (sheets > 0) {
    pbProgress->setRange(0, sheets);
    pbProgress->setValue(std::min(printed, sheets));
    // The sheet being drawn, then the sheets of the job.
    QString text = PrintText(sdxPrintDialogPrintingPage);
    for (int number : {std::min(printed + 1, sheets), sheets})
      if (int at = text.indexOf("%d"); at >= 0) text.replace(at, 2, QString::number(number));
    lblProgress->setText(text);
  } else {
    // Until the job has counted its sheets.
    pbProgress->setRange(0, 0);
  }
  if (FJob.IsDone()) QDialog::done(QDialog::Accepted);
}

TdxPDFPrintProgressDialog::TResult TdxPDFPrintProgressDialog::Run(QWidget* parent,
                                                                  TdxPDFPrintJobThread::TJob job) {
  TdxPDFPrintJobThread thread(std::move(job));
  TResult result;
  {
    TPrintCloseHold hold(parent);
    TdxPDFPrintProgressDialog dialog(parent, thread);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &dialog, [&dialog] { dialog.Refresh(); });
    poll.start(ProgressPollMs);
    dialog.Refresh();
    dialog.exec();
    // The loop may end before the job (the application quits): the job
    // stops after its sheet, and its document stays until then.
    if (!thread.IsDone()) thread.Cancel();
    thread.Wait();
    result.CloseRequested = hold.CloseRequested();
    hold.CloseHeldWindows();
  }
  result.Canceled = thread.Canceled();
  result.Error = thread.Error();
  return result;
}
