// Shadings and patterns on 100 x 100 pages, probed at pixels against colours
// computed here from the shading's function. At zoom 0.75 one PDF unit is
// one pixel; the page's y runs up, the bitmap's down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

// Colours are laid out as alpha, red, green, blue from the top byte down. White doubles as the
// colour of page area that nothing has painted.
constexpr TdxAlphaColor kShadingRenderingWhite = 0xFFFFFFFF, kShadingRenderingRed = 0xFFFF0000,
                        kShadingRenderingGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Objects numbered from 10: (number, text); a text with "stream" after the
// dictionary is given as dictionary entries and data separately.
struct TObject {
  int Number;
  // For a plain object this is its whole text, brackets included; for a stream only the entries,
  // because AddStream receives the data separately.
  std::string Entries;
  std::string Data = {};
  bool IsStream = false;
};

// Makes a one-page file of 100 by 100 units. Objects 1 to 4 are the catalog, page tree, page and
// content, so callers must number theirs above 4. The resources text is a complete dictionary,
// placed in the page as it stands, and may refer to the callers' objects before they are added.
TBytes Build(const std::string& content, const std::string& resources,
             const std::vector<TObject>& objects) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources " +
                           resources + " /Contents 4 0 R >>");
  builder.AddStream(4, "", content);
  for (const TObject& object : objects) {
    if (object.IsStream)
      builder.AddStream(object.Number, object.Entries, object.Data);
    else
      builder.AddObject(object.Number, object.Entries);
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Bytes();
}

// The document lives only for this call and the caller owns the bitmap. Tests check the pointer
// before probing, since a failed export would leave nothing to read.
std::unique_ptr<TdxGPBitmap> Render(const std::string& content, const std::string& resources,
                                    const std::vector<TObject>& objects = {}, double zoom = 0.75) {
  TdxPDFDocument document;
  document.LoadFromBytes(Build(content, resources, objects));
  return TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, zoom);
}

