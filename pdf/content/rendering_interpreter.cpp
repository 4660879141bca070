/*
 * Turns the fills, clips, colours and images of page content into drawing on the layer stack's
 * current canvas. BeginExport picks the target from the render parameters and keeps its starting
 * clip as a base; clip commands then build a separate region, and UpdateClip joins base, page
 * rectangle and region on the canvas. Solid brushes are kept in fields and renewed when a colour
 * or the state parameters change, while pattern brushes are made at paint time. A fill measures
 * its device bounds, gets its brush and goes through PerformRendering, which draws directly or on
 * a layer that is then composited. Save and restore must stay paired, because the clip and brushes
 * have a stack beside the base class's own.
 */
#include "pdf/content/rendering_interpreter.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/graphics_path_builder.h"
#include "pdf/content/image_painter.h"
#include "pdf/document/document_state.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/soft_mask.h"
#include "pdf/document/resources/xobject.h"
#include "platform/gdip_exception.h"
#include "platform/scope_exit.h"

namespace {

// Saturating, NaN-safe float to int.
int ToRenderingInt(double value) {
  // NaN passes through std::clamp unchanged, and casting it to int is undefined, so it is taken
  // out first. Everything else saturates: 3e9 gives 2147483647.
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

TdxPDFRenderingInterpreter::TdxPDFRenderingInterpreter() = default;
TdxPDFRenderingInterpreter::~TdxPDFRenderingInterpreter() = default;

TdxPointF TdxPDFRenderingInterpreter::GetBoundsOffset() const {
  TdxPDFRenderParameters* parameters = GetRenderParameters();
  return parameters ? parameters->Position : TdxPointF();
}

void TdxPDFRenderingInterpreter::InitializeCanvas() {
  if (!Graphics()) return;
  Graphics()->SetSmoothingMode(true);
  Graphics()->SetInterpolationMode(giHighQualityBicubic);
}

void TdxPDFRenderingInterpreter::SetGraphics(TdxGPCanvas* canvas) {
  if (canvas == Graphics()) return;
  // Pending glyphs belong to the old canvas, so they are composited before the target changes.
  FlushSemitransparentText();
  FLayers.SetTarget(canvas);
  // Cache entries identify their canvas by a plain pointer, so a new canvas at a reused address
  // could otherwise match an old mask.
  FSoftMaskCache.clear();
  InitializeCanvas();
  // Taken before UpdateClip, which overwrites the canvas clip; taken afterwards, the base would
  // already contain the page rectangle and the current clip.
  FInitialClipRegion = Graphics() ? Graphics()->GetClip() : nullptr;
  UpdateClip();
  UpdateBrushes();
}

void TdxPDFRenderingInterpreter::BeginExport() {
  TdxPDFRenderParameters* parameters = GetRenderParameters();
  // The cast picks the bitmap overload, as a bare nullptr would fit the canvas overload too. With
  // neither a bitmap nor a canvas in the parameters the target stays empty, and the drawing
  // methods return early.
  FLayers.SetTarget(static_cast<TdxGPBitmap*>(nullptr));
  FSoftMaskCache.clear();
  if (parameters && parameters->Bitmap)
    FLayers.SetTarget(parameters->Bitmap);
  else if (parameters && parameters->Canvas)
    FLayers.SetTarget(parameters->Canvas);
  // This rectangle becomes part of the base clip read back below, so each later UpdateClip stays
  // inside it.
  if (Graphics()) Graphics()->SetClip(*TdxGPRegion::CreateFromRect(parameters->Rect));
  InitializeCanvas();
  FInitialClipRegion = Graphics() ? Graphics()->GetClip() : nullptr;
  FPatternPainter.Reset();
  FTextPainter.Reset();
  FOwnImageUses.Clear();
  // The pointer may have been set to another device's counts, so it returns to this device's own
  // for a new export.
  FImageUses = &FOwnImageUses;
  FDrawnOnceImages = nullptr;
  TdxPDFDocumentState* state = parameters ? parameters->DocumentState() : nullptr;
  TdxPDFDocumentImageDataStorage* images = state ? state->ImageDataStorage() : nullptr;
  // Releasing a raster after its last use is only right if the page is drawn once and its uses are
  // known beforehand, hence both conditions.
  if (images && images->IsSinglePass() && PageCommands()) {
    // Without a count every raster stays to the page's end, as it would anyway.
    if (TdxPDFUtils::RunOptional([&] { FOwnImageUses.Count(PageCommands()); }))
      FDrawnOnceImages = images;
    else
      FOwnImageUses.Clear();
  }
  // The page rectangle and the graphics state belong to the base class, so the clip and brushes
  // are derived from them only after its own start.
  TdxPDFCustomCommandInterpreter::BeginExport();
  UpdateClip();
  UpdateBrushes();
}

void TdxPDFRenderingInterpreter::EndExport() {
  RestoreTextDeviceContext();
  // The page ends anyway; its canvas goes below.
  TdxPDFUtils::RunOptional([&] { FlushSemitransparentText(); });
  FLayers.SetTarget(static_cast<TdxGPBitmap*>(nullptr));
  FSoftMaskCache.clear();
  FOwnImageUses.Clear();
  FImageUses = &FOwnImageUses;
  // With no storage set, a later DrawImage releases nothing.
  FDrawnOnceImages = nullptr;
}

void TdxPDFRenderingInterpreter::SetPageClippingRect(TdxPointF corner1, TdxPointF corner2) {
  TdxPDFCustomCommandInterpreter::SetPageClippingRect(corner1, corner2);
  const TdxPDFTransformationMatrix& m = GraphicsState()->TransformMatrix();
  TdxRectF b = Bounds();
  // The corners go through the current matrix because CreateClipRegion hands this clipper paths
  // that are already in device coordinates.
  FBoundingBoxClipper.SetBounds(
      TdxPDFRectangle::Create(m.Transform({b.Left, b.Bottom}), m.Transform({b.Right, b.Top})));
}

// Clip

TdxRect TdxPDFRenderingInterpreter::RegionLimits() const {
  const TdxRectF& r = FPageClippingRect;
  // Sorting the edges allows for a rectangle with y reversed. One pixel of margin goes on each
  // side: 10.4 to 20.2 becomes 9 to 22.
  double left = std::floor(std::min(r.Left, r.Right)) - 1,
         right = std::ceil(std::max(r.Left, r.Right)) + 1;
  double top = std::floor(std::min(r.Top, r.Bottom)) - 1,
         bottom = std::ceil(std::max(r.Top, r.Bottom)) + 1;
  TdxRect limits{ToRenderingInt(left), ToRenderingInt(top), ToRenderingInt(right),
                 ToRenderingInt(bottom)};
  if (Graphics()) {
    // Nothing outside the bitmap is drawn anyway.
    limits.Left = std::max(limits.Left, 0);
    limits.Top = std::max(limits.Top, 0);
    limits.Right = std::min(limits.Right, Graphics()->Width());
    limits.Bottom = std::min(limits.Bottom, Graphics()->Height());
  }
  return limits;
}

// Rebuilds the canvas clip from its parts instead of narrowing the one in place, because a restore
// may have to widen it again.
void TdxPDFRenderingInterpreter::UpdateClip() {
  if (!Graphics()) return;
  TdxGPRegion region = FInitialClipRegion ? *FInitialClipRegion : TdxGPRegion();
  region.Intersect(*TdxGPRegion::CreateFromRect(FPageClippingRect));
  if (FCurrentClipRegion) region.Intersect(*FCurrentClipRegion);
  Graphics()->SetClip(region);
}

std::unique_ptr<TdxGPRegion> TdxPDFRenderingInterpreter::CreateClipRegion() {
  const TdxPDFTransformationMatrix& ctm = GraphicsState()->TransformMatrix();
  TdxPDFGraphicsPaths transformed = TdxPDFGraphicsPath::Transform(FPaths, ctm);
  // Cut to the page first: a clip far outside cannot reach the rasteriser.
  for (auto& path : transformed)
    if (auto clipped = FBoundingBoxClipper.Clip(*path)) path = std::move(clipped);
  TdxPDFGraphicsPathBuilder builder(*this);
  if (!transformed.empty()) {
    TdxRectF rect = builder.CreateRectangle(*transformed[0]);
    if (rect.Width() > 0 && rect.Height() > 0) {
      if (!FClipToWholePixels) return TdxGPRegion::CreateFromRect(rect);
      // Every pixel the box cuts; an edge within a hundredth of a pixel of a
      // pixel's edge is on it.
      constexpr double kSlack = 0.01;
      // With the slack, 9.995 to 20.005 gives pixels 10 to 20 rather than 9 to 21, while 10.3 to
      // 20.3 still grows to 10 to 21.
      return TdxGPRegion::CreateFromRect(
          TdxRect{ToRenderingInt(std::floor(std::min(rect.Left, rect.Right) + kSlack)),
                  ToRenderingInt(std::floor(std::min(rect.Top, rect.Bottom) + kSlack)),
                  ToRenderingInt(std::ceil(std::max(rect.Left, rect.Right) - kSlack)),
                  ToRenderingInt(std::ceil(std::max(rect.Top, rect.Bottom) - kSlack))});
    }
  }
  // A zero determinant flattens the path to a line or a point, which encloses nothing. An empty
  // region is returned rather than null, because callers take null as "leave the clip alone" and
  // an empty region as "hide everything".
  if (std::fabs(static_cast<double>(ctm.A()) * ctm.D() - static_cast<double>(ctm.B()) * ctm.C()) ==
      0)
    return TdxGPRegion::CreateEmpty();
  std::unique_ptr<TdxPDFFillPathInfo> info = builder.CreateFillPath(transformed);
  if (info->GraphicsPath.IsEmpty()) return TdxGPRegion::CreateEmpty();
  info->GraphicsPath.SetFillMode(FClipUseNonZeroWindingRule.value_or(true) ? gfmWinding
                                                                           : gfmAlternate);
  // The mask covers the path's own pixels only, not the whole page.
  TdxRect limits = RegionLimits();
  // The bounds can only shrink the limits: a path from 12.3 to 30.4 allows 11 to 33 at most. If no
  // bounds can be had, the page limits stand.
  if (std::optional<TdxRectF> bounds = info->GraphicsPath.GetBounds(TdxGPMatrix())) {
    // The margins added before the clamp: a bound at the int limit stays there.
    limits.Left = std::max(limits.Left, ToRenderingInt(std::floor(bounds->Left) - 1));
    limits.Top = std::max(limits.Top, ToRenderingInt(std::floor(bounds->Top) - 1));
    limits.Right = std::min(limits.Right, ToRenderingInt(std::ceil(bounds->Right) + 2));
    limits.Bottom = std::min(limits.Bottom, ToRenderingInt(std::ceil(bounds->Bottom) + 2));
  }
  auto region = TdxGPRegion::CreateFromPath(info->GraphicsPath, TdxGPMatrix(), limits);
  // Pieces the builder put in a separate stroke path are widened by a pen of width 1 and added,
  // matching how FillPaths draws them.
  if (info->StrokePath) {
    try {
      TdxGPPen pen(TdxGPSolidBrush(0xFF000000), 1);
      region->Union(*TdxGPRegion::CreateFromWidenedPath(*info->StrokePath, pen, limits));
    } catch (const EdxGdipException&) {
      // A degenerate piece that cannot be widened adds nothing.
    }
  }
  return region;
}

void TdxPDFRenderingInterpreter::AddGlyphClip(bool useNonzeroWindingRule) {
  std::unique_ptr<TdxGPRegion> region;
  {
    // CreateClipRegion reads the winding rule from the field, so the glyph's rule is set there for
    // one call. The old value is captured before the assignment and comes back even if building
    // the region throws.
    TdxScopeExit restore(
        [this, rule = FClipUseNonZeroWindingRule] { FClipUseNonZeroWindingRule = rule; });
    FClipUseNonZeroWindingRule = useNonzeroWindingRule;
    region = CreateClipRegion();
  }
  if (!region) return;
  if (FTextClip)
    FTextClip->Union(*region);
  else
    FTextClip = std::move(region);
}

void TdxPDFRenderingInterpreter::IntersectClip() {
  std::unique_ptr<TdxGPRegion> region = CreateClipRegion();
  if (!region) return;
  // The intersection is made in the new region and the old one is left as it was, since saved
  // states may share it. Editing the current region in place would change the clip that a later
  // restore brings back.
  if (FCurrentClipRegion) region->Intersect(*FCurrentClipRegion);
  FCurrentClipRegion = std::move(region);
  UpdateClip();
}

// State

void TdxPDFRenderingInterpreter::SaveGraphicsState() {
  TdxPDFCustomCommandInterpreter::SaveGraphicsState();
  // One entry goes with each base save; RestoreGraphicsState relies on the two stacks moving
  // together.
  FSavedStates.push_back({FCurrentClipRegion, FStrokingBrush, FNonStrokingBrush});
}

void TdxPDFRenderingInterpreter::RestoreGraphicsState() {
  int before = GraphicsStateStackCount();
  TdxPDFCustomCommandInterpreter::RestoreGraphicsState();
  // A "Q" the base ignored (nothing saved, or below a form's depth) restores nothing here either.
  if (GraphicsStateStackCount() == before || FSavedStates.empty()) return;
  TSavedState saved = std::move(FSavedStates.back());
  FSavedStates.pop_back();
  FStrokingBrush = std::move(saved.Stroking);
  FNonStrokingBrush = std::move(saved.NonStroking);
  // Comparing pointers is enough, because a clip region is replaced and not edited once it is
  // current. An unchanged clip spares the rebuild on the canvas.
  bool clipChanged = saved.Clip != FCurrentClipRegion;
  FCurrentClipRegion = std::move(saved.Clip);
  if (clipChanged) UpdateClip();
}

std::shared_ptr<const TdxGPBrush> TdxPDFRenderingInterpreter::CreateBrush(const TdxPDFColor& color,
                                                                          double alpha) {
  // Null is also the result for a pattern colour, so a caller must look at the colour before
  // taking a null brush to mean that nothing is painted.
  if (color.IsNull() || color.FPattern) return nullptr;
  TdxPDFARGBColor argb = TdxPDFARGBColor::Create(color);
  if (argb.IsNull()) return nullptr;
  // Alpha outside the range is clamped, so 1.5 counts as 1, and NaN or infinity counts as opaque.
  double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
  TdxAlphaColor key =
      dxMakeAlphaColor(dxPDFColorChannelToByte(a), dxPDFColorChannelToByte(argb.FRed),
                       dxPDFColorChannelToByte(argb.FGreen), dxPDFColorChannelToByte(argb.FBlue));
  // The key is the colour after rounding to bytes, so colours that round alike share one brush. If
  // making the brush throws, the null entry stays and the next call tries again.
  auto& brush = FSolidBrushCache[key];
  if (!brush) brush = std::make_shared<TdxGPSolidBrush>(key);
  return brush;
}

void TdxPDFRenderingInterpreter::UpdateBrushes() {
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  FStrokingBrush = CreateBrush(GraphicsState()->StrokingColor(), parameters->StrokingColorAlpha());
  FNonStrokingBrush =
      CreateBrush(GraphicsState()->NonStrokingColor(), parameters->NonStrokingColorAlpha());
}

void TdxPDFRenderingInterpreter::SetNonStrokingColor(const TdxPDFColor& color) {
  // Returning before the base call keeps the state's colour as well as the brush, so the glyph
  // goes on painting in the colour it started with.
  if (FUncoloredGlyph) return;
  TdxPDFCustomCommandInterpreter::SetNonStrokingColor(color);
  FNonStrokingBrush = CreateBrush(GraphicsState()->NonStrokingColor(),
                                  GraphicsState()->Parameters()->NonStrokingColorAlpha());
}

void TdxPDFRenderingInterpreter::SetStrokingColor(const TdxPDFColor& color) {
  if (FUncoloredGlyph) return;
  TdxPDFCustomCommandInterpreter::SetStrokingColor(color);
  FStrokingBrush = CreateBrush(GraphicsState()->StrokingColor(),
                               GraphicsState()->Parameters()->StrokingColorAlpha());
}

void TdxPDFRenderingInterpreter::SetGraphicsStateParameters(
    TdxPDFGraphicsStateParameters* parameters) {
  TdxPDFCustomCommandInterpreter::SetGraphicsStateParameters(parameters);
  // Must come after the base has applied the new parameters, which could bring back an alpha or a
  // mask, and before the brushes are made from the alphas.
  if (FShapeOnly) GraphicsState()->Parameters()->ResetGroupValues();
  UpdateBrushes();
}

// Layers

void TdxPDFRenderingInterpreter::PerformRendering(const TdxRectF& deviceRect,
                                                  const std::function<void()>& procedure,
                                                  bool stroking) {
  if (IsCanceled() || !Graphics()) return;
  // Glyphs pending in the text layer lie under what is drawn now.
  FlushSemitransparentText();
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  TdxPDFCustomSoftMask* mask = parameters->SoftMask();
  bool masked = mask && !mask->IsEmptySoftMask();
  TdxPDFBlendMode blendMode = parameters->BlendMode();
  // Only these two modes need a layer here; an object in another mode is drawn directly unless a
  // mask or a knockout group calls for one.
  bool blended = blendMode == bmMultiply || blendMode == bmDarken;
  if (!masked && !blended && !FLayers.IsKnockout()) {
    procedure();
    return;
  }
  // Outward to whole pixels, so that anti-aliased edges stay on the layer;
  // only what lies on the bitmap and in the clip can show.
  TdxRect area{
      ToRenderingInt(std::floor(deviceRect.Left)), ToRenderingInt(std::floor(deviceRect.Top)),
      ToRenderingInt(std::ceil(deviceRect.Right)), ToRenderingInt(std::ceil(deviceRect.Bottom))};
  TdxRect clip = Graphics()->GetClip()->GetBounds();
  area.Left = std::max({area.Left, clip.Left, 0});
  area.Top = std::max({area.Top, clip.Top, 0});
  area.Right = std::min({area.Right, clip.Right, Graphics()->Width()});
  area.Bottom = std::min({area.Bottom, clip.Bottom, Graphics()->Height()});
  // Worked out in 64 bits: for a rectangle far left of the canvas Right can saturate at
  // -2147483648 while Left is at least 0, and the int difference would overflow.
  int64_t width = int64_t(area.Right) - area.Left, height = int64_t(area.Bottom) - area.Top;
  if (width < 1 || height < 1) return;
  if (width * height > TdxPDFContentLimits::MaxBitmapPixels)
    throw EdxGdipException("Layer too large");
  std::unique_ptr<TdxGPBitmap> layer;
  {
    // The layer is opened before the guard exists, so a failed BeginLayer is not followed by an
    // EndLayer. If the procedure throws, the guard still closes the layer and nothing is
    // composited.
    FLayers.BeginLayer(area);
    TdxScopeExit end([this, &layer] { layer = FLayers.EndLayer(); });
    procedure();
  }
  double opacity =
      stroking ? parameters->StrokingColorAlpha() : parameters->NonStrokingColorAlpha();
  // The alpha passed is 1 because the brushes already carried theirs into the layer. In a knockout
  // group the constant alpha is divided out to find the shape: a fill at 0.5 leaves layer opacity
  // 0.5, and 0.5 / 0.5 marks the pixel as fully covered.
  CompositeLayer(*layer, TdxPoint{area.Left, area.Top}, 1, FLayers.IsKnockout() ? opacity : 1);
}

// Filling

void TdxPDFRenderingInterpreter::FillPaths(bool useNonzeroWindingRule) {
  if (!Graphics() || FPaths.empty()) return;
  if (FCollectingGlyphClip) {
    AddGlyphClip(useNonzeroWindingRule);
    if (FGlyphClipOnly) return;
  }
  // A missing brush ends the fill only when there is no pattern either, as a pattern's brush is
  // made further down.
  if (!FNonStrokingBrush && !GraphicsState()->NonStrokingColor().FPattern) return;
  // A Separation or DeviceN space of the colorant None marks nothing.
  if (TdxPDFCustomColorSpace* space = GraphicsState()->NonStrokingColorSpace();
      space && space->MarksNothing())
    return;
  const TdxPDFTransformationMatrix& ctm = GraphicsState()->TransformMatrix();
  // A matrix that flattens everything leaves nothing to fill.
  if (static_cast<double>(ctm.A()) * ctm.D() - static_cast<double>(ctm.B()) * ctm.C() == 0) return;
  TdxPDFGraphicsPaths transformed = TdxPDFGraphicsPath::Transform(FPaths, ctm);
  TdxPDFGraphicsPathBuilder builder(*this);
  std::unique_ptr<TdxPDFFillPathInfo> info = builder.CreateFillPath(transformed);
  info->GraphicsPath.SetFillMode(useNonzeroWindingRule ? gfmWinding : gfmAlternate);
  TdxGPPen boundsPen(TdxGPSolidBrush(0xFF000000), 1);
  // Measured with a pen of width 1 so that the separately stroked pieces fall inside the bounds
  // too; a layer cut to the fill alone could lose them.
  std::optional<TdxRectF> bounds = Graphics()->GetPathBounds(info->GraphicsPath, &boundsPen);
  if (!bounds) return;
  // Made before PerformRendering but after the bounds, which a pattern brush needs.
  std::shared_ptr<const TdxGPBrush> brush = GetPaintBrush(false, *bounds);
  if (!brush) return;
  TdxGPPen pen(*brush, 1);
  PerformRendering(*bounds, [&] {
    // Graphics() is asked for inside the procedure because it may by then be the layer's canvas,
    // and the smoothing change has to apply to the canvas being drawn on.
    TdxGPSmoothingScope smoothing(*Graphics());
    UpdateSmoothingMode(true);
    Graphics()->FillPath(*brush, info->GraphicsPath);
    if (info->StrokePath) Graphics()->DrawPath(pen, *info->StrokePath);
  });
}

void TdxPDFRenderingInterpreter::UpdateSmoothingMode(bool filling) {
  if (!CanUseRectangularGraphicsPath()) return;
  if (GraphicsState()->Parameters()->SmoothnessTolerance() != 0) return;
  for (const auto& path : FPaths)
    if (!path->IsFlat(filling)) return;
  // An axis-aligned matrix keeps rectilinear edges rectilinear: sharp rules.
  const TdxPDFTransformationMatrix& ctm = GraphicsState()->TransformMatrix();
  // Two kinds of matrix pass: B and C both 0 (scaling, mirroring), or A and D both 0 (quarter
  // turns, such as 0 1 -1 0). A 45 degree turn has all four set and keeps anti-aliasing.
  if (ctm.B() != 0 || ctm.C() != 0) {
    if (ctm.A() != 0 || ctm.D() != 0) return;
  }
  Graphics()->SetSmoothingMode(false);
}

// TdxPDFGraphicsDevice

void TdxPDFGraphicsDevice::ExecuteContent(TdxPDFCommandList* commands) {
  FillBackground();
  TdxPDFRenderingInterpreter::ExecuteContent(commands);
}

void TdxPDFGraphicsDevice::FillBackground() {
  // The flag covers one fill only; running content again on the same device paints the white
  // rectangle.
  if (FBackgroundFilled) {
    FBackgroundFilled = false;
    return;
  }
  TdxPDFRenderParameters* parameters = GetRenderParameters();
  if (!Graphics() || !parameters) return;
  const TdxRect& r = parameters->Rect;
  // The rectangle is in bitmap pixels, so it is filled under an identity transform, and the
  // previous transform is put back for the content.
  TdxGPMatrix world = Graphics()->WorldTransform();
  Graphics()->SetWorldTransform(TdxGPMatrix());
  Graphics()->FillRectangle(TdxGPSolidBrush(0xFFFFFFFF),
                            TdxRectF(static_cast<float>(r.Left), static_cast<float>(r.Top),
                                     static_cast<float>(r.Right), static_cast<float>(r.Bottom)));
  Graphics()->SetWorldTransform(world);
}

// Images

void TdxPDFRenderingInterpreter::DrawImage(TdxPDFDocumentImage* image) {
  // A use is a use whether or not it paints (outside the clip, say).
  TdxScopeExit used([&] {
    // Declared before the early return so that skipped images are counted too. Being the first
    // guard it runs last, when the painter has finished with the raster.
    if (FDrawnOnceImages && FImageUses->Drawn(image)) FDrawnOnceImages->ReleaseDrawnImage(image);
  });
  if (!Graphics() || !image || IsCanceled() || FGlyphClipOnly) return;
  // An image's own /SMask takes the place of the graphics state's soft mask.
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  // The counted reference keeps the mask alive while the state lets go of it, so that it can be
  // put back afterwards, even if the painter throws.
  RefPtr<TdxPDFCustomSoftMask> stateMask = parameters->SoftMask();
  if (image->SoftMask() && stateMask) parameters->SetSoftMask(nullptr);
  TdxScopeExit restore([&] {
    if (stateMask) parameters->SetSoftMask(stateMask.get());
  });
  TdxPDFImagePainter(*this, image).Draw();
}

// Shadings and patterns

void TdxPDFRenderingInterpreter::DrawShading(TdxPDFCustomShading* shading) {
  if (!Graphics() || IsCanceled() || FGlyphClipOnly) return;
  FPatternPainter.DrawShading(shading);
}

std::shared_ptr<const TdxGPBrush> TdxPDFRenderingInterpreter::GetPaintBrush(
    bool stroking, const TdxRectF& bounds) {
  // The shared copy keeps the brush alive for the caller even if the field is replaced during
  // painting. A null one leads to the pattern painter, which makes a brush for these bounds and
  // alpha.
  std::shared_ptr<const TdxGPBrush> brush = stroking ? FStrokingBrush : FNonStrokingBrush;
  if (brush) return brush;
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  return FPatternPainter.CreateBrush(
      stroking ? GraphicsState()->StrokingColor() : GraphicsState()->NonStrokingColor(), bounds,
      stroking ? parameters->StrokingColorAlpha() : parameters->NonStrokingColorAlpha());
}
