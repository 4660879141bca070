/*
 * Writes straight into the bitmap's premultiplied pixels for solid anti-aliased text and for
 * knockout layers, beside the base canvas's Cairo drawing on the same surface. FillGlyphs tries
 * FillGlyphMasks first and hands the run to DrawGlyphs when that returns false. Both pixel writers
 * keep one order: cut the work to the bitmap's edges, Flush so that pending Cairo drawing is in
 * memory, write, then MarkDirty so that Cairo takes up the change.
 */
#include "platform/gp_bitmap_canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/glyph_mask_cache.h"
#include "platform/gp_premultiplied.h"

// The base draws through the surface and this class through a reference to the same bitmap, so the
// bitmap has to outlive the canvas.
TdxGPBitmapCanvas::TdxGPBitmapCanvas(TdxGPBitmap& bitmap)
    : TdxGPCanvas(bitmap.Surface(), bitmap.Width(), bitmap.Height()), FBitmap(bitmap) {}

void TdxGPBitmapCanvas::KnockOutLayer(const TdxGPBitmap& result, const TdxGPBitmap* backdrop,
                                      const TdxGPBitmap& shape, int x, int y, float opacity) {
  // The negated test also turns away a NaN opacity, so toShape below divides by a positive number.
  // Equal sizes let one pair of offsets index all the layers.
  if (!(opacity > 0) || result.Width() != shape.Width() || result.Height() != shape.Height() ||
      (backdrop && (backdrop->Width() != shape.Width() || backdrop->Height() != shape.Height())))
    return;
  // The part of the layer that lies on the bitmap: with x = -3 and a width of 10 the columns run
  // from 0 up to 7, and column - x starts at the layer's pixel 3. The ends are added in 64 bits
  // because x plus the width could overflow an int.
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
  // Turns an alpha byte into a shape from 0 to 1: at opacity 0.5 an alpha of 64 gives 64 / 127.5 =
  // 0.50, while 128 gives slightly more than 1 and is cut to 1 below.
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
          // With result 100, below 200, backdrop 50 and keep 0.5 a channel becomes 100 + 0.5 * 150
          // = 175. The sum can leave 0..255, so it is clamped before the shift, or it would spill
          // into the next channel.
          float value = float((r >> shift) & 0xFF) +
                        keep * (float((q >> shift) & 0xFF) - float((b >> shift) & 0xFF));
          pixel |= static_cast<uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)) << shift;
        }
      }
      // Premultiplied colour never exceeds its alpha.
      uint32_t a = pixel >> 24;
      // The channels are rounded and clamped separately, so a colour byte can come out above the
      // alpha; it is lowered to it.
      for (int shift = 0; shift < 24; shift += 8)
        if (((pixel >> shift) & 0xFF) > a) pixel = (pixel & ~(0xFFu << shift)) | (a << shift);
      out[column] = pixel;
    }
  }
  FBitmap.MarkDirty();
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

// Each return of false comes before the first pixel is written, so Cairo can draw the whole run
// without blending a glyph twice. True means the run is dealt with, even if nothing of it was
// visible.
bool TdxGPBitmapCanvas::FillGlyphMasks(const TdxGPBrush& brush, const TdxGPGlyphRun& run) {
  const auto* solid = dynamic_cast<const TdxGPSolidBrush*>(&brush);
  if (!solid || !SmoothingMode()) return false;
  std::optional<TdxGPMatrix> font = run.GetDeviceFontMatrix(WorldTransform());
  if (!font) return true;
  double emPixels = TdxGPGlyphRun::EmPixels(*font);
  if (emPixels < kMinMaskGlyphPixels || emPixels > MaxCachedGlyphPixels) return false;

  // Whole-pixel origins, as Cairo places its cached glyphs.
  struct TPlaced {
    int X, Y;
  };
  std::vector<TPlaced> placed;
  std::vector<uint32_t> indices;
  placed.reserve(run.Glyphs.size());
  indices.reserve(run.Glyphs.size());
  for (const TdxGPGlyphRun::TGlyph& glyph : run.Glyphs) {
    TdxPointF p = WorldTransform().Transform(glyph.Origin);
    // Negated so that NaN is skipped too; the casts to int below need a finite value in range.
    // Origin and index are left out together, which keeps placed[i] and masks[i] on the same
    // glyph.
    if (!(std::fabs(p.X) <= TdxGPPath::MaxDeviceCoordinate) ||
        !(std::fabs(p.Y) <= TdxGPPath::MaxDeviceCoordinate))
      continue;
    // Halves round up on both sides of zero: 10.5 gives 11 and -1.5 gives -1.
    placed.push_back(
        {static_cast<int>(std::floor(p.X + 0.5)), static_cast<int>(std::floor(p.Y + 0.5))});
    indices.push_back(glyph.Index);
  }
  if (indices.empty()) return true;
  // The translation is left out, as placed holds the positions; a glyph repeated elsewhere asks
  // for the same mask.
  double matrix[4] = {font->M11, font->M12, font->M21, font->M22};
  std::vector<TdxGPGlyphMaskCache::TMask> masks =
      TdxGPGlyphMaskCache::Instance().Get(*run.Face, matrix, indices);
  for (const auto& mask : masks)
    if (mask->TooLarge) return false;

  // The run's pixels, and the clip's rectangles over them.
  int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  // If all masks are empty, the bounds keep their inverted start values and the test left >= right
  // below ends the run.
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
  // The loops below limit their writes by these rectangles alone, so they must lie within the
  // area, which is already cut to the bitmap. They must not overlap either, or a translucent
  // colour would be blended twice.
  std::vector<TdxRect> rects = ClipRegion() ? ClipRegion()->GetRects(area) : std::vector{area};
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
    // Clamped to the visible area, so the addresses hinted stay inside the bitmap's rows. Only the
    // first and last pixel of a row are hinted.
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
    // Glyphs 0 and 1 were hinted before the loop, so each glyph is hinted once; past the end the
    // call returns at once.
    prefetch(i + 2);
    const TdxFTFace::TGlyphMask& mask = *masks[i];
    if (mask.Width == 0) continue;
    int64_t x0 = int64_t{placed[i].X} + mask.Left, y0 = int64_t{placed[i].Y} + mask.Top;
    for (const TdxRect& r : rects) {
      // A glyph 8 wide at x0 = 10 under a rectangle from 12 to 15 gives cl = 12 and cr = 15: three
      // pixels, read from the third coverage byte on.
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

void TdxGPBitmapCanvas::FillGlyphs(const TdxGPBrush& brush, const TdxGPGlyphRun& run) {
  if (!FillGlyphMasks(brush, run)) DrawGlyphs(brush, run, false);
}