// Compares all four bytes, alpha included, and fails as soon as one differs by more than the
// tolerance. The bytes become int before the subtraction, because an unsigned difference such as 5
// - 6 would wrap to a huge value.
bool Near(TdxAlphaColor actual, TdxAlphaColor expected, int tolerance = 6) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// Builds an opaque colour from parts in 0..1, clamped and then rounded to the nearest byte: 0.25 *
// 255 = 63.75 gives 64.
TdxAlphaColor Rgb(double r, double g, double b) {
  auto byte = [](double v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return 0xFF000000 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The pixel whose centre is at PDF (x + 0.5, y - 0.5) on the 100-unit page.
TdxAlphaColor ShadingRenderingAt(const TdxGPBitmap& bitmap, int x, int y) {
  // PDF y 30 is row 70, counted from the top. For a page of 100 rows y must lie in 1..100, as y 0
  // would ask for row 100, one past the last.
  return bitmap.GetPixel(x, 100 - y);
}

// Red to blue over t in 0..1, linear (an exponential function of N 1).
const std::string kRedToBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
TdxAlphaColor RedToBlue(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return Rgb(1 - t, 0, t);
}

// The leading space lets the result be appended straight after another entry.
std::string Extend(bool start, bool end) {
  return std::string(" /Extend [") + (start ? "true" : "false") + " " + (end ? "true" : "false") +
         "]";
}

// "sh" of the shading, or a rectangle over the page filled with a shading pattern of it.
struct TPainting {
  const char* Name;
  bool AsPattern;
};
// Tests also pick these by index, 0 for "sh" and 1 for the pattern fill, so the order matters.
const TPainting kPaintings[] = {{"sh", false}, {"pattern fill", true}};

// The shading is object 10 either way; the pattern fill wraps it in object 11 and paints that over
// the whole page. Extra pattern entries take effect only there, as "sh" has no pattern dictionary.
std::unique_ptr<TdxGPBitmap> Paint(const TPainting& painting, const std::string& shading,
                                   const std::string& pattern = "") {
  if (!painting.AsPattern)
    return Render("/Sh sh", "<< /Shading << /Sh 10 0 R >> >>", {{10, shading}});
  return Render("/Pattern cs /P scn 0 0 100 100 re f", "<< /Pattern << /P 11 0 R >> >>",
                {{10, shading}, {11, "<< /PatternType 2 /Shading 10 0 R " + pattern + ">>"}});
}

TEST(ShadingRendering, AxialShadingsFollowTheirFunctionAndExtend) {
  for (const TPainting& painting : kPaintings)
    for (int flags = 0; flags < 4; ++flags)
      for (bool box : {false, true}) {
        // Bit 0 extends the start and bit 1 the end, so flags 0 to 3 cover all four combinations.
        bool start = flags & 1, end = flags & 2;
        // The axis runs from x 20 to 80; the box keeps the lower half.
        std::string shading =
            "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 80 0] "
            "/Function " +
            kRedToBlue + Extend(start, end) + (box ? " /BBox [0 0 100 50]" : "") + " >>";
        auto bitmap = Paint(painting, shading);
        ASSERT_TRUE(bitmap);
        std::string name = std::string(painting.Name) + " extend " + std::to_string(flags) +
                           (box ? " with box" : "");
        // The probes sit on both sides of each end of the axis: x 19 gives t = -0.5 / 60, just
        // before the start, and x 81 gives 61.5 / 60, just past the end. Pixels 20 and 80 are left
        // out.
        for (int x : {5, 19, 21, 35, 50, 65, 79, 81, 95}) {
          // The 0.5 samples the pixel's centre, so x 50 gives 30.5 / 60, about 0.51.
          double t = (x + 0.5 - 20) / 60;
          TdxAlphaColor expected = t < 0   ? (start ? kShadingRenderingRed : kShadingRenderingWhite)
                                   : t > 1 ? (end ? kBlue : kShadingRenderingWhite)
                                           : RedToBlue(t);
          // Height 30 lies inside the box, so the box must change nothing here.
          TdxAlphaColor actual = ShadingRenderingAt(*bitmap, x, 30);
          EXPECT_TRUE(Near(actual, expected))
              << name << " x " << x << std::hex << " got " << actual << " want " << expected;
          // The axis is horizontal, so without a box the colour at height 80 equals the one at 30.
          // With the box this row is outside it and must stay white, even where the shading
          // extends.
          TdxAlphaColor top = ShadingRenderingAt(*bitmap, x, 80);
          EXPECT_TRUE(Near(top, box ? kShadingRenderingWhite : expected))
              << name << " x " << x << " top";
        }
      }
}

TEST(ShadingRendering, AShadingDrawnAgainAtAnotherSizeFollowsItsFunction) {
  // A steep curve (t to the 6th), drawn first in a 3-unit box, where a few
  // colours do, then over the page, where colours kept from the small
  // drawing would step visibly.
  std::string shading =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << "
      "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 6 >> >>";
  // Small and full-page drawings alternate within one page, so anything kept from one drawing is
  // met by the next. The q and Q pairs undo the clip, and the full-page drawing comes last, so the
  // probes at height 50 read that one.
  auto bitmap = Render("q 0 0 3 3 re W n /Sh sh Q /Sh sh q 0 0 3 3 re W n /Sh sh Q /Sh sh",
                       "<< /Shading << /Sh 10 0 R >> >>", {{10, shading}});
  ASSERT_TRUE(bitmap);
  for (int x : {50, 70, 80, 88, 94, 98}) {
    // The position along the axis is raised to N before the colours are mixed: x 50 gives about
    // 0.017 and x 98 about 0.913, so nearly all of the change falls in the right half, where a
    // coarse set of colours would miss the tolerance.
    double t = std::pow((x + 0.5) / 100, 6);
    EXPECT_TRUE(Near(ShadingRenderingAt(*bitmap, x, 50), Rgb(1 - t, 0, t)))
        << "x " << x << std::hex << " got " << ShadingRenderingAt(*bitmap, x, 50);
  }
}

TEST(ShadingRendering, RadialShadingsTakeTheLargestCircleThroughEachPoint) {
  // Concentric: from radius 10 to 40 around (50, 50).
  for (const TPainting& painting : kPaintings)
    for (int flags = 0; flags < 4; ++flags) {
      bool start = flags & 1, end = flags & 2;
      std::string shading =
          "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 10 50 50 40] "
          "/Function " +
          kRedToBlue + Extend(start, end) + " >>";
      auto bitmap = Paint(painting, shading);
      ASSERT_TRUE(bitmap);
      for (int x : {52, 58, 61, 70, 85, 89, 91, 98}) {
        // Distance of the pixel's centre from (50, 50). Height 50 means a centre at y 49.5, hence
        // the half unit in the second argument.
        double d = std::hypot(x + 0.5 - 50, 50 - 0.5 - 50);
        // The radius grows from 10 to 40 as s goes from 0 to 1: x 70 gives a distance of about
        // 20.5 and s of about 0.35. Below 0 is the inside of the small circle, above 1 the outside
        // of the large one.
        double s = (d - 10) / 30;
        TdxAlphaColor expected = s < 0   ? (start ? kShadingRenderingRed : kShadingRenderingWhite)
                                 : s > 1 ? (end ? kBlue : kShadingRenderingWhite)
                                         : RedToBlue(s);
        // Pixels within one unit of either circle may mix two colours. Of these probes that drops
        // only x 89, whose distance is about 39.5.
        if (std::fabs(d - 10) < 1 || std::fabs(d - 40) < 1) continue;  // edge pixels
        EXPECT_TRUE(Near(ShadingRenderingAt(*bitmap, x, 50), expected))
            << painting.Name << " extend " << flags << " x " << x << std::hex << " got "
            << ShadingRenderingAt(*bitmap, x, 50);
      }
    }
  // Two circles apart: from a point at (20, 50) to radius 30 around (60, 50).
  // A point on the axis at x lies on the right edge of the circle of
  // s = (x - 20) / 70 and the left edge of the one of s = (x - 20) / 10; the
  // larger s in 0..1 wins.
  auto bitmap = Paint(kPaintings[0],
                      "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [20 50 0 60 50 30] "
                      "/Function " +
                          kRedToBlue + " >>");
  ASSERT_TRUE(bitmap);
  for (int x : {25, 40, 55, 70, 85}) {
    double right = (x + 0.5 - 20) / 70, left = (x + 0.5 - 20) / 10;
    // At x 25 left is 0.55 and wins over right, about 0.08. At x 40 left is 2.05, beyond the last
    // circle, so right, about 0.29, decides.
    double s = left <= 1 ? left : right;
    EXPECT_TRUE(Near(ShadingRenderingAt(*bitmap, x, 50), RedToBlue(s))) << x;
  }
  EXPECT_EQ(ShadingRenderingAt(*bitmap, 10, 50),
            kShadingRenderingWhite);  // behind the start point, no extension
}

// Covers an axis of no length, two equal circles, two circles of radius 0, and Coords with a
// number missing. The first two ask for extension at both ends, which must not make them paint
// either.
TEST(ShadingRendering, DegenerateGeometryPaintsNothing) {
  const char* shadings[] = {
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [50 50 50 50] /Extend [true true] "
      "/Function ",
      "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 20 50 50 20] /Extend [true true] "
      "/Function ",
      "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 0 50 50 0] /Function ",
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 80] /Function ",
  };
  for (const char* shading : shadings) {
    auto bitmap = Paint(kPaintings[0], std::string(shading) + kRedToBlue + " >>");
    ASSERT_TRUE(bitmap) << shading;
    // The comparison is exact because the page must be left untouched, not merely close to white.
    for (int x : {10, 50, 90})
      EXPECT_EQ(ShadingRenderingAt(*bitmap, x, 50), kShadingRenderingWhite)
          << shading << " x " << x;
  }
}

// Background paints where the gradient does not reach, in pattern fills only;
// "sh" leaves the page under it as it was.
TEST(ShadingRendering, BackgroundOnlyInPatternFills) {
  // There is no Extend, so the gradient covers only x 20 to 80 and the rest is left to the
  // Background.
  std::string shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 80 0] /Function " +
                        kRedToBlue + " /Background [0 1 0] >>";
  // The blue strip at x 0 to 10 is drawn first. It must survive at x 5, and x 15, outside both
  // strip and gradient, must stay white; green at either would mean that "sh" had painted the
  // Background.
  auto sh =
      Render("0 0 1 rg 0 0 10 100 re f /Sh sh", "<< /Shading << /Sh 10 0 R >> >>", {{10, shading}});
  auto fill = Paint(kPaintings[1], shading);
  ASSERT_TRUE(sh && fill);
  EXPECT_EQ(ShadingRenderingAt(*sh, 5, 50), kBlue);
  EXPECT_EQ(ShadingRenderingAt(*sh, 15, 50), kShadingRenderingWhite);
  EXPECT_TRUE(Near(ShadingRenderingAt(*sh, 50, 50), RedToBlue((50.5 - 20) / 60)));
  EXPECT_EQ(ShadingRenderingAt(*fill, 5, 50), kShadingRenderingGreen);
  EXPECT_EQ(ShadingRenderingAt(*fill, 95, 50), kShadingRenderingGreen);
  EXPECT_TRUE(Near(ShadingRenderingAt(*fill, 50, 50), RedToBlue((50.5 - 20) / 60)));
}

