/*
 * Draws shapes, clips, images, layers and text into in-memory bitmaps and compares the resulting
 * pixels with expected ones. The table behind Cases() drives one parameterised test: an entry's
 * Draw gets a canvas cleared to white, and its Probes are then read back from the bitmap. Bitmaps,
 * regions, paths and the file writers have plain tests of their own. The glyph tests draw the same
 * run by two routes and compare the two results over the whole bitmap; they need the DejaVu font
 * file and skip where it is not installed.
 */
#include "platform/gp_bitmap_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdip_exception.h"

namespace {

// Colours are 0xAARRGGBB. With alpha 0xFF premultiplying changes nothing, so a probe can compare
// exactly.
constexpr TdxAlphaColor kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// One pixel, counted from zero at the top left, and the exact colour, alpha included, it must have
// after the drawing.
struct TProbe {
  int X, Y;
  TdxAlphaColor Color;
};

// Name becomes the suffix of the test's name, so it must be unique in the table and made of
// letters and digits.
struct TCase {
  const char* Name;
  int Width, Height;
  std::function<void(TdxGPCanvas&)> Draw;
  std::vector<TProbe> Probes;
};

// The arguments are the four edges, not a corner and a size, so any rectangle can be made, not
// just a square.
TdxGPPath Square(float left, float top, float right, float bottom) {
  TdxGPPath path;
  path.AddRectangle(TdxRectF(left, top, right, bottom));
  return path;
}

// The other entries keep the identity of a new matrix, so the result scales about the origin
// without moving or turning.
TdxGPMatrix Scale(double sx, double sy) {
  TdxGPMatrix m;
  m.M11 = sx;
  m.M22 = sy;
  return m;
}

// Each case draws red or blue on white; probes lie well inside and outside
// shapes, or on the exact pixels an aliased rule decides.
const std::vector<TCase>& Cases() {
  // Built on the first call and kept for the whole run, so references to its entries stay valid.
  // The suite takes its size from here, so a new entry becomes a test without further
  // registration.
  static const std::vector<TCase> cases = {
      {"AliasedFillTakesPixelsWhoseCentresAreInside",
       8,
       8,
       [](TdxGPCanvas& c) {
         // Pixel n has its centre at n + 0.5. The centres 1.5, 2.5 and 3.5 lie between 1.4 and 3.6
         // while 0.5 and 4.5 do not, so pixels 1 to 3 are filled. The final false turns
         // antialiasing off.
         c.FillPath(TdxGPSolidBrush(kRed), Square(1.4f, 1.4f, 3.6f, 3.6f), false);
       },
       {{1, 1, kRed}, {3, 3, kRed}, {0, 0, kWhite}, {4, 4, kWhite}, {1, 4, kWhite}}},
      {"AliasedFillOfLessThanHalfAPixelMissesTheCentre",
       8,
       8,
       [](TdxGPCanvas& c) {
         // The shape overlaps pixels 1 and 2 by 0.4 each, but neither 1.5 nor 2.5 lies between 1.6
         // and 2.4, so nothing is painted.
         c.FillPath(TdxGPSolidBrush(kRed), Square(1.6f, 1.6f, 2.4f, 2.4f), false);
       },
       {{1, 1, kWhite}, {2, 2, kWhite}}},
      {"WindingFillsTheInnerSquareOfTwoAlike",
       12,
       12,
       [](TdxGPCanvas& c) {
         // Both rectangles run the same way round, so the winding number inside the inner one is
         // 2, which is not zero and therefore filled.
         TdxGPPath path(gfmWinding);
         path.AddRectangle(TdxRectF(1, 1, 11, 11));
         path.AddRectangle(TdxRectF(4, 4, 8, 8));
         c.FillPath(TdxGPSolidBrush(kRed), path, false);
       },
       {{2, 2, kRed}, {6, 6, kRed}}},
      {"EvenOddLeavesTheInnerSquare",
       12,
       12,
       [](TdxGPCanvas& c) {
         // The same two rectangles as in the winding case: a point in the inner one is enclosed
         // twice, an even count, so it stays unfilled.
         TdxGPPath path(gfmAlternate);
         path.AddRectangle(TdxRectF(1, 1, 11, 11));
         path.AddRectangle(TdxRectF(4, 4, 8, 8));
         c.FillPath(TdxGPSolidBrush(kRed), path, false);
       },
       {{2, 2, kRed}, {6, 6, kWhite}}},
      {"ClipRegionFromARectangleByPixelCentres",
       8,
       8,
       [](TdxGPCanvas& c) {
         // The centres 2.5, 3.5 and 4.5 fall inside the rectangle, which leaves pixels 2 to 4. The
         // fill covers the whole bitmap, so the edges the probes find are the clip's own.
         c.SetClip(*TdxGPRegion::CreateFromRect(TdxRectF(2.4f, 2.4f, 4.6f, 4.6f)));
         c.FillPath(TdxGPSolidBrush(kRed), Square(0, 0, 8, 8));
       },
       {{2, 2, kRed}, {4, 4, kRed}, {1, 1, kWhite}, {5, 5, kWhite}}},
      {"SaveAndRestoreBringBackTheClip",
       8,
       8,
       [](TdxGPCanvas& c) {
         // The blue fill runs under an empty clip and must leave no trace: (6, 6) stays white. Red
         // at (1, 1) shows that Restore lifted that clip again.
         c.Save();
         c.SetClip(*TdxGPRegion::CreateEmpty());
         c.FillPath(TdxGPSolidBrush(kBlue), Square(0, 0, 8, 8));
         c.Restore();
         c.FillPath(TdxGPSolidBrush(kRed), Square(0, 0, 4, 8));
       },
       {{1, 1, kRed}, {6, 6, kWhite}}},
      // The clip restored away is freed; the next clip may be allocated at
      // its address and must still be applied (a whole page once lost all
      // that followed a clipped form). Without a sanitizer's quarantine the
      // allocator hands the address back at once.
      {"AClipAtTheAddressOfARestoredOneIsApplied",
       8,
       8,
       [](TdxGPCanvas& c) {
         // Several rounds give the allocator repeated chances to reuse the address. Red at (6, 6)
         // needs the second clip to be in force, blue at (1, 1) the first, and (3, 3) lies outside
         // both.
         for (int i = 0; i < 8; ++i) {
           c.Save();
           c.SetClip(*TdxGPRegion::CreateFromRect(TdxRect{0, 0, 2, 2}));
           c.FillPath(TdxGPSolidBrush(kBlue), Square(0, 0, 8, 8));
           c.Restore();
           c.SetClip(*TdxGPRegion::CreateFromRect(TdxRect{4, 4, 8, 8}));
           c.FillPath(TdxGPSolidBrush(kRed), Square(0, 0, 8, 8));
           // Each round ends unclipped, so the next Save does not store the second rectangle's
           // clip.
           c.ResetClip();
         }
       },
       {{6, 6, kRed}, {1, 1, kBlue}, {3, 3, kWhite}}},
      // A clip of many rectangles (a circle: some per row) is applied only
      // around each drawing; the next drawing elsewhere gets its own part.
      {"ACurvedClipHoldsForEachDrawingWhereverItIs",
       64,
       64,
       [](TdxGPCanvas& c) {
         TdxGPPath circle;
         circle.AddArc(TdxRectF(0, 0, 64, 64), 0, 360);
         c.SetClip(*TdxGPRegion::CreateFromPath(circle, TdxGPMatrix(), TdxRect{0, 0, 64, 64}));
         c.FillPath(TdxGPSolidBrush(kRed), Square(28, 4, 36, 12));
         c.FillPath(TdxGPSolidBrush(kBlue), Square(28, 52, 36, 60));
         // This band covers (2, 2), whose centre is about 41.7 pixels from the circle's centre
         // (32, 32) and so beyond the radius of 32: the clip keeps it white. (32, 1) is about 30.5
         // away and is painted.
         c.FillPath(TdxGPSolidBrush(kRed), Square(0, 0, 64, 6));
       },
       {{32, 8, kRed}, {32, 56, kBlue}, {2, 2, kWhite}, {61, 61, kWhite}, {32, 1, kRed}}},
      {"AnisotropicPenIsWideAcrossVerticalLinesOnly",
       40,
       40,
       [](TdxGPCanvas& c) {
         TdxGPPen pen(TdxGPSolidBrush(kRed), 2);
         // The transform shapes the pen's tip, not the line. Across the vertical line the width is
         // 2 * 4 = 8, columns 16 to 23; across the horizontal one it is 2 * 1 = 2, rows 29 and 30.
         pen.SetTransform(Scale(4, 1));
         c.DrawLine(pen, {20, 2}, {20, 18});  // vertical: 8 pixels wide
         c.DrawLine(pen, {2, 30}, {38, 30});  // horizontal: 2 pixels
       },
       {{17, 10, kRed},
        {22, 10, kRed},
        {14, 10, kWhite},
        {25, 10, kWhite},
        {10, 29, kRed},
        {10, 30, kRed},
        {10, 27, kWhite},
        {10, 32, kWhite}}},
      {"DashesAreMultiplesOfTheWidthTimesTheDashScale",
       40,
       8,
       [](TdxGPCanvas& c) {
         TdxGPPen pen(TdxGPSolidBrush(kRed), 2);
         // Pattern entries count in pen widths: 2 * 2 = 4 pixels. Red therefore covers 0 to 4 and
         // 8 to 12 along the line, and the probes keep clear of the boundaries.
         pen.SetDashPattern({2, 2});  // 4 pixels on, 4 off
         c.DrawPath(
             pen,
             [] {
               TdxGPPath p;
               p.AddLine({0, 4}, {40, 4});
               return p;
             }(),
             false);
       },
       {{1, 4, kRed}, {2, 4, kRed}, {5, 4, kWhite}, {6, 4, kWhite}, {9, 4, kRed}}},
      {"DashesScaleWithThePenTransform",
       40,
       8,
       [](TdxGPCanvas& c) {
         TdxGPPen pen(TdxGPSolidBrush(kRed), 1);
         pen.SetDashPattern({4, 4});
         pen.SetDashScale(0.5);          // 2 units on, 2 off ...
         // An entry of 4 times the dash scale 0.5, the width 1 and the transform's 2 gives 4
         // pixels, the same rhythm as in the case before.
         pen.SetTransform(Scale(2, 2));  // ... of 2 pixels each
         TdxGPPath p;
         p.AddLine({0, 4}, {40, 4});
         c.DrawPath(pen, p, false);
       },
       {{1, 4, kRed}, {3, 4, kRed}, {5, 4, kWhite}, {7, 4, kWhite}, {9, 4, kRed}}},
      {"LinesFarBeyondTheFixedPointRangeAreCutNotLost",
       20,
       10,
       [](TdxGPCanvas& c) {
         TdxGPPen pen(TdxGPSolidBrush(kRed), 2);
         TdxGPPath p;
         // Cairo keeps coordinates in fixed point with 24 bits before the binary point, about 8.4
         // million either way, so 1e9 and 1e12 do not fit. The part crossing the bitmap must still
         // be drawn where it belongs: the line on rows 4 and 5, the fill on rows 8 and 9.
         p.AddLine({-1e9f, 5}, {1e9f, 5});
         c.DrawPath(pen, p, false);
         c.FillPath(TdxGPSolidBrush(kBlue), Square(-1e12f, 8, 1e12f, 10), false);
       },
       {{10, 4, kRed}, {10, 5, kRed}, {10, 9, kBlue}, {10, 1, kWhite}}},
      {"FlipTileMirrorsEveryOtherTile",
       8,
       2,
       [](TdxGPCanvas& c) {
         std::vector<TdxAlphaColor> palette{kRed, kBlue};
         // Each byte is a palette index, so the tile is red, blue. Mirrored repeats give red blue,
         // blue red, red blue along the row, which puts equal colours side by side at every tile
         // boundary.
         uint8_t pixels[] = {0, 1};
         std::shared_ptr<const TdxGPBitmap> tile =
             TdxGPBitmap::CreateFromData(2, 1, gpf8bppIndexed, pixels, 2, palette);
         c.FillPath(TdxGPTextureBrush(tile, gwmTileFlipXY), Square(0, 0, 8, 2), false);
       },
       {{0, 0, kRed}, {1, 0, kBlue}, {2, 0, kBlue}, {3, 0, kRed}, {4, 0, kRed}, {5, 0, kBlue}}},
      {"ImageThroughThreePointsTurnsAQuarter",
       4,
       4,
       [](TdxGPCanvas& c) {
         uint8_t pixels[] = {0, 0, 255, 255, 0, 0};  // blue, red (BGR)
         // The first three bytes make the red pixel and the next three the blue one. The third
         // point takes the bottom-left corner to (4, 0), so the image's height runs to the right
         // and each source pixel covers two full rows. Nearest-neighbour sampling keeps the two
         // colours from blending.
         auto image = TdxGPBitmap::CreateFromData(2, 1, gpf24bppRGB, pixels, 6);
         // Top-left to (0, 0), top-right to (0, 4): the row runs down.
         c.DrawImage(*image, {TdxPointF(0, 0), TdxPointF(0, 4), TdxPointF(4, 0)},
                     giNearestNeighbor);
       },
       {{1, 0, kRed}, {1, 1, kRed}, {1, 2, kBlue}, {1, 3, kBlue}}},
      {"LayerDrawnUnscaledAtItsPositionMultiplies",
       8,
       8,
       [](TdxGPCanvas& c) {
         c.FillPath(TdxGPSolidBrush(kRed), Square(0, 0, 8, 8), false);
         TdxGPBitmap layer(2, 2);
         TdxGPBitmapCanvas(layer).Clear(0xFF00FF00);
         c.SetWorldTransform(Scale(3, 3));  // ignored by layers
         // Multiplying green into red leaves no channel above zero, hence opaque black on pixels 4
         // and 5. Had the scale applied, the layer would start at (12, 12), outside the bitmap,
         // and (4, 4) would have stayed red.
         c.DrawLayer(layer, 4, 4, gbmMultiply);
       },
       {{4, 4, 0xFF000000}, {5, 5, 0xFF000000}, {6, 6, kRed}, {3, 3, kRed}}},
  };
  return cases;
}

// The parameter is an index into Cases(), not the case itself.
class CanvasCases : public testing::TestWithParam<size_t> {};

TEST_P(CanvasCases, ProbesHaveTheirColours) {
  const TCase& c = Cases()[GetParam()];
  TdxGPBitmap bitmap(c.Width, c.Height);
  TdxGPBitmapCanvas canvas(bitmap);
  // A new bitmap is transparent, so without this the white probes would read 0.
  canvas.Clear(kWhite);
  c.Draw(canvas);
  for (const TProbe& probe : c.Probes) {
    TdxAlphaColor pixel = bitmap.GetPixel(probe.X, probe.Y);
    EXPECT_EQ(pixel, probe.Color) << c.Name << " at " << probe.X << "," << probe.Y << ": "
                                  << std::hex << pixel;
  }
}

// The end of the range is exclusive, so the indexes run from 0 to the last entry. The function
// gives each test its case's name in place of a number.
INSTANTIATE_TEST_SUITE_P(Canvas, CanvasCases, testing::Range<size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           return std::string(Cases()[info.param].Name);
                         });

