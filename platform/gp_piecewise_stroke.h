#pragma once

typedef struct _cairo cairo_t;

// Cairo strokes a path whole: the edges of its outline go through one scan
// conversion, whose cost grows with the crossings among them, so a long
// self-crossing polyline costs far more than linear time. A long path drawn
// onto a raster is stroked instead in runs of segments, each run overlapping
// the next at the cut so that the join between them is kept; the runs
// together cover what the whole stroke covers. A cut lies at a vertex where
// the cap it makes adds nothing (butt caps, round caps with round joins),
// else inside a segment long enough to hide both caps. A dashed path is laid
// out in dashes first (the pattern running on across runs), each dash a
// figure of its own.
class TdxGPPiecewiseStroke {
 public:
  // Paths of more elements than this are stroked in runs of this many.
  static constexpr int RunLength = 512;
  // Strokes Cairo's current path (in device points, the pen's matrix set) and
  // clears it; false, having done nothing, when it is short or its stroke must
  // stay whole (vector output, an operator other than over, a dash pattern
  // far finer than the path).
  static bool TryStroke(cairo_t* cairo);
};
