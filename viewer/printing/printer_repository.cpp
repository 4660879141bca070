/*
 * Answers questions about the print queues and sends or cancels jobs, all through the libcups that
 * TdxCupsLibrary opens. Without that library the queries return empty or fallback values and a
 * cancel returns false, while submitting throws. Each query fetches the queue list afresh and
 * frees it on return, so results are copied into plain values first. Submitting and cancelling may
 * first point libcups at a given server.
 */
#include "viewer/printing/printer_repository.h"

#include <cmath>

#include "pdf/base/utils/pdf_exceptions.h"
#include "viewer/printing/cups_library.h"

namespace {

// The queues as libcups lists them, freed when it goes; none without libcups.
class TDestinations {
 public:
  TDestinations() : FCups(TdxCupsLibrary::Get()) {
    if (FCups) FCount = FCups->GetDests2(CUPS_HTTP_DEFAULT, &FDests);
  }
  ~TDestinations() {
    if (FCups) FCups->FreeDests(FCount, FDests);
  }
  // A copy would free the same list twice.
  TDestinations(const TDestinations&) = delete;
  TDestinations& operator=(const TDestinations&) = delete;

  int Count() const { return FCount; }
  cups_dest_t* At(int index) const { return &FDests[index]; }
  // The null instance asks for the queue itself. The result points into this list, so it must not
  // be used after the TDestinations is gone.
  cups_dest_t* Find(const std::string& name) const {
    return FCups ? FCups->GetDest(name.c_str(), nullptr, FCount, FDests) : nullptr;
  }

 private:
  const TdxCupsLibrary* FCups;
  cups_dest_t* FDests = nullptr;
  int FCount = 0;
};

// An option of a queue TDestinations found (so libcups is open).
std::string Option(const cups_dest_t* dest, const char* name) {
  // Null when the queue does not have the option; callers see that as an empty string.
  const char* value = TdxCupsLibrary::Get()->GetOption(name, dest->num_options, dest->options);
  return value ? value : "";
}

// Hundredths of a millimetre to tenths.
int Tenths(int hundredths) {
  // Rounds to the nearest, halves away from zero: 21590 gives 2159, and 635 gives 64.
  return static_cast<int>(std::lround(hundredths / 10.0));
}

}  // namespace

std::vector<TdxPrinterInfo> TdxPrinterRepository::Printers() {
  std::vector<TdxPrinterInfo> result;
  TDestinations dests;
  for (int i = 0; i < dests.Count(); ++i) {
    const cups_dest_t* dest = dests.At(i);
    // Instances (lpoptions' "queue/instance") print on their queue.
    if (dest->instance) continue;
    // The strings are copied here, as the list behind dest is freed on return.
    result.push_back({dest->name, Option(dest, "printer-info"), Option(dest, "printer-location"),
                      dest->is_default != 0});
  }
  return result;
}

std::string TdxPrinterRepository::DefaultPrinter() {
  std::vector<TdxPrinterInfo> printers = Printers();
  for (const TdxPrinterInfo& printer : printers)
    if (printer.IsDefault) return printer.Name;
  return printers.empty() ? std::string() : printers.front().Name;
}

TdxPrintPaper TdxPrinterRepository::DefaultPaper(const std::string& printer, TdxRect* minMargins,
                                                 const TdxPrintPaper& fallback) {
  // Cleared before any return, so the caller gets defined margins even when the queue is unknown.
  if (minMargins) *minMargins = {};
  TdxPrintPaper result = fallback;
  TDestinations dests;
  cups_dest_t* dest = printer.empty() ? nullptr : dests.Find(printer);
  if (!dest) return result;
  const TdxCupsLibrary& cups = *TdxCupsLibrary::Get();
  cups_dinfo_t* info = cups.CopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  cups_size_t size{};
  bool found = info && cups.GetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) &&
               size.width > 0 && size.length > 0;
  // size is a struct of its own with the media name inside it, so it stays valid once info is
  // freed.
  if (info) cups.FreeDestInfo(info);
  if (found) {
    // The shorter side becomes the width, as TdxPrintPaper is portrait: 29700 x 21000 gives 2100 x
    // 2970.
    result = {size.media, Tenths(std::min(size.width, size.length)),
              Tenths(std::max(size.width, size.length))};
    if (minMargins)
      *minMargins = {Tenths(size.left), Tenths(size.top), Tenths(size.right), Tenths(size.bottom)};
    return result;
  }
  // A queue without a media list (a raw queue) still names its default.
  std::string media = Option(dest, "media");
  // The default may be a PWG name such as iso_a4_210x297mm or an older one such as A4, so the
  // second lookup runs only when the first finds nothing. The entries belong to libcups and are
  // not freed here.
  const pwg_media_t* pwg = media.empty() ? nullptr : cups.MediaForPWG(media.c_str());
  if (!pwg && !media.empty()) pwg = cups.MediaForLegacy(media.c_str());
  if (pwg && pwg->width > 0 && pwg->length > 0)
    result = {pwg->ppd ? pwg->ppd : media, Tenths(std::min(pwg->width, pwg->length)),
              Tenths(std::max(pwg->width, pwg->length))};
  return result;
}

std::string TdxPrinterRepository::Server() {
  const TdxCupsLibrary* cups = TdxCupsLibrary::Get();
  const char* server = cups ? cups->Server() : nullptr;
  return server ? server : "";
}

int TdxPrinterRepository::SubmitFile(const std::string& printer, const std::string& fileName,
                                     const std::string& title, const std::string& server) {
  const TdxCupsLibrary* cups = TdxCupsLibrary::Get();
  if (!cups)
    throw EdxPDFException(std::string("The job could not be sent to the printer \"") + printer +
                          "\": libcups cannot be opened");
  // libcups keeps the server per thread, so a job sent from a worker has to name the one its queue
  // was listed from. The setting stays for later calls on this thread.
  if (!server.empty()) cups->SetServer(server.c_str());
  cups_option_t* options = nullptr;
  // AddOption allocates the array through the pointer and returns the new count; both are needed
  // to free it.
  int count = cups->AddOption("document-format", CUPS_FORMAT_PDF, 0, &options);
  int job = cups->PrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), fileName.c_str(), title.c_str(),
                             count, options);
  // Freed before the result is checked, so the throw below leaks nothing.
  cups->FreeOptions(count, options);
  if (job <= 0) {
    const char* message = cups->LastErrorString();
    throw EdxPDFException(std::string("The job could not be sent to the printer \"") + printer +
                          "\": " + (message ? message : "unknown error"));
  }
  return job;
}

bool TdxPrinterRepository::CancelJob(const std::string& printer, int job,
                                     const std::string& server) {
  const TdxCupsLibrary* cups = TdxCupsLibrary::Get();
  // libcups reads 0 as the current job and -1 as all jobs, so neither may get through.
  if (!cups || job <= 0) return false;
  if (!server.empty()) cups->SetServer(server.c_str());
  // The IPP status codes up to this one report success; errors have higher values.
  return cups->CancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 1) <=
         IPP_STATUS_OK_EVENTS_COMPLETE;
}
