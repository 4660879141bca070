/*
 * Turns brushes into Cairo sources: a solid brush sets its colour, a texture brush a surface
 * pattern with its wrap mode and matrix. Apply sets a source in every case, so a fill never picks
 * up the one left by an earlier brush.
 */
#include "platform/gp_brush.h"

#include <cairo.h>

#include "platform/gp_bitmap.h"

std::unique_ptr<TdxGPBrush> TdxGPSolidBrush::Clone() const {
  return std::make_unique<TdxGPSolidBrush>(FColor);
}

void TdxGPSolidBrush::Apply(cairo_t* cairo, const TdxGPMatrix&) const {
  cairo_set_source_rgba(cairo, dxGetRed(FColor) / 255.0, dxGetGreen(FColor) / 255.0,
                        dxGetBlue(FColor) / 255.0, dxGetAlpha(FColor) / 255.0);
}

TdxGPTextureBrush::TdxGPTextureBrush(std::shared_ptr<const TdxGPBitmap> bitmap, TdxGPWrapMode mode)
    : FBitmap(std::move(bitmap)), FMode(mode) {}

std::unique_ptr<TdxGPBrush> TdxGPTextureBrush::Clone() const {
  auto copy = std::make_unique<TdxGPTextureBrush>(FBitmap, FMode);
  // The constructor does not take the transform, so it is copied here; the bitmap itself is
  // shared.
  copy->FTransform = FTransform;
  return copy;
}

void TdxGPTextureBrush::Apply(cairo_t* cairo, const TdxGPMatrix& worldTransform) const {
  if (!FBitmap) {
    cairo_set_source_rgba(cairo, 0, 0, 0, 0);
    return;
  }
  FBitmap->Flush();
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(FBitmap->Surface());
  switch (FMode) {
    case gwmTile:
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      break;
    // Every other tile mirrored in x and y.
    case gwmTileFlipXY:
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT);
      break;
    case gwmClamp:
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
      break;
  }
  // Pattern space is bitmap pixels; Cairo wants device → pattern.
  TdxGPMatrix m = worldTransform.Multiply(FTransform);
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, m.M11, m.M12, m.M21, m.M22, m.Dx, m.Dy);
  // A transform that flattens the plane, such as a zero scale, has no inverse; the source is then
  // transparent.
  if (cairo_matrix_invert(&matrix) == CAIRO_STATUS_SUCCESS) {
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cairo, pattern);
  } else {
    cairo_set_source_rgba(cairo, 0, 0, 0, 0);
  }
  // Cairo holds its own reference once the pattern is the source; this drops ours.
  cairo_pattern_destroy(pattern);
}
