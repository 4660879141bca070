/*
 * Draws paths, images, masks, layers and glyph runs on one Cairo surface. Each drawing call
 * brackets its work between Begin, which puts the context into a known state and applies the clip,
 * and End, which turns a Cairo error into an exception and replaces the broken context. Geometry
 * is transformed to device pixels here rather than by Cairo, so the context's matrix stays
 * identity except while a pen shapes a stroke. The state copied by Save shares its clip region by
 * pointer, and ApplyClip compares these pointers to skip work Cairo has already done.
 */
#include "platform/gp_canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ft_face.h"
#include "platform/gdip_exception.h"
#include "platform/gp_piecewise_stroke.h"

TdxGPCanvas::TdxGPCanvas(cairo_surface_t* surface, int width, int height)
    : FSurface(surface), FWidth(width), FHeight(height) {
  // cairo_create does not return null on failure but a context in an error state. It must still be
  // destroyed, and here, because the destructor does not run when the constructor throws.
  FCairo = cairo_create(surface);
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
  // The new translation is the inner factor, so it is measured in canvas units: under a scale of
  // 2, a dx of 10 moves the drawing by 20 device pixels.
  FState.Transform = FState.Transform.Multiply(t);
}

std::unique_ptr<TdxGPRegion> TdxGPCanvas::GetClip() const {
  if (FState.Clip) return std::make_unique<TdxGPRegion>(*FState.Clip);
  return TdxGPRegion::CreateFromRect(TdxRect{0, 0, FWidth, FHeight});
}