TEST(ShadingRendering, ShadingPatternsAreAnchoredToThePatternSpace) {
  // The pattern matrix moves the axis 10 right; a cm before the fill does not.
  std::string shading = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 70 0] /Function " +
                        kRedToBlue + " >>";
  // The matrix puts the axis at x 20 to 80. Were the halving cm applied to it as well, it would
  // run from 10 to 40 and x 50 and 70 would be white. The rectangle is 200 units wide so that
  // after the cm it still covers the page.
  auto bitmap = Render(
      "0.5 0 0 0.5 0 0 cm /Pattern cs /P scn 0 0 200 200 re f", "<< /Pattern << /P 11 0 R >> >>",
      {{10, shading}, {11, "<< /PatternType 2 /Shading 10 0 R /Matrix [1 0 0 1 10 0] >>"}});
  ASSERT_TRUE(bitmap);
  for (int x : {30, 50, 70})
    EXPECT_TRUE(Near(ShadingRenderingAt(*bitmap, x, 50), RedToBlue((x + 0.5 - 20) / 60)));
}

TEST(ShadingRendering, MalformedShadingsAreRefused) {
  const char* shadings[] = {
      // no colour space
      "<< /ShadingType 2 /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >>",
      // no function
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] >>",
      // a Domain of three numbers
      "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Domain [0 1 2] /Function "
      "<< /FunctionType 2 /Domain [0 1] /N 1 >> >>",
      // function-based shadings are not painted
      "<< /ShadingType 1 /ColorSpace /DeviceGray /Function << /FunctionType 2 /Domain [0 1] /N 1 "
      ">> >>",
  };
  for (const char* shading : shadings) {
    // Blue fills the left half before the shading is drawn. Both probes matter: the left one shows
    // that a refused shading does not cost the page its earlier content, the right one that it
    // paints nothing of its own.
    auto bitmap = Render("0 0 1 rg 0 0 50 100 re f /Sh sh", "<< /Shading << /Sh 10 0 R >> >>",
                         {{10, shading}});
    ASSERT_TRUE(bitmap) << shading;
    EXPECT_EQ(ShadingRenderingAt(*bitmap, 25, 50), kBlue) << shading;
    EXPECT_EQ(ShadingRenderingAt(*bitmap, 75, 50), kShadingRenderingWhite) << shading;
  }
}

