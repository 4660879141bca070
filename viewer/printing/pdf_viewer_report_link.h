#pragma once

#include <vector>

#include "platform/geometry.h"
#include "viewer/printing/print_placement.h"
#include "viewer/printing/printer_page.h"

class TdxGPCanvas;
class TdxPDFDocument;
class TdxPDFPage;

// What one print job asks for besides the page setup.
struct TdxPrintJobOptions {
  // Page numbers from 1, in this order; empty: every page.
  std::vector<int> Pages;
  int Copies = 1;
  bool Collate = true;
  // Even or odd printed pages (counted among the chosen pages).
  TdxPrintPageNumbers PageNumbers = pnAll;
};

// The printable report of a document: one sheet per chosen page, each with
// its orientation and geometry, in print order with copies and collation.
// Printing is refused here, not only at the entry points, when the document
// is empty or forbids it.
class TdxPDFViewerReportLink {
 public:
  struct TSheet {
    int PageIndex = 0;  // from 0
    TdxPrinterOrientation Orientation = poPortrait;
    TdxPrintSheetGeometry Geometry;
    TdxSizeF PageSize;  // points, turned by the rotation
  };

  TdxPDFViewerReportLink(TdxPDFDocument* document, TcxRotationAngle angle);

  TdxPDFViewerPrinterPage& PrinterPage() { return FPrinterPage; }
  const TdxPDFViewerPrinterPage& PrinterPage() const { return FPrinterPage; }
  TdxPDFDocument* Document() const { return FDocument; }
  TcxRotationAngle Angle() const { return FAngle; }

  // A document with pages whose permissions allow printing.
  bool CanPrint() const;
  // EdxPDFException with the reason unless CanPrint.
  void CheckCanPrint() const;

  // The sheets of the pages to print (empty: every page); numbers outside
  // 1..page count are dropped before they index the pages.
  void BuildReport(const std::vector<int>& pagesToPrint);
  const std::vector<TSheet>& Sheets() const { return FSheets; }
  // Indices into Sheets in the order they are printed: even or odd sheets,
  // then the copies, collated (1 2 3 1 2 3) or not (1 1 2 2 3 3). Refused
  // beyond TdxPDFViewerLimits::MaxPrintedSheets.
  std::vector<int> PrintOrder(const TdxPrintJobOptions& options) const;

  // The document page the sheet prints; null when there is none.
  TdxPDFPage* SheetPage(const TSheet& sheet) const;
  // Where the sheet's page lands at the resolution.
  TdxPrintPlacement Placement(const TSheet& sheet, double dpi) const;
  // The sheet drawn on a canvas measuring device pixels at dpi, as vectors
  // or as an image of imageDpi pixels per inch.
  void DrawSheet(const TSheet& sheet, TdxGPCanvas& canvas, double dpi, bool asImage,
                 double imageDpi) const;

 private:
  TdxPDFDocument* FDocument;
  TcxRotationAngle FAngle;
  TdxPDFViewerPrinterPage FPrinterPage;
  std::vector<TSheet> FSheets;
};
