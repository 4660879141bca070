#include "viewer/printing/printer_repository.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <cmath>

#include "pdf/base/utils/pdf_exceptions.h"

namespace {

// The queues as libcups lists them, freed when it goes.
class TDestinations {
 public:
  TDestinations() { FCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &FDests); }
  ~TDestinations() { cupsFreeDests(FCount, FDests); }
  TDestinations(const TDestinations&) = delete;
  TDestinations& operator=(const TDestinations&) = delete;

  int Count() const { return FCount; }
  cups_dest_t* At(int index) const { return &FDests[index]; }
  cups_dest_t* Find(const std::string& name) const {
    return cupsGetDest(name.c_str(), nullptr, FCount, FDests);
  }

 private:
  cups_dest_t* FDests = nullptr;
  int FCount = 0;
};

std::string Option(const cups_dest_t* dest, const char* name) {
  const char* value = cupsGetOption(name, dest->num_options, dest->options);
  return value ? value : "";
}

// Hundredths of a millimetre to tenths.
int Tenths(int hundredths) {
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
  if (minMargins) *minMargins = {};
  TdxPrintPaper result = fallback;
  TDestinations dests;
  cups_dest_t* dest = printer.empty() ? nullptr : dests.Find(printer);
  if (!dest) return result;
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  cups_size_t size{};
  bool found = info && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) &&
               size.width > 0 && size.length > 0;
  if (info) cupsFreeDestInfo(info);
  if (found) {
    result = {size.media, Tenths(std::min(size.width, size.length)),
              Tenths(std::max(size.width, size.length))};
    if (minMargins)
      *minMargins = {Tenths(size.left), Tenths(size.top), Tenths(size.right), Tenths(size.bottom)};
    return result;
  }
  // A queue without a media list (a raw queue) still names its default.
  std::string media = Option(dest, "media");
  const pwg_media_t* pwg = media.empty() ? nullptr : pwgMediaForPWG(media.c_str());
  if (!pwg && !media.empty()) pwg = pwgMediaForLegacy(media.c_str());
  if (pwg && pwg->width > 0 && pwg->length > 0)
    result = {pwg->ppd ? pwg->ppd : media, Tenths(std::min(pwg->width, pwg->length)),
              Tenths(std::max(pwg->width, pwg->length))};
  return result;
}

int TdxPrinterRepository::SubmitFile(const std::string& printer, const std::string& fileName,
                                     const std::string& title) {
  cups_option_t* options = nullptr;
  int count = cupsAddOption("document-format", CUPS_FORMAT_PDF, 0, &options);
  int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), fileName.c_str(), title.c_str(),
                           count, options);
  cupsFreeOptions(count, options);
  if (job <= 0) {
    const char* message = cupsLastErrorString();
    throw EdxPDFException(std::string("The job could not be sent to the printer \"") + printer +
                          "\": " + (message ? message : "unknown error"));
  }
  return job;
}
