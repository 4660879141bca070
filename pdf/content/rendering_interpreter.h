#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/command_interpreter_base.h"
#include "pdf/content/layer_stack.h"
#include "pdf/content/page_image_uses.h"
#include "pdf/content/pattern_painter.h"
#include "pdf/content/polygon_clipper.h"
#include "pdf/content/render_parameters.h"
#include "pdf/content/text_painter.h"
#include "pdf/document/resources/soft_mask.h"
#include "platform/gp_bitmap_canvas.h"

class TdxPDFDocumentImageDataStorage;
class TdxPDFFontData;
class TdxPDFShadingPattern;
class TdxPDFTilingPattern;

// The interpreter that draws: it translates commands into drawing on a
// canvas. It keeps the clip (W/W* as pixel regions) and the brush stacks
// that follow q/Q, fills and strokes paths, runs Type 3 glyphs and draws
// forms and soft masks off screen through devices of its own; its
// collaborators do the rest: the layer stack owns the canvases drawn on,
// the layers of soft-masked, blended and knocked-out objects and of
// semi-transparent text, and the knockout group; the painters draw images
// (from the cache's rows), text of font programs, and shadings and
// patterns, with the renderer's canvas and state. One thread uses an
// interpreter.
class TdxPDFRenderingInterpreter : public TdxPDFCustomCommandInterpreter {
  // The painters work with the renderer's state.
  friend class TdxPDFImagePainter;
  friend class TdxPDFPatternPainter;
  friend class TdxPDFTextPainter;

 public:
  TdxPDFRenderingInterpreter();
  ~TdxPDFRenderingInterpreter() override;

  TdxPDFRenderParameters* GetRenderParameters() const {
    return static_cast<TdxPDFRenderParameters*>(FParameters);
  }
  TdxGPCanvas* Graphics() const { return FLayers.Canvas(); }
  // Draws on another canvas from here on (an off-screen device).
  void SetGraphics(TdxGPCanvas* canvas);
  // Runs the drawing on the canvas, or, under a soft mask or a blend mode
  // the canvas blends itself, or inside a knockout group, on a layer over
  // the device rectangle that is then combined with the canvas. A stroke
  // (stroking) takes its shape through the stroking alpha, anything else
  // through the fill alpha.
  void PerformRendering(const TdxRectF& deviceRect, const std::function<void()>& procedure,
                        bool stroking = false);

  // Off-screen drawing (forms, soft-mask groups, pattern cells): a new device
  // of this export (CreateOffscreenDevice; it shares the drawing stack and the
  // budgets, so what is being drawn here cannot be entered again there) draws
  // on a transparent bitmap of the size. The device's user space starts as the
  // bitmap's pixels with y up (origin at the bottom-left corner), then the
  // matrix maps into it (GetLayerMatrix gives the one that keeps this device's
  // current user space on the same pixels). Its graphics state is a copy of
  // the initial state with the soft mask, alphas and blend mode reset (a
  // group's start), or a fresh one without. `draw` runs between the device's
  // BeginExport and EndExport, e.g. `device.DrawFormContent(form)`. Null when
  // cancelled or when the size is empty or beyond TdxPDFContentLimits::MaxBitmapPixels.
  std::unique_ptr<TdxGPBitmap> RenderToBitmap(
      TdxSize size, const TdxPDFTransformationMatrix& matrix,
      const std::function<void(TdxPDFRenderingInterpreter& device)>& draw,
      const TdxPDFGraphicsState* initialState = nullptr);
  // The matrix from a user space under the matrix `ctm` to the pixels (y up)
  // of an off-screen bitmap over the device area.
  TdxPDFTransformationMatrix GetLayerMatrix(const TdxPDFTransformationMatrix& ctm,
                                            const TdxRect& area) const;
  // The whole device pixels the rectangle covers under the matrix, trimmed to
  // the canvas and its clip; empty (Right <= Left) when nothing can show.
  TdxRect GetDeviceArea(const TdxPDFTransformationMatrix& matrix, const TdxPDFRectangle& rect,
                        bool trimToClip = true) const;
  // Draws a layer whose top-left is the device pixel onto the canvas, through
  // the current soft mask and blend mode, with the alpha. Inside a knockout
  // group the layer replaces what lies below within its shape: its opacity
  // over `shapeOpacity`, the constant alpha it was drawn with, or the opacity
  // of `shape` (of the layer's size) when given.
  void CompositeLayer(TdxGPBitmap& layer, TdxPoint offset, double alpha = 1,
                      double shapeOpacity = 1, const TdxGPBitmap* shape = nullptr);

  // IdxPDFCommandInterpreter
  // On screen a transparency group is drawn off screen, over the device
  // pixels of its box, then composited with the fill alpha, soft mask and
  // blend mode. Plain forms, and every form when printing, stay vectors.
  void DrawForm(TdxPDFXForm* form) override;
  // Whether the form is a group whose drawing as one differs from drawing its
  // objects one by one here: isolated, inside a knockout group, or under a soft mask, a
  // supported blend mode or a fill alpha below 1.
  bool IsDrawnAsGroup(TdxPDFXForm* form) const;
  // A knockout group that is not isolated and shows as its objects drawn one
  // by one: drawn on the canvas, each object over the pixels the group
  // started from, within the device area.
  void DrawKnockoutGroupInPlace(TdxPDFXForm* form, const TdxRect& area);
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
  // "sh": the shading over the clip (and its bounding box), transparent
  // where it does not reach.
  void DrawShading(TdxPDFCustomShading* shading) override;

