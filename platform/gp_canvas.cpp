#include "platform/gp_canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gdip_exception.h"
#include "platform/glyph_mask_cache.h"
#include "platform/gp_premultiplied.h"

TdxGPCanvas::TdxGPCanvas(TdxGPBitmap& bitmap) : FBitmap(bitmap) {
  FCairo = cairo_create(bitmap.Surface());
  if (cairo_status(FCairo) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(FCairo);
    throw EdxGdipException("Out of memory");
  }
}

TdxGPCanvas::~TdxGPCanvas() {
  cairo_destroy(FCairo);
}

void TdxGPCanvas::TranslateWorldTransform(double dx, double dy) {
  TdxGPMatrix t;
  t.Dx = dx;
  t.Dy = dy;
  FState.Transform = FState.Transform.Multiply(t);
}

std::unique_ptr<TdxGPRegion> TdxGPCanvas::GetClip() const {
  if (FState.Clip) return std::make_unique<TdxGPRegion>(*FState.Clip);
  return TdxGPRegion::CreateFromRect(TdxRect{0, 0, FBitmap.Width(), FBitmap.Height()});
}

void TdxGPCanvas::SetClip(const TdxGPRegion& region) {
  FState.Clip = region.IsInfinite() ? nullptr : std::make_shared<TdxGPRegion>(region);
}

void TdxGPCanvas::ResetClip() {
  FState.Clip = nullptr;
}

void TdxGPCanvas::Save() {
  FStack.push_back(FState);
}

void TdxGPCanvas::Restore() {
  if (FStack.empty()) return;
  FState = std::move(FStack.back());
  FStack.pop_back();
}

namespace {

// A clip of more rectangles than this is applied only where the drawing
// reaches: a clip by a curve is a rectangle or more per pixel row, and
// handing thousands of them to Cairo for every small fill dominated pages of
// clipped artwork.
constexpr int kWholeClipRects = 32;

}  // namespace

