#pragma once

#include <string>

#include "platform/geometry.h"
#include "viewer/printing/pdf_viewer_report_link.h"

class TdxPDFDocument;
struct TdxPrintJobProgress;

// Where a print job goes: a CUPS queue, or a PDF file when FileName is set.
struct TdxPrintTarget {
  std::string Printer;
  std::string FileName;
  // Image pixels per inch when pages are printed as images.
  int Resolution = 300;
  std::string Title;
  // The CUPS server the queue was listed from; empty: the thread's own.
  std::string Server = {};
};

// The job loop: every sheet of the report in print order drawn onto a page of
// a PDF (vectors, or an image per page), then written to the file (replaced
// only when complete) or queued on the printer. Refused (EdxPDFException)
// when the document may not be printed or the report has no sheets. With a
// progress, each sheet printed is counted there, and a cancel seen before a
// sheet stops the job (EdxPDFCanceledException): no file is written and
// nothing reaches the printer.
class TdxPDFPrintJob {
 public:
  // Device pixels per inch of the sheets: fine enough that placements
  // rounded to them stay within a thirtieth of a point.
  static constexpr double SheetDpi = 720;

  static void Print(TdxPDFViewerReportLink& link, const TdxPrintJobOptions& options,
                    const TdxPrintTarget& target, TdxPrintJobProgress* progress = nullptr);
};

// The one call of the viewer and the application: the document (at the
// view's rotation) printed with the page setup and the options. The same
// on any thread: it reads the document and draws its pages, and touches
// nothing of the window.
void PrintDocument(TdxPDFDocument* document, TcxRotationAngle angle,
                   const TdxPDFViewerPrinterPage& printerPage, const TdxPrintJobOptions& options,
                   const TdxPrintTarget& target, TdxPrintJobProgress* progress = nullptr);
