#pragma once

#include <cstddef>
#include <span>

#include "platform/color.h"
#include "platform/geometry.h"

class TdxGPBitmap;
class TdxGPRegion;

// Fills a small convex polygon (device pixels) with a solid colour straight
// into a bitmap, through a clip region (null: none), anti-aliased by exact
// area coverage or, without anti-aliasing, by pixel centres. Cairo's set-up
// for one fill or stroke costs microseconds, which dominated pages of many
// thousands of tiny strokes.
class TdxGPConvexFill {
 public:
  // Polygons whose bounding box holds more pixels go through Cairo: the
  // coverage is worked out over the whole box.
  static constexpr int MaxBoxPixels = 16384;
  static constexpr size_t MaxPoints = 520;

  // False, having drawn nothing, when a point lies beyond the canvas
  // path's MaxDeviceCoordinate (or is not finite), the polygon has fewer
  // than three points or more than MaxPoints, or a box beyond MaxBoxPixels.
  static bool Fill(TdxGPBitmap& bitmap, const TdxGPRegion* clip, std::span<const TdxPointF> polygon,
                   TdxAlphaColor color, bool antialias);
};