// Tiling patterns: a cell in a 10-unit box every 20 units.
std::unique_ptr<TdxGPBitmap> Tile(const std::string& pattern, const std::string& cell,
                                  const std::string& content, const std::string& extra = "") {
  return Render(content, "<< /Pattern << /P 10 0 R >> " + extra + ">>",
                {{10, "/PatternType 1 /TilingType 1 " + pattern, cell, true}});
}

TEST(PatternRendering, TilingPatternsRepeatTheirCell) {
  struct TCase {
    const char* Name;
    std::string Pattern;
    std::string Cell;
    std::string Content;
    // Probes are page points in PDF units with y up. With a cell of 10 in steps of 20, (45, 65) is
    // 5 into its cell both ways and painted, while (45, 75) is 15 up and falls in the gap. For the
    // overlapping cells, x 47 lies in the blue of the cell starting at 20, which reaches from 45
    // to 50. In the anchored case a cell that followed the cm would cover x 3 to 23 and colour the
    // probe at 15.
    std::vector<std::pair<std::pair<int, int>, TdxAlphaColor>> Probes;
  } cases[] = {
      {"coloured",
       "/PaintType 1 /BBox [0 0 10 10] /XStep 20 /YStep 20",
       "1 0 0 rg 0 0 10 10 re f",
       "/Pattern cs /P scn 0 0 100 100 re f",
       {{{5, 5}, kShadingRenderingRed},
        {{15, 5}, kShadingRenderingWhite},
        {{25, 25}, kShadingRenderingRed},
        {{45, 65}, kShadingRenderingRed},
        {{45, 75}, kShadingRenderingWhite}}},
      {"uncoloured in the colour given with scn",
       "/PaintType 2 /BBox [0 0 10 10] /XStep 20 /YStep 20",
       "1 0 0 rg 0 0 10 10 re f",
       "/CS0 cs 0 1 0 /P scn 0 0 100 100 re f",
       {{{5, 5}, kShadingRenderingGreen},
        {{15, 5}, kShadingRenderingWhite},
        {{65, 85}, kShadingRenderingGreen}}},
      // The cell reaches 10 units past its step: its right part shows at the
      // left of the next cell.
      {"overlapping cells",
       "/PaintType 1 /BBox [0 0 30 10] /XStep 20 /YStep 20",
       "1 0 0 rg 0 0 5 10 re f 0 0 1 rg 25 0 5 10 re f",
       "/Pattern cs /P scn 0 0 100 100 re f",
       {{{2, 5}, kShadingRenderingRed},
        {{7, 5}, kBlue},
        {{15, 5}, kShadingRenderingWhite},
        {{47, 45}, kBlue},
        {{42, 45}, kShadingRenderingRed}}},
      // Turned a quarter: pattern (x, y) is page (-y, x).
      {"rotated matrix",
       "/PaintType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 /Matrix [0 1 -1 0 0 0]",
       "1 0 0 rg 0 0 5 10 re f",
       "/Pattern cs /P scn 0 0 100 100 re f",
       {{{15, 2}, kShadingRenderingRed},
        {{5, 2}, kShadingRenderingWhite},
        {{15, 8}, kShadingRenderingWhite},
        {{55, 42}, kShadingRenderingRed}}},
      {"stroke with a pattern",
       "/PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10",
       "1 0 0 rg 0 0 10 10 re f",
       "/Pattern CS /P SCN 10 w 0 50 m 100 50 l S",
       {{{50, 50}, kShadingRenderingRed},
        {{50, 20}, kShadingRenderingWhite},
        {{50, 80}, kShadingRenderingWhite}}},
      // The pattern space is the page's default space, whatever the matrix at the fill.
      {"anchored to the page",
       "/PaintType 1 /BBox [0 0 10 10] /XStep 20 /YStep 20",
       "1 0 0 rg 0 0 10 10 re f",
       "2 0 0 2 3 3 cm /Pattern cs /P scn 0 0 50 50 re f",
       {{{5, 5}, kShadingRenderingRed},
        {{15, 5}, kShadingRenderingWhite},
        {{25, 25}, kShadingRenderingRed}}},
  };
  for (const TCase& c : cases) {
    // The CS0 space is given to each case, though only the uncoloured one selects it, as scn needs
    // an underlying space for its colour numbers. That case's cell sets red itself, which must not
    // show.
    auto bitmap =
        Tile(c.Pattern, c.Cell, c.Content, "/ColorSpace << /CS0 [/Pattern /DeviceRGB] >> ");
    ASSERT_TRUE(bitmap) << c.Name;
    // A tolerance of 40 allows for softened cell edges and still tells the colours apart, since
    // red, green, blue and white differ by 255 in at least one channel.
    for (const auto& [point, expected] : c.Probes)
      EXPECT_TRUE(Near(ShadingRenderingAt(*bitmap, point.first, point.second), expected, 40))
          << c.Name << " at " << point.first << "," << point.second << std::hex << " got "
          << ShadingRenderingAt(*bitmap, point.first, point.second);
  }
}

