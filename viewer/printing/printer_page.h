#pragma once

#include <string>

#include "platform/geometry.h"

enum TdxPrinterOrientation { poPortrait, poLandscape, poAuto };
enum TdxPrintScaleMode { smAdjust, smFit };
enum TdxPrintPageNumbers { pnAll, pnEven, pnOdd };

// A paper size in tenths of a millimetre, portrait (width <= height).
struct TdxPrintPaper {
  std::string Name;
  int Width = 0;
  int Height = 0;
  bool operator==(const TdxPrintPaper&) const = default;

  static TdxPrintPaper Letter() { return {"Letter", 2159, 2794}; }
  static TdxPrintPaper A4() { return {"A4", 2100, 2970}; }
};

// How the printed sheets are set up: paper, orientation, margins (tenths of
// a millimetre on the sheet as printed), scaling, centring and whether pages
// go out as vectors or as images.
class TdxPDFViewerPrinterPage {
 public:
  static constexpr int MinScaleFactor = 10, MaxScaleFactor = 500;

  TdxPrintPaper Paper = TdxPrintPaper::Letter();
  TdxPrinterOrientation Orientation = poAuto;
  TdxRect Margins;
  TdxPrintScaleMode ScaleMode = smFit;
  bool CenterOnPageH = true;
  bool CenterOnPageV = true;

  int ScaleFactor() const { return FScaleFactor; }
  // Clamped to 10..500 %; switches to smAdjust.
  void SetScaleFactor(int value);
  bool PrintAsImage() const { return FPrintAsImage; }
  void SetPrintAsImage(bool value);
  bool IsPrintAsImageAssigned() const { return FIsPrintAsImageAssigned; }
  // Everything, and the image choice only when this page's was not set.
  void Assign(const TdxPDFViewerPrinterPage& source);

 private:
  int FScaleFactor = 100;
  bool FPrintAsImage = false;
  bool FIsPrintAsImageAssigned = false;
};
