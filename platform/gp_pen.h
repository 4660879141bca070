#pragma once

#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/gp_brush.h"

enum TdxGPLineCap { glcFlat, glcSquare, glcRound };
enum TdxGPDashCap { gdcFlat, gdcRound };
enum TdxGPLineJoin { gljMiter, gljBevel, gljRound, gljMiterClipped };

// A pen: its brush, width, caps, join and dashes. Dash lengths and the dash
// offset are in multiples of width × dash scale, so a pattern keeps its
// proportions at any width. The pen's own transform (linear) shapes it: a
// pen of width 1 under a scale of 4 in x and 1 in y draws vertical lines
// four units wide and horizontal ones one unit wide, and its dashes and caps
// stretch the same way. Width and dashes are in canvas units before the
// pen's transform; the canvas's world transform applies to the pen too.
class TdxGPPen {
 public:
  TdxGPPen(const TdxGPBrush& brush, float width) : FBrush(brush.Clone()), FWidth(width) {}
  TdxGPPen(const TdxGPPen& other);

  const TdxGPBrush& Brush() const { return *FBrush; }
  float Width() const { return FWidth; }
  void SetWidth(float value) { FWidth = value; }
  TdxGPLineCap StartCap() const { return FStartCap; }
  TdxGPLineCap EndCap() const { return FEndCap; }
  void SetStartCap(TdxGPLineCap cap) { FStartCap = cap; }
  void SetEndCap(TdxGPLineCap cap) { FEndCap = cap; }
  TdxGPDashCap DashCap() const { return FDashCap; }
  void SetDashCap(TdxGPDashCap cap) { FDashCap = cap; }
  TdxGPLineJoin LineJoin() const { return FLineJoin; }
  void SetLineJoin(TdxGPLineJoin join) { FLineJoin = join; }
  float MiterLimit() const { return FMiterLimit; }
  void SetMiterLimit(float value) { FMiterLimit = value; }
  // An empty pattern draws solid.
  const std::vector<float>& DashPattern() const { return FDashPattern; }
  void SetDashPattern(std::vector<float> pattern) { FDashPattern = std::move(pattern); }
  float DashOffset() const { return FDashOffset; }
  void SetDashOffset(float value) { FDashOffset = value; }
  float DashScale() const { return FDashScale; }
  void SetDashScale(float value) { FDashScale = value; }
  const TdxGPMatrix& Transform() const { return FTransform; }
  // Only the linear part counts.
  void SetTransform(const TdxGPMatrix& matrix) {
    FTransform = matrix;
    FTransform.Dx = FTransform.Dy = 0;
  }
  // How far, at most, the pen reaches from the path's points in device
  // units under the world transform (half-width, miters and caps counted).
  double Reach(const TdxGPMatrix& worldTransform) const;

  // Sets the pen's stroke attributes and source on Cairo, for Cairo's
  // current path (in device points): a pen so wide that its round pieces
  // would take many thousands of vertices gets a coarser tolerance, and
  // dashes whose stroking would pass a budget of edges draw solid.
  // False when the pen's shape is singular: nothing can be drawn.
  bool Apply(cairo_t* cairo, const TdxGPMatrix& worldTransform) const;

  // The device outline, a convex polygon, of the straight segment between
  // two canvas points drawn with this pen as Apply sets it up (round caps
  // to the tolerance Cairo uses). False when that is not a polygon of its
  // own: dashes, a segment of no length, a singular or huge shape.
  bool GetSegmentOutline(const TdxGPMatrix& worldTransform, TdxPointF p1, TdxPointF p2,
                         std::vector<TdxPointF>& outline) const;

 private:
  std::unique_ptr<TdxGPBrush> FBrush;
  float FWidth;
  TdxGPLineCap FStartCap = glcFlat;
  TdxGPLineCap FEndCap = glcFlat;
  TdxGPDashCap FDashCap = gdcFlat;
  TdxGPLineJoin FLineJoin = gljMiter;
  float FMiterLimit = 10;
  std::vector<float> FDashPattern;
  float FDashOffset = 0;
  float FDashScale = 1;
  TdxGPMatrix FTransform;
};