// Text filled with a pattern: its glyphs take the pattern's colours.
TEST(PatternRendering, TextFillsWithPatterns) {
  const std::string font = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
  // Each pattern gives a single flat colour: the tiling cell fills its whole step, and the shading
  // is blue at both ends and extended both ways. Fully covered glyph pixels must therefore match
  // Expected exactly.
  struct TCase {
    const char* Name;
    std::string Content;
    std::string Resources;
    std::vector<TObject> Objects;
    TdxAlphaColor Expected;
  } cases[] = {
      {"tiling",
       "/Pattern cs /P scn BT /F1 90 Tf 10 20 Td (HH) Tj ET",
       "<< /Pattern << /P 10 0 R >> " + font + " >>",
       {{10, "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10",
         "1 0 0 rg 0 0 10 10 re f", true}},
       kShadingRenderingRed},
      {"shading",
       "/Pattern cs /P scn BT /F1 90 Tf 10 20 Td (HH) Tj ET",
       "<< /Pattern << /P 11 0 R >> " + font + " >>",
       {{10,
         "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Extend [true true] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 0 1] /N 1 >> >>"},
        {11, "<< /PatternType 2 /Shading 10 0 R >>"}},
       kBlue},
  };
  for (const TCase& c : cases) {
    auto bitmap = Render(c.Content, c.Resources, c.Objects);
    ASSERT_TRUE(bitmap) << c.Name;
    // Counts pixels of the pattern's colour and nearly black ones; the latter would mean that text
    // was painted in the default black. Softened edges mix red or blue with white and keep one
    // channel at 255, so they land in neither count.
    int painted = 0, other = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) {
        TdxAlphaColor pixel = bitmap->GetPixel(x, y);
        if (pixel == c.Expected)
          ++painted;
        else if (pixel != kShadingRenderingWhite && Near(pixel, 0xFF000000, 60))
          ++other;
      }
    // The bound only shows that glyphs were filled at all, and leaves room for differences in the
    // font used for Helvetica.
    EXPECT_GT(painted, 100) << c.Name;
    EXPECT_EQ(other, 0) << c.Name;
  }
}

