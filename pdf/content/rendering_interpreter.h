#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "pdf/content/command_interpreter_base.h"
#include "pdf/content/polygon_clipper.h"
#include "platform/gp_canvas.h"

class TdxPDFType3Font;

// The export parameters of drawing: where on which bitmap the page goes.
class TdxPDFRenderParameters : public TdxPDFExportParameters {
 public:
  explicit TdxPDFRenderParameters(TdxPDFDocumentState* state = nullptr) { SetDocumentState(state); }
  // The bitmap drawn on; none for devices that are given a canvas later.
  TdxGPBitmap* Bitmap = nullptr;
  // The target rectangle on the bitmap; drawing stays inside it.
  TdxRect Rect;
  // The device position of the page's top-left corner.
  TdxPointF Position;
};

// The interpreter that draws: paths filled and stroked with brushes and
// pens on a canvas, clipped by W/W* as pixel regions, with the brush and
// clip stacks following q/Q. Text, images, shadings, patterns and soft
// masks plug in through the virtual operations of the base and of this
// class. One thread uses an interpreter.
class TdxPDFRenderingInterpreter : public TdxPDFCustomCommandInterpreter {
 public:
  TdxPDFRenderingInterpreter();
  ~TdxPDFRenderingInterpreter() override;

  TdxPDFRenderParameters* GetRenderParameters() const {
    return static_cast<TdxPDFRenderParameters*>(FParameters);
  }
  TdxGPCanvas* Graphics() const { return FGraphics; }
  // Draws on another canvas from here on (an off-screen device).
  void SetGraphics(TdxGPCanvas* canvas);
  // Runs the drawing on the canvas, or, under a soft mask or a blend mode
  // the canvas blends itself, on a layer over the device rectangle that is
  // then combined with the canvas.
  void PerformRendering(const TdxRectF& deviceRect, const std::function<void()>& procedure);

  // IdxPDFCommandInterpreter
  void FillPaths(bool useNonzeroWindingRule) override;
  void StrokePaths() override;
  void SaveGraphicsState() override;
  void RestoreGraphicsState() override;
  void SetNonStrokingColor(const TdxPDFColor& color) override;
  void SetStrokingColor(const TdxPDFColor& color) override;
  void SetGraphicsStateParameters(TdxPDFGraphicsStateParameters* parameters) override;
  // The image's unit square through the current matrix, from the decoded
  // raster the document keeps; an image mask paints the fill colour.
  void DrawImage(TdxPDFDocumentImage* image) override;
  void SetNonStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) override;
  void SetStrokingColorSpace(TdxPDFCustomColorSpace* colorSpace) override;
  void BeginText() override;
  // Glyphs shown in a clipping mode since BeginText join the clip here.
  void EndText() override;

 protected:
  // Draws the glyphs through the font's facade in the text rendering mode.
  void DrawString(const TdxPDFStringData& data) override;
  // Runs each glyph's procedure under the font matrix, the text space and
  // the pen; a font already being drawn is not drawn again.
  virtual void DrawType3String(const TdxPDFStringData& data);
  // Starts (or goes on with) the layer of glyphs shown with the current
  // fill alpha; false when they are drawn directly.
  bool BeginSemitransparentText();
  // Composites the pending glyph layer with its alpha; every other drawing
  // does this first, so that only glyphs share the layer.
  void FlushSemitransparentText() override;
  void BeginExport() override;
  void EndExport() override;
  void SetPageClippingRect(TdxPointF corner1, TdxPointF corner2) override;
  TdxPointF GetBoundsOffset() const override;
  int GetLockedStackDepth() const override { return FGraphicsStateStackLock; }
  void IntersectClip() override;

  virtual void InitializeCanvas();
  // The brush of a colour with an alpha (0..1); null draws nothing (a
  // pattern colour until pattern brushes exist).
  virtual std::shared_ptr<const TdxGPBrush> CreateBrush(const TdxPDFColor& color, double alpha);
  // Applies the current soft mask to a layer whose top-left device pixel is
  // the offset; nothing yet (soft masks come with images and forms).
  virtual void ApplySoftMask(TdxGPBitmap&, TdxPoint) {}
  // Pixel regions of the clip are built inside these device limits.
  TdxRect RegionLimits() const;
  void UpdateClip();
  void UpdateBrushes();

  const TdxGPBrush* StrokingBrush() const { return FStrokingBrush.get(); }
  const TdxGPBrush* NonStrokingBrush() const { return FNonStrokingBrush.get(); }

 private:
  struct TSavedState {
    std::shared_ptr<const TdxGPRegion> Clip;
    std::shared_ptr<const TdxGPBrush> Stroking;
    std::shared_ptr<const TdxGPBrush> NonStroking;
  };
  std::unique_ptr<TdxGPRegion> CreateClipRegion();
  TdxGPPen CreatePen() const;
  // Width, transform and dashes of the pen for the current state.
  bool UpdatePen(TdxGPPen& pen) const;
  // Anti-aliasing off for one current path of horizontal and vertical lines
  // under an axis-aligned matrix with smoothness 0.
  void UpdateSmoothingMode(bool filling);
  // The bitmap drawn for the image at the device size, or null for nothing.
  std::unique_ptr<TdxGPBitmap> CreateImageBitmap(TdxPDFDocumentImage* image, TdxSize deviceSize);

  std::unique_ptr<TdxGPCanvas> FOwnCanvas;
  TdxGPCanvas* FGraphics = nullptr;
  TdxPDFPolygonClipper FBoundingBoxClipper{TdxPDFRectangle()};
  std::unique_ptr<TdxGPRegion> FInitialClipRegion;
  std::shared_ptr<const TdxGPRegion> FCurrentClipRegion;
  std::shared_ptr<const TdxGPBrush> FStrokingBrush;
  std::shared_ptr<const TdxGPBrush> FNonStrokingBrush;
  std::vector<TSavedState> FSavedStates;
  std::map<TdxAlphaColor, std::shared_ptr<const TdxGPBrush>> FSolidBrushCache;
  // The glyph outlines of the clipping modes in this text object; null when none.
  std::unique_ptr<TdxGPRegion> FTextClip;
  // The pending semi-transparent text: its layer, the canvas it goes to and
  // its alpha.
  std::unique_ptr<TdxGPBitmap> FTextLayer;
  std::unique_ptr<TdxGPCanvas> FTextLayerCanvas;
  TdxGPCanvas* FTextLayerTarget = nullptr;
  uint8_t FTextLayerAlpha = 255;
  // The Type 3 fonts whose glyphs are being drawn, outermost first.
  std::vector<const TdxPDFType3Font*> FType3Fonts;
  // A glyph that declared its box (d1) is drawing: it sets no colours.
  bool FUncoloredGlyph = false;
};

// The renderer that paints the page on white first: what page export, the
// viewer and printing use.
class TdxPDFGraphicsDevice : public TdxPDFRenderingInterpreter {
 public:
  void ExecuteContent(TdxPDFCommandList* commands) override;

 protected:
  virtual void FillBackground();
};
