/*
 * Keeps the settings that depend on each other in step: a scale factor brings its mode along, and
 * an image choice once made survives Assign.
 */
#include "viewer/printing/printer_page.h"

#include <algorithm>

void TdxPDFViewerPrinterPage::SetScaleFactor(int value) {
  FScaleFactor = std::clamp(value, MinScaleFactor, MaxScaleFactor);
  ScaleMode = smAdjust;
}

void TdxPDFViewerPrinterPage::SetPrintAsImage(bool value) {
  if (value == FPrintAsImage) return;
  FPrintAsImage = value;
  FIsPrintAsImageAssigned = true;
}

void TdxPDFViewerPrinterPage::Assign(const TdxPDFViewerPrinterPage& source) {
  bool printAsImage = FIsPrintAsImageAssigned ? FPrintAsImage : source.FPrintAsImage;
  // Saved beforehand, because the copy below overwrites both fields.
  bool assigned = FIsPrintAsImageAssigned;
  *this = source;
  FPrintAsImage = printAsImage;
  FIsPrintAsImageAssigned = assigned;
}
