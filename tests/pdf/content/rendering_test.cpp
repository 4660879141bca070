// Tiny pages drawn through the page export and probed at pixels. At zoom
// 0.75 one PDF unit is one pixel; the page's y runs up, the bitmap's down.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/content/document_export.h"
#include "pdf/content/polygon_clipper.h"
#include "pdf/document/document.h"
#include "pdf/document/document_state.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// At zoom 1 a unit of 1/72 inch is drawn at 96 pixels an inch, 4/3 of a pixel; times 0.75 that is
// exactly 1. Pixel positions in these tests can therefore be read off the page coordinates.
constexpr double kOnePixelPerUnit = 0.75;
// Alpha is in the top byte, then red, green and blue. Probes compare the whole value, so the alpha
// has to be 0xFF too.
constexpr TdxAlphaColor kRenderingWhite = 0xFFFFFFFF, kBlack = 0xFF000000,
                        kRenderingRed = 0xFFFF0000, kRenderingGreen = 0xFF00FF00;

// A one-page document (or more: one content per page) with the page entries.
std::unique_ptr<TdxPDFDocument> MakeDocument(const std::vector<std::string>& contents,
                                             const std::string& pageEntries) {
  // Page i is object 3 + 2i and its content stream the next number, so two pages take 3 to 6. The
  // page tree node carries no media box, so pageEntries have to bring one.
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (size_t i = 0; i < contents.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
  for (size_t i = 0; i < contents.size(); ++i) {
    int page = static_cast<int>(3 + 2 * i);
    builder.AddObject(page, "<< /Type /Page /Parent 2 0 R " + pageEntries + " /Contents " +
                                std::to_string(page + 1) + " 0 R >>");
    builder.AddStream(page + 1, "", contents[i]);
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  auto document = std::make_unique<TdxPDFDocument>();
  document->LoadFromBytes(builder.Bytes());
  return document;
}

// Draws the first page of a document made for this call. The document goes when the function
// returns, while the caller owns the bitmap.
std::unique_ptr<TdxGPBitmap> Render(const std::string& content,
                                    const std::string& pageEntries = "/MediaBox [0 0 100 100]",
                                    double zoom = kOnePixelPerUnit, TcxRotationAngle angle = ra0) {
  auto document = MakeDocument({content}, pageEntries);
  return TdxPDFDocumentExport::ExportToBitmapByZoomFactor(document.get(), 0, angle, nullptr, zoom);
}

// The first and last x on the row (or y on the column) whose pixel is not white.
std::pair<int, int> InkSpan(const TdxGPBitmap& bitmap, int line, bool row) {
  // A line without ink gives -1 for both ends, whose width by last - first + 1 would be 1; a test
  // that expects a width of 1 must check the first end as well.
  int first = -1, last = -1, count = row ? bitmap.Width() : bitmap.Height();
  for (int i = 0; i < count; ++i) {
    TdxAlphaColor c = row ? bitmap.GetPixel(i, line) : bitmap.GetPixel(line, i);
    // Any shade other than white counts, so the faint edge pixels of an anti-aliased stroke widen
    // the span. Gaps inside the span are not noticed.
    if (c != kRenderingWhite) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return {first, last};
}

struct TRenderingProbe {
  // Bitmap coordinates, counted down from the top: page y 15 on a page 100 high is row 84 or 85.
  int X, Y;
  TdxAlphaColor Color;
};

struct TPageCase {
  // Becomes part of the test's name, where Google Test takes letters, digits and underscores
  // alone, and it must be unique among the cases.
  const char* Name;
  const char* Content;
  const char* PageEntries;
  std::vector<TRenderingProbe> Probes;
};

// A static inside the function is built at the first call, so the table is there both when the
// tests are registered and when they run, whatever the order of initialisation.
const std::vector<TPageCase>& PageCases() {
  // The square from (10, 10) to (30, 30) covers rows 70 to 89, so row 85 is red and row 15, where
  // an unturned y would put it, stays white. Inner and outer squares run the same way round, so
  // the winding number inside is 2, filled by f and left open by f*. A /Rotate of 90 makes the 100
  // by 50 page 50 wide and 100 high. Multiply takes red and green channel by channel, and with no
  // channel set in both the result is black.
  static const std::vector<TPageCase> cases = {
      {"EmptyPageIsWhite",
       "",
       "/MediaBox [0 0 100 100]",
       {{0, 0, kRenderingWhite}, {99, 99, kRenderingWhite}}},
      {"FillIsInPageSpaceWithYUp",
       "1 0 0 rg 10 10 20 20 re f",
       "/MediaBox [0 0 100 100]",
       {{15, 85, kRenderingRed}, {15, 15, kRenderingWhite}, {50, 50, kRenderingWhite}}},
      {"NonzeroFillsTheInnerSquareEvenOddDoesNot",
       "0 0 m 40 0 l 40 40 l 0 40 l h 10 10 m 30 10 l 30 30 l 10 30 l h f "
       "50 0 m 90 0 l 90 40 l 50 40 l h 60 10 m 80 10 l 80 30 l 60 30 l h f*",
       "/MediaBox [0 0 100 100]",
       {{20, 80, kBlack}, {70, 80, kRenderingWhite}, {55, 95, kBlack}}},
      {"ClipByWLimitsTheFillAndQRemovesIt",
       "q 0 0 50 100 re W n 1 0 0 rg 0 0 100 50 re f Q 0 1 0 rg 0 60 100 40 re f",
       "/MediaBox [0 0 100 100]",
       {{25, 75, kRenderingRed},
        {75, 75, kRenderingWhite},
        {75, 20, kRenderingGreen},
        {25, 20, kRenderingGreen}}},
      {"EvenOddClipLeavesAHole",
       "0 0 m 100 0 l 100 100 l 0 100 l h 40 40 m 60 40 l 60 60 l 40 60 l h W* n 0 0 100 100 re f",
       "/MediaBox [0 0 100 100]",
       {{10, 10, kBlack}, {50, 50, kRenderingWhite}}},
      {"ClipWithAnOpenTriangle",
       "50 90 m 90 10 l 10 10 l W n 0 0 100 100 re f",
       "/MediaBox [0 0 100 100]",
       {{50, 60, kBlack}, {5, 5, kRenderingWhite}, {95, 50, kRenderingWhite}}},
      {"CropBoxOffsetMovesTheOrigin",
       "1 0 0 rg 50 50 10 10 re f",
       "/MediaBox [0 0 200 200] /CropBox [50 50 150 150]",
       {{5, 95, kRenderingRed}, {15, 85, kRenderingWhite}}},
      {"Rotate90PutsThePageBottomLeftAtTheTopLeft",
       "1 0 0 rg 0 0 20 10 re f",
       "/MediaBox [0 0 100 50] /Rotate 90",
       {{5, 5, kRenderingRed}, {5, 15, kRenderingRed}, {45, 95, kRenderingWhite}}},
      {"Rotate180PutsItAtTheTopRight",
       "1 0 0 rg 0 0 20 10 re f",
       "/MediaBox [0 0 100 50] /Rotate 180",
       {{95, 5, kRenderingRed}, {5, 45, kRenderingWhite}}},
      {"Rotate270PutsItAtTheBottomRight",
       "1 0 0 rg 0 0 20 10 re f",
       "/MediaBox [0 0 100 50] /Rotate 270",
       {{45, 95, kRenderingRed}, {5, 5, kRenderingWhite}}},
      {"ASingularMatrixDrawsNothing",
       "0 0 0 0 0 0 cm 5 w 0 0 100 100 re f 0 0 m 100 100 l S",
       "/MediaBox [0 0 100 100]",
       {{50, 50, kRenderingWhite}, {10, 90, kRenderingWhite}}},
      {"AZeroLengthLineIsOnePixelLong",
       "0 0 0 RG 1 w 50.2 50.2 m 50.2 50.2 l S",
       "/MediaBox [0 0 100 100]",
       {{50, 49, kBlack}}},
      {"MultiplyBlendsThroughALayerWithThePixelsBelow",
       "1 0 0 rg 0 0 100 100 re f /GS0 gs 0 1 0 rg 10 10 m 60 10 l 35 60 l f",
       "/MediaBox [0 0 100 100] /Resources << /ExtGState << /GS0 << /BM /Multiply >> >> >>",
       {{35, 70, kBlack}, {90, 10, kRenderingRed}}},
      {"ScreenBlendIsDrawnAsNormal",
       "1 0 0 rg 0 0 100 100 re f /GS0 gs 0 1 0 rg 10 10 m 60 10 l 35 60 l f",
       "/MediaBox [0 0 100 100] /Resources << /ExtGState << /GS0 << /BM /Screen >> >> >>",
       {{35, 70, kRenderingGreen}, {90, 10, kRenderingRed}}},
      {"AFilledRectangleNarrowerThanAPixelTakesAColumn",
       "10 10 0.3 50 re f",
       "/MediaBox [0 0 100 100]",
       {{10, 60, kBlack}, {11, 60, kRenderingWhite}}},
  };
  return cases;
}

// The parameter is an index into the table and not the case itself, which keeps it cheap to copy
// and print.
class RenderedPages : public testing::TestWithParam<size_t> {};

TEST_P(RenderedPages, ProbesHaveTheirColours) {
  const TPageCase& c = PageCases()[GetParam()];
  auto bitmap = Render(c.Content, c.PageEntries);
  // Fatal, because the loop below reads through the pointer.
  ASSERT_TRUE(bitmap);
  for (const TRenderingProbe& probe : c.Probes)
    EXPECT_EQ(bitmap->GetPixel(probe.X, probe.Y), probe.Color)
        << c.Name << " at " << probe.X << "," << probe.Y << std::hex << ": "
        << bitmap->GetPixel(probe.X, probe.Y);
}

// Range leaves its end out, so the indexes run over exactly the rows of the table and a new row
// becomes a test by itself.
INSTANTIATE_TEST_SUITE_P(Rendering, RenderedPages, testing::Range<size_t>(0, PageCases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           return std::string(PageCases()[info.param].Name);
                         });

// The width of a stroke is the line width through the matrix across the
// line: under [4 0 0 1] a horizontal line keeps its width and a vertical one
// is four times as wide (not the other way round).
TEST(Stroking, WidthUnderANonUniformMatrixIsTakenAcrossTheLine) {
  // The horizontal line runs from x 8 to 88 on the page and the vertical one stands at 12.5 x 4 =
  // 50, from 46 to 54. Column 30 therefore crosses the first alone, and row 15, page y 85, the
  // second alone, which spans y 70 to 95.
  auto bitmap = Render("4 0 0 1 0 0 cm 0 0 0 RG 2 w 2 50 m 22 50 l S 12.5 70 m 12.5 95 l S");
  auto horizontal = InkSpan(*bitmap, 30, false);  // column x = 30 crosses the horizontal line
  EXPECT_EQ(horizontal.second - horizontal.first + 1, 2);
  auto vertical = InkSpan(*bitmap, 15, true);  // row y = 15 crosses the vertical line
  EXPECT_EQ(vertical.second - vertical.first + 1, 8);
}

TEST(Stroking, WidthUnderARotatedNonUniformMatrix) {
  // A quarter turn after the stretch: the line along the page's x runs up
  // the page, and its width is the unstretched 2.
  auto bitmap = Render("0 1 -1 0 60 0 cm 4 0 0 1 0 0 cm 0 0 0 RG 2 w 2 10 m 22 10 l S");
  // The matrix given last applies first: (x, y) becomes (4x, y) and then (60 - y, 4x). The line at
  // y 10 thus stands at x 50 from y 8 to 88, and a width of 2 covers columns 49 and 50.
  auto span = InkSpan(*bitmap, 50, true);
  EXPECT_EQ(span.second - span.first + 1, 2);
  EXPECT_EQ(span.first, 49);
}

TEST(Stroking, ZeroWidthIsOnePixelAtAnyZoom) {
  // The bitmap is 100 and then 300 pixels wide; a width that grew with the zoom would show 3
  // pixels the second time.
  for (double zoom : {kOnePixelPerUnit, 3 * kOnePixelPerUnit}) {
    auto bitmap = Render("0 w 0 0 0 RG 0 50 m 100 50 l S", "/MediaBox [0 0 100 100]", zoom);
    auto span = InkSpan(*bitmap, bitmap->Width() / 2, false);
    EXPECT_EQ(span.second - span.first + 1, 1) << zoom;
  }
}

// Box borders and rules thinner than a pixel stay visible as one full
// pixel, as pdftoppm draws them (they used to vanish between pixel centres
// on axis-aligned paths drawn without anti-aliasing).
TEST(Stroking, LinesNarrowerThanAPixelAreOneFullPixel) {
  struct TCase {
    const char* Content;
    int Line;  // the column (or row) that crosses the stroke
    bool Row;
  };
  // The line at y 50.3 with width 0.25 covers 49.575 to 49.825 from the top, between the pixel
  // centres at 49.5 and 50.5, so filled as it is it would touch none. The scaled cases land in the
  // same place: 503 x 0.1 is 50.3, 3030 x 0.01 is 30.3 and 784 x 0.0386 is about 30.26, with
  // widths under a pixel across the line where it has to be widened.
  const TCase cases[] = {
      {"0.25 w 0 0 0 RG 0 50.3 m 100 50.3 l S", 30, false},
      {"0.1 w 0 0 0 RG 30.3 0 m 30.3 100 l S", 50, true},
      {"0.5 w 0 0 0 RG 10 50.3 80 80 re S", 50, false},  // its top beyond the page
      {"0.1 0 0 0.1 0 0 cm 3 w 0 0 0 RG 0 503 m 1000 503 l S", 30, false},
      {"0.9 w 0 0 0 RG [10 0] 0 d 0 50.3 m 100 50.3 l S", 30, false},
      // Only the thin direction widens: the line along the squeezed axis
      // stays one pixel and the one across it keeps its own width.
      {"0.01 0 0 1 0 0 cm 1 w 0 0 0 RG 3030 0 m 3030 100 l S", 50, true},
      {"0.01 0 0 1 0 0 cm 1 w 0 0 0 RG 0 50.3 m 10000 50.3 l S", 30, false},
      {"0.01 0 0 1 0 0 cm 0.5 w 0 0 0 RG 0 50.3 m 10000 50.3 l S", 30, false},
      // Thin every way, nearly alike or far apart.
      {"0.0386 0 0 0.0337 0 0 cm 16 w 0 0 0 RG 784 0 m 784 2967 l S", 50, true},
      {"0.001 0 0 0.1 0 0 cm 5 w 0 0 0 RG 30300 0 m 30300 1000 l S", 50, true},
      {"0.001 0 0 0.1 0 0 cm 5 w 0 0 0 RG 0 503 m 100000 503 l S", 30, false},
  };
  for (const TCase& c : cases) {
    auto bitmap = Render(c.Content);
    auto span = InkSpan(*bitmap, c.Line, c.Row);
    // Stops here if the stroke has vanished: a span of -1 to -1 would pass the width check below
    // and then serve as a pixel coordinate.
    ASSERT_GE(span.first, 0) << c.Content;
    EXPECT_EQ(span.second - span.first + 1, 1) << c.Content;
    // The width alone would also accept a pale grey pixel; the colour shows that the stroke fills
    // its pixel completely.
    TdxAlphaColor ink =
        c.Row ? bitmap->GetPixel(span.first, c.Line) : bitmap->GetPixel(c.Line, span.first);
    EXPECT_EQ(ink, kBlack) << c.Content << std::hex << " " << ink;
  }
  // A thin diagonal, anti-aliased, still has a dark pixel on every row.
  auto bitmap = Render("0.2 w 0 0 0 RG 10 10 m 90 70 l S");
  // The line climbs from page y 10 to 70, rows 90 to 30 of the bitmap, so each of the rows 35 to
  // 75 crosses it well away from its ends.
  for (int y = 35; y <= 75; y += 10) {
    int darkest = 255;
    // Black on white leaves the three channels alike, so the lowest byte is enough to tell how
    // dark a pixel is.
    for (int x = 0; x < 100; ++x) darkest = std::min(darkest, int(bitmap->GetPixel(x, y) & 0xFF));
    EXPECT_LT(darkest, 128) << y;
  }
}

// A widened pen keeps its dashes' page lengths.
TEST(Stroking, DashesOfAWidenedPenKeepTheirLength) {
  // The pen of 0.3 is widened to a pixel on row 49, but the dashes must not grow with it: ink over
  // 0 to 10 and 20 to 30, nothing from 10 to 20.
  auto bitmap = Render("0 0 0 RG 0.3 w [10 10] 0 d 0 50.3 m 100 50.3 l S");
  EXPECT_EQ(bitmap->GetPixel(5, 49), kBlack);
  EXPECT_EQ(bitmap->GetPixel(15, 49), kRenderingWhite);
  EXPECT_EQ(bitmap->GetPixel(25, 49), kBlack);
}

TEST(Stroking, DashesAndTheirPhaseKeepTheirPageLengthAtEveryZoom) {
  // The probes scale with the zoom, so the same page positions are read in both bitmaps and a dash
  // measured in pixels would fail at the second zoom.
  for (int factor : {1, 2}) {
    auto bitmap = Render("0 0 0 RG 2 w [10 10] 5 d 0 50 m 100 50 l S", "/MediaBox [0 0 100 100]",
                         kOnePixelPerUnit * factor);
    // The stroke of width 2 reaches one unit to each side of y 50, so this row, the first below
    // the middle, is inside it at both zooms.
    int row = 50 * factor;
    // The phase eats 5 of the first dash: ink over [0, 5), [15, 25), ...
    EXPECT_NE(bitmap->GetPixel(2 * factor, row), kRenderingWhite) << factor;
    // 10 lies in the first gap, from 5 to 15. Without the phase the first dash would end here and
    // not at 5.
    EXPECT_EQ(bitmap->GetPixel(10 * factor, row), kRenderingWhite) << factor;
    EXPECT_NE(bitmap->GetPixel(20 * factor, row), kRenderingWhite) << factor;
    EXPECT_EQ(bitmap->GetPixel(30 * factor, row), kRenderingWhite) << factor;
  }
}

TEST(Export, SizesByWidthZoomRotationAndUserUnit) {
  auto document = MakeDocument({""}, "/MediaBox [0 0 612 792]");
  // The height follows from the width: 792 x 200 / 612 is 258.8, rounded to 259.
  auto byWidth = TdxPDFDocumentExport::ExportToBitmapBySize(document.get(), 0, 200, nullptr, ra0);
  EXPECT_EQ(byWidth->Width(), 200);
  EXPECT_EQ(byWidth->Height(), 259);
  // At zoom 1 the 612 by 792 units become 612 x 4/3 = 816 by 792 x 4/3 = 1056 pixels.
  auto zoomed =
      TdxPDFDocumentExport::ExportToBitmapByZoomFactor(document.get(), 0, ra0, nullptr, 1);
  EXPECT_EQ(zoomed->Width(), 816);
  EXPECT_EQ(zoomed->Height(), 1056);
  // A quarter turn asked for by the caller, not by the page, swaps the two sides of the bitmap.
  auto turned =
      TdxPDFDocumentExport::ExportToBitmapByZoomFactor(document.get(), 0, raPlus90, nullptr, 1);
  EXPECT_EQ(turned->Width(), 1056);
  EXPECT_EQ(turned->Height(), 816);
  // The user unit doubles the page's units, so 100 by 50 gives 200 by 100 pixels at a zoom where a
  // unit is otherwise one.
  auto doubled = Render("", "/MediaBox [0 0 100 50] /UserUnit 2");
  EXPECT_EQ(doubled->Width(), 200);
  EXPECT_EQ(doubled->Height(), 100);
}

TEST(Export, APageBeyondThePixelLimitFailsWithAMessage) {
  // Each side is 14400 x 100 x 4/3 = 1,920,000 pixels. The export must raise the library's own
  // exception, which a caller can report, not return a null bitmap.
  auto document = MakeDocument({"0 0 1 1 re f"}, "/MediaBox [0 0 14400 14400] /UserUnit 100");
  EXPECT_THROW(TdxPDFDocumentExport::ExportToBitmapByZoomFactor(document.get(), 0, ra0, nullptr, 1),
               EdxPDFException);
}

TEST(Export, TiffReportsFailureWhenNothingIsDrawn) {
  std::string dir = testing::TempDir();
  // Nothing was loaded into it, so there are no pages to draw and the export must say so by its
  // result, without an exception.
  TdxPDFDocument empty;
  EXPECT_FALSE(TdxPDFDocumentExport::ExportToTIFF(&empty, dir + "/empty.tiff", ra0, 0.1));
  // The second page has empty contents: a blank page still counts as drawn.
  auto document = MakeDocument({"0 0 10 10 re f", ""}, "/MediaBox [0 0 100 100]");
  EXPECT_TRUE(TdxPDFDocumentExport::ExportToTIFF(document.get(), dir + "/two.tiff", ra0, 0.5));
}

TEST(Export, FolderExportNamesPagesFromZero) {
  // The test doesn't make the folder itself, so the export has to cope with its absence.
  std::string dir = testing::TempDir() + "/pages";
  auto document = MakeDocument({"", "", ""}, "/MediaBox [0 0 10 10]");
  EXPECT_TRUE(TdxPDFDocumentExport::ExportToBitmaps(document.get(), dir, "page", ra0, 1));
  // Three pages give the numbers 0 to 2. Opening each file shows that it was written under that
  // name; what it shows is not compared.
  for (const char* name : {"page0.png", "page1.png", "page2.png"})
    EXPECT_TRUE(std::ifstream(dir + "/" + name).good()) << name;
}

TEST(Export, PagesOfOneDocumentRenderOnSeveralThreadsAlike) {
  // Eight pages with the same content, one for each thread, so that all bitmaps can be held
  // against a single reference.
  std::vector<std::string> contents(8,
                                    "q 1 0 0 rg 0 0 m 90 10 l 50 90 l f Q 3 w 10 90 m 90 90 l S");
  auto document = MakeDocument(contents, "/MediaBox [0 0 100 100]");
  // Drawn before the threads start, so it shows the page as one thread alone draws it.
  auto reference = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(document.get(), 0, ra0, nullptr,
                                                                    kOnePixelPerUnit);
  // Atomic, because the threads add to it at the same time; they just count and leave the one
  // expectation to the main thread after the joins.
  std::atomic<int> same{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // The index is captured by value, since the loop variable changes while the thread starts.
      // The reference and the document are captured by reference and must live until the joins.
      auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(document.get(), i, ra0,
                                                                     nullptr, kOnePixelPerUnit);
      if (bitmap && bitmap->GetBits() == reference->GetBits()) ++same;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(same, 8);
}

TEST(DocumentState, PageStatesAreMadeOnceAndOutOfRangeRaises) {
  auto document = MakeDocument({"", ""}, "/MediaBox [0 0 10 10]");
  TdxPDFDocumentState* state = document->State();
  // Compares the pointers: a second call has to give the same state, or whatever is kept in it for
  // the page would be lost.
  EXPECT_EQ(state->GetPageState(0), state->GetPageState(0));
  EXPECT_EQ(state->GetPageState(1)->PageIndex(), 1);
  // Two pages have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(state->GetPageState(2), std::out_of_range);
  EXPECT_FALSE(state->IsEmpty());
  TdxPDFDocument empty;
  // A document that was never loaded still has a state object to ask.
  EXPECT_TRUE(empty.State()->IsEmpty());
}

TEST(PolygonClipper, CutsPolygonsAtThePageKeepsCurvesAndOutsideRectangles) {
  TdxPDFRectangle page = TdxPDFRectangle::Create(0, 0, 100, 100);
  // The slanted side lies on x + y = 200 and passes through the page's corner (100, 100), so the
  // part inside is the square from 50 to 100.
  TdxPDFGraphicsPath triangle({50, 50});
  triangle.AppendLineSegment({150, 50});
  triangle.AppendLineSegment({50, 150});
  triangle.SetClosed(true);
  auto cut = TdxPDFPolygonClipper::Clip(page, triangle);
  ASSERT_TRUE(cut);
  for (int i = 0; i < cut->SegmentCount(); ++i) {
    TdxPointF p = cut->GetSegment(i)->EndPoint();
    EXPECT_LE(p.X, 100);
    EXPECT_LE(p.Y, 100);
  }
  // The cut outline must stay closed, or a stroke along it would miss one side.
  EXPECT_TRUE(cut->IsClosed());
  TdxPDFGraphicsPath curve({50, 50});
  curve.AppendBezierSegment({200, 50}, {200, 200}, {50, 200});
  // An empty result means that the clipper offers no cut path. A Bezier segment is enough for
  // that, although this curve leaves the page.
  EXPECT_FALSE(TdxPDFPolygonClipper::Clip(page, curve));
  TdxPDFRectangularGraphicsPath outside(200, 200, 10, 10);
  EXPECT_FALSE(TdxPDFPolygonClipper::Clip(page, outside));
  // Partly on the page: the right side, at 150, has to come back to 100 and the result must still
  // be a rectangle path.
  TdxPDFRectangularGraphicsPath across(50, 50, 100, 100);
  auto rect = TdxPDFPolygonClipper::Clip(page, across);
  // Guards the cast below, which is valid just for a path of the rectangular class.
  ASSERT_TRUE(rect && rect->IsRectangular());
  EXPECT_EQ(static_cast<TdxPDFRectangularGraphicsPath&>(*rect).Rectangle().FRight, 100);
}

TEST(GraphicsPath, RectanglesStayRectangularUnderQuarterTurnsOnly) {
  // Transform gives back new paths and is called twice on the same list, so both turns start from
  // the unturned rectangle.
  TdxPDFGraphicsPaths paths;
  paths.push_back(std::make_unique<TdxPDFRectangularGraphicsPath>(0, 0, 10, 20));
  EXPECT_TRUE(TdxPDFGraphicsPath::Transform(paths, TdxPDFTransformationMatrix::CreateRotate(90))[0]
                  ->IsRectangular());
  // At 30 degrees the sides are no longer parallel to the axes, so the result has to be a general
  // path, with one segment for each of the four sides.
  auto turned = TdxPDFGraphicsPath::Transform(paths, TdxPDFTransformationMatrix::CreateRotate(30));
  EXPECT_FALSE(turned[0]->IsRectangular());
  EXPECT_EQ(turned[0]->SegmentCount(), 4);
}

}  // namespace
