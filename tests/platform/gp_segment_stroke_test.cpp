/*
 * Strokes single line segments with TdxGPSegmentStroke::TryDraw and checks the pixels it leaves.
 * StrokeCases supplies pens and end points; for a given case MakePen builds one pen, which draws
 * the same path through TryDraw on one bitmap and through the canvas's DrawPath on another, and
 * the two bitmaps are compared channel by channel. Two plain tests then cover clipping and the
 * inputs for which TryDraw must return false and leave the bitmap untouched.
 */
#include "platform/gp_segment_stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gp_bitmap_canvas.h"
#include "platform/gp_convex_fill.h"

namespace {

constexpr TdxAlphaColor kStrokeWhite = 0xFFFFFFFF;

struct TStrokeCase {
  // Also serves as the test's name suffix, so it must be unique in the table and hold only
  // letters, digits or underscores, as GoogleTest demands.
  const char* Name;
  float Width;
  TdxGPLineCap Cap;
  TdxGPMatrix PenTransform;  // anisotropic pens as a page matrix makes them
  TdxPointF P1, P2;
  bool Antialias;
  TdxAlphaColor Color;
};

// The translation stays zero because a pen's matrix only shapes its nib: Linear(4, 0, 0, 0.05) on
// a pen of width 1 gives an ellipse 4 wide and 0.05 high.
TdxGPMatrix Linear(double m11, double m12, double m21, double m22) {
  return TdxGPMatrix{m11, m12, m21, m22, 0, 0};
}

const TdxGPMatrix kIdentity;

std::vector<TStrokeCase> StrokeCases() {
  return {
      {"HairlineDiagonalRound",
       0.2f,
       glcRound,
       kIdentity,
       {3.3f, 4.1f},
       {17.6f, 11.2f},
       true,
       0xFF000000},
      {"PixelDiagonalRound",
       1,
       glcRound,
       kIdentity,
       {2.5f, 18.2f},
       {19.1f, 3.7f},
       true,
       0xFF0000FF},
      {"WideRoundCaps", 5, glcRound, kIdentity, {5.2f, 6.3f}, {16.4f, 14.9f}, true, 0xFF00FF00},
      {"WideButtCaps", 4, glcFlat, kIdentity, {4.6f, 10.5f}, {17.3f, 12.8f}, true, 0xFFFF0000},
      {"WideSquareCaps", 3, glcSquare, kIdentity, {6.2f, 5.1f}, {13.7f, 15.4f}, true, 0xFF800080},
      {"SquashedPen",
       1,
       glcRound,
       Linear(4, 0, 0, 0.05),
       {3.1f, 3.4f},
       {15.2f, 17.9f},
       true,
       0xFF000000},
      {"RotatedPen",
       2,
       glcRound,
       Linear(1.5, 1, -0.4, 0.8),
       {4.2f, 15.7f},
       {16.8f, 6.2f},
       true,
       0xFF204060},
      {"HalfTransparent", 3, glcRound, kIdentity, {3.5f, 3.5f}, {17.5f, 16.5f}, true, 0x800000FF},
      {"AliasedVertical", 1, glcRound, kIdentity, {10.3f, 2.2f}, {10.3f, 17.6f}, false, 0xFF000000},
      {"AliasedDiagonal", 2, glcFlat, kIdentity, {2.7f, 3.2f}, {17.2f, 16.3f}, false, 0xFF000000},
      // Edges on pixel centres: the ties fall as Cairo's.
      {"AliasedTieHorizontalButt", 1, glcFlat, kIdentity, {4, 10}, {16, 10}, false, 0xFF000000},
      {"AliasedTieVerticalButt", 1, glcFlat, kIdentity, {7, 3}, {7, 15}, false, 0xFF000000},
      {"AliasedTieHorizontalRound", 1, glcRound, kIdentity, {4, 10}, {16, 10}, false, 0xFF000000},
      {"AliasedTieVerticalRound", 3, glcRound, kIdentity, {7, 3}, {7, 15}, false, 0xFF000000},
      {"AliasedTieSquashedPen",
       1,
       glcRound,
       Linear(0.02, 0, 0, 0.01),
       {5, 10},
       {15, 10},
       false,
       0xFF000000},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TStrokeCase; without it a failure would print the struct as raw bytes.
void PrintTo(const TStrokeCase& c, std::ostream* os) {
  *os << c.Name;
}

class SegmentStrokeCases : public ::testing::TestWithParam<TStrokeCase> {};

// Both ends get the same cap, and no dash pattern is set, since TryDraw declines dashed pens.
TdxGPPen MakePen(const TStrokeCase& c) {
  TdxGPPen pen(TdxGPSolidBrush(c.Color), c.Width);
  pen.SetStartCap(c.Cap);
  pen.SetEndCap(c.Cap);
  pen.SetLineJoin(gljRound);
  pen.SetTransform(c.PenTransform);
  return pen;
}

// Drawn over a coloured ground so that the blending shows too.
constexpr TdxAlphaColor kGround = 0xFFC0E0A0;

// Returned as double so that differences can go negative; subtracting the unsigned colours
// directly would wrap around.
double Channel(TdxAlphaColor c, int shift) {
  return (c >> shift) & 0xFF;
}

}  // namespace

// Our own fill of the outline against Cairo's stroke of the same pen: the
// ink per channel within a few percent and no pixel far off.
TEST_P(SegmentStrokeCases, MatchesTheCanvasStroke) {
  const TStrokeCase& c = GetParam();
  const int size = 22;
  TdxGPBitmap ours(size, size, kGround), cairo(size, size, kGround);
  TdxGPBitmapCanvas oursCanvas(ours), cairoCanvas(cairo);
  oursCanvas.SetSmoothingMode(c.Antialias);
  cairoCanvas.SetSmoothingMode(c.Antialias);
  TdxGPPath path;
  path.AddLine(c.P1, c.P2);
  TdxGPPen pen = MakePen(c);
  // An assertion, not an expectation: after a refusal the bitmap would still be bare ground and
  // the comparisons below would mean nothing.
  ASSERT_TRUE(TdxGPSegmentStroke::TryDraw(oursCanvas, pen, path));
  cairoCanvas.DrawPath(pen, path);
  // Pixels far off: an aliased tie on a slanted cap edge may fall the
  // other way; on straight edges they fall as Cairo's.
  int farOff = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      TdxAlphaColor a = ours.GetPixel(x, y), b = cairo.GetPixel(x, y);
      // Blue, green and red; alpha is left out. The break further down counts a pixel once even if
      // several channels differ.
      for (int shift : {0, 8, 16})
        if (std::fabs(Channel(a, shift) - Channel(b, shift)) > (c.Antialias ? 48 : 0)) {
          ++farOff;
          break;
        }
    }
  EXPECT_LE(farOff, c.Antialias ? 0 : 1) << c.Name;
  // Ink is the summed distance from the ground colour, taken as an absolute value because a stroke
  // may lighten a channel: opaque blue over this ground adds 255 - 160 = 95 per pixel in blue and
  // 192 in red.
  for (int shift : {0, 8, 16}) {
    double inkOurs = 0, inkCairo = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        double a = Channel(ours.GetPixel(x, y), shift), b = Channel(cairo.GetPixel(x, y), shift);
        double ground = Channel(kGround, shift);
        inkOurs += std::fabs(ground - a);
        inkCairo += std::fabs(ground - b);
      }
    // The constant 64 keeps the bound usable where a channel has little ink: for a sum of 310 the
    // six percent alone would allow 18.6, with the constant it allows 82.6.
    EXPECT_NEAR(inkOurs, inkCairo, 0.06 * inkCairo + 64) << c.Name << " channel " << shift;
  }
}