void TdxGPCanvas::ApplyClip(const TdxRectF* bounds) {
  const TdxGPRegion* clip = FState.Clip.get();
  bool partial = clip && bounds && clip->GetRectCount() > kWholeClipRects;
  if (!partial && FClipApplied && FAppliedClip == FState.Clip) return;
  cairo_reset_clip(FCairo);
  if (clip) {
    cairo_new_path(FCairo);
    std::vector<TdxRect> rects;
    if (partial) {
      // Whole pixels around the drawing, one more for anti-aliasing.
      auto edge = [](double v) { return static_cast<int>(std::fmax(-1e9, std::fmin(1e9, v))); };
      rects =
          clip->GetRects({edge(std::floor(bounds->Left)) - 1, edge(std::floor(bounds->Top)) - 1,
                          edge(std::ceil(bounds->Right)) + 1, edge(std::ceil(bounds->Bottom)) + 1});
    } else {
      rects = clip->GetRects();
    }
    for (const TdxRect& r : rects)
      cairo_rectangle(FCairo, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    cairo_clip(FCairo);
  }
  // A part of a clip is not the clip: the next drawing applies its own.
  FAppliedClip = partial ? nullptr : FState.Clip;
  FClipApplied = !partial;
}

cairo_t* TdxGPCanvas::Begin(bool antialias, const TdxRectF* bounds) {
  cairo_identity_matrix(FCairo);
  ApplyClip(bounds);
  cairo_set_antialias(FCairo, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(FCairo, CAIRO_OPERATOR_OVER);
  return FCairo;
}

void TdxGPCanvas::End() {
  cairo_status_t status = cairo_status(FCairo);
  cairo_new_path(FCairo);
  if (status == CAIRO_STATUS_SUCCESS) return;
  // Cairo's errors stick to its context: the next operation gets a new one.
  cairo_destroy(FCairo);
  FCairo = cairo_create(FBitmap.Surface());
  FClipApplied = false;
  throw EdxGdipException(cairo_status_to_string(status));
}

void TdxGPCanvas::Clear(TdxAlphaColor color) {
  cairo_t* cairo = Begin(false);
  cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
  TdxGPSolidBrush(color).Apply(cairo, FState.Transform);
  cairo_paint(cairo);
  End();
}

void TdxGPCanvas::FillPath(const TdxGPBrush& brush, const TdxGPPath& path) {
  FillPath(brush, path, FState.Antialias);
}

void TdxGPCanvas::FillPath(const TdxGPBrush& brush, const TdxGPPath& path, bool antialias) {
  if (path.IsEmpty()) return;
  std::optional<TdxRectF> bounds = path.GetBounds(FState.Transform);
  cairo_t* cairo = Begin(antialias, bounds ? &*bounds : nullptr);
  path.Replay(cairo, FState.Transform, true);
  cairo_set_fill_rule(
      cairo, path.FillMode() == gfmWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  brush.Apply(cairo, FState.Transform);
  cairo_fill(cairo);
  End();
}

void TdxGPCanvas::FillRectangle(const TdxGPBrush& brush, const TdxRectF& rect) {
  TdxGPPath path;
  path.AddRectangle(rect);
  FillPath(brush, path);
}

void TdxGPCanvas::DrawPath(const TdxGPPen& pen, const TdxGPPath& path) {
  DrawPath(pen, path, FState.Antialias);
}

void TdxGPCanvas::DrawPath(const TdxGPPen& pen, const TdxGPPath& path, bool antialias) {
  if (path.IsEmpty()) return;
  std::optional<TdxRectF> bounds = path.GetBounds(FState.Transform, &pen);
  cairo_t* cairo = Begin(antialias, bounds ? &*bounds : nullptr);
  path.Replay(cairo, FState.Transform, false);
  // The path is in device points already; Cairo's matrix now shapes the pen.
  if (pen.Apply(cairo, FState.Transform)) cairo_stroke(cairo);
  cairo_identity_matrix(cairo);
  End();
}

void TdxGPCanvas::DrawLine(const TdxGPPen& pen, TdxPointF p1, TdxPointF p2) {
  TdxGPPath path;
  path.AddLine(p1, p2);
  DrawPath(pen, path);
}

void TdxGPCanvas::DrawImage(const TdxGPBitmap& image, const std::array<TdxPointF, 3>& points,
                            TdxGPInterpolation interpolation, float alpha) {
  // Image pixels to canvas space, then to the device.
  TdxGPMatrix place;
  place.M11 = (static_cast<double>(points[1].X) - points[0].X) / image.Width();
  place.M12 = (static_cast<double>(points[1].Y) - points[0].Y) / image.Width();
  place.M21 = (static_cast<double>(points[2].X) - points[0].X) / image.Height();
  place.M22 = (static_cast<double>(points[2].Y) - points[0].Y) / image.Height();
  place.Dx = points[0].X;
  place.Dy = points[0].Y;
  TdxGPMatrix device = FState.Transform.Multiply(place);
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, device.M11, device.M12, device.M21, device.M22, device.Dx, device.Dy);
  if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) return;  // nothing to see
  TdxGPPath outline;
  outline.AddLine({0, 0}, {static_cast<float>(image.Width()), 0});
  outline.AddLine({static_cast<float>(image.Width()), 0},
                  {static_cast<float>(image.Width()), static_cast<float>(image.Height())});
  outline.AddLine({static_cast<float>(image.Width()), static_cast<float>(image.Height())},
                  {0, static_cast<float>(image.Height())});
  outline.CloseFigure();
  std::optional<TdxRectF> bounds = outline.GetBounds(device);
  cairo_t* cairo = Begin(FState.Antialias, bounds ? &*bounds : nullptr);
  image.Flush();
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.Surface());
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, interpolation == giNearestNeighbor ? CAIRO_FILTER_NEAREST
                                    : interpolation == giBilinear      ? CAIRO_FILTER_BILINEAR
                                                                       : CAIRO_FILTER_GOOD);
  cairo_set_source(cairo, pattern);
  cairo_pattern_destroy(pattern);
  cairo_save(cairo);
  outline.Replay(cairo, device, true);
  cairo_clip(cairo);
  cairo_paint_with_alpha(cairo, std::isfinite(alpha) ? std::fmin(std::fmax(alpha, 0.0f), 1.0f) : 1);
  cairo_restore(cairo);
  End();
}