void TdxGPCanvas::SetClip(const TdxGPRegion& region) {
  // An infinite region is stored as null, the one form of "no clip" that ApplyClip and GetClip
  // test for. Any other is copied into a new object, so states already on the stack keep their old
  // region, and the new address makes ApplyClip set it again.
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
  // The clip pointer comes back with the rest. If it is the one Cairo still holds, the next
  // drawing need not apply it again.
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
  // Without bounds the whole clip is used, whatever its size. With them, 32 rectangles are still
  // applied whole and remembered; from 33 on only those near the drawing are, and again for each
  // drawing.
  bool partial = clip && bounds && clip->GetRectCount() > kWholeClipRects;
  if (!partial && FClipApplied && FAppliedClip == FState.Clip) return;
  // cairo_clip can only narrow the clip in force, so the old one has to go first.
  cairo_reset_clip(FCairo);
  if (clip) {
    cairo_new_path(FCairo);
    std::vector<TdxRect> rects;
    if (partial) {
      // Whole pixels around the drawing, one more for anti-aliasing.
      auto edge = [](double v) { return static_cast<int>(std::fmax(-1e9, std::fmin(1e9, v))); };
      // Bounds from 10.3 to 20.2 ask for pixels 9 to 22. Limiting the values to a billion either
      // way keeps the conversion to int defined and leaves room for the extra pixel.
      rects =
          clip->GetRects({edge(std::floor(bounds->Left)) - 1, edge(std::floor(bounds->Top)) - 1,
                          edge(std::ceil(bounds->Right)) + 1, edge(std::ceil(bounds->Bottom)) + 1});
    } else {
      rects = clip->GetRects();
    }
    for (const TdxRect& r : rects)
      cairo_rectangle(FCairo, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    // With no rectangles the path is empty and this clips everything away. An empty region, or a
    // partial clip that misses the drawing, thus draws nothing, unlike a null clip.
    cairo_clip(FCairo);
  }
  // A part of a clip is not the clip: the next drawing applies its own.
  FAppliedClip = partial ? nullptr : FState.Clip;
  // The flag is needed besides the pointer: after a partial clip FAppliedClip is null, which would
  // match a canvas whose clip has since been reset, and the partial clip would stay in force.
  FClipApplied = !partial;
}

cairo_t* TdxGPCanvas::Begin(bool antialias, const TdxRectF* bounds) {
  // Comes before ApplyClip because the clip's rectangles are device pixels and Cairo would put
  // them through its current matrix.
  cairo_identity_matrix(FCairo);
  // A wide pen's stroke may have raised it.
  cairo_set_tolerance(FCairo, 0.1);
  ApplyClip(bounds);
  cairo_set_antialias(FCairo, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(FCairo, CAIRO_OPERATOR_OVER);
  return FCairo;
}

void TdxGPCanvas::End() {
  // Every Begin must be matched by this call, also when nothing was drawn. Dropping the path keeps
  // leftover segments out of the next drawing.
  cairo_status_t status = cairo_status(FCairo);
  cairo_new_path(FCairo);
  if (status == CAIRO_STATUS_SUCCESS) return;
  // Cairo's errors stick to its context: the next operation gets a new one.
  cairo_destroy(FCairo);
  // FSurface must still be alive here, since the old context has just given up its reference. The
  // new context has no clip, hence the flag below.
  FCairo = cairo_create(FSurface);
  FClipApplied = false;
  throw EdxGdipException(cairo_status_to_string(status));
}

void TdxGPCanvas::Clear(TdxAlphaColor color) {
  cairo_t* cairo = Begin(false);
  // SOURCE replaces the pixels, alpha included, where OVER would blend a translucent colour with
  // them. It has to follow Begin, which sets OVER, and the next Begin undoes it.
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
  // Set for each fill, because Begin does not reset the rule left by an earlier drawing.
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
  // The pen is passed so that the bounds take in the stroke's width; otherwise a partial clip
  // could cut off its outer edge.
  std::optional<TdxRectF> bounds = path.GetBounds(FState.Transform, &pen);
  cairo_t* cairo = Begin(antialias, bounds ? &*bounds : nullptr);
  // The path must be added while the matrix is still identity: Cairo transforms points as they are
  // added, and a later change of matrix affects only the pen.
  path.Replay(cairo, FState.Transform, false);
  // The path is in device points already; Cairo's matrix now shapes the pen.
  if (pen.Apply(cairo, FState.Transform) && !TdxGPPiecewiseStroke::TryStroke(cairo))
    cairo_stroke(cairo);
  cairo_identity_matrix(cairo);
  End();
}

void TdxGPCanvas::DrawLine(const TdxGPPen& pen, TdxPointF p1, TdxPointF p2) {
  TdxGPPath path;
  path.AddLine(p1, p2);
  DrawPath(pen, path);
}

cairo_pattern_t* TdxGPCanvas::BeginImage(const TdxGPBitmap& image,
                                         const std::array<TdxPointF, 3>& points,
                                         TdxGPInterpolation interpolation) {
  // Image pixels to canvas space, then to the device.
  TdxGPMatrix place;
  // The matrix takes pixel (0, 0) to the first point. An image 200 pixels wide placed from X 10 to
  // X 110 gets M11 = 0.5, so its right edge lands at 200 * 0.5 + 10 = 110.
  place.M11 = (static_cast<double>(points[1].X) - points[0].X) / image.Width();
  place.M12 = (static_cast<double>(points[1].Y) - points[0].Y) / image.Width();
  place.M21 = (static_cast<double>(points[2].X) - points[0].X) / image.Height();
  place.M22 = (static_cast<double>(points[2].Y) - points[0].Y) / image.Height();
  place.Dx = points[0].X;
  place.Dy = points[0].Y;
  TdxGPMatrix device = FState.Transform.Multiply(place);
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, device.M11, device.M12, device.M21, device.M22, device.Dx, device.Dy);
  // Cairo's pattern matrix runs from the drawing to the image, so the inverse is needed. There is
  // none when the three points lie on one line. This returns before Begin, so on null the caller
  // must not call EndImage.
  if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) return nullptr;  // nothing to see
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
  // Filtering at the image's border repeats the edge pixels instead of fading into transparency;
  // the clip to the outline below stops them from spreading further.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, interpolation == giNearestNeighbor ? CAIRO_FILTER_NEAREST
                                    : interpolation == giBilinear      ? CAIRO_FILTER_BILINEAR
                                                                       : CAIRO_FILTER_GOOD);
  // Lets EndImage take off the outline's clip alone, so that the canvas clip recorded in
  // FAppliedClip is still the one Cairo holds.
  cairo_save(cairo);
  outline.Replay(cairo, device, true);
  cairo_clip(cairo);
  return pattern;
}

