#pragma once

#include <string>

#include "platform/geometry.h"
#include "viewer/printing/pdf_viewer_report_link.h"

class TdxPDFDocument;

// Where a print job goes: a CUPS queue, or a PDF file when FileName is set.
struct TdxPrintTarget {
  std::string Printer;
  std::string FileName;
  // Image pixels per inch when pages are printed as images.
  int Resolution = 300;
  std::string Title;
};

// The job loop: every sheet of the report in print order drawn onto a page of
// a PDF (vectors, or an image per page), then written to the file (replaced
// only when complete) or queued on the printer. Refused (EdxPDFException)
// when the document may not be printed or the report has no sheets.
class TdxPDFPrintJob {
 public:
  // Device pixels per inch of the sheets: fine enough that placements
  // rounded to them stay within a thirtieth of a point.
  static constexpr double SheetDpi = 720;

  static void Print(TdxPDFViewerReportLink& link, const TdxPrintJobOptions& options,
                    const TdxPrintTarget& target);
};

// The one call of the viewer and the application: the document (at the
// view's rotation) printed with the page setup and the options.
void PrintDocument(TdxPDFDocument* document, TcxRotationAngle angle,
                   const TdxPDFViewerPrinterPage& printerPage, const TdxPrintJobOptions& options,
                   const TdxPrintTarget& target);