void TdxGPCanvas::DrawLayer(const TdxGPBitmap& layer, int x, int y, TdxGPBlendMode mode,
                            float alpha) {
  if (!(alpha > 0)) return;
  TdxRectF bounds(static_cast<float>(x), static_cast<float>(y),
                  static_cast<float>(x) + layer.Width(), static_cast<float>(y) + layer.Height());
  cairo_t* cairo = Begin(false, &bounds);
  layer.Flush();
  cairo_save(cairo);
  cairo_set_source_surface(cairo, layer.Surface(), x, y);
  cairo_set_operator(cairo, mode == gbmMultiply ? CAIRO_OPERATOR_MULTIPLY
                            : mode == gbmDarken ? CAIRO_OPERATOR_DARKEN
                                                : CAIRO_OPERATOR_OVER);
  cairo_rectangle(cairo, x, y, layer.Width(), layer.Height());
  cairo_clip(cairo);
  cairo_paint_with_alpha(cairo, alpha < 1 ? alpha : 1);
  cairo_restore(cairo);
  End();
}

void TdxGPCanvas::KnockOutLayer(const TdxGPBitmap& result, const TdxGPBitmap* backdrop,
                                const TdxGPBitmap& shape, int x, int y, float opacity) {
  if (!(opacity > 0) || result.Width() != shape.Width() || result.Height() != shape.Height() ||
      (backdrop && (backdrop->Width() != shape.Width() || backdrop->Height() != shape.Height())))
    return;
  int left = std::max(x, 0), top = std::max(y, 0);
  int right = static_cast<int>(std::min<int64_t>(int64_t(x) + shape.Width(), FBitmap.Width()));
  int bottom = static_cast<int>(std::min<int64_t>(int64_t(y) + shape.Height(), FBitmap.Height()));
  if (left >= right || top >= bottom) return;
  result.Flush();
  shape.Flush();
  if (backdrop) backdrop->Flush();
  FBitmap.Flush();
  auto rowOf = [](const TdxGPBitmap& bitmap, int row) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(bitmap.Surface()) +
                                             int64_t(row) *
                                                 cairo_image_surface_get_stride(bitmap.Surface()));
  };
  unsigned char* target = cairo_image_surface_get_data(FBitmap.Surface());
  int targetStride = cairo_image_surface_get_stride(FBitmap.Surface());
  float toShape = 1 / (255 * std::min(opacity, 1.0f));
  for (int row = top; row < bottom; ++row) {
    const uint32_t* shapeRow = rowOf(shape, row - y);
    const uint32_t* resultRow = rowOf(result, row - y);
    const uint32_t* backdropRow = backdrop ? rowOf(*backdrop, row - y) : nullptr;
    auto* out = reinterpret_cast<uint32_t*>(target + int64_t(row) * targetStride);
    for (int column = left; column < right; ++column) {
      uint32_t alpha = shapeRow[column - x] >> 24;
      if (alpha == 0) continue;
      // Premultiplied: result + (1 - shape) * (below - backdrop); where the
      // shape is whole the object over the backdrop replaces what lay below.
      float keep = 1 - std::min(1.0f, alpha * toShape);
      uint32_t r = resultRow[column - x], b = backdropRow ? backdropRow[column - x] : 0;
      uint32_t q = out[column], pixel = 0;
      if (keep == 0) {
        // A whole shape: the result's own bytes, which the sum below gives too.
        pixel = r;
      } else {
        for (int shift = 0; shift < 32; shift += 8) {
          float value = float((r >> shift) & 0xFF) +
                        keep * (float((q >> shift) & 0xFF) - float((b >> shift) & 0xFF));
          pixel |= static_cast<uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)) << shift;
        }
      }
      // Premultiplied colour never exceeds its alpha.
      uint32_t a = pixel >> 24;
      for (int shift = 0; shift < 24; shift += 8)
        if (((pixel >> shift) & 0xFF) > a) pixel = (pixel & ~(0xFFu << shift)) | (a << shift);
      out[column] = pixel;
    }
  }
  FBitmap.MarkDirty();
}

// Glyphs

