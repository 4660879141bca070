#include "platform/gp_piecewise_stroke.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Two polylines of many segments: a sawtooth down a tall strip, whose
// segments meet at sharp angles but never cross, and one between
// pseudo-random points, which crosses itself everywhere (the case that costs
// Cairo more than linear time when stroked whole).
enum TShape { sSawtooth, sTangle };

// Three cuts in the sawtooth, one in the tangle (slow to stroke whole).
int Segments(TShape shape) {
  return (shape == sSawtooth ? 3 : 1) * TdxGPPiecewiseStroke::RunLength + 17;
}
int Width(TShape shape) {
  return shape == sSawtooth ? 80 : 160;
}
int Height(TShape shape) {
  return shape == sSawtooth ? 10 * Segments(shape) + 40 : 160;
}

void AddPolyline(cairo_t* cairo, TShape shape, bool closed) {
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245 + 12345;
    return 8 + double((state >> 16) % 1440) / 10;
  };
  for (int i = 0; i <= Segments(shape); ++i) {
    const double x = shape == sSawtooth ? (i % 2 ? 60.3 : 20.1) : next();
    const double y = shape == sSawtooth ? 20.2 + 10 * i : next();
    if (i == 0)
      cairo_move_to(cairo, x, y);
    else
      cairo_line_to(cairo, x, y);
  }
  if (closed) cairo_close_path(cairo);
}

struct TStroke {
  const char* Name;
  cairo_line_cap_t Cap;
  cairo_line_join_t Join;
  bool Closed;
  double Alpha;
  bool Dashed;
  bool Split;  // whether it may go in runs
};

// Draws the polyline with the pen of the case, in runs or whole.
cairo_surface_t* Draw(const TStroke& stroke, TShape shape, bool antialias, bool runs, bool& split) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width(shape), Height(shape));
  cairo_t* cairo = cairo_create(surface);
  cairo_set_antialias(cairo, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_paint(cairo);
  AddPolyline(cairo, shape, stroke.Closed);
  cairo_set_source_rgba(cairo, 0.1, 0.2, 0.7, stroke.Alpha);
  // An anisotropic pen, as a page's matrix makes it.
  cairo_matrix_t pen;
  cairo_matrix_init(&pen, 1.5, 0.3, 0, 0.8, 0, 0);
  cairo_set_matrix(cairo, &pen);
  cairo_set_line_width(cairo, 2.5);
  cairo_set_line_cap(cairo, stroke.Cap);
  cairo_set_line_join(cairo, stroke.Join);
  cairo_set_miter_limit(cairo, 10);
  if (stroke.Dashed) {
    const double dashes[] = {4, 2};
    cairo_set_dash(cairo, dashes, 2, 1.5);
  }
  split = runs && TdxGPPiecewiseStroke::TryStroke(cairo);
  if (!split) cairo_stroke(cairo);
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  return surface;
}

// How many pixels of two surfaces differ by more than 8 in some channel.
int DifferentPixels(cairo_surface_t* a, cairo_surface_t* b) {
  int different = 0;
  const int stride = cairo_image_surface_get_stride(a);
  const uint8_t* pa = cairo_image_surface_get_data(a);
  const uint8_t* pb = cairo_image_surface_get_data(b);
  for (int y = 0; y < cairo_image_surface_get_height(a); ++y)
    for (int x = 0; x < cairo_image_surface_get_width(a); ++x) {
      int worst = 0;
      for (int c = 0; c < 4; ++c)
        worst = std::max(worst, std::abs(pa[y * stride + 4 * x + c] - pb[y * stride + 4 * x + c]));
      if (worst > 8) ++different;
    }
  return different;
}

// Runs overlap at their cuts, so every join is drawn: on a polyline that does
// not cross itself the runs draw what the whole stroke draws, to the pixel
// without antialiasing (with it, a few edge pixels at the cuts are painted
// twice). Where it crosses itself (the closed sawtooth's closing segment
// crosses every tooth), pixels that several runs cover part-way are painted
// once per run, and Cairo's outline of the whole differs at some sharp turns:
// a few pixels in a hundred. Dashes laid out here end where Cairo's end
// within its rounding, but at a few vertices that a dash starts a fraction of
// a pixel before, the miter tip differs by a pixel (a few in ten thousand);
// and dashes cut a tangle into several times more runs, whose part-way
// covered pixels add up darker (a few in a hundred more).
TEST(PiecewiseStroke, RunsDrawWhatTheWholeStrokeDraws) {
  const TStroke cases[] = {
      {"butt caps, miter joins", CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_MITER, false, 1, false, true},
      {"closed, bevel joins", CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_BEVEL, true, 1, false, true},
      {"round caps, round joins", CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND, false, 1, false,
       true},
      {"square caps", CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_MITER, false, 1, false, true},
      {"closed, square caps", CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_BEVEL, true, 1, false, true},
      {"round caps, miter joins", CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_MITER, false, 1, false,
       true},
      {"translucent", CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_MITER, false, 0.5, false, true},
      {"dashes", CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_MITER, false, 1, true, true},
      {"dashes, square caps, closed", CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_MITER, true, 1, true,
       true},
      {"dashes, round caps, bevel joins", CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_BEVEL, false, 0.6,
       true, true},
  };
  for (const TStroke& stroke : cases)
    for (TShape shape : {sSawtooth, sTangle})
      for (bool antialias : {false, true}) {
        SCOPED_TRACE(std::string(stroke.Name) + (shape == sSawtooth ? ", sawtooth" : ", tangle") +
                     (antialias ? ", antialiased" : ""));
        bool split = false, whole = false;
        cairo_surface_t* inRuns = Draw(stroke, shape, antialias, true, split);
        cairo_surface_t* reference = Draw(stroke, shape, antialias, false, whole);
        EXPECT_EQ(split, stroke.Split);
        const int area = Width(shape) * Height(shape);
        const bool crossing = shape == sTangle || stroke.Closed;
        const int allowed = crossing        ? (stroke.Dashed && antialias ? area / 15 : area / 50)
                            : stroke.Dashed ? area / 5000
                            : antialias     ? area / 10000
                                            : 0;
        EXPECT_LE(DifferentPixels(inRuns, reference), allowed);
        cairo_surface_destroy(inRuns);
        cairo_surface_destroy(reference);
      }
}

}  // namespace
