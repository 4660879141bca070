/*
 * Declares the lookup of the printing texts and the ids it takes. Each id is a string equal to its
 * own constant's name, so a misspelt constant fails to compile where a misspelt literal would not.
 * A new text needs a constant here and a row in one of the tables that PrintText registers. The
 * constants are inline, so that all sources including this header share one definition.
 */
#pragma once

#include <QString>

// The print dialog's user texts, registered with the resource-string
// repository on first use under their products (a language table may
// override them there).
QString PrintText(const char* id);

// The printing engine's and the dialog's own texts.
inline constexpr const char* sdxPDFViewerPagePlacementAndScaling =
    "sdxPDFViewerPagePlacementAndScaling";
inline constexpr const char* sdxPDFViewerPrintAsImage = "sdxPDFViewerPrintAsImage";
// Also the title of the progress dialog. The button's text is sdxPrintDialogPrint, which has an
// access key.
inline constexpr const char* sdxPrintDialogCaption = "sdxPrintDialogCaption";
inline constexpr const char* sdxPrintDialogPrinterGroup = "sdxPrintDialogPrinterGroup";
// Reads "&Name:"; the word "Printer" is the text of sdxPrintDialogPrinterGroup.
inline constexpr const char* sdxPrintDialogPrinter = "sdxPrintDialogPrinter";
inline constexpr const char* sdxPrintDialogPrintToFile = "sdxPrintDialogPrintToFile";
inline constexpr const char* sdxPrintDialogNoPrinters = "sdxPrintDialogNoPrinters";
inline constexpr const char* sdxPrintDialogPageRange = "sdxPrintDialogPageRange";
inline constexpr const char* sdxPrintDialogCopies = "sdxPrintDialogCopies";
inline constexpr const char* sdxPrintDialogNumberOfCopies = "sdxPrintDialogNumberOfCopies";
inline constexpr const char* sdxPrintDialogCollate = "sdxPrintDialogCollate";
// Reads "All pages in range" and goes with the odd and even choices below; sdxPrintDialogAll is
// the "&All" of the page-range choices.
inline constexpr const char* sdxPrintDialogPrintAllPages = "sdxPrintDialogPrintAllPages";
inline constexpr const char* sdxPrintDialogPrintOddPages = "sdxPrintDialogPrintOddPages";
inline constexpr const char* sdxPrintDialogPrintEvenPages = "sdxPrintDialogPrintEvenPages";
inline constexpr const char* sdxPrintDialogPaper = "sdxPrintDialogPaper";
inline constexpr const char* sdxPrintDialogMargins = "sdxPrintDialogMargins";
inline constexpr const char* sdxPrintDialogPrint = "sdxPrintDialogPrint";
inline constexpr const char* sdxPrintDialogNoFileName = "sdxPrintDialogNoFileName";
// The progress of a print job: the sheet being printed and the sheets of the job.
inline constexpr const char* sdxPrintDialogPrintingPage = "sdxPrintDialogPrintingPage";
inline constexpr const char* sdxAdjustTo = "sdxAdjustTo";
inline constexpr const char* sdxFitToPageWidth = "sdxFitToPageWidth";
// The text starts with the percent sign, so it reads on from a number placed before it.
inline constexpr const char* sdxPercentOfNormalSize = "sdxPercentOfNormalSize";
inline constexpr const char* sdxCenterOnPage = "sdxCenterOnPage";
inline constexpr const char* sdxCenterHorizontally = "sdxCenterHorizontally";
inline constexpr const char* sdxCenterVertically = "sdxCenterVertically";
inline constexpr const char* sdxCancel = "sdxCancel";
inline constexpr const char* sdxPreview = "sdxPreview";
// The text has a space at each end, which a replacement may want to keep.
inline constexpr const char* sdxOrientation = "sdxOrientation";
inline constexpr const char* sdxAutoOrientation = "sdxAutoOrientation";
inline constexpr const char* sdxPortrait = "sdxPortrait";
inline constexpr const char* sdxLandscape = "sdxLandscape";

// The page-range choices and errors (the common dialogs' texts).
inline constexpr const char* sdxPrintDialogAll = "sdxPrintDialogAll";
inline constexpr const char* sdxPrintDialogCurrentPage = "sdxPrintDialogCurrentPage";
inline constexpr const char* sdxPrintDialogInvalidPageRanges = "sdxPrintDialogInvalidPageRanges";
// Holds two %d, to be filled with the lowest and the highest page number in that order.
inline constexpr const char* sdxPrintDialogPageNumbersOutOfRange =
    "sdxPrintDialogPageNumbersOutOfRange";
inline constexpr const char* sdxPrintDialogPages = "sdxPrintDialogPages";
// Two lines in one text, parted by \r\n.
inline constexpr const char* sdxPrintDialogRangeLegend = "sdxPrintDialogRangeLegend";
inline constexpr const char* sdxPrintDialogSelection = "sdxPrintDialogSelection";
