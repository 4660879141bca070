#pragma once

#include <memory>
#include <vector>

#include "platform/gp_bitmap_canvas.h"

// The canvases one renderer draws on and the state that spans its objects:
// the target (a bitmap, or a canvas it is given), the layers opened over it
// (an object drawn under a soft mask, a blend mode or in a knockout group;
// the pending glyphs of semi-transparent text), the knockout group being
// drawn, and the compositing of layers, through their soft masks, onto the
// canvas below. Begin and end come in pairs; the current canvas is the
// innermost open layer's, else the target's.
class TdxPDFLayerStack {
 public:
  TdxPDFLayerStack();
  ~TdxPDFLayerStack();
  TdxPDFLayerStack(const TdxPDFLayerStack&) = delete;
  TdxPDFLayerStack& operator=(const TdxPDFLayerStack&) = delete;

  TdxGPCanvas* Canvas() const { return FCanvas; }
  // Draws on the bitmap, through a canvas of its own, from now on; null
  // draws nowhere.
  void SetTarget(TdxGPBitmap* bitmap);
  // Draws on the canvas from now on.
  void SetTarget(TdxGPCanvas* canvas);

  // A soft mask over device pixels: the values (0 hides, 255 shows) of its
  // area, row by row, and one value for every pixel outside it.
  struct TMask {
    TdxRect Area;
    TBytes Values;
    uint8_t Outside = 0;
  };

  // An object's layer: a transparent bitmap over the device area (of the
  // current canvas, nonempty), drawn with the current canvas's transform,
  // clip and modes, current until EndLayer.
  void BeginLayer(const TdxRect& area);
  // The innermost layer; the canvas it covered is current again.
  std::unique_ptr<TdxGPBitmap> EndLayer();

  // Objects drawn from BeginKnockoutGroup to EndKnockoutGroup are those of a
  // knockout group: each replaces, within its shape, what the objects before
  // it drew. Drawn off screen the group starts transparent; drawn in place
  // (a group that is not isolated) over the current canvas's pixels in the
  // area, which are its initial backdrop. Groups nest; the end restores the
  // enclosing one.
  void BeginKnockoutGroup();
  void BeginKnockoutGroup(const TdxRect& area);
  void EndKnockoutGroup();
  bool IsKnockout() const { return FKnockout.Active; }
  // Whether objects of the knockout group can knock out here (on pixels).
  bool CanKnockOut() const;
  // An object of the knockout group, drawn on the layer whose top-left is the
  // device offset: composited over the group's backdrop through the blend
  // mode and alpha, it replaces what lies below within its shape (that of
  // `shape` when given, else the layer's opacity over `shapeOpacity`), cut
  // to the current clip.
  void KnockOut(const TdxGPBitmap& layer, TdxPoint offset, TdxGPBlendMode mode, float alpha,
                float shapeOpacity, const TdxGPBitmap* shape);
  // A layer whose top-left is the device offset, masked by the soft mask
  // when one is given, composited onto the current canvas through the blend
  // mode and alpha (within a knockout group, knocked out as above).
  void Composite(TdxGPBitmap& layer, TdxPoint offset, TdxGPBlendMode mode, float alpha,
                 float shapeOpacity, const TdxGPBitmap* shape, const TMask* mask);

  // The layer of semi-transparent glyphs: the current canvas's size, drawn
  // with its transform and smoothing, composited onto it in one step with
  // the alpha by FlushTextLayer. Null when none is pending (BeginTextLayer
  // wants none), when the canvas has no pixels or is too large.
  TdxGPBitmapCanvas* BeginTextLayer(uint8_t alpha);
  // The pending layer when it is for the current canvas and the alpha.
  TdxGPBitmapCanvas* TextLayer(uint8_t alpha) const;
  bool HasTextLayer() const { return FTextLayer != nullptr; }
  // Composites the pending glyphs (unless `draw` is false) and drops them.
  void FlushTextLayer(bool draw);

 private:
  struct TLayer {
    std::unique_ptr<TdxGPBitmap> Bitmap;
    std::unique_ptr<TdxGPBitmapCanvas> Canvas;
    TdxGPCanvas* Below = nullptr;
  };
  struct TKnockout {
    bool Active = false;
    // In place: the canvas's pixels under the group from the device origin.
    std::unique_ptr<TdxGPBitmap> Backdrop;
    TdxPoint Origin;
  };

  std::unique_ptr<TdxGPBitmapCanvas> FOwnCanvas;
  TdxGPCanvas* FTarget = nullptr;
  TdxGPCanvas* FCanvas = nullptr;
  std::vector<TLayer> FLayers;
  TKnockout FKnockout;
  std::vector<TKnockout> FEnclosingKnockouts;
  std::unique_ptr<TdxGPBitmap> FTextLayer;
  std::unique_ptr<TdxGPBitmapCanvas> FTextLayerCanvas;
  TdxGPCanvas* FTextLayerTarget = nullptr;
  uint8_t FTextLayerAlpha = 255;
};
