/*
 * Turns a lone segment's stroke into an outline and fills it in the canvas's bitmap, giving up at
 * the first condition that fails.
 */
#include "platform/gp_segment_stroke.h"

#include <vector>

#include "platform/gp_canvas.h"
#include "platform/gp_convex_fill.h"

bool TdxGPSegmentStroke::TryDraw(TdxGPCanvas& canvas, const TdxGPPen& pen, const TdxGPPath& path) {
  TdxGPBitmap* bitmap = canvas.TargetBitmap();
  if (!bitmap || pen.Brush().Style() != gbsSolid) return false;
  TdxPointF p1, p2;
  if (!path.IsSingleLine(p1, p2)) return false;
  // Kept per thread so its storage can be reused between calls.
  thread_local std::vector<TdxPointF> outline;
  if (!pen.GetSegmentOutline(canvas.WorldTransform(), p1, p2, outline)) return false;
  // The cast relies on the style check above.
  TdxAlphaColor color = static_cast<const TdxGPSolidBrush&>(pen.Brush()).Color();
  return TdxGPConvexFill::Fill(*bitmap, canvas.ClipRegion(), outline, color,
                               canvas.SmoothingMode());
}