 protected:
  // Type 3 glyphs run here; the text painter draws the glyphs of programs.
  void DrawString(const TdxPDFStringData& data) override;
  // Runs each glyph's procedure under the font matrix, the text space and
  // the pen; a font already being drawn is not drawn again.
  virtual void DrawType3String(const TdxPDFStringData& data);
  // Starts (or goes on with) the layer of glyphs shown with the current
  // fill alpha; null when they are drawn directly.
  TdxGPCanvas* BeginSemitransparentText();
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
  // The device that draws off screen for this one.
  virtual std::unique_ptr<TdxPDFRenderingInterpreter> CreateOffscreenDevice();
  using TSoftMaskPlane = TdxPDFLayerStack::TMask;
  // The brush of a colour with an alpha (0..1); null draws nothing, and
  // for a pattern colour, whose brush is made when it paints (GetPaintBrush).
  virtual std::shared_ptr<const TdxGPBrush> CreateBrush(const TdxPDFColor& color, double alpha);
  // The brush that paints the fill (or stroke) colour over the device
  // bounds: the solid brush, or the pattern's brush made for them (a
  // shading rendered over the bounds cut to the clip, a tiling pattern's
  // tile anchored to the pattern space). Null paints nothing.
  std::shared_ptr<const TdxGPBrush> GetPaintBrush(bool stroking, const TdxRectF& bounds);
  // The current soft mask over the canvas: its group drawn off screen through
  // the soft-mask matrix, over a black (or /BC) backdrop for luminosity,
  // through its transfer function. Built once per mask, soft-mask matrix and
  // canvas, however many objects it masks. Null when it cannot be drawn
  // (then nothing is masked).
  std::shared_ptr<const TSoftMaskPlane> GetSoftMaskPlane();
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
  // The current paths, filled by a Type 3 glyph of a clipping mode, join the text clip.
  void AddGlyphClip(bool useNonzeroWindingRule);
  TdxGPPen CreatePen() const;
  TdxGPPen CreatePen(const TdxGPBrush& brush) const;
  // Width, transform and dashes of the pen for the current state.
  bool UpdatePen(TdxGPPen& pen) const;
  // Anti-aliasing off for one current path of horizontal and vertical lines
  // under an axis-aligned matrix with smoothness 0.
  void UpdateSmoothingMode(bool filling);

  // The canvases drawn on, the open layers and the knockout group.
  TdxPDFLayerStack FLayers;
  TdxPDFPolygonClipper FBoundingBoxClipper{TdxPDFRectangle()};
  std::unique_ptr<TdxGPRegion> FInitialClipRegion;
  std::shared_ptr<const TdxGPRegion> FCurrentClipRegion;
  std::shared_ptr<const TdxGPBrush> FStrokingBrush;
  std::shared_ptr<const TdxGPBrush> FNonStrokingBrush;
  std::vector<TSavedState> FSavedStates;
  std::map<TdxAlphaColor, std::shared_ptr<const TdxGPBrush>> FSolidBrushCache;
  struct TSoftMaskEntry {
    RefPtr<TdxPDFCustomSoftMask> Mask;
    TdxPDFTransformationMatrix Matrix;
    const TdxGPCanvas* Target = nullptr;
    std::shared_ptr<const TSoftMaskPlane> Plane;
  };
  std::shared_ptr<const TSoftMaskPlane> CreateSoftMaskPlane(
      TdxPDFCustomSoftMask* mask, const TdxPDFTransformationMatrix& matrix);
  std::vector<TSoftMaskEntry> FSoftMaskCache;
  // A page drawn once (the document's images in single pass): the uses of
  // each image left, so that its raster goes after the last. An off-screen
  // device counts down its caller's.
  TdxPDFPageImageUses FOwnImageUses;
  TdxPDFPageImageUses* FImageUses = &FOwnImageUses;
  TdxPDFDocumentImageDataStorage* FDrawnOnceImages = nullptr;
  // Text of fonts with programs.
  TdxPDFTextPainter FTextPainter{*this};
  // The glyph outlines of the clipping modes in this text object; null when none.
  std::unique_ptr<TdxGPRegion> FTextClip;
  // Shadings and the brushes of pattern colours.
  TdxPDFPatternPainter FPatternPainter{*this};
  // A glyph that declared its box (d1) is drawing: it sets no colours.
  bool FUncoloredGlyph = false;
  // This device, and those it makes, draw the shape of what they draw only:
  // every alpha 1, no soft mask, no blend mode (a group's shape in a
  // knockout group).
  bool FShapeOnly = false;
  // Type 3 glyphs of a clipping mode are drawing: their fills and strokes
  // join FTextClip, and in the clip-only mode they paint nothing.
  bool FCollectingGlyphClip = false;
  bool FGlyphClipOnly = false;
};

// The renderer that paints the page on white first: what page export, the
// viewer and printing use.
class TdxPDFGraphicsDevice : public TdxPDFRenderingInterpreter {
 public:
  // backgroundFilled: the bitmap arrives white already, so the first
  // background fill has nothing to do.
  explicit TdxPDFGraphicsDevice(bool backgroundFilled = false)
      : FBackgroundFilled(backgroundFilled) {}
  void ExecuteContent(TdxPDFCommandList* commands) override;

 protected:
  virtual void FillBackground();

 private:
  bool FBackgroundFilled;
};
