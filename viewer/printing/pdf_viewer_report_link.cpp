/*
 * Turns page numbers into sheets, orders them for printing and draws one at a time. BuildReport
 * fixes each sheet's size, orientation and geometry from the printer page as it is then, so it
 * must run again after those settings change. PrintOrder returns indices into these sheets, valid
 * until the next build. DrawSheet works from the sheet passed in, not from the stored list, so a
 * link that never built a report can draw a sheet copied from another.
 */
#include "viewer/printing/pdf_viewer_report_link.h"

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "viewer/printing/pdf_printing.h"
#include "viewer/viewer_limits.h"

namespace {

TdxPDFPage* GetPage(TdxPDFDocument* document, int index) {
  if (!document || !document->Catalog() || !document->Catalog()->Pages()) return nullptr;
  return document->Catalog()->Pages()->GetPage(index);
}

}  // namespace

TdxPDFViewerReportLink::TdxPDFViewerReportLink(TdxPDFDocument* document, TcxRotationAngle angle)
    : FDocument(document), FAngle(angle) {}

bool TdxPDFViewerReportLink::CanPrint() const {
  return FDocument && FDocument->PageCount() > 0 && FDocument->AllowPrinting();
}

void TdxPDFViewerReportLink::CheckCanPrint() const {
  if (!FDocument || FDocument->PageCount() <= 0)
    throw EdxPDFException("There is no document to print.");
  if (!FDocument->AllowPrinting())
    throw EdxPDFException("The document's permissions do not allow printing.");
}

void TdxPDFViewerReportLink::BuildReport(const std::vector<int>& pagesToPrint) {
  // Cleared before the check, so a refused build leaves no sheets of an earlier one behind.
  FSheets.clear();
  CheckCanPrint();
  const int count = FDocument->PageCount();
  std::vector<int> numbers;
  if (pagesToPrint.empty()) {
    for (int n = 1; n <= count; ++n) numbers.push_back(n);
  } else {
    // Order and repeats are kept: 3, 99, 3 in a document of 10 pages gives two sheets of page 3.
    // If no number is in range the report is empty, not the whole document.
    for (int n : pagesToPrint)
      if (n >= 1 && n <= count) numbers.push_back(n);
  }
  for (int number : numbers) {
    TdxPDFPage* page = GetPage(FDocument, number - 1);
    if (!page) continue;
    TSheet sheet;
    sheet.PageIndex = number - 1;
    sheet.PageSize = TdxPDFPrinting::PageSize(page, FAngle);
    sheet.Orientation = ResolvePrintOrientation(FPrinterPage.Orientation, sheet.PageSize.Width,
                                                sheet.PageSize.Height);
    sheet.Geometry = TdxPrintSheetGeometry::Create(FPrinterPage, sheet.Orientation);
    FSheets.push_back(sheet);
  }
}

std::vector<int> TdxPDFViewerReportLink::PrintOrder(const TdxPrintJobOptions& options) const {
  std::vector<int> chosen;
  for (int i = 0; i < static_cast<int>(FSheets.size()); ++i) {
    bool odd = i % 2 == 0;  // the first sheet is sheet 1
    // For pnOdd the index must be even, otherwise odd: of five sheets the even choice takes
    // indices 1 and 3. What counts is the place among the sheets, not the document's page number.
    if (options.PageNumbers == pnAll || (options.PageNumbers == pnOdd) == odd) chosen.push_back(i);
  }
  // Counted in 64 bits so that a huge number of copies cannot overflow the product, and checked
  // before the order takes any memory. Zero or negative copies count as one.
  const int64_t copies = std::max(1, options.Copies);
  if (copies * static_cast<int64_t>(chosen.size()) > TdxPDFViewerLimits::MaxPrintedSheets)
    throw EdxPDFException("Too many sheets to print.");
  std::vector<int> order;
  if (options.Collate) {
    // Indices 1 and 3 in two copies give 1 3 1 3 here, and 1 1 3 3 when not collated.
    for (int64_t c = 0; c < copies; ++c) order.insert(order.end(), chosen.begin(), chosen.end());
  } else {
    for (int sheet : chosen) order.insert(order.end(), copies, sheet);
  }
  return order;
}

TdxPDFPage* TdxPDFViewerReportLink::SheetPage(const TSheet& sheet) const {
  return GetPage(FDocument, sheet.PageIndex);
}

TdxPrintPlacement TdxPDFViewerReportLink::Placement(const TSheet& sheet, double dpi) const {
  return TdxPrintPlacement::Calculate(sheet.PageSize.Width, sheet.PageSize.Height, sheet.Geometry,
                                      dpi, FPrinterPage);
}

void TdxPDFViewerReportLink::DrawSheet(const TSheet& sheet, TdxGPCanvas& canvas, double dpi,
                                       bool asImage, double imageDpi) const {
  // Checked at each sheet, so drawing is refused even where no report was built through this link.
  CheckCanPrint();
  TdxPDFPage* page = SheetPage(sheet);
  if (!page) return;
  TdxPrintPlacement placement = Placement(sheet, dpi);
  // The image scale is image pixels per device pixel: 300 dpi images on a 720 dpi sheet give
  // 0.4167, and equal resolutions give 1.
  if (asImage)
    TdxPDFPrinting::ExportAsImage(FDocument, page, FAngle, placement,
                                  sheet.Geometry.SizeInPixels(dpi), imageDpi / dpi, canvas);
  else
    TdxPDFPrinting::Export(FDocument, page, FAngle, placement, canvas);
}