void TdxGPCanvas::EndImage(cairo_pattern_t* pattern) {
  // Released before End, which may throw. The context keeps its own reference for as long as it
  // needs the pattern.
  cairo_pattern_destroy(pattern);
  cairo_restore(FCairo);
  End();
}

void TdxGPCanvas::DrawImage(const TdxGPBitmap& image, const std::array<TdxPointF, 3>& points,
                            TdxGPInterpolation interpolation, float alpha) {
  cairo_pattern_t* pattern = BeginImage(image, points, interpolation);
  if (!pattern) return;
  cairo_set_source(FCairo, pattern);
  // Alpha is limited to 0..1, so 1.5 draws as 1 and -0.2 as 0; a value that is not finite draws
  // opaque.
  cairo_paint_with_alpha(FCairo,
                         std::isfinite(alpha) ? std::fmin(std::fmax(alpha, 0.0f), 1.0f) : 1);
  EndImage(pattern);
}

void TdxGPCanvas::FillMask(const TdxGPBrush& brush, const TdxGPBitmap& mask,
                           const std::array<TdxPointF, 3>& points,
                           TdxGPInterpolation interpolation) {
  cairo_pattern_t* pattern = BeginImage(mask, points, interpolation);
  if (!pattern) return;
  // The brush follows the world transform, not the placement of the mask, so moving the mask does
  // not move a pattern or gradient with it.
  brush.Apply(FCairo, FState.Transform);
  cairo_mask(FCairo, pattern);
  EndImage(pattern);
}

void TdxGPCanvas::DrawLayer(const TdxGPBitmap& layer, int x, int y, TdxGPBlendMode mode,
                            float alpha) {
  // Written as a negation so that NaN also draws nothing.
  if (!(alpha > 0)) return;
  // A transparent pixel leaves the target as it is in each of these modes:
  // only the part of the layer that holds others is composited (a group's
  // layer is as large as the page, its drawing often a corner of it).
  const TdxRect painted = layer.PaintedBounds();
  if (painted.Right <= painted.Left) return;
  // With x = 100 and painted pixels starting at column 20, the clip starts at 120. The source
  // surface is still placed at x, so layer column 20 falls exactly there.
  const int left = x + painted.Left, top = y + painted.Top;
  const int width = painted.Right - painted.Left, height = painted.Bottom - painted.Top;
  TdxRectF bounds(static_cast<float>(left), static_cast<float>(top),
                  static_cast<float>(left) + width, static_cast<float>(top) + height);
  cairo_t* cairo = Begin(false, &bounds);
  cairo_save(cairo);
  cairo_set_source_surface(cairo, layer.Surface(), x, y);
  cairo_set_operator(cairo, mode == gbmMultiply ? CAIRO_OPERATOR_MULTIPLY
                            : mode == gbmDarken ? CAIRO_OPERATOR_DARKEN
                                                : CAIRO_OPERATOR_OVER);
  cairo_rectangle(cairo, left, top, width, height);
  cairo_clip(cairo);
  cairo_paint_with_alpha(cairo, alpha < 1 ? alpha : 1);
  cairo_restore(cairo);
  End();
}

// Glyphs