TEST(GPBitmap, PaletteAlphaAndOneBitRowsComeBackUnpremultiplied) {
  std::vector<TdxAlphaColor> palette{0x80FF0000, 0xFF00FF00};
  // The highest bit is the leftmost pixel: 0, 1, 0 picks the first, second and first palette
  // entries. The remaining bits are padding.
  uint8_t bits[] = {0b01000000};
  auto oneBit = TdxGPBitmap::CreateFromData(3, 1, gpf1bppIndexed, bits, 1, palette);
  EXPECT_EQ(oneBit->GetPixel(0, 0), 0x80FF0000u);
  EXPECT_EQ(oneBit->GetPixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(oneBit->GetPixel(2, 0), 0x80FF0000u);
  uint8_t argb[] = {0x10, 0x20, 0x30, 0x40};
  auto full = TdxGPBitmap::CreateFromData(1, 1, gpf32bppARGB, argb, 4);
  // The bytes are in blue, green, red, alpha order. At alpha 0x40 one premultiplied step stands
  // for 255 / 64, about 4, in the plain channel, so rounding may move a value by about half of
  // that.
  TBytes back = full->GetBits();
  // Premultiplied inside: a channel may move by the rounding of alpha 0x40.
  EXPECT_NEAR(back[0], 0x10, 2);
  EXPECT_NEAR(back[2], 0x30, 2);
  EXPECT_EQ(back[3], 0x40);
}

TEST(GPBitmap, SizesBeyondTheLibraryRaiseTheGraphicsException) {
  // The other side is 1, so it is the limit on a side that refuses this bitmap and not the amount
  // of memory.
  EXPECT_THROW(TdxGPBitmap(TdxGPBitmap::MaxSide + 1, 1), EdxGdipException);
  EXPECT_THROW(TdxGPBitmap(0, 5), EdxGdipException);
}

TEST(GPRegion, UnionIntersectionAndEmptiness) {
  auto a = TdxGPRegion::CreateFromRect(TdxRect{0, 0, 4, 4});
  auto b = TdxGPRegion::CreateFromRect(TdxRect{2, 2, 6, 6});
  // The operations change the region they are called on, so they work on copies; the original is
  // needed again below.
  TdxGPRegion both = *a;
  both.Intersect(*b);
  EXPECT_EQ(both.GetBounds(), (TdxRect{2, 2, 4, 4}));
  TdxGPRegion either = *a;
  either.Union(*b);
  EXPECT_TRUE(either.Contains(5, 5));
  // (5, 1) lies within the bounds of the union but in neither rectangle, so a union that merely
  // grew its bounds would fail here.
  EXPECT_FALSE(either.Contains(5, 1));
  auto apart = TdxGPRegion::CreateFromRect(TdxRect{10, 10, 12, 12});
  apart->Intersect(*a);
  EXPECT_TRUE(apart->IsEmpty());
  // A region made without arguments is not empty; the one that holds no pixel comes from
  // CreateEmpty.
  EXPECT_FALSE(TdxGPRegion().IsEmpty());
}

TEST(GPRegion, FromAPathByItsFillModeAndFromAWidenedLine) {
  TdxGPPath ring(gfmAlternate);
  ring.AddRectangle(TdxRectF(0, 0, 10, 10));
  ring.AddRectangle(TdxRectF(3, 3, 7, 7));
  auto region = TdxGPRegion::CreateFromPath(ring, TdxGPMatrix(), TdxRect{0, 0, 20, 20});
  EXPECT_TRUE(region->Contains(1, 1));
  EXPECT_FALSE(region->Contains(5, 5));
  TdxGPPath line;
  // At 5.5 a pen of width 1 covers y from 5 to 6, exactly row 5. At a whole coordinate its edges
  // would fall on pixel centres.
  line.AddLine({0, 5.5f}, {10, 5.5f});
  auto widened = TdxGPRegion::CreateFromWidenedPath(line, TdxGPPen(TdxGPSolidBrush(kRed), 1),
                                                    TdxRect{0, 0, 20, 20});
  EXPECT_TRUE(widened->Contains(4, 5));
  EXPECT_FALSE(widened->Contains(4, 7));
}

TEST(GPCanvas, WritesPngAndMultiPageTiffReadableByTheirLibraries) {
  TdxGPBitmap bitmap(3, 2);
  TdxGPBitmapCanvas(bitmap).Clear(kRed);
  std::string dir = testing::TempDir();
  EXPECT_TRUE(bitmap.SaveToPNG(dir + "/canvas.png"));
  EXPECT_TRUE(TdxGPBitmap::SaveToTIFF(dir + "/canvas.tiff", {&bitmap, &bitmap}));
  // A list without pages and a folder that does not exist are both reported by the return value,
  // not by an exception.
  EXPECT_FALSE(TdxGPBitmap::SaveToTIFF(dir + "/none.tiff", {}));
  EXPECT_FALSE(bitmap.SaveToPNG(dir + "/missing-folder/x.png"));
}

// A page-sized bitmap has memory of its own (more than 2 MiB) and its PPM
// goes out in several blocks: every row, in order, over white.
TEST(GPBitmap, APageSizedBitmapStartsTransparentAndItsPpmHoldsEveryRowOverWhite) {
  // 1200 * 700 pixels of 4 bytes are 3,360,000 bytes, above the 2,097,152 of 2 MiB.
  const int width = 1200, height = 700;
  TdxGPBitmap bitmap(width, height);
  EXPECT_EQ(bitmap.GetPixel(width / 2, height / 2), 0u);
  bitmap.SetPixel(0, 0, kRed);
  bitmap.SetPixel(width - 1, height - 1, kBlue);
  bitmap.SetPixel(5, 300, 0x80FF0000);  // half red
  std::string path = testing::TempDir() + "/page.ppm";
  ASSERT_TRUE(bitmap.SaveToPPM(path));
  std::ifstream file(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string header = "P6\n1200 700\n255\n";
  // Checked first and fatally, because the lambda below indexes the data without checking bounds.
  ASSERT_EQ(data.size(), header.size() + size_t(width) * height * 3);
  EXPECT_EQ(data.substr(0, header.size()), header);
  // The cast to uint8_t matters where char is signed: a byte of 255 would otherwise come out as
  // -1. Pixel (5, 300) starts at 16 + (300 * 1200 + 5) * 3 = 1,080,031.
  auto rgb = [&](int x, int y) {
    size_t at = header.size() + (size_t(y) * width + x) * 3;
    return std::vector<int>{uint8_t(data[at]), uint8_t(data[at + 1]), uint8_t(data[at + 2])};
  };
  EXPECT_EQ(rgb(0, 0), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(rgb(width - 1, height - 1), (std::vector<int>{0, 0, 255}));
  // Alpha 0x80 stores red as 128, so over white it gives 128 + 255 - 128 = 255, and green and blue
  // give 0 + 255 - 128 = 127.
  EXPECT_EQ(rgb(5, 300), (std::vector<int>{255, 127, 127}));
  EXPECT_EQ(rgb(width / 2, height / 2), (std::vector<int>{255, 255, 255}));
  EXPECT_FALSE(bitmap.SaveToPPM(testing::TempDir() + "/missing-folder/x.ppm"));
}

}  // namespace

namespace {

TEST(GPPath, ArcsAreBeziersOnTheEllipseAndBoundsGrowWithThePen) {
  TdxGPPath arc;
  arc.AddArc(TdxRectF(0, 0, 20, 10), 0, 90);
  auto bounds = arc.GetBounds(TdxGPMatrix());
  ASSERT_TRUE(bounds);
  EXPECT_NEAR(bounds->Left, 10, 0.01);  // from (20, 5) to (10, 10), y down
  EXPECT_NEAR(bounds->Right, 20, 0.01);
  EXPECT_NEAR(bounds->Bottom, 10, 0.01);
  TdxGPPen pen(TdxGPSolidBrush(0xFF000000), 4);
  // The left edge must move out by more than half the pen's width, from 10 to below 8.
  EXPECT_LT(arc.GetBounds(TdxGPMatrix(), &pen)->Left, bounds->Left - 2);
  TdxGPPath none;
  // A sweep that is not a number adds nothing, so the path stays empty and its bounds hold no
  // value.
  none.AddArc(TdxRectF(0, 0, 1, 1), 0, std::nanf(""));
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_FALSE(none.GetBounds(TdxGPMatrix()));
}

}  // namespace

namespace {

// Glyph runs drawn from cached masks cover what their outlines filled by the
// canvas cover, under turned and slanted matrices, in a half-transparent
// colour over a coloured ground and through a clip; only the rasterisers'
// edge sampling may differ.
TEST(GPCanvas, GlyphMasksCoverWhatTheGlyphOutlinesCover) {
  const char* const font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::shared_ptr<const TdxFTFace> face = TdxFTFace::CreateFromFile(font, 0);
  if (!face) GTEST_SKIP() << "fonts-dejavu is missing";
  struct TMatrixCase {
    const char* Name;
    double M11, M12, M21, M22;  // em square (y up) to pixels (y down)
  };
  // The first pair is where the em's x axis goes, the second its y axis. In the turned case x goes
  // to (0, -36), up the page, and y to (-36, 0), to the left.
  const TMatrixCase cases[] = {{"upright", 40, 0, 0, -40},
                               {"turned", 0, -36, -36, 0},
                               {"slanted and wide", 50, 0, 12, -30},
                               {"small", 9, 0, 0, -9}};
  uint32_t glyphs[] = {face->GetGlyphIndexByCode(fcmUnicode, 'H'),
                       face->GetGlyphIndexByCode(fcmUnicode, 'g'),
                       face->GetGlyphIndexByCode(fcmUnicode, '@')};
  for (const TMatrixCase& c : cases) {
    TdxGPGlyphRun run;
    run.Face = face;
    run.FontMatrix.M11 = c.M11;
    run.FontMatrix.M12 = c.M12;
    run.FontMatrix.M21 = c.M21;
    run.FontMatrix.M22 = c.M22;
    for (int i = 0; i < 3; ++i)
      run.Glyphs.push_back({glyphs[i], TdxPointF(20.0f + 45 * i, 60.0f + 7 * i)});
    // Being half transparent, the colour would also give away a pixel painted twice, which an
    // opaque one would hide.
    TdxGPSolidBrush brush(0x80FF2000);
    // Both routes share the run, ground, clip and brush; the flag alone decides between cached
    // masks and the filled outline.
    auto draw = [&](bool masks) {
      auto bitmap = std::make_unique<TdxGPBitmap>(170, 110);
      TdxGPBitmapCanvas canvas(*bitmap);
      canvas.Clear(0xFF2040C0);
      canvas.SetClip(*TdxGPRegion::CreateFromRect(TdxRect{0, 0, 150, 110}));
      if (masks)
        canvas.FillGlyphs(brush, run);
      else
        canvas.FillPath(brush, canvas.GetGlyphsPath(run));
      return bitmap;
    };
    auto fromMasks = draw(true), fromOutlines = draw(false);
    double total = 0;
    int largest = 0, inked = 0;
    for (int y = 0; y < 110; ++y)
      for (int x = 0; x < 170; ++x) {
        TdxAlphaColor a = fromMasks->GetPixel(x, y), b = fromOutlines->GetPixel(x, y);
        for (int shift = 0; shift < 32; shift += 8) {
          // Converted to int before subtracting, since an unsigned difference would wrap when b is
          // the larger.
          int d = std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
          total += d;
          largest = std::max(largest, d);
        }
        if (b != 0xFF2040C0) ++inked;
      }
    // Guards against two blank bitmaps agreeing with each other.
    EXPECT_GT(inked, 100) << c.Name;
    EXPECT_LT(total / (170 * 110 * 4), 0.5) << c.Name;
    // Full coverage moves red from 32 by (255 - 32) * 128 / 255, about 112. The limit of 48
    // therefore admits less than half a pixel's coverage of difference, and a solid pixel missing
    // from one side fails.
    EXPECT_LE(largest, 48) << c.Name;
    // Nothing past the clip.
    for (int y = 0; y < 110; ++y) EXPECT_EQ(fromMasks->GetPixel(160, y), 0xFF2040C0u) << c.Name;
  }
}

// A face read from memory gives Cairo its outlines only when they are first
// drawn (its own reading of the program, made once however many threads ask
// at once): the outlines drawn through Cairo are those of the same program
// read from its file.
TEST(GPCanvas, AFaceFromMemoryDrawsItsOutlinesAsItsFileDoes) {
  const char* const font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::shared_ptr<const TdxFTFace> fromFile = TdxFTFace::CreateFromFile(font, 0);
  if (!fromFile) GTEST_SKIP() << "fonts-dejavu is missing";
  std::ifstream in(font, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  TBytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::shared_ptr<const TdxFTFace> fromMemory = TdxFTFace::CreateFromMemory(data);
  ASSERT_NE(fromMemory, nullptr);
  auto draw = [](const std::shared_ptr<const TdxFTFace>& face) {
    TdxGPGlyphRun run;
    run.Face = face;
    run.FontMatrix.M11 = 30;
    run.FontMatrix.M22 = -30;
    for (char c : std::string("Qg@"))
      run.Glyphs.push_back({face->GetGlyphIndexByCode(fcmUnicode, static_cast<uint8_t>(c)),
                            TdxPointF(10.0f + 35 * static_cast<float>(run.Glyphs.size()), 40.0f)});
    auto bitmap = std::make_unique<TdxGPBitmap>(120, 60);
    TdxGPBitmapCanvas canvas(*bitmap);
    canvas.Clear(kWhite);
    canvas.FillPath(TdxGPSolidBrush(0xFF000000), canvas.GetGlyphsPath(run));
    return bitmap;
  };
  // Sized before the threads start, so the elements do not move, and each thread writes to its
  // own. The threads share nothing else but the face.
  std::vector<std::unique_ptr<TdxGPBitmap>> drawn(4);
  std::vector<std::thread> threads;
  // The face has drawn nothing yet, so the threads' first requests for its outlines may coincide.
  for (auto& bitmap : drawn) threads.emplace_back([&] { bitmap = draw(fromMemory); });
  for (auto& thread : threads) thread.join();
  const std::unique_ptr<TdxGPBitmap> expected = draw(fromFile);
  int inked = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      if (expected->GetPixel(x, y) != kWhite) ++inked;
      for (const auto& bitmap : drawn) ASSERT_EQ(bitmap->GetPixel(x, y), expected->GetPixel(x, y));
    }
  EXPECT_GT(inked, 200);
  // Repeated calls must hand out the same object, not a new reading of the font.
  EXPECT_EQ(fromMemory->CairoFace(), fromMemory->CairoFace());
}

// A font whose em is a hundredth of its glyphs (here DejaVu with 16 units an
// em in place of 2048; a Type 1 program without its /FontMatrix is the same)
// makes text of an ordinary size thousands of pixels high. Such glyphs get
// no mask, which would take megabytes each, and are filled from their
// outlines, through both the canvas's masks and Cairo's.
TEST(GPCanvas, AGlyphFarLargerThanItsEmIsFilledFromItsOutline) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  if (!in) GTEST_SKIP() << "fonts-dejavu is missing";
  TBytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Font files store numbers with the highest byte first. Widening before the shift keeps a top
  // byte of 128 or more from overflowing int.
  auto u32 = [&](size_t at) {
    return uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 |
           data[at + 3];
  };
  const size_t tables = size_t(data[4]) << 8 | data[5];
  // Table records of 16 bytes start at offset 12, with the tag first and the table's position in
  // the file 8 bytes further on.
  for (size_t i = 0; i < tables; ++i)
    if (u32(12 + 16 * i) == 0x68656164) {  // 'head': unitsPerEm at 18
      const size_t head = u32(12 + 16 * i + 8);
      // Writes 16 as a two-byte number. The outlines keep their coordinates, so against the em
      // they grow 2048 / 16 = 128 times.
      data[head + 18] = 0;
      data[head + 19] = 16;
    }
  std::shared_ptr<const TdxFTFace> face = TdxFTFace::CreateFromMemory(data);
  ASSERT_NE(face, nullptr);
  const uint32_t h = face->GetGlyphIndexByCode(fcmUnicode, 'H');
  // At 12 pixels an em the H would be about 1120 pixels high. At 0.08 it is some 7.5 pixels, so
  // the same face does give a mask: the refusal depends on the resulting size, not on the font.
  TdxFTFace::TGlyphMask mask = face->RenderGlyph({12, 0, 0, -12}, h);
  EXPECT_TRUE(mask.TooLarge);
  EXPECT_TRUE(mask.Coverage.empty());
  EXPECT_FALSE(face->RenderGlyph({0.08, 0, 0, -0.08}, h).TooLarge);

  // At 6 pixels an em the H's left stem is 75 pixels from its origin and 560
  // pixels high: its left part crosses the bitmap.
  TdxGPGlyphRun run;
  run.Face = face;
  run.FontMatrix.M11 = 6;
  run.FontMatrix.M22 = -6;
  // With the origin at the left edge and the baseline at 98, the stem fills columns from about 75
  // to the right edge, some 25 * 98 = 2450 pixels, well above the 1000 asked for below.
  run.Glyphs.push_back({h, TdxPointF(0.0f, 98.0f)});
  auto tile = std::make_shared<TdxGPBitmap>(4, 4);
  TdxGPBitmapCanvas(*tile).Clear(0xFF000000);
  // The tile is black all over, so both kinds of brush must paint the same picture.
  std::unique_ptr<TdxGPBrush> brushes[] = {std::make_unique<TdxGPSolidBrush>(0xFF000000),
                                           std::make_unique<TdxGPTextureBrush>(tile, gwmTile)};
  for (const auto& brush : brushes) {
    auto draw = [&](bool glyphs) {
      auto bitmap = std::make_unique<TdxGPBitmap>(100, 100);
      TdxGPBitmapCanvas canvas(*bitmap);
      canvas.Clear(kWhite);
      if (glyphs)
        canvas.FillGlyphs(*brush, run);
      else
        canvas.FillPath(*brush, canvas.GetGlyphsPath(run));
      return bitmap;
    };
    auto fromGlyphs = draw(true), fromOutlines = draw(false);
    int inked = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        if (fromOutlines->GetPixel(x, y) != kWhite) ++inked;
        // No tolerance here, unlike the mask comparison above: both sides are filled from the same
        // outlines, so they must agree exactly.
        ASSERT_EQ(fromGlyphs->GetPixel(x, y), fromOutlines->GetPixel(x, y)) << x << ", " << y;
      }
    EXPECT_GT(inked, 1000);
  }
}

}  // namespace
