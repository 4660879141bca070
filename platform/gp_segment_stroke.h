#pragma once

class TdxGPCanvas;
class TdxGPPen;
class TdxGPPath;

// A path of one open straight segment drawn with a solid pen is a small
// convex outline filled straight into the canvas's bitmap, without Cairo's
// per-stroke set-up (pages of charts hold tens of thousands of them); a
// canvas without pixels strokes it as a path.
class TdxGPSegmentStroke {
 public:
  // False, having drawn nothing, when the path, the pen or the outline is
  // not of that kind: the caller strokes it through the canvas.
  static bool TryDraw(TdxGPCanvas& canvas, const TdxGPPen& pen, const TdxGPPath& path);
};