// Hostile patterns end in bounded time and memory and keep what the page drew.
TEST(PatternRendering, HostilePatternsEnd) {
  // The first two cases lead back to object 10 through the cells' own resources, directly or by
  // way of object 11. The others are about size: a cell of 1e6 units a side would be 1e12 pixels
  // at this zoom, and a step of 0.001 over 50 by 100 units means 50,000 by 100,000 cells, each
  // overlapping its neighbours.
  struct TCase {
    const char* Name;
    std::vector<TObject> Objects;
    std::string Content;
  } cases[] = {
      {"self-painting pattern",
       {{10,
         "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
         "/Resources << /Pattern << /P 10 0 R >> >>",
         "/Pattern cs /P scn 0 0 10 10 re f", true}},
       "/Pattern cs /P scn 0 0 50 100 re f"},
      {"two patterns in a cycle",
       {{10,
         "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
         "/Resources << /Pattern << /Q 11 0 R >> >>",
         "/Pattern cs /Q scn 0 0 10 10 re f", true},
        {11,
         "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
         "/Resources << /Pattern << /P 10 0 R >> >>",
         "/Pattern cs /P scn 0 0 10 10 re f", true}},
       "/Pattern cs /P scn 0 0 50 100 re f"},
      {"huge cell",
       {{10, "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1e6 1e6] /XStep 1e6 /YStep 1e6",
         "0 0 1e6 1e6 re f", true}},
       "/Pattern cs /P scn 0 0 50 100 re f"},
      {"tiny step under a large cell",
       {{10,
         "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1000 1000] /XStep 0.001 /YStep "
         "0.001",
         "0 0 1000 1000 re f", true}},
       "/Pattern cs /P scn 0 0 50 100 re f"},
      {"huge shading box",
       {{10,
         "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /BBox [-1e6 -1e6 1e6 "
         "1e6] /Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /N 1 >> >>"}},
       "0 0 50 100 re W n /Sh sh"},
  };
  for (const TCase& c : cases) {
    // Red fills the right half first, and each case then paints only within the left half. Object
    // 10 is listed both as pattern P and as shading Sh, so one resources text serves all cases
    // while the content uses just one of the names.
    auto bitmap = Render("1 0 0 rg 50 0 50 100 re f " + c.Content,
                         "<< /Pattern << /P 10 0 R >> /Shading << /Sh 10 0 R >> >>", c.Objects);
    ASSERT_TRUE(bitmap) << c.Name;
    // What the left half shows is left open; the test asks only that the render returns and the
    // red is still there.
    EXPECT_EQ(ShadingRenderingAt(*bitmap, 75, 50), kShadingRenderingRed) << c.Name;
  }
}

