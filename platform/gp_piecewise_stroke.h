#pragma once

typedef struct _cairo cairo_t;

// Cairo strokes a path whole: the edges of its outline go through one scan
// conversion, whose cost grows with the crossings among them, so a long
// self-crossing polyline costs far more than linear time. A long path drawn
// with an opaque solid pen is stroked instead in runs of segments, each run
// overlapping the next at the cut so that the join between them is kept;
// the runs together cover what the whole stroke covers.
class TdxGPPiecewiseStroke {
 public:
  // Paths of more elements than this are stroked in runs of this many.
  static constexpr int RunLength = 512;
  // Strokes Cairo's current path (in device points, the pen's matrix set) and
  // clears it; false, having done nothing, when it is short or its stroke must
  // stay whole (vector output, a dash, a translucent or patterned source,
  // caps that would show at the cuts).
  static bool TryStroke(cairo_t* cairo);
};