namespace {

// Glyphs up to this em size in pixels are drawn from Cairo's cache of glyph
// masks; larger ones are filled as paths each time, which keeps the cache's
// memory small whatever sizes a page asks for.
constexpr double kMaxCachedGlyphPixels = 96;
// Steps per pixel the glyph matrix is rounded to.
constexpr double kGlyphMatrixSteps = 1024;

// The size of a glyph matrix's em in pixels (the matrix's Frobenius norm).
double EmPixels(const TdxGPMatrix& m) {
  return std::sqrt(m.M11 * m.M11 + m.M12 * m.M12 + m.M21 * m.M21 + m.M22 * m.M22);
}

// The run's font matrix under the canvas transform, rounded so that runs
// whose sizes differ by less than a thousandth of a pixel share one set of
// rasterised glyphs; none when the run cannot be drawn (no face, a flat
// matrix, glyphs under a pixel's thousandth or beyond any page).
std::optional<TdxGPMatrix> GetGlyphMatrix(const TdxGPGlyphRun& run, const TdxGPMatrix& matrix) {
  if (!run.Face || run.Glyphs.empty()) return std::nullopt;
  TdxGPMatrix linear = matrix;
  linear.Dx = linear.Dy = 0;
  TdxGPMatrix font = linear.Multiply(run.FontMatrix);
  for (double* e : {&font.M11, &font.M12, &font.M21, &font.M22})
    *e = std::nearbyint(*e * kGlyphMatrixSteps) / kGlyphMatrixSteps;
  double det = font.Determinant();
  if (!std::isfinite(det) || std::fabs(det) < 1e-6 || std::fabs(det) > 1e12) return std::nullopt;
  return font;
}

// Sets the run's face and font matrix and gives the glyphs' device positions
// and the em size in pixels; false when the run cannot be drawn.
bool PrepareGlyphs(cairo_t* cairo, const TdxGPGlyphRun& run, const TdxGPMatrix& matrix,
                   std::vector<cairo_glyph_t>& glyphs, double& emPixels) {
  std::optional<TdxGPMatrix> glyphMatrix = GetGlyphMatrix(run, matrix);
  if (!glyphMatrix) return false;
  const TdxGPMatrix& font = *glyphMatrix;
  // Cairo's font space runs downwards.
  cairo_matrix_t m;
  cairo_matrix_init(&m, font.M11, font.M12, -font.M21, -font.M22, 0, 0);
  cairo_set_font_face(cairo, run.Face->CairoFace());
  cairo_set_font_matrix(cairo, &m);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, cairo_get_antialias(cairo) == CAIRO_ANTIALIAS_NONE
                                                ? CAIRO_ANTIALIAS_NONE
                                                : CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cairo, options);
  cairo_font_options_destroy(options);
  emPixels = EmPixels(font);
  glyphs.clear();
  glyphs.reserve(run.Glyphs.size());
  for (const TdxGPGlyphRun::TGlyph& glyph : run.Glyphs) {
    TdxPointF p = matrix.Transform(glyph.Origin);
    if (std::fabs(p.X) > TdxGPPath::MaxDeviceCoordinate ||
        std::fabs(p.Y) > TdxGPPath::MaxDeviceCoordinate)
      continue;
    glyphs.push_back(cairo_glyph_t{glyph.Index, p.X, p.Y});
  }
  return !glyphs.empty();
}

// Where the run's glyphs can reach: their origins, and as far again around
// as twice the em (odd fonts draw past their boxes); none when not finite.
std::optional<TdxRectF> GetGlyphsBounds(const TdxGPGlyphRun& run, const TdxGPMatrix& matrix,
                                        double grow = 0) {
  if (run.Glyphs.empty()) return std::nullopt;
  TdxGPMatrix linear = matrix;
  linear.Dx = linear.Dy = 0;
  TdxGPMatrix font = linear.Multiply(run.FontMatrix);
  double reach = 2 * EmPixels(font) + grow + 1;
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const TdxGPGlyphRun::TGlyph& glyph : run.Glyphs) {
    TdxPointF p = matrix.Transform(glyph.Origin);
    left = std::fmin(left, p.X);
    top = std::fmin(top, p.Y);
    right = std::fmax(right, p.X);
    bottom = std::fmax(bottom, p.Y);
  }
  if (!std::isfinite(left - reach) || !std::isfinite(right + reach) ||
      !std::isfinite(top - reach) || !std::isfinite(bottom + reach))
    return std::nullopt;
  return TdxRectF(static_cast<float>(left - reach), static_cast<float>(top - reach),
                  static_cast<float>(right + reach), static_cast<float>(bottom + reach));
}

}  // namespace

bool TdxGPCanvas::ReplayGlyphs(cairo_t* cairo, const TdxGPGlyphRun& run,
                               const TdxGPMatrix& matrix) {
  std::vector<cairo_glyph_t> glyphs;
  double emPixels;
  if (!PrepareGlyphs(cairo, run, matrix, glyphs, emPixels)) return false;
  cairo_new_path(cairo);
  cairo_glyph_path(cairo, glyphs.data(), static_cast<int>(glyphs.size()));
  return true;
}

