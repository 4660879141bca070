#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "viewer/printing/print_job_progress.h"

// A print job on a thread of its own, so that the window goes on while the
// pages are drawn. The job carries what it prints (the document, the setup,
// the options, the target) and never touches a widget; the window reads its
// progress and, once done, how it ended. The destructor cancels the job and
// waits for it: the document it reads outlives it.
class TdxPDFPrintJobThread {
 public:
  using TJob = std::function<void(TdxPrintJobProgress&)>;

  explicit TdxPDFPrintJobThread(TJob job);
  ~TdxPDFPrintJobThread();
  TdxPDFPrintJobThread(const TdxPDFPrintJobThread&) = delete;
  TdxPDFPrintJobThread& operator=(const TdxPDFPrintJobThread&) = delete;

  // The job stops before its next sheet; does not wait.
  void Cancel();
  bool IsCancelRequested() const;
  bool IsDone() const;
  // Waits for the thread (at once when done).
  void Wait();
  int Sheets() const;
  int Printed() const;

  // After done: it stopped on a cancel; else Error is empty when it printed.
  bool Canceled() const;
  const std::string& Error() const;

 private:
  struct TShared;
  std::shared_ptr<TShared> FShared;
  std::thread FThread;
};
