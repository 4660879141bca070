/*
 * Checks where a document page lands on a sheet of paper and at what scale. A settings object and
 * an orientation give a sheet geometry, and from that geometry, the page size in points and a
 * resolution the placement yields a scale, fractional bounds and a pixel rectangle. Expected
 * values are worked out by hand for fitting, fixed percentages, margins and centring. The rules
 * that feed the placement, such as resolving the orientation and limiting the scale factor, are
 * checked on their own. Nothing is drawn, so no printer or window is needed.
 */
#include "viewer/printing/print_placement.h"

#include <gtest/gtest.h>

namespace {

// The percentage counts only for smAdjust: SetScaleFactor also switches the mode to smAdjust, so
// calling it for smFit would undo the fit. A fit therefore relies on smFit being the default mode,
// and its callers pass 0 as a filler.
TdxPDFViewerPrinterPage Settings(TdxPrintPaper paper, TdxRect margins, TdxPrintScaleMode mode,
                                 int percent, bool centerH, bool centerV) {
  TdxPDFViewerPrinterPage page;
  page.Paper = paper;
  page.Margins = margins;
  if (mode == smAdjust) page.SetScaleFactor(percent);
  page.CenterOnPageH = centerH;
  page.CenterOnPageV = centerV;
  return page;
}

// At 254 DPI a tenth of a millimetre is one pixel.
TEST(PrintPlacement, PlacesPagesOnSheetsByTheTable) {
  // Margins are in tenths of a millimetre, in the order left, top, right, bottom. The Letter ones
  // are one inch at the sides and half an inch above and below, so 72 and 36 pixels at 72 DPI.
  const TdxRect a4Margins{100, 100, 100, 100}, none{}, letterMargins{254, 127, 254, 127};
  struct TCase {
    const char* Name;
    double PageWidth, PageHeight;
    TdxPDFViewerPrinterPage Settings;
    TdxPrinterOrientation Orientation;
    double Dpi;
    double Scale;
    TdxRect Rect;
  } const cases[] = {
      {"fit, centred",
       595,
       842,
       Settings(TdxPrintPaper::A4(), a4Margins, smFit, 0, true, true),
       poPortrait,
       254,
       3.19328,
       {100, 141, 2000, 2829}},
      {"fit, not centred: the content's top-left",
       595,
       842,
       Settings(TdxPrintPaper::A4(), a4Margins, smFit, 0, false, false),
       poPortrait,
       254,
       3.19328,
       {100, 100, 2000, 2788}},
      {"fit to width, vertical centring off: at the top",
       842,
       595,
       Settings(TdxPrintPaper::A4(), a4Margins, smFit, 0, true, false),
       poPortrait,
       254,
       2.25653,
       {100, 100, 2000, 1442}},
      {"100 %, centred",
       200,
       100,
       Settings(TdxPrintPaper::A4(), a4Margins, smAdjust, 100, true, true),
       poPortrait,
       254,
       3.52778,
       {698, 1309, 1402, 1661}},
      {"landscape sheet, no margins",
       842,
       595,
       Settings(TdxPrintPaper::A4(), none, smFit, 0, true, true),
       poLandscape,
       254,
       3.52732,
       {0, 1, 2970, 2099}},
      {"Letter at 72 DPI with margins",
       612,
       792,
       Settings(TdxPrintPaper::Letter(), letterMargins, smFit, 0, true, true),
       poPortrait,
       72,
       0.76471,
       {72, 94, 540, 698}},
      {"500 % overflows the sheet, centred",
       612,
       792,
       Settings(TdxPrintPaper::Letter(), none, smAdjust, 500, true, true),
       poPortrait,
       72,
       5,
       {-1224, -1584, 1836, 2376}},
      {"500 %, not centred",
       612,
       792,
       Settings(TdxPrintPaper::Letter(), none, smAdjust, 500, false, false),
       poPortrait,
       72,
       5,
       {0, 0, 3060, 3960}},
  };
  for (const TCase& c : cases) {
    TdxPrintSheetGeometry sheet = TdxPrintSheetGeometry::Create(c.Settings, c.Orientation);
    // First row: the A4 sheet is 2100 x 2970 pixels and its margins leave 1900 x 2770. The scale
    // is the smaller of 1900 / 595 = 3.19328 and 2770 / 842 = 3.28979, which makes the page
    // 2688.74 high. Centring puts its top at 100 + (2770 - 2688.74) / 2 = 140.63 and its bottom at
    // 2829.37.
    TdxPrintPlacement placement =
        TdxPrintPlacement::Calculate(c.PageWidth, c.PageHeight, sheet, c.Dpi, c.Settings);
    EXPECT_NEAR(placement.Scale, c.Scale, 1e-4) << c.Name;
    // The expected rectangles round inwards, the left and top up and the right and bottom down:
    // 140.63 becomes 141 and 2829.37 becomes 2829. Rounding to the nearest would fail the "100 %"
    // row, whose left edge of 697.22 is expected at 698.
    EXPECT_EQ(placement.Rect, c.Rect) << c.Name;
  }
}

// The same sheet at two resolutions places the page at the same spot (the
// preview at screen resolution, the printed sheet at the printer's).
TEST(PrintPlacement, ResolutionsAgreeOnTheSpot) {
  TdxPDFViewerPrinterPage settings =
      Settings(TdxPrintPaper::A4(), {150, 200, 150, 200}, smFit, 0, true, false);
  TdxPrintSheetGeometry sheet = TdxPrintSheetGeometry::Create(settings, poPortrait);
  TdxPrintPlacement screen = TdxPrintPlacement::Calculate(300, 200, sheet, 96, settings),
                    printer = TdxPrintPlacement::Calculate(300, 200, sheet, 600, settings);
  // Bounds are compared rather than Rect, because one screen pixel is 6.25 printer pixels and
  // whole-pixel rounding on the screen would swamp the tolerance.
  const double k = 600.0 / 96;
  EXPECT_NEAR(printer.Bounds.Left, screen.Bounds.Left * k, 1e-2);
  EXPECT_NEAR(printer.Bounds.Top, screen.Bounds.Top * k, 1e-2);
  EXPECT_NEAR(printer.Bounds.Right, screen.Bounds.Right * k, 1e-2);
  EXPECT_NEAR(printer.Bounds.Bottom, screen.Bounds.Bottom * k, 1e-2);
  EXPECT_NEAR(printer.Scale, screen.Scale * k, 1e-5);
}

// Only poAuto looks at the page's shape, and a square page stays portrait; an explicit orientation
// wins even against the shape.
TEST(PrintPlacement, OrientationAndScaleFactorRules) {
  EXPECT_EQ(ResolvePrintOrientation(poAuto, 842, 595), poLandscape);
  EXPECT_EQ(ResolvePrintOrientation(poAuto, 595, 842), poPortrait);
  EXPECT_EQ(ResolvePrintOrientation(poAuto, 500, 500), poPortrait);
  EXPECT_EQ(ResolvePrintOrientation(poPortrait, 842, 595), poPortrait);
  EXPECT_EQ(ResolvePrintOrientation(poLandscape, 595, 842), poLandscape);

  TdxPDFViewerPrinterPage page;
  EXPECT_EQ(page.ScaleMode, smFit);
  EXPECT_EQ(page.ScaleFactor(), 100);
  EXPECT_EQ(page.Orientation, poAuto);
  EXPECT_TRUE(page.CenterOnPageH && page.CenterOnPageV);
  EXPECT_FALSE(page.PrintAsImage());
  // Out-of-range factors are clamped to 10 to 500 rather than refused.
  page.SetScaleFactor(5);
  EXPECT_EQ(page.ScaleFactor(), 10);
  EXPECT_EQ(page.ScaleMode, smAdjust);
  page.SetScaleFactor(900);
  EXPECT_EQ(page.ScaleFactor(), 500);

  // An explicit image choice survives an assignment; an unset one follows it.
  TdxPDFViewerPrinterPage source;
  source.SetPrintAsImage(true);
  TdxPDFViewerPrinterPage follower, chooser;
  chooser.SetPrintAsImage(true);
  // Setting the value back to false is still an explicit choice, different from never having set
  // it, and that is what Assign must respect.
  chooser.SetPrintAsImage(false);
  follower.Assign(source);
  chooser.Assign(source);
  EXPECT_TRUE(follower.PrintAsImage());
  EXPECT_FALSE(chooser.PrintAsImage());
  EXPECT_EQ(chooser.ScaleFactor(), source.ScaleFactor());
}

// A degenerate page gets no scale rather than an infinite one.
TEST(PrintPlacement, AnEmptyPageIsNotScaled) {
  TdxPDFViewerPrinterPage settings;
  TdxPrintSheetGeometry sheet = TdxPrintSheetGeometry::Create(settings, poPortrait);
  EXPECT_EQ(TdxPrintPlacement::Calculate(0, 100, sheet, 72, settings).Scale, 0);
}

}  // namespace
