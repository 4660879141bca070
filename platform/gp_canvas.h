#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/color.h"
#include "platform/geometry.h"
#include "platform/gp_bitmap.h"
#include "platform/gp_brush.h"
#include "platform/gp_glyph_run.h"
#include "platform/gp_path.h"
#include "platform/gp_pen.h"
#include "platform/gp_region.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;

enum TdxGPInterpolation { giNearestNeighbor, giBilinear, giHighQualityBicubic };

// How a layer combines with the pixels under it.
enum TdxGPBlendMode { gbmNormal, gbmMultiply, gbmDarken };

// Drawing through Cairo with a world transform (canvas space to device
// pixels), a clip region in device pixels, and anti-aliasing on or off.
// Save and Restore keep all three. A failing operation raises
// EdxGdipException and leaves the canvas as it was before the call. Two
// targets: a bitmap (TdxGPBitmapCanvas) and vector output
// (TdxGPVectorCanvas); only the bitmap has pixels to read.
class TdxGPCanvas {
 public:
  virtual ~TdxGPCanvas();
  TdxGPCanvas(const TdxGPCanvas&) = delete;
  TdxGPCanvas& operator=(const TdxGPCanvas&) = delete;

  // The device size in pixels.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // The pixels drawn on; null for a target that keeps none (vector output),
  // where drawing goes through the operations below only.
  virtual TdxGPBitmap* TargetBitmap() const { return nullptr; }
  // Whether glyphs drawn here stay text, so that runs should carry their text.
  virtual bool KeepsText() const { return false; }

  const TdxGPMatrix& WorldTransform() const { return FState.Transform; }
  void SetWorldTransform(const TdxGPMatrix& matrix) { FState.Transform = matrix; }
  // The translation applied before the current transform.
  void TranslateWorldTransform(double dx, double dy);

  bool SmoothingMode() const { return FState.Antialias; }
  void SetSmoothingMode(bool antialias) { FState.Antialias = antialias; }
  TdxGPInterpolation InterpolationMode() const { return FState.Interpolation; }
  void SetInterpolationMode(TdxGPInterpolation mode) { FState.Interpolation = mode; }

  // A copy of the clip: the whole device when none was set.
  std::unique_ptr<TdxGPRegion> GetClip() const;
  // The clip itself, borrowed until it changes; null when none was set.
  const TdxGPRegion* ClipRegion() const { return FState.Clip.get(); }
  void SetClip(const TdxGPRegion& region);
  void ResetClip();

  void Save();
  // Nothing without a matching Save.
  void Restore();

  // Every pixel in the clip becomes the colour.
  void Clear(TdxAlphaColor color);
  void FillPath(const TdxGPBrush& brush, const TdxGPPath& path);
  void FillPath(const TdxGPBrush& brush, const TdxGPPath& path, bool antialias);
  void FillRectangle(const TdxGPBrush& brush, const TdxRectF& rect);
  void DrawPath(const TdxGPPen& pen, const TdxGPPath& path);
  void DrawPath(const TdxGPPen& pen, const TdxGPPath& path, bool antialias);
  void DrawLine(const TdxGPPen& pen, TdxPointF p1, TdxPointF p2);
  // The image's top-left, top-right and bottom-left corners go to the three
  // points (canvas space); alpha 0..1 scales its opacity.
  void DrawImage(const TdxGPBitmap& image, const std::array<TdxPointF, 3>& points,
                 TdxGPInterpolation interpolation, float alpha = 1);
  // Fills with the brush through the mask's alpha, the mask placed as an image is.
  void FillMask(const TdxGPBrush& brush, const TdxGPBitmap& mask,
                const std::array<TdxPointF, 3>& points, TdxGPInterpolation interpolation);
  // The layer pixel for pixel at the device position, ignoring the world
  // transform, through the clip, its opacity scaled by alpha (0..1).
  void DrawLayer(const TdxGPBitmap& layer, int x, int y, TdxGPBlendMode mode = gbmNormal,
                 float alpha = 1);

  virtual void FillGlyphs(const TdxGPBrush& brush, const TdxGPGlyphRun& run) = 0;
  void StrokeGlyphs(const TdxGPPen& pen, const TdxGPGlyphRun& run);
  // The glyphs' outlines in canvas space (for clipping).
  TdxGPPath GetGlyphsPath(const TdxGPGlyphRun& run);

  // The device bounds of the path drawn with the pen (or filled without).
  std::optional<TdxRectF> GetPathBounds(const TdxGPPath& path, const TdxGPPen* pen = nullptr) const;

 protected:
  // Draws on the surface, whose user space is the device's pixels.
  TdxGPCanvas(cairo_surface_t* surface, int width, int height);

  // Glyphs up to this em size in pixels are drawn from Cairo's cache of
  // glyph masks; larger ones are filled as paths each time, which keeps the
  // cache's memory small whatever sizes a page asks for.
  static constexpr double MaxCachedGlyphPixels = 96;
  // Fills the run through Cairo: as glyphs of the face (text, on vector
  // output), or, past MaxCachedGlyphPixels unless asText, as their outlines.
  void DrawGlyphs(const TdxGPBrush& brush, const TdxGPGlyphRun& run, bool asText);

 private:
  struct TState {
    TdxGPMatrix Transform;
    std::shared_ptr<const TdxGPRegion> Clip;  // null: no clip
    bool Antialias = true;
    TdxGPInterpolation Interpolation = giBilinear;
  };
  // Sets the clip (within the bounds, when the drawing gives them), the
  // anti-aliasing and the operator for one drawing.
  cairo_t* Begin(bool antialias, const TdxRectF* bounds = nullptr);
  void End();
  // The image placed on the three points as a pattern, the drawing clipped
  // to its parallelogram; null when it shows nothing. EndImage ends it.
  cairo_pattern_t* BeginImage(const TdxGPBitmap& image, const std::array<TdxPointF, 3>& points,
                              TdxGPInterpolation interpolation);
  void EndImage(cairo_pattern_t* pattern);
  void ApplyClip(const TdxRectF* bounds);
  // Sets the run's face, font matrix and glyph path under the matrix;
  // false when the run cannot be drawn.
  bool ReplayGlyphs(cairo_t* cairo, const TdxGPGlyphRun& run, const TdxGPMatrix& matrix);

  cairo_surface_t* FSurface;
  int FWidth;
  int FHeight;
  cairo_t* FCairo = nullptr;
  TState FState;
  std::vector<TState> FStack;
  // The clip Cairo holds, so that it is set again only when it changes.
  // Held, not only compared by address: a freed region's address may come
  // back for the next one, which would then never be applied.
  std::shared_ptr<const TdxGPRegion> FAppliedClip;
  bool FClipApplied = false;
};

// Puts the canvas's anti-aliasing back when the scope ends, or earlier.
class TdxGPSmoothingScope {
 public:
  explicit TdxGPSmoothingScope(TdxGPCanvas& canvas)
      : FCanvas(canvas), FSmoothing(canvas.SmoothingMode()) {}
  ~TdxGPSmoothingScope() { Restore(); }
  TdxGPSmoothingScope(const TdxGPSmoothingScope&) = delete;
  TdxGPSmoothingScope& operator=(const TdxGPSmoothingScope&) = delete;
  void Restore() { FCanvas.SetSmoothingMode(FSmoothing); }

 private:
  TdxGPCanvas& FCanvas;
  bool FSmoothing;
};
