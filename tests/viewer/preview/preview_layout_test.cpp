/*
 * Checks where the preview puts its pages, how it chooses and limits the zoom, and how selection,
 * bitmap cache and stored options behave at their limits. The expected positions are worked out
 * here from the indents, the gap and the A4 size in whole pixels, then compared with each page's
 * FBounds. Every test shows a preview of a known client size first, since the row layout and the
 * fit modes depend on it. Scroll bars are off, so the area for pages is the client size less 13
 * pixels each way.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "platform/gui/mul_div.h"
#include "tests/viewer/preview/preview_test_support.h"

namespace {

// Page frame 1 pixel with a 3-pixel shadow: indents 5 and 8, a gap of 13.
constexpr int IndentLeft = 5, IndentRight = 8, Gap = 13;
// A4 at 96 DPI.
constexpr int A4Width = 793, A4Height = 1122;

TEST(PreviewLayout, WithoutPagesOneEmptyRowAndTheIndentsAsContent) {
  TdxCustomPreview preview;
  ShowPreview(preview, 600, 400);
  EXPECT_EQ(preview.AbsoluteIndentLeft(), IndentLeft);
  EXPECT_EQ(preview.AbsoluteIndentRight(), IndentRight);
  ASSERT_EQ(preview.PagesRows().Count(), 1);
  EXPECT_EQ(preview.PagesRows()[0].StartIndex, 0);
  // Finish before start marks the empty row: -1 - 0 + 1 = 0 pages.
  EXPECT_EQ(preview.PagesRows()[0].FinishIndex, -1);
  EXPECT_EQ(preview.LayoutCalculator()->GetContentHeight(), IndentLeft + IndentRight);
  EXPECT_EQ(preview.NoPagesText(), "There are no pages to display");
}

TEST(PreviewLayout, RowsGapsCentringAndContentSizes) {
  struct TCase {
    const char* Name;
    // With PageXCount above 0 the preview picks the zoom itself and Zoom is not used.
    int ClientWidth, PageCount, Zoom, PageXCount;
    std::vector<std::pair<int, int>> Rows;  // start, finish
    // The expected gap at the case's zoom; in the values below, Gap is the constant 13.
    int Gap;
  } cases[] = {
      // Each A4 page is wider than the area: one row each.
      {"wide pages", 600, 3, 100, 0, {{0, 0}, {1, 1}, {2, 2}}, Gap},
      // At 50 % two fit side by side in 900 pixels.
      {"two a row", 900, 5, 50, 0, {{0, 1}, {2, 3}, {4, 4}}, Gap},
      // Fit pages: two a row whatever the width, at the zoom fitting them.
      {"fit pages", 600, 5, 0, 2, {{0, 1}, {2, 3}, {4, 4}}, Gap},
      // Above 100 % the gap grows with the zoom.
      {"zoom 200", 600, 2, 200, 0, {{0, 0}, {1, 1}}, Gap * 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxCustomPreview preview;
    ShowPreview(preview, c.ClientWidth, 400);
    preview.SetPageCount(c.PageCount);
    if (c.PageXCount > 0) {
      preview.SetPageXYCount(c.PageXCount, 3);
    } else {
      preview.SetZoomFactor(c.Zoom);
      // Makes sure that the zoom was not clamped, as the expected rows hold for this value only.
      ASSERT_EQ(preview.ZoomFactor(), c.Zoom);
    }
    // Read back rather than taken from the case, because fitting pages sets its own zoom.
    int zoom = preview.ZoomFactor();
    const TdxPreviewPagesRowList& rows = preview.PagesRows();
    // Must stop the test on a mismatch: the loop indexes c.Rows by the preview's row count.
    ASSERT_EQ(rows.Count(), static_cast<int>(c.Rows.size()));
    for (int r = 0; r < rows.Count(); ++r) {
      EXPECT_EQ(rows[r].StartIndex, c.Rows[static_cast<size_t>(r)].first);
      EXPECT_EQ(rows[r].FinishIndex, c.Rows[static_cast<size_t>(r)].second);
    }
    int width = MulDiv(A4Width, zoom, 100), height = MulDiv(A4Height, zoom, 100);
    int areaWidth = c.ClientWidth - IndentLeft - IndentRight;
    for (int i = 0; i < c.PageCount; ++i) {
      const QRect& bounds = preview.Page(i)->FBounds;
      EXPECT_EQ(bounds.size(), QSize(width, height)) << i;
      // Rows follow each other a gap apart; a row is centred in the area.
      int row = rows.IndexOfPage(i);
      EXPECT_EQ(preview.Page(i)->FCell.y(), row);
      // At 50 % a page is 561 high, so row 1 starts at 5 + 561 + 13 = 579. At 200 % the gap is 26
      // but the indent still 5: 5 + 2244 + 26 = 2275.
      EXPECT_EQ(bounds.y(), IndentLeft + row * (height + c.Gap)) << i;
      int rowPages = rows[row].FinishIndex - rows[row].StartIndex + 1;
      // The last row can be shorter than the others and is centred by its own width.
      int rowWidth = rowPages * width + (rowPages - 1) * c.Gap;
      int column = i - rows[row].StartIndex;
      // The max keeps a row wider than the area at the left indent: 587 - 793 is negative, so x is
      // 5.
      EXPECT_EQ(bounds.x(),
                IndentLeft + std::max(0, (areaWidth - rowWidth) / 2) + column * (width + c.Gap))
          << i;
    }
    int rowCount = rows.Count();
    // Gaps lie only between rows: three rows at 50 % make 13 + 3 * 561 + 2 * 13 = 1722.
    EXPECT_EQ(preview.LayoutCalculator()->GetContentHeight(),
              IndentLeft + IndentRight + rowCount * height + (rowCount - 1) * c.Gap);
  }
}

TEST(PreviewLayout, APageTallerThanTheAreaIsNotCentredVerticallyButAShortBlockIs) {
  TdxCustomPreview preview;
  ShowPreview(preview, 600, 800);
  preview.SetPageCount(1);
  preview.SetZoomFactor(50);
  int height = MulDiv(A4Height, 50, 100);
  int areaHeight = 800 - IndentLeft - IndentRight;
  // The area is 787 high and the page 561, so y is 5 + 226 / 2 = 118.
  EXPECT_EQ(preview.Page(0)->FBounds.y(), IndentLeft + (areaHeight - height) / 2);
  preview.SetZoomFactor(100);
  // At 100 % the page's 1122 exceeds 787, and centring would push its top out of reach above the
  // window.
  EXPECT_EQ(preview.Page(0)->FBounds.y(), IndentLeft);
}

TEST(PreviewLayout, FitWidthAndFitPagesFollowTheClient) {
  TdxCustomPreview preview;
  ShowPreview(preview, 600, 500);
  preview.SetPageCount(4);
  preview.SetZoomMode(pzmPageWidth);
  int areaWidth = 600 - IndentLeft - IndentRight;
  // Whole division rounds down: 58700 / 793 gives 74, and 99 after the resize to 800.
  EXPECT_EQ(preview.ZoomFactor(), areaWidth * 100 / A4Width);
  EXPECT_EQ(preview.ZoomMode(), pzmPageWidth);
  // No horizontal scrolling in fit-width.
  EXPECT_EQ(preview.LayoutCalculator()->GetContentWidth(), 600);
  preview.resize(800, 500);
  // The fit is worked out again once the resize has been delivered.
  QCoreApplication::processEvents();
  EXPECT_EQ(preview.ZoomFactor(), (800 - IndentLeft - IndentRight) * 100 / A4Width);
  // Setting a zoom by hand leaves the fit mode, without a mode event.
  int modeEvents = 0;
  // Attached after the fit mode was set, so it counts only what SetZoomFactor causes.
  preview.OnZoomModeChanged = [&] { ++modeEvents; };
  preview.SetZoomFactor(30);
  EXPECT_EQ(preview.ZoomMode(), pzmNone);
  EXPECT_EQ(modeEvents, 0);
  // One page a row, one row: the page's height fits the area.
  preview.SetZoomMode(pzmPages);
  int areaHeight = 500 - IndentLeft - IndentRight;
  // The layout runs at the whole zoom factor: within 1 % of the fit.
  EXPECT_NEAR(preview.Page(0)->FBounds.height(), areaHeight, A4Height / 100 + 1);
  // The zoom must round down: 487 * 100 / 1122 is 43.4; 43 % gives a height of 482, while 44 %
  // would give 494 and overflow.
  EXPECT_LE(preview.Page(0)->FBounds.height(), areaHeight);
}

TEST(PreviewLayout, AFitOverPagesOfNoSizeDoesNotDivideByZero) {
  TdxCustomPreview preview;
  ShowPreview(preview, 600, 500);
  // Both sizes are zero before pages are added, so the fit has no width or height to divide by.
  preview.PageSize()->SetMinUsefulSize(QSize(0, 0));
  preview.PageSize()->SetSize(QSize(0, 0));
  preview.SetPageCount(2);
  preview.SetZoomMode(pzmPageWidth);
  // No particular zoom is expected, only one within the limits.
  EXPECT_GE(preview.ZoomFactor(), preview.MinZoomFactor());
  EXPECT_LE(preview.ZoomFactor(), preview.MaxZoomFactor());
  // Fitting two by two involves the height as well as the width.
  preview.SetPageXYCount(2, 2);
  EXPECT_GE(preview.ZoomFactor(), preview.MinZoomFactor());
  EXPECT_LE(preview.ZoomFactor(), preview.MaxZoomFactor());
}

TEST(PreviewZoom, ClampsLimitsStepAndEvents) {
  TdxCustomPreview preview;
  ShowPreview(preview, 600, 400);
  preview.SetPageCount(1);
  int events = 0;
  preview.OnZoomFactorChanged = [&] { ++events; };
  preview.SetZoomFactor(1000);
  EXPECT_EQ(preview.ZoomFactor(), 500);
  EXPECT_EQ(events, 1);
  // Setting the value already in force raises no event.
  preview.SetZoomFactor(500);
  EXPECT_EQ(events, 1);
  preview.SetZoomFactor(1);
  EXPECT_EQ(preview.ZoomFactor(), 5);
  // A minimum above the maximum is cut to 500, and the current zoom of 5 is pulled up with it.
  preview.SetMinZoomFactor(900);
  EXPECT_EQ(preview.MinZoomFactor(), 500);
  EXPECT_EQ(preview.ZoomFactor(), 500);
  preview.SetMinZoomFactor(5);
  // The reverse: a maximum of 2 is raised to 5, and the zoom comes down from 500.
  preview.SetMaxZoomFactor(2);
  EXPECT_EQ(preview.MaxZoomFactor(), 5);
  EXPECT_EQ(preview.ZoomFactor(), 5);
  // Restores the range, which the ZoomIn checks below need.
  preview.SetMaxZoomFactor(500);
  preview.SetZoomStep(0);
  EXPECT_EQ(preview.ZoomStep(), 1);
  preview.SetZoomStep(10);
  preview.SetZoomFactor(495);
  // 495 + 10 would be 505, so the step ends at the limit, and a further one changes nothing.
  preview.ZoomIn();
  EXPECT_EQ(preview.ZoomFactor(), 500);
  preview.ZoomIn();
  EXPECT_EQ(preview.ZoomFactor(), 500);
}

TEST(PreviewZoom, TogglingGoesToOneHundredAndBack) {
  TdxCustomPreview preview;
  ShowPreview(preview, 600, 400);
  preview.SetPageCount(2);
  preview.SetSelPageIndex(0);
  preview.SetZoomFactor(75);
  EXPECT_FALSE(preview.Zoomed());
  preview.SetZoomed(true);
  EXPECT_EQ(preview.ZoomFactor(), 100);
  // Returns to the 75 in force before zooming, not to a default.
  preview.SetZoomed(false);
  EXPECT_EQ(preview.ZoomFactor(), 75);
  EXPECT_EQ(preview.ZoomMode(), pzmNone);
  // From above 100 the way back leads to 100, not to the earlier 75, and 100 itself still counts
  // as zoomed.
  preview.SetZoomFactor(150);
  EXPECT_TRUE(preview.Zoomed());
  preview.SetZoomed(false);
  EXPECT_EQ(preview.ZoomFactor(), 100);
  EXPECT_TRUE(preview.Zoomed());
}

TEST(PreviewPages, SelectionFollowsThePageCountAndThePoolStaysSmall) {
  TdxCustomPreview preview;
  ShowPreview(preview, 1200, 900);
  preview.SetPageCount(40);
  // At 10 % a page is 79 x 112, so 13 fit in a row; 40 pages take four rows and 500 of the 900
  // pixels, all in view when painted.
  preview.SetZoomFactor(10);
  preview.SetSelPageIndex(30);
  preview.SetPageCount(10);
  // The selection moves to the last page left, index 9, and an index past the end is cut the same
  // way.
  EXPECT_EQ(preview.SelPageIndex(), 9);
  preview.SetSelPageIndex(100);
  EXPECT_EQ(preview.SelPageIndex(), 9);
  // Every page painted: the pool never holds more than 16 bitmaps.
  preview.SetPageCount(40);
  // Painting happens inside grab(), so the cache can be counted right after it.
  preview.grab();
  EXPECT_LE(preview.PageContentCache().Count(), 16);
  EXPECT_GE(preview.PageContentCache().Count(), 1);
}

TEST(PreviewOptions, StoredValuesOutsideTheirRangesAreClamped) {
  // Declared before the settings, so the folder is removed only after they have written their
  // file.
  QTemporaryDir folder;
  QSettings settings(folder.filePath("preview.ini"), QSettings::IniFormat);
  settings.beginGroup("Preview");
  settings.setValue("ZoomMode", 7);
  settings.setValue("ZoomFactor", 100000);
  settings.setValue("OptionView", 0xFFFF);
  settings.setValue("OptionZoom", -1);
  settings.setValue("MeasurementUnits", -3);
  settings.setValue("Orientation", 9);
  settings.setValue("ZoomStep", -4);
  settings.setValue("PageXCount", "many");
  // Keys are relative to the open group; left open, "Preview" would be looked up inside itself.
  settings.endGroup();
  TdxCustomPreview preview;
  ShowPreview(preview, 600, 400);
  preview.LoadFromIniFile(settings, "Preview");
  // A number beyond the last mode becomes the last one, pzmPages; a negative unit becomes the
  // first, pmuDefault.
  EXPECT_EQ(preview.ZoomMode(), pzmPages);
  // Only the upper limit is checked, as the fit mode loaded with it sets the zoom from the window.
  EXPECT_EQ(preview.ZoomFactor() <= 500, true);
  EXPECT_EQ(preview.OptionsView().Mask(), TdxPreviewOptionsView::AllBits());
  EXPECT_EQ(preview.OptionsZoom().Mask(), TdxPreviewOptionsZoom::AllBits());
  EXPECT_EQ(preview.MeasurementUnits(), pmuDefault);
  EXPECT_EQ(preview.PageSize()->Orientation(), ppoLandscape);
  EXPECT_EQ(preview.ZoomStep(), 1);
  // Text that is no number ends as one page a row.
  EXPECT_EQ(preview.PageXCount(), 1);
  // And written back as read.
  preview.SaveToIniFile(settings, "Again");
  // What is stored is the clamped mode, not the 7 that was read.
  EXPECT_EQ(settings.value("Again/ZoomMode").toInt(), int(pzmPages));
}

}  // namespace
