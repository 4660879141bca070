#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"
#include "viewer/printing/printer_page.h"

struct TdxPrinterInfo {
  std::string Name;
  std::string Description;
  std::string Location;
  bool IsDefault = false;
  bool operator==(const TdxPrinterInfo&) const = default;
};

// The CUPS queues of the server libcups is set up for (CUPS_SERVER, the
// user's client.conf or the local scheduler) and the jobs sent to them.
class TdxPrinterRepository {
 public:
  // Empty when no queue is set up or the scheduler cannot be reached.
  static std::vector<TdxPrinterInfo> Printers();
  // The default queue, else the first; empty without queues.
  static std::string DefaultPrinter();
  // The queue's default paper, with its unprintable margins (tenths of a
  // millimetre); the fallback and no margins when the queue does not say.
  static TdxPrintPaper DefaultPaper(const std::string& printer, TdxRect* minMargins = nullptr,
                                    const TdxPrintPaper& fallback = TdxPrintPaper::Letter());
  // The server this thread's libcups lists queues from (libcups keeps one
  // for each thread); empty without libcups.
  static std::string Server();
  // Queues a PDF file as one job titled as given; the job's id. server,
  // when given, is the one the queue was listed from (another thread's).
  // EdxPDFException with the scheduler's message when it refuses.
  static int SubmitFile(const std::string& printer, const std::string& fileName,
                        const std::string& title, const std::string& server = {});
  // Takes a queued job back; whether the scheduler did.
  static bool CancelJob(const std::string& printer, int job, const std::string& server = {});
};
