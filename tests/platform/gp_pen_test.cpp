#include "platform/gp_pen.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gp_bitmap_canvas.h"
#include "platform/gp_brush.h"
#include "platform/gp_path.h"

namespace {

constexpr TdxAlphaColor kPenRed = 0xFFFF0000, kPenWhite = 0xFFFFFFFF;

// What Apply leaves on Cairo for a line from (0, 0) to (length, 0).
struct TApplied {
  double Tolerance;
  int Dashes;
};

TApplied ApplyAlong(const TdxGPPen& pen, double length) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cairo = cairo_create(surface);
  cairo_move_to(cairo, 0, 0);
  cairo_line_to(cairo, length, 0);
  EXPECT_TRUE(pen.Apply(cairo, TdxGPMatrix()));
  TApplied applied{cairo_get_tolerance(cairo), cairo_get_dash_count(cairo)};
  cairo_destroy(cairo);
  cairo_surface_destroy(surface);
  return applied;
}

// Cairo's own count of a pen's vertices.
double PenVertices(double radius, double tolerance) {
  return std::ceil(2 * M_PI / std::acos(1 - tolerance / radius));
}

TdxGPPen RoundDashedPen(float width) {
  TdxGPPen pen(TdxGPSolidBrush(kPenRed), width);
  pen.SetDashCap(gdcRound);
  pen.SetLineJoin(gljRound);
  pen.SetDashPattern({1, 1});
  return pen;
}

}  // namespace

// Round caps walk every vertex of Cairo's pen, whose count grows with the
// square root of its radius: a hostile page of wide dashed strokes took
// minutes (a few hundred thousand dashes in reach, tens of thousands of
// vertices each).
TEST(GPPen, AWidePenKeepsAFewHundredVerticesAndItsDashesWithinABudget) {
  struct TCase {
    float Width;
    double Length;
    float DashScale;
    bool Dashed;
  } cases[] = {
      {2, 1000, 1, true},     // an everyday dashed line
      {2, 4e6, 1, true},      // a long one, mostly beyond the canvas
      {2, 8e6, 0.5f, false},  // Cairo would step through 8 million dashes, nearly all far off
      {4000, 4e6, 1, true},   // wide, with few dashes in its reach
      // Round dashes of 10 pixels, a millionth of the pen, in its reach: too many.
      {2e6f, 8e6, 5e-6f, false},
  };
  for (const TCase& c : cases) {
    TdxGPPen pen = RoundDashedPen(c.Width);
    pen.SetDashScale(c.DashScale);
    TApplied applied = ApplyAlong(pen, c.Length);
    EXPECT_EQ(applied.Dashes > 0, c.Dashed) << c.Width << " wide along " << c.Length;
    EXPECT_LE(PenVertices(c.Width / 2, applied.Tolerance), 1026) << c.Width;
  }
  // Everyday pens keep Cairo's tolerance of a tenth of a pixel.
  EXPECT_DOUBLE_EQ(ApplyAlong(RoundDashedPen(200), 100).Tolerance, 0.1);
  EXPECT_GT(ApplyAlong(RoundDashedPen(1e6f), 100).Tolerance, 1.0);
}

// The coarser tolerance of a wide stroke stays with that stroke: a curve
// filled after it is flattened as finely as on a fresh canvas.
TEST(GPPen, TheNextFillAfterAWideStrokeIsAsFineAsBefore) {
  auto circle = [](TdxGPCanvas& canvas) {
    TdxGPPath path;
    path.AddArc(TdxRectF(2, 2, 62, 62), 0, 360);
    canvas.FillPath(TdxGPSolidBrush(kPenRed), path, true);
  };
  TdxGPBitmap fresh(64, 64), after(64, 64);
  TdxGPBitmapCanvas freshCanvas(fresh), afterCanvas(after);
  freshCanvas.Clear(kPenWhite);
  afterCanvas.Clear(kPenWhite);
  circle(freshCanvas);
  TdxGPPath far;
  far.AddLine({-1e6f, -1e6f}, {-9e5f, -1e6f});  // a wide stroke off the canvas
  afterCanvas.DrawPath(TdxGPPen(TdxGPSolidBrush(kPenRed), 5e5f), far);
  afterCanvas.Clear(kPenWhite);
  circle(afterCanvas);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(fresh.GetPixel(x, y), after.GetPixel(x, y)) << x << "," << y;
}