namespace {

// Glyphs with an em under this many pixels go to Cairo, whose rasteriser
// keeps the sub-pixel precision FreeType's sizes round away.
constexpr double kMinMaskGlyphPixels = 2;
// Clips of more rectangles than this around a run go to Cairo.
constexpr size_t kMaxMaskClipRects = 64;

// A hint to load the line: a loop of plain prefetches is free of effects,
// and the compiler drops it.
inline void Prefetch(const unsigned char* p) {
#if defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*p));
#else
  __builtin_prefetch(p);
#endif
}

}  // namespace

bool TdxGPCanvas::FillGlyphMasks(const TdxGPBrush& brush, const TdxGPGlyphRun& run) {
  const auto* solid = dynamic_cast<const TdxGPSolidBrush*>(&brush);
  if (!solid || !FState.Antialias) return false;
  std::optional<TdxGPMatrix> font = GetGlyphMatrix(run, FState.Transform);
  if (!font) return true;
  double emPixels = EmPixels(*font);
  if (emPixels < kMinMaskGlyphPixels || emPixels > kMaxCachedGlyphPixels) return false;

  // Whole-pixel origins, as Cairo places its cached glyphs.
  struct TPlaced {
    int X, Y;
  };
  std::vector<TPlaced> placed;
  std::vector<uint32_t> indices;
  placed.reserve(run.Glyphs.size());
  indices.reserve(run.Glyphs.size());
  for (const TdxGPGlyphRun::TGlyph& glyph : run.Glyphs) {
    TdxPointF p = FState.Transform.Transform(glyph.Origin);
    if (!(std::fabs(p.X) <= TdxGPPath::MaxDeviceCoordinate) ||
        !(std::fabs(p.Y) <= TdxGPPath::MaxDeviceCoordinate))
      continue;
    placed.push_back(
        {static_cast<int>(std::floor(p.X + 0.5)), static_cast<int>(std::floor(p.Y + 0.5))});
    indices.push_back(glyph.Index);
  }
  if (indices.empty()) return true;
  double matrix[4] = {font->M11, font->M12, font->M21, font->M22};
  std::vector<TdxGPGlyphMaskCache::TMask> masks =
      TdxGPGlyphMaskCache::Instance().Get(*run.Face, matrix, indices);

  // The run's pixels, and the clip's rectangles over them.
  int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (size_t i = 0; i < masks.size(); ++i) {
    const TdxFTFace::TGlyphMask& mask = *masks[i];
    if (mask.Width == 0) continue;
    left = std::min<int64_t>(left, int64_t{placed[i].X} + mask.Left);
    top = std::min<int64_t>(top, int64_t{placed[i].Y} + mask.Top);
    right = std::max<int64_t>(right, int64_t{placed[i].X} + mask.Left + mask.Width);
    bottom = std::max<int64_t>(bottom, int64_t{placed[i].Y} + mask.Top + mask.Height);
  }
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, FBitmap.Width());
  bottom = std::min<int64_t>(bottom, FBitmap.Height());
  if (left >= right || top >= bottom) return true;
  TdxRect area{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
               static_cast<int>(bottom)};
  std::vector<TdxRect> rects = FState.Clip ? FState.Clip->GetRects(area) : std::vector{area};
  if (rects.size() > kMaxMaskClipRects) return false;
  if (rects.empty()) return true;

  TdxAlphaColor color = solid->Color();
  uint32_t alpha = dxGetAlpha(color);
  if (alpha == 0) return true;
  uint32_t source = TdxGPPremultiplied::FromColor(color);
  FBitmap.Flush();
  unsigned char* data = cairo_image_surface_get_data(FBitmap.Surface());
  int64_t stride = cairo_image_surface_get_stride(FBitmap.Surface());
  // The page's rows under a glyph are far apart and mostly out of the cache:
  // their loads are started a couple of glyphs ahead, so that they overlap.
  auto prefetch = [&](size_t i) {
    if (i >= masks.size() || masks[i]->Width == 0) return;
    const TdxFTFace::TGlyphMask& mask = *masks[i];
    int64_t x0 = std::clamp<int64_t>(int64_t{placed[i].X} + mask.Left, left, right - 1);
    int64_t x1 =
        std::clamp<int64_t>(int64_t{placed[i].X} + mask.Left + mask.Width - 1, left, right - 1);
    int64_t y0 = std::max<int64_t>(int64_t{placed[i].Y} + mask.Top, top);
    int64_t y1 = std::min<int64_t>(int64_t{placed[i].Y} + mask.Top + mask.Height, bottom);
    for (int64_t y = y0; y < y1; ++y) {
      Prefetch(data + y * stride + x0 * 4);
      Prefetch(data + y * stride + x1 * 4);
    }
  };
  prefetch(0);
  prefetch(1);
  for (size_t i = 0; i < masks.size(); ++i) {
    prefetch(i + 2);
    const TdxFTFace::TGlyphMask& mask = *masks[i];
    if (mask.Width == 0) continue;
    int64_t x0 = int64_t{placed[i].X} + mask.Left, y0 = int64_t{placed[i].Y} + mask.Top;
    for (const TdxRect& r : rects) {
      int64_t cl = std::max<int64_t>(x0, r.Left), cr = std::min<int64_t>(x0 + mask.Width, r.Right);
      int64_t ct = std::max<int64_t>(y0, r.Top), cb = std::min<int64_t>(y0 + mask.Height, r.Bottom);
      for (int64_t y = ct; y < cb; ++y) {
        const uint8_t* cover = &mask.Coverage[static_cast<size_t>((y - y0) * mask.Width)];
        auto* out = reinterpret_cast<uint32_t*>(data + y * stride);
        TdxGPPremultiplied::CoverSpan(source, cover + (cl - x0), out + cl,
                                      static_cast<int>(cr - cl));
      }
    }
  }
  FBitmap.MarkDirty();
  return true;
}

