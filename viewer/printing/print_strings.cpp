/*
 * Hands out the printing texts by id, filling the shared resource-string repository on the first
 * call. The English texts are registered under two product names in one go, and each call then
 * looks its id up in the repository. Callers need no set-up step, since every lookup passes
 * through the registration first.
 */
#include "viewer/printing/print_strings.h"

#include <mutex>

#include "platform/resource_strings.h"

QString PrintText(const char* id) {
  static std::once_flag registered;
  // Threads that call at the same time wait here until the tables are complete. Were the
  // registration to throw, the flag would stay unset and the next call would try again.
  std::call_once(registered, [] {
    auto& repository = TdxResourceStringsRepository::Instance();
    // An ampersand marks the access key of a control, so a text used elsewhere needs it removed,
    // as the progress dialog does for its title. That dialog also fills the two %d of the
    // "Printing page" text from left to right: with 2 of 5 sheets printed it reads "Printing page
    // 3 of 5". A replaced text has to keep that order.
    repository.Register(
        "Printing Engine Library",
        {
            {sdxPDFViewerPagePlacementAndScaling, "Placement and &Scaling"},
            {sdxPDFViewerPrintAsImage, "Print as Image"},
            {sdxPrintDialogCaption, "Print"},
            {sdxPrintDialogPrinterGroup, "Printer"},
            {sdxPrintDialogPrinter, "&Name:"},
            {sdxPrintDialogPrintToFile, "Print to &File"},
            {sdxPrintDialogNoPrinters,
             "No printers are set up. To add one, open the printer settings of your desktop or "
             "the CUPS administration page (http://localhost:631/admin) and add a printer; "
             "until then you can print to a file."},
            {sdxPrintDialogPageRange, "Page Range"},
            {sdxPrintDialogCopies, "Copies"},
            {sdxPrintDialogNumberOfCopies, "Number of &Copies:"},
            {sdxPrintDialogCollate, "C&ollate Copies"},
            {sdxPrintDialogPrintAllPages, "All pages in range"},
            {sdxPrintDialogPrintOddPages, "Odd pages"},
            {sdxPrintDialogPrintEvenPages, "Even pages"},
            {sdxPrintDialogPaper, "Pape&r:"},
            {sdxPrintDialogMargins, "&Margins (mm):"},
            {sdxPrintDialogPrint, "&Print"},
            {sdxPrintDialogNoFileName, "Choose a file to print to."},
            {sdxPrintDialogPrintingPage, "Printing page %d of %d"},
            {sdxAdjustTo, "&Adjust To:"},
            {sdxFitToPageWidth, "&Fit to Page Width"},
            {sdxPercentOfNormalSize, "% normal size"},
            {sdxCenterOnPage, "Center on page"},
            {sdxCenterHorizontally, "Hori&zontally"},
            {sdxCenterVertically, "&Vertically"},
            {sdxCancel, "Cancel"},
            {sdxPreview, "Previe&w"},
            {sdxOrientation, " Orientation "},
            {sdxAutoOrientation, "Au&to"},
            {sdxPortrait, "P&ortrait"},
            {sdxLandscape, "&Landscape"},
        });
    // A separate product name, so an override of these texts belongs under this one and not under
    // the printing engine's.
    repository.Register(
        "Common Dialogs Library",
        {
            {sdxPrintDialogAll, "&All"},
            {sdxPrintDialogCurrentPage, "Curr&ent Page"},
            {sdxPrintDialogInvalidPageRanges, "Invalid page ranges"},
            {sdxPrintDialogPageNumbersOutOfRange, "Page numbers out of range (%d - %d)"},
            {sdxPrintDialogPages, "&Pages:"},
            {sdxPrintDialogRangeLegend,
             "Enter page number and/or page ranges\r\nseparated by commas. For example: 1,3,5-12."},
            {sdxPrintDialogSelection, "&Selection"},
        });
  });
  return QString::fromStdString(TdxResourceStringsRepository::Instance().GetText(id));
}
