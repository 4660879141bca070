#pragma once

#include "platform/gp_bitmap.h"
#include "platform/gp_canvas.h"

// The canvas on a bitmap: what it draws becomes pixels, and besides Cairo it
// writes them itself where that is much faster (glyphs from shared masks,
// small convex fills) or where the result depends on the pixels below
// (knockout).
class TdxGPBitmapCanvas : public TdxGPCanvas {
 public:
  explicit TdxGPBitmapCanvas(TdxGPBitmap& bitmap);

  TdxGPBitmap& Bitmap() const { return FBitmap; }
  TdxGPBitmap* TargetBitmap() const override { return &FBitmap; }

  void FillGlyphs(const TdxGPBrush& brush, const TdxGPGlyphRun& run) override;
  // An object of a knockout group at the device position: where it has shape
  // it replaces what lies below instead of covering it. `shape` is the object
  // drawn alone (its shape is its opacity over `opacity`, the constant alpha
  // it was drawn with, 0..1); `result` the object composited over the
  // group's backdrop (`backdrop`, or transparent when null), all of one size.
  // The layers are clipped already; the canvas's clip and transform are not used.
  void KnockOutLayer(const TdxGPBitmap& result, const TdxGPBitmap* backdrop,
                     const TdxGPBitmap& shape, int x, int y, float opacity);

 private:
  // A run in one colour, anti-aliased, at a size whose masks are cached:
  // composited straight from the shared masks. False when the run is not
  // such a run (Cairo draws it then).
  bool FillGlyphMasks(const TdxGPBrush& brush, const TdxGPGlyphRun& run);

  TdxGPBitmap& FBitmap;
};