INSTANTIATE_TEST_SUITE_P(Pens, SegmentStrokeCases, ::testing::ValuesIn(StrokeCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SegmentStroke, KeepsToTheClipAndTheBitmap) {
  TdxGPBitmap bitmap(20, 20, kStrokeWhite);
  TdxGPBitmapCanvas canvas(bitmap);
  // The clip's right edge is exclusive, so column 9 is the last one painted and column 10 stays
  // white.
  canvas.SetClip(*TdxGPRegion::CreateFromRect(TdxRect{0, 0, 10, 20}));
  TdxGPPen pen(TdxGPSolidBrush(0xFF000000), 3);
  TdxGPPath path;
  path.AddLine({-5, 10}, {30, 10});  // past both sides of the bitmap
  ASSERT_TRUE(TdxGPSegmentStroke::TryDraw(canvas, pen, path));
  // A width of 3 around y = 10 covers 8.5 to 11.5, so row 10 is wholly inside the stroke and must
  // be pure black, with no blended edge.
  EXPECT_EQ(bitmap.GetPixel(5, 10), 0xFF000000u);
  EXPECT_EQ(bitmap.GetPixel(9, 10), 0xFF000000u);
  EXPECT_EQ(bitmap.GetPixel(10, 10), kStrokeWhite);
  EXPECT_EQ(bitmap.GetPixel(5, 5), kStrokeWhite);
}

// What the fast path declines goes through Cairo; nothing is drawn then.
TEST(SegmentStroke, DeclinesWhatIsNotOneSmallSolidSegment) {
  TdxGPBitmap bitmap(20, 20, kStrokeWhite);
  TdxGPBitmapCanvas canvas(bitmap);
  TdxGPPen solid(TdxGPSolidBrush(0xFF000000), 1);
  TdxGPPen dashed(solid);
  dashed.SetDashPattern({2, 2});
  TdxGPPath line, polyline, closed, dot, huge, far, nan;
  line.AddLine({1, 1}, {15, 15});
  polyline.AddLine({1, 1}, {15, 15});
  // Starts where the first line ends, which makes a figure of two segments.
  polyline.AddLine({15, 15}, {1, 15});
  closed.AddLine({1, 1}, {15, 15});
  closed.CloseFigure();
  dot.AddLine({5, 5}, {5, 5});
  // Passes through (0, 5), so it would mark the bitmap if it were drawn.
  huge.AddLine({-1e6f, 3}, {1e6f, 7});
  far.AddLine({1e20f, 3}, {1e20f, 7});  // short, but far beyond any pixel
  // Comparisons with NaN are false, so a check that only looks for values that are too large would
  // let this one through.
  nan.AddLine({NAN, 3}, {10, 7});
  EXPECT_FALSE(TdxGPSegmentStroke::TryDraw(canvas, dashed, line));
  for (const TdxGPPath* path : {&polyline, &closed, &dot, &huge, &far, &nan})
    EXPECT_FALSE(TdxGPSegmentStroke::TryDraw(canvas, solid, *path));
  // One scan after all the refusals is enough, as they share the bitmap and a mark left by one of
  // them would still be there.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(bitmap.GetPixel(x, y), kStrokeWhite);
}