namespace {

// Sets the run's face and font matrix and gives the glyphs' device positions
// and the em size in pixels; false when the run cannot be drawn.
bool PrepareGlyphs(cairo_t* cairo, const TdxGPGlyphRun& run, const TdxGPMatrix& matrix,
                   std::vector<cairo_glyph_t>& glyphs, double& emPixels,
                   std::vector<size_t>* kept = nullptr) {
  // Begin must have run: the context's anti-aliasing is read below to choose that of the glyphs.
  // The face, matrix and options set here stay on the context for the caller's glyph calls.
  std::optional<TdxGPMatrix> glyphMatrix = run.GetDeviceFontMatrix(matrix);
  if (!glyphMatrix) return false;
  const TdxGPMatrix& font = *glyphMatrix;
  cairo_font_face_t* face = run.Face ? run.Face->CairoFace() : nullptr;
  if (!face) return false;
  // Cairo's font space runs downwards.
  cairo_matrix_t m;
  // The second column changes sign to turn the vertical axis over: a font matrix with M22 = -12
  // gives Cairo 12, an upright glyph. The translation is zero because each glyph carries its own
  // device position.
  cairo_matrix_init(&m, font.M11, font.M12, -font.M21, -font.M22, 0, 0);
  cairo_set_font_face(cairo, face);
  cairo_set_font_matrix(cairo, &m);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting would fit outlines and metrics to the pixel grid, while the positions here are exact
  // fractions of a pixel.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, cairo_get_antialias(cairo) == CAIRO_ANTIALIAS_NONE
                                                ? CAIRO_ANTIALIAS_NONE
                                                : CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cairo, options);
  cairo_font_options_destroy(options);
  emPixels = TdxGPGlyphRun::EmPixels(font);
  glyphs.clear();
  glyphs.reserve(run.Glyphs.size());
  for (size_t i = 0; i < run.Glyphs.size(); ++i) {
    const TdxGPGlyphRun::TGlyph& glyph = run.Glyphs[i];
    TdxPointF p = matrix.Transform(glyph.Origin);
    if (std::fabs(p.X) > TdxGPPath::MaxDeviceCoordinate ||
        std::fabs(p.Y) > TdxGPPath::MaxDeviceCoordinate)
      continue;
    glyphs.push_back(cairo_glyph_t{glyph.Index, p.X, p.Y});
    // Glyphs too far out are skipped, so indices in glyphs and run.Glyphs may differ; kept lets
    // the caller find the text belonging to each glyph that remains.
    if (kept) kept->push_back(i);
  }
  return !glyphs.empty();
}

// Whether each glyph's ink fits a mask: Cairo rasterises a cached glyph
// whole, which for a glyph thousands of ems large (a broken font matrix)
// would take gigabytes; such runs are filled from their outlines.
bool GlyphsFitMasks(cairo_t* cairo, const std::vector<cairo_glyph_t>& glyphs) {
  // Built from the face, matrix and options now on the context, so PrepareGlyphs has to come
  // first.
  cairo_scaled_font_t* font = cairo_get_scaled_font(cairo);
  for (const cairo_glyph_t& glyph : glyphs) {
    cairo_glyph_t alone{glyph.index, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, &alone, 1, &extents);
    // The negated comparisons make a NaN extent count as too large.
    if (!(extents.width <= TdxFTFace::MaxMaskSide) || !(extents.height <= TdxFTFace::MaxMaskSide))
      return false;
  }
  return true;
}

// Where the run's glyphs can reach: their origins, and as far again around
// as twice the em (odd fonts draw past their boxes); none when not finite.
std::optional<TdxRectF> GetGlyphsBounds(const TdxGPGlyphRun& run, const TdxGPMatrix& matrix,
                                        double grow = 0) {
  if (run.Glyphs.empty()) return std::nullopt;
  TdxGPMatrix linear = matrix;
  linear.Dx = linear.Dy = 0;
  TdxGPMatrix font = linear.Multiply(run.FontMatrix);
  // For an em of 20 pixels the reach is 41, and 44 with a pen that adds 3.
  double reach = 2 * TdxGPGlyphRun::EmPixels(font) + grow + 1;
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const TdxGPGlyphRun::TGlyph& glyph : run.Glyphs) {
    TdxPointF p = matrix.Transform(glyph.Origin);
    left = std::fmin(left, p.X);
    top = std::fmin(top, p.Y);
    right = std::fmax(right, p.X);
    bottom = std::fmax(bottom, p.Y);
  }
  // Without bounds the callers hand Begin a null pointer, which applies the whole clip: slower,
  // but nothing is cut off.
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
  // cairo_glyph_path appends to the current path, so an earlier one is dropped first. On success
  // the outlines are left as the current path for the caller to stroke or copy.
  cairo_new_path(cairo);
  cairo_glyph_path(cairo, glyphs.data(), static_cast<int>(glyphs.size()));
  return true;
}