// The fixtures drawn as mutool and pdftoppm draw them (gray images, the
// agreement measure's block tolerance).
TEST(PatternRendering, AgreesWithThePeers) {
  // The comparison needs outside programs, so a machine without them skips the test instead of
  // failing it.
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "no mutool or pdftoppm";
  std::string axial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 10 80 60] /Function " +
                      kRedToBlue + " /Extend [true false] >>";
  std::string radial =
      "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [30 40 5 60 50 40] /Function " +
      kRedToBlue + " /Extend [false true] >>";
  // The matrix is a pure turn of about 37 degrees, as 0.8 squared plus 0.6 squared is 1, followed
  // by a move of (5, 5). Cells are 30 wide in steps of 20 and so overlap sideways, but 10 high in
  // steps of 15, which leaves gaps of 5 between rows.
  std::string cell =
      "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 30 10] /XStep 20 "
      "/YStep 15 /Matrix [0.8 0.6 -0.6 0.8 5 5]";
  struct TCase {
    const char* Name;
    std::string Content;
    std::string Resources;
    std::vector<TObject> Objects;
  } cases[] = {
      {"axial sh", "/Sh sh", "<< /Shading << /Sh 10 0 R >> >>", {{10, axial}}},
      {"radial sh in a clip",
       "10 10 80 80 re W n /Sh sh",
       "<< /Shading << /Sh 10 0 R >> >>",
       {{10, radial}}},
      {"shading pattern fill and stroke",
       "/Pattern cs /P scn 10 10 40 80 re f /Pattern CS /P SCN 8 w 60 10 m 90 90 l S",
       "<< /Pattern << /P 11 0 R >> >>",
       {{10, radial}, {11, "<< /PatternType 2 /Shading 10 0 R /Matrix [1 0 0 1 5 0] >>"}}},
      {"rotated overlapping tiling pattern",
       "/Pattern cs /P scn 5 5 90 90 re f",
       "<< /Pattern << /P 10 0 R >> >>",
       {{10, cell, "1 0 0 rg 0 0 5 10 re f 0 0 1 rg 25 0 5 10 re f", true}}},
      {"uncoloured tiling pattern stroke",
       "/CS0 CS 0 0.5 0 /P SCN 6 w 10 20 m 90 80 l S",
       "<< /Pattern << /P 10 0 R >> /ColorSpace << /CS0 [/Pattern /DeviceRGB] >> >>",
       {{10, "/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4",
         "0 0 2 2 re f", true}}},
  };
  std::string folder = testing::TempDir() + "/shading-peers";
  std::filesystem::create_directories(folder);
  for (const TCase& c : cases) {
    TBytes bytes = Build(c.Content, c.Resources, c.Objects);
    // Each case overwrites the same file, so the peers must have read it before the next turn of
    // the loop. After the test it holds the last case that was written.
    std::string file = folder + "/fixture.pdf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the peers open it. Binary mode keeps line ends unchanged, which matters because a
    // PDF's cross-reference table stores byte offsets.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    TdxPDFDocument document;
    // Loads the very bytes that were written to the file, so both sides draw the same document.
    document.LoadFromBytes(bytes);
    auto bitmap =
        TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
    ASSERT_TRUE(bitmap) << c.Name;
    RenderAgreement::TGrayImage ours;
    ours.Width = bitmap->Width();
    ours.Height = bitmap->Height();
    TBytes gray = bitmap->ToGray();
    // Copies the gray bytes into the measure's own image, whose width and height were taken from
    // the same bitmap and must match them.
    ours.Pixels.assign(gray.begin(), gray.end());
    RenderAgreement::TPageResult result = RenderAgreement::ComparePeers(ours, file, 1, 72, folder);
    // A disagreement is recorded with both peers' results and the loop goes on, so one run reports
    // on all cases that render.
    EXPECT_TRUE(result.Agrees()) << c.Name << ": mutool " << result.Mutool << ", pdftoppm "
                                 << result.Poppler;
  }
}

}  // namespace
