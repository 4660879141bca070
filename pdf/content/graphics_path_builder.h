#pragma once

#include <memory>

#include "pdf/content/graphics_path.h"
#include "platform/gp_path.h"
#include "platform/gp_region.h"

class TdxPDFCustomCommandInterpreter;

// A fill in device pixels: the path to fill and, apart, the pieces that
// enclose no area (a line drawn there and back, a lone segment), which are
// drawn one pixel wide so that they still show.
struct TdxPDFFillPathInfo {
  TdxGPPath GraphicsPath;
  std::unique_ptr<TdxGPPath> StrokePath;
};

// Turns paths already through the current matrix into canvas paths and
// clip regions in device pixels, with the interpreter's device mapping.
class TdxPDFGraphicsPathBuilder {
 public:
  explicit TdxPDFGraphicsPathBuilder(const TdxPDFCustomCommandInterpreter& interpreter);

  std::unique_ptr<TdxPDFFillPathInfo> CreateFillPath(const TdxPDFGraphicsPaths& paths);
  // The outline a pen strokes; open ends grow by the extension along the line.
  TdxGPPath CreatePath(const TdxPDFGraphicsPath& path, float extension);
  // A device rectangle at least one pixel each way for a rectangular path
  // when rectangles may be used; else the null rectangle.
  TdxRectF CreateRectangle(const TdxPDFGraphicsPath& path) const;

  TdxPointF ToDevice(TdxPointF p) const;

 private:
  void AppendPath(TdxGPPath& target, const TdxPDFGraphicsPath& path, TdxGPPath* strokes);

  const TdxPDFCustomCommandInterpreter& FInterpreter;
  bool FUseRectangularGraphicsPath;
};