void TdxGPCanvas::DrawGlyphs(const TdxGPBrush& brush, const TdxGPGlyphRun& run, bool asText) {
  std::optional<TdxRectF> bounds = GetGlyphsBounds(run, FState.Transform);
  cairo_t* cairo = Begin(FState.Antialias, bounds ? &*bounds : nullptr);
  std::vector<cairo_glyph_t> glyphs;
  double emPixels;
  std::vector<size_t> kept;
  // A run without exactly one text per glyph cannot be matched up and is drawn as plain glyphs.
  bool withText = asText && run.Texts.size() == run.Glyphs.size();
  if (PrepareGlyphs(cairo, run, FState.Transform, glyphs, emPixels, withText ? &kept : nullptr)) {
    brush.Apply(cairo, FState.Transform);
    if (withText) {
      // One cluster a glyph: its text, which may be none.
      std::string text;
      std::vector<cairo_text_cluster_t> clusters;
      clusters.reserve(kept.size());
      for (size_t i : kept) {
        // Cairo requires the clusters to add up to all the bytes and all the glyphs. Texts "fi"
        // and "" give clusters of 2 and 0 bytes with one glyph each. Going through kept leaves out
        // the text of skipped glyphs.
        text += run.Texts[i];
        clusters.push_back({static_cast<int>(run.Texts[i].size()), 1});
      }
      cairo_show_text_glyphs(cairo, text.data(), static_cast<int>(text.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(),
                             static_cast<int>(clusters.size()), cairo_text_cluster_flags_t(0));
    } else if (asText || (emPixels <= MaxCachedGlyphPixels && GlyphsFitMasks(cairo, glyphs))) {
      // Rasterised once per face, size and glyph, then composited; on vector
      // output the glyphs stay text.
      cairo_show_glyphs(cairo, glyphs.data(), static_cast<int>(glyphs.size()));
    } else {
      cairo_new_path(cairo);
      cairo_glyph_path(cairo, glyphs.data(), static_cast<int>(glyphs.size()));
      // Contours of one glyph, or of neighbours, may overlap; even-odd would leave holes there.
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
  // The glyph path comes first, under the identity matrix, and then the pen, as in DrawPath.
  if (ReplayGlyphs(cairo, run, FState.Transform) && pen.Apply(cairo, FState.Transform))
    cairo_stroke(cairo);
  cairo_identity_matrix(cairo);
  End();
}

TdxGPPath TdxGPCanvas::GetGlyphsPath(const TdxGPGlyphRun& run) {
  TdxGPPath result(gfmWinding);
  cairo_t* cairo = Begin(true);
  // The identity matrix in place of the world transform leaves the outlines in canvas space. Begin
  // and End serve only to borrow the context; nothing is painted.
  if (ReplayGlyphs(cairo, run, TdxGPMatrix())) {
    cairo_path_t* path = cairo_copy_path(cairo);
    if (path->status == CAIRO_STATUS_SUCCESS) {
      TdxPointF current, start;
      // A header's length counts itself and its points: 2 for a move or line, 4 for a curve, 1 for
      // a close. The points therefore start at index 1.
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
            // Closing returns the pen to the figure's first point, where a segment without a new
            // move would begin.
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
