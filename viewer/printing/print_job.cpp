#include "viewer/printing/print_job.h"

#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "platform/atomic_file.h"
#include "platform/gp_pdf_surface.h"
#include "platform/gp_vector_canvas.h"
#include "platform/scope_exit.h"
#include "platform/stream.h"
#include "platform/temporary_folder.h"
#include "viewer/printing/print_job_progress.h"
#include "viewer/printing/printer_repository.h"
#include "viewer/render/reading_release.h"

namespace {

// What the job read for pages nobody had drawn before it goes back at its
// end, as a view's far pages give theirs: the images only those pages drew
// (the cache's budget would keep up to its limit of them), the forms it
// parsed and the file's pages read into memory. Printing a book must not
// leave the process as large as the whole book made it.
void ReleaseWhatTheJobRead(const TdxPDFViewerReportLink& link,
                           const std::unordered_set<const TdxPDFPage*>& jobOnly,
                           TdxPDFReadingRelease& reading) {
  TdxPDFDocument* document = link.Document();
  TdxPDFDocumentRepository* repository = document ? document->Repository() : nullptr;
  if (!repository || jobOnly.empty()) return;
  repository->ImageDataStorage().ReleaseImagesOfFarPages(
      [&](const void* page) { return jobOnly.count(static_cast<const TdxPDFPage*>(page)) > 0; });
  reading.Run();
}

void WriteSheets(const TdxPDFViewerReportLink& link, const std::vector<int>& order,
                 const std::string& fileName, double imageDpi, TdxPrintJobProgress* progress) {
  const double dpi = TdxPDFPrintJob::SheetDpi;
  const bool asImage = link.PrinterPage().PrintAsImage();
  TdxGPPdfSurface surface(fileName);
  bool parsed = false;
  // Pages parsed only for the job; held until their images have gone.
  std::unordered_set<const TdxPDFPage*> jobOnly;
  std::vector<RefPtr<TdxPDFPage>> held;
  TdxPDFReadingRelease reading(link.Document() ? link.Document()->Repository() : nullptr);
  TdxScopeExit release([&] { ReleaseWhatTheJobRead(link, jobOnly, reading); });
  for (size_t i = 0; i < order.size(); ++i) {
    if (progress && progress->Canceled) throw EdxPDFCanceledException();
    const TdxPDFViewerReportLink::TSheet& sheet = link.Sheets()[static_cast<size_t>(order[i])];
    TdxPDFPage* page = link.SheetPage(sheet);
    // Whether the page had its commands before this run of its sheets.
    if (i == 0 || order[i - 1] != order[i]) parsed = page && page->HasCommands();
    TdxSizeF size = sheet.Geometry.SizeInPixels(dpi);
    surface.StartPage(static_cast<int>(std::lround(size.Width)),
                      static_cast<int>(std::lround(size.Height)), dpi);
    {
      TdxGPVectorCanvas canvas(surface);
      link.DrawSheet(sheet, canvas, dpi, asImage, imageDpi);
    }
    surface.EndPage();
    // A page parsed only to be printed gives its commands back (unless the
    // next sheet prints it again): printing a whole book must not keep the
    // commands of every page.
    const bool again = i + 1 < order.size() && order[i + 1] == order[i];
    if (page && !parsed && !again) page->PackCommands();
    if (page && !parsed && jobOnly.insert(page).second) held.emplace_back(page);
    if (progress) ++progress->Printed;
  }
  surface.Finish();
}

}  // namespace

void TdxPDFPrintJob::Print(TdxPDFViewerReportLink& link, const TdxPrintJobOptions& options,
                           const TdxPrintTarget& target, TdxPrintJobProgress* progress) {
  link.CheckCanPrint();
  if (link.Sheets().empty()) link.BuildReport(options.Pages);
  std::vector<int> order = link.PrintOrder(options);
  if (order.empty()) throw EdxPDFException("There are no pages to print.");
  if (target.FileName.empty() && target.Printer.empty())
    throw EdxPDFException("No printer is chosen.");
  TTemporaryFolder folder("qvpdf-print-");
  std::string sheets = folder.Path() + "job.pdf";
  if (progress) progress->Sheets = static_cast<int>(order.size());
  WriteSheets(link, order, sheets, target.Resolution > 0 ? target.Resolution : 300, progress);
  // A cancel after the last sheet still stops the job before it leaves.
  if (progress && progress->Canceled) throw EdxPDFCanceledException();
  if (!target.FileName.empty()) {
    // A piece at a time: the sheets of a whole book run to tens of megabytes,
    // which were read whole into memory at the job's end (and a sheets file
    // that could not be read gave an empty file).
    TFileStream job(sheets, TFileMode::fmOpenRead);
    TAtomicFileWriter writer(target.FileName);
    writer.Stream().CopyFrom(job, 0);
    writer.Commit();
  } else {
    int job = TdxPrinterRepository::SubmitFile(target.Printer, sheets, target.Title, target.Server);
    // Canceled while the job went to the queue: it is taken back.
    if (progress && progress->Canceled) {
      TdxPrinterRepository::CancelJob(target.Printer, job, target.Server);
      throw EdxPDFCanceledException();
    }
  }
}

void PrintDocument(TdxPDFDocument* document, TcxRotationAngle angle,
                   const TdxPDFViewerPrinterPage& printerPage, const TdxPrintJobOptions& options,
                   const TdxPrintTarget& target, TdxPrintJobProgress* progress) {
  TdxPDFViewerReportLink link(document, angle);
  link.PrinterPage().Assign(printerPage);
  link.BuildReport(options.Pages);
  TdxPDFPrintJob::Print(link, options, target, progress);
}
