/*
 * Runs a print job on its own thread and gathers its progress and outcome in one shared block that
 * the accessors read. The thread writes the outcome first and sets Done last. Canceled and Error
 * look at Done before they read it, so the two sides need no lock.
 */
#include "viewer/printing/print_job_thread.h"

#include <utility>

#include "pdf/base/utils/pdf_exceptions.h"

struct TdxPDFPrintJobThread::TShared {
  TdxPrintJobProgress Progress;
  std::atomic<bool> Done{false};
  // Written by the thread before Done, read after it.
  bool Canceled = false;
  std::string Error;
};

TdxPDFPrintJobThread::TdxPDFPrintJobThread(TJob job) : FShared(std::make_shared<TShared>()) {
  FThread = std::thread([shared = FShared, job = std::move(job)] {
    try {
      job(shared->Progress);
    } catch (const EdxPDFCanceledException&) {
      shared->Canceled = true;
    } catch (const std::exception& e) {
      shared->Error = e.what();
    } catch (...) {
      // Nothing may leave the thread function: an uncaught exception there would end the whole
      // program.
      shared->Error = "The document could not be printed.";
    }
    shared->Done = true;
  });
}

TdxPDFPrintJobThread::~TdxPDFPrintJobThread() {
  // Cancel comes first, so that the wait is for the sheet being drawn and not for the whole job.
  Cancel();
  Wait();
}

void TdxPDFPrintJobThread::Cancel() {
  FShared->Progress.Canceled = true;
}

bool TdxPDFPrintJobThread::IsCancelRequested() const {
  return FShared->Progress.Canceled;
}

bool TdxPDFPrintJobThread::IsDone() const {
  return FShared->Done;
}

void TdxPDFPrintJobThread::Wait() {
  if (FThread.joinable()) FThread.join();
}

int TdxPDFPrintJobThread::Sheets() const {
  return FShared->Progress.Sheets;
}

int TdxPDFPrintJobThread::Printed() const {
  return FShared->Progress.Printed;
}

bool TdxPDFPrintJobThread::Canceled() const {
  return FShared->Done && FShared->Canceled;
}

const std::string& TdxPDFPrintJobThread::Error() const {
  static const std::string none;
  return FShared->Done ? FShared->Error : none;
}