void TdxGPCanvas::FillGlyphs(const TdxGPBrush& brush, const TdxGPGlyphRun& run) {
  if (FillGlyphMasks(brush, run)) return;
  std::optional<TdxRectF> bounds = GetGlyphsBounds(run, FState.Transform);
  cairo_t* cairo = Begin(FState.Antialias, bounds ? &*bounds : nullptr);
  std::vector<cairo_glyph_t> glyphs;
  double emPixels;
  if (PrepareGlyphs(cairo, run, FState.Transform, glyphs, emPixels)) {
    brush.Apply(cairo, FState.Transform);
    if (emPixels <= kMaxCachedGlyphPixels) {
      // Rasterised once per face, size and glyph, then composited.
      cairo_show_glyphs(cairo, glyphs.data(), static_cast<int>(glyphs.size()));
    } else {
      cairo_new_path(cairo);
      cairo_glyph_path(cairo, glyphs.data(), static_cast<int>(glyphs.size()));
      cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
      cairo_fill(cairo);
    }
  }
  End();
}

void TdxGPCanvas::StrokeGlyphs(const TdxGPPen& pen, const TdxGPGlyphRun& run) {
  std::optional<TdxRectF> bounds =
      GetGlyphsBounds(run, FState.Transform, pen.Reach(FState.Transform));
  cairo_t* cairo = Begin(FState.Antialias, bounds ? &*bounds : nullptr);
  if (ReplayGlyphs(cairo, run, FState.Transform) && pen.Apply(cairo, FState.Transform))
    cairo_stroke(cairo);
  cairo_identity_matrix(cairo);
  End();
}

TdxGPPath TdxGPCanvas::GetGlyphsPath(const TdxGPGlyphRun& run) {
  TdxGPPath result(gfmWinding);
  cairo_t* cairo = Begin(true);
  if (ReplayGlyphs(cairo, run, TdxGPMatrix())) {
    cairo_path_t* path = cairo_copy_path(cairo);
    if (path->status == CAIRO_STATUS_SUCCESS) {
      TdxPointF current, start;
      for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        auto at = [&](int k) {
          return TdxPointF(static_cast<float>(d[k].point.x), static_cast<float>(d[k].point.y));
        };
        switch (d->header.type) {
          case CAIRO_PATH_MOVE_TO:
            result.StartFigure();
            current = start = at(1);
            break;
          case CAIRO_PATH_LINE_TO:
            result.AddLine(current, at(1));
            current = at(1);
            break;
          case CAIRO_PATH_CURVE_TO:
            result.AddBezier(current, at(1), at(2), at(3));
            current = at(3);
            break;
          case CAIRO_PATH_CLOSE_PATH:
            result.CloseFigure();
            current = start;
            break;
        }
      }
    }
    cairo_path_destroy(path);
  }
  End();
  return result;
}

std::optional<TdxRectF> TdxGPCanvas::GetPathBounds(const TdxGPPath& path,
                                                   const TdxGPPen* pen) const {
  return path.GetBounds(FState.Transform, pen);
}
