#include "pdf/content/rendering_interpreter.h"

#include <algorithm>
#include <cmath>

#include "imaging/image_raster.h"
#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/utils/pdf_limits.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/graphics_path_builder.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/soft_mask.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/font_data.h"
#include "platform/gdip_exception.h"
#include "platform/scope_exit.h"

namespace {

// How much larger, per side and as a share of the image, an opaque image's
// seam-closing underlay is drawn.
constexpr double kImageUnderlay = 0.0008;

// Saturating, NaN-safe float to int.
int ToInt(double value) {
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
  if (!FGraphics) return;
  FGraphics->SetSmoothingMode(true);
  FGraphics->SetInterpolationMode(giHighQualityBicubic);
}

void TdxPDFRenderingInterpreter::SetGraphics(TdxGPCanvas* canvas) {
  if (canvas == FGraphics) return;
  FlushSemitransparentText();
  FGraphics = canvas;
  FSoftMaskCache.clear();
  InitializeCanvas();
  FInitialClipRegion = FGraphics ? FGraphics->GetClip() : nullptr;
  UpdateClip();
  UpdateBrushes();
}

void TdxPDFRenderingInterpreter::BeginExport() {
  TdxPDFRenderParameters* parameters = GetRenderParameters();
  FOwnCanvas.reset();
  FGraphics = nullptr;
  FSoftMaskCache.clear();
  if (parameters && parameters->Bitmap) {
    FOwnCanvas = std::make_unique<TdxGPBitmapCanvas>(*parameters->Bitmap);
    FGraphics = FOwnCanvas.get();
  } else if (parameters && parameters->Canvas) {
    FGraphics = parameters->Canvas;
  }
  if (FGraphics) FGraphics->SetClip(*TdxGPRegion::CreateFromRect(parameters->Rect));
  InitializeCanvas();
  FInitialClipRegion = FGraphics ? FGraphics->GetClip() : nullptr;
  FTilingBrushCache.clear();
  FGlyphTextFonts.clear();
  TdxPDFCustomCommandInterpreter::BeginExport();
  UpdateClip();
  UpdateBrushes();
}

void TdxPDFRenderingInterpreter::EndExport() {
  RestoreTextDeviceContext();
  // The page ends anyway; its canvas goes below.
  TdxPDFUtils::RunOptional([&] { FlushSemitransparentText(); });
  FGraphics = nullptr;
  FOwnCanvas.reset();
  FSoftMaskCache.clear();
}

void TdxPDFRenderingInterpreter::SetPageClippingRect(TdxPointF corner1, TdxPointF corner2) {
  TdxPDFCustomCommandInterpreter::SetPageClippingRect(corner1, corner2);
  const TdxPDFTransformationMatrix& m = GraphicsState()->TransformMatrix();
  TdxRectF b = Bounds();
  FBoundingBoxClipper.SetBounds(
      TdxPDFRectangle::Create(m.Transform({b.Left, b.Bottom}), m.Transform({b.Right, b.Top})));
}

// Clip

TdxRect TdxPDFRenderingInterpreter::RegionLimits() const {
  const TdxRectF& r = FPageClippingRect;
  double left = std::floor(std::min(r.Left, r.Right)) - 1,
         right = std::ceil(std::max(r.Left, r.Right)) + 1;
  double top = std::floor(std::min(r.Top, r.Bottom)) - 1,
         bottom = std::ceil(std::max(r.Top, r.Bottom)) + 1;
  TdxRect limits{ToInt(left), ToInt(top), ToInt(right), ToInt(bottom)};
  if (FGraphics) {
    // Nothing outside the bitmap is drawn anyway.
    limits.Left = std::max(limits.Left, 0);
    limits.Top = std::max(limits.Top, 0);
    limits.Right = std::min(limits.Right, FGraphics->Width());
    limits.Bottom = std::min(limits.Bottom, FGraphics->Height());
  }
  return limits;
}

void TdxPDFRenderingInterpreter::UpdateClip() {
  if (!FGraphics) return;
  TdxGPRegion region = FInitialClipRegion ? *FInitialClipRegion : TdxGPRegion();
  region.Intersect(*TdxGPRegion::CreateFromRect(FPageClippingRect));
  if (FCurrentClipRegion) region.Intersect(*FCurrentClipRegion);
  FGraphics->SetClip(region);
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
    if (rect.Width() > 0 && rect.Height() > 0) return TdxGPRegion::CreateFromRect(rect);
  }
  if (std::fabs(static_cast<double>(ctm.A()) * ctm.D() - static_cast<double>(ctm.B()) * ctm.C()) ==
      0)
    return TdxGPRegion::CreateEmpty();
  std::unique_ptr<TdxPDFFillPathInfo> info = builder.CreateFillPath(transformed);
  if (info->GraphicsPath.IsEmpty()) return TdxGPRegion::CreateEmpty();
  info->GraphicsPath.SetFillMode(FClipUseNonZeroWindingRule.value_or(true) ? gfmWinding
                                                                           : gfmAlternate);
  // The mask covers the path's own pixels only, not the whole page.
  TdxRect limits = RegionLimits();
  if (std::optional<TdxRectF> bounds = info->GraphicsPath.GetBounds(TdxGPMatrix())) {
    // The margins added before the clamp: a bound at the int limit stays there.
    limits.Left = std::max(limits.Left, ToInt(std::floor(bounds->Left) - 1));
    limits.Top = std::max(limits.Top, ToInt(std::floor(bounds->Top) - 1));
    limits.Right = std::min(limits.Right, ToInt(std::ceil(bounds->Right) + 2));
    limits.Bottom = std::min(limits.Bottom, ToInt(std::ceil(bounds->Bottom) + 2));
  }
  auto region = TdxGPRegion::CreateFromPath(info->GraphicsPath, TdxGPMatrix(), limits);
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
  if (FCurrentClipRegion) region->Intersect(*FCurrentClipRegion);
  FCurrentClipRegion = std::move(region);
  UpdateClip();
}

// State

void TdxPDFRenderingInterpreter::SaveGraphicsState() {
  TdxPDFCustomCommandInterpreter::SaveGraphicsState();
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
  bool clipChanged = saved.Clip != FCurrentClipRegion;
  FCurrentClipRegion = std::move(saved.Clip);
  if (clipChanged) UpdateClip();
}

std::shared_ptr<const TdxGPBrush> TdxPDFRenderingInterpreter::CreateBrush(const TdxPDFColor& color,
                                                                          double alpha) {
  if (color.IsNull() || color.FPattern) return nullptr;
  TdxPDFARGBColor argb = TdxPDFARGBColor::Create(color);
  if (argb.IsNull()) return nullptr;
  double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
  TdxAlphaColor key =
      dxMakeAlphaColor(dxPDFColorChannelToByte(a), dxPDFColorChannelToByte(argb.FRed),
                       dxPDFColorChannelToByte(argb.FGreen), dxPDFColorChannelToByte(argb.FBlue));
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
  if (FShapeOnly) GraphicsState()->Parameters()->ResetGroupValues();
  UpdateBrushes();
}

// Layers

void TdxPDFRenderingInterpreter::PerformRendering(const TdxRectF& deviceRect,
                                                  const std::function<void()>& procedure,
                                                  bool stroking) {
  if (IsCanceled() || !FGraphics) return;
  // Glyphs pending in the text layer lie under what is drawn now.
  FlushSemitransparentText();
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  TdxPDFCustomSoftMask* mask = parameters->SoftMask();
  bool masked = mask && !mask->IsEmptySoftMask();
  TdxPDFBlendMode blendMode = parameters->BlendMode();
  bool blended = blendMode == bmMultiply || blendMode == bmDarken;
  if (!masked && !blended && !FKnockout) {
    procedure();
    return;
  }
  // Outward to whole pixels, so that anti-aliased edges stay on the layer;
  // only what lies on the bitmap and in the clip can show.
  TdxRect area{ToInt(std::floor(deviceRect.Left)), ToInt(std::floor(deviceRect.Top)),
               ToInt(std::ceil(deviceRect.Right)), ToInt(std::ceil(deviceRect.Bottom))};
  TdxRect clip = FGraphics->GetClip()->GetBounds();
  area.Left = std::max({area.Left, clip.Left, 0});
  area.Top = std::max({area.Top, clip.Top, 0});
  area.Right = std::min({area.Right, clip.Right, FGraphics->Width()});
  area.Bottom = std::min({area.Bottom, clip.Bottom, FGraphics->Height()});
  int64_t width = int64_t(area.Right) - area.Left, height = int64_t(area.Bottom) - area.Top;
  if (width < 1 || height < 1) return;
  if (width * height > TdxPDFLimits::MaxBitmapPixels) throw EdxGdipException("Layer too large");
  TdxGPBitmap layer(static_cast<int>(width), static_cast<int>(height));
  TdxGPBitmapCanvas layerCanvas(layer);
  TdxGPMatrix shift;
  shift.Dx = -area.Left;
  shift.Dy = -area.Top;
  layerCanvas.SetWorldTransform(shift.Multiply(FGraphics->WorldTransform()));
  std::unique_ptr<TdxGPRegion> layerClip = FGraphics->GetClip();
  layerClip->Translate(-area.Left, -area.Top);
  layerCanvas.SetClip(*layerClip);
  layerCanvas.SetSmoothingMode(FGraphics->SmoothingMode());
  layerCanvas.SetInterpolationMode(FGraphics->InterpolationMode());
  {
    TdxScopeExit restore([this, canvas = FGraphics] { FGraphics = canvas; });
    FGraphics = &layerCanvas;
    procedure();
  }
  double opacity =
      stroking ? parameters->StrokingColorAlpha() : parameters->NonStrokingColorAlpha();
  CompositeLayer(layer, TdxPoint{area.Left, area.Top}, 1, FKnockout ? opacity : 1);
}

// Filling

void TdxPDFRenderingInterpreter::FillPaths(bool useNonzeroWindingRule) {
  if (!FGraphics || FPaths.empty()) return;
  if (FCollectingGlyphClip) {
    AddGlyphClip(useNonzeroWindingRule);
    if (FGlyphClipOnly) return;
  }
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
  std::optional<TdxRectF> bounds = FGraphics->GetPathBounds(info->GraphicsPath, &boundsPen);
  if (!bounds) return;
  std::shared_ptr<const TdxGPBrush> brush = GetPaintBrush(false, *bounds);
  if (!brush) return;
  TdxGPPen pen(*brush, 1);
  PerformRendering(*bounds, [&] {
    TSmoothingScope smoothing(*FGraphics);
    UpdateSmoothingMode(true);
    FGraphics->FillPath(*brush, info->GraphicsPath);
    if (info->StrokePath) FGraphics->DrawPath(pen, *info->StrokePath);
  });
}

void TdxPDFRenderingInterpreter::UpdateSmoothingMode(bool filling) {
  if (!CanUseRectangularGraphicsPath()) return;
  if (GraphicsState()->Parameters()->SmoothnessTolerance() != 0) return;
  for (const auto& path : FPaths)
    if (!path->IsFlat(filling)) return;
  // An axis-aligned matrix keeps rectilinear edges rectilinear: sharp rules.
  const TdxPDFTransformationMatrix& ctm = GraphicsState()->TransformMatrix();
  if (ctm.B() != 0 || ctm.C() != 0) {
    if (ctm.A() != 0 || ctm.D() != 0) return;
  }
  FGraphics->SetSmoothingMode(false);
}

// TdxPDFGraphicsDevice

void TdxPDFGraphicsDevice::ExecuteContent(TdxPDFCommandList* commands) {
  FillBackground();
  TdxPDFRenderingInterpreter::ExecuteContent(commands);
}

void TdxPDFGraphicsDevice::FillBackground() {
  if (FBackgroundFilled) {
    FBackgroundFilled = false;
    return;
  }
  TdxPDFRenderParameters* parameters = GetRenderParameters();
  if (!Graphics() || !parameters) return;
  const TdxRect& r = parameters->Rect;
  TdxGPMatrix world = Graphics()->WorldTransform();
  Graphics()->SetWorldTransform(TdxGPMatrix());
  Graphics()->FillRectangle(TdxGPSolidBrush(0xFFFFFFFF),
                            TdxRectF(static_cast<float>(r.Left), static_cast<float>(r.Top),
                                     static_cast<float>(r.Right), static_cast<float>(r.Bottom)));
  Graphics()->SetWorldTransform(world);
}

// Images

std::unique_ptr<TdxGPBitmap> TdxPDFRenderingInterpreter::CreateRowsBitmap(
    TdxPDFDocumentImage* image, const uint8_t* rows, int64_t stride, TdxSize size,
    TdxPDFPixelFormat format, const std::vector<uint32_t>& palette, bool& opaque) {
  opaque = false;
  if (!rows || size.Width <= 0 || size.Height <= 0) return nullptr;
  auto paletteColor = [&](uint8_t gray) {
    return gray < palette.size() ? palette[gray] : 0xFF000000u | gray * 0x010101u;
  };
  if (!image->ImageMask()) {
    bool hasAlpha = false;
    if (format == pfArgb32bpp)
      for (int y = 0; y < size.Height && !hasAlpha; ++y)
        for (int x = 0; x < size.Width && !hasAlpha; ++x)
          hasAlpha = rows[int64_t(y) * stride + int64_t(x) * 4 + 3] != 255;
    opaque = !hasAlpha && image->BitsPerComponent() > 1;
    if (format != pfGray8bit)
      return TdxGPBitmap::CreateFromData(size.Width, size.Height,
                                         format == pfArgb32bpp ? gpf32bppARGB : gpf24bppRGB, rows,
                                         static_cast<int>(stride), {});
    std::vector<TdxAlphaColor> colors(256);
    for (int i = 0; i < 256; ++i) colors[i] = 0xFF000000u | paletteColor(uint8_t(i));
    return TdxGPBitmap::CreateFromData(size.Width, size.Height, gpf8bppIndexed, rows,
                                       static_cast<int>(stride), colors);
  }
  // The decoded mask is gray: 0 where the fill colour paints.
  TdxPDFARGBColor fill = TdxPDFARGBColor::Create(GraphicsState()->NonStrokingColor());
  if (fill.IsNull() || GraphicsState()->NonStrokingColor().FPattern) return nullptr;
  uint8_t r = dxPDFColorChannelToByte(fill.FRed), g = dxPDFColorChannelToByte(fill.FGreen),
          b = dxPDFColorChannelToByte(fill.FBlue);
  if (format == pfGray8bit) {
    std::vector<TdxAlphaColor> ramp(256);
    for (int i = 0; i < 256; ++i)
      ramp[i] = dxMakeAlphaColor(uint8_t(255 - (paletteColor(uint8_t(i)) & 0xFF)), r, g, b);
    return TdxGPBitmap::CreateFromData(size.Width, size.Height, gpf8bppIndexed, rows,
                                       static_cast<int>(stride), ramp);
  }
  // A mask in colour rows: its blue byte is the gray.
  TBytes pixels(size_t(size.Width) * size_t(size.Height) * 4);
  for (int y = 0; y < size.Height; ++y) {
    const uint8_t* in = rows + int64_t(y) * stride;
    uint8_t* out = pixels.data() + int64_t(y) * size.Width * 4;
    for (int x = 0; x < size.Width; ++x, out += 4) {
      const int alpha = format == pfArgb32bpp ? in[x * 4 + 3] : 255;
      out[3] = static_cast<uint8_t>((255 - in[x * (format == pfArgb32bpp ? 4 : 3)]) * alpha / 255);
      out[0] = b;
      out[1] = g;
      out[2] = r;
    }
  }
  return TdxGPBitmap::CreateFromData(size.Width, size.Height, gpf32bppARGB, pixels.data(),
                                     size.Width * 4, {});
}

void TdxPDFRenderingInterpreter::DrawImage(TdxPDFDocumentImage* image) {
  if (!FGraphics || !image || IsCanceled() || FGlyphClipOnly) return;
  const TdxPDFTransformationMatrix& ctm = GraphicsState()->TransformMatrix();
  if (static_cast<double>(ctm.A()) * ctm.D() - static_cast<double>(ctm.B()) * ctm.C() == 0) return;
  if (image->ImageMask()) {
    if (TdxPDFCustomColorSpace* space = GraphicsState()->NonStrokingColorSpace();
        space && space->MarksNothing())
      return;
  }
  // The image's first row is the top of its unit square.
  std::array<TdxPointF, 3> points{ToDevice(ctm.Transform({0, 1})), ToDevice(ctm.Transform({1, 1})),
                                  ToDevice(ctm.Transform({0, 0}))};
  TdxPointF last{points[1].X + points[2].X - points[0].X, points[1].Y + points[2].Y - points[0].Y};
  for (const TdxPointF& p : points)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
  TdxRectF bounds(std::min({points[0].X, points[1].X, points[2].X, last.X}),
                  std::min({points[0].Y, points[1].Y, points[2].Y, last.Y}),
                  std::max({points[0].X, points[1].X, points[2].X, last.X}),
                  std::max({points[0].Y, points[1].Y, points[2].Y, last.Y}));
  TdxRect clip = FGraphics->GetClip()->GetBounds();
  if (bounds.Right < clip.Left || bounds.Left > clip.Right || bounds.Bottom < clip.Top ||
      bounds.Top > clip.Bottom)
    return;
  TdxSizeF size = CalculateDeviceSize(ctm, TdxRectF(0, 0, 1, 1));
  TdxSize deviceSize{std::max(1, ToInt(std::ceil(size.Width))),
                     std::max(1, ToInt(std::ceil(size.Height)))};
  // The decoded rows: a kept raster, a source read in bands while drawing,
  // or (an image outside any document) a raster decoded for this drawing.
  TdxPDFImageCacheItem item;
  TdxPDFImageRaster raster;
  TdxSize imageSize;
  if (TdxPDFDocumentRepository* repository = image->GetRepository()) {
    item = repository->ImageDataStorage().GetImage(
        image, TdxPDFImageParameters::Create(deviceSize, true, true));
    if (item.IsNull() || !item.FData) return;
    imageSize = item.FData->Size();
  } else {
    raster = TdxPDFImageRasterizer::DecodeImage(image, deviceSize);
    if (raster.IsEmpty() || int64_t(raster.FPixels.size()) < raster.Stride() * raster.FSize.Height)
      return;
    imageSize = raster.FSize;
  }
  auto* kept = dynamic_cast<TdxPDFImageDataRasterCacheItem*>(item.FData.get());
  auto* source = dynamic_cast<TdxPDFImageDataSourceCacheItem*>(item.FData.get());
  if (item.FData && !kept && !source) return;
  if (kept && int64_t(kept->Data().size()) < kept->CalculateBufferSize()) return;
  if (imageSize.Width <= 0 || imageSize.Height <= 0) return;
  // Enlarged pixels stay sharp unless the image asks to be smoothed.
  bool enlarged = deviceSize.Width > imageSize.Width || deviceSize.Height > imageSize.Height;
  TdxGPInterpolation interpolation =
      enlarged && !image->Interpolate() ? giNearestNeighbor : giBilinear;
  double alpha = GraphicsState()->Parameters()->NonStrokingColorAlpha();
  const bool fullAlpha = std::isfinite(alpha) && alpha >= 1;
  TdxPointF across{points[1].X - points[0].X, points[1].Y - points[0].Y};
  TdxPointF down{points[2].X - points[0].X, points[2].Y - points[0].Y};
  auto at = [&](double u, double v) {
    return TdxPointF(static_cast<float>(points[0].X + u * across.X + v * down.X),
                     static_cast<float>(points[0].Y + u * across.Y + v * down.Y));
  };
  // Rows top to bottom of the image's height (as shares of it) through their
  // part of the parallelogram. An opaque piece is first drawn a little larger,
  // sharp: its anti-aliased edge then closes the seam to an abutting image or
  // band instead of showing the page through it. Bands with transparency are
  // drawn without anti-aliasing, so that each pixel belongs to one band.
  auto drawPiece = [&](const TdxGPBitmap& bitmap, double top, double bottom, bool opaque,
                       bool banded) {
    std::array<TdxPointF, 3> piece{at(0, top), at(1, top), at(0, bottom)};
    TSmoothingScope smoothing(*FGraphics);
    if (opaque && fullAlpha) {
      // Whole pixels whose centres it covers, as other readers draw images.
      FGraphics->SetSmoothingMode(false);
      FGraphics->DrawImage(
          bitmap,
          {at(-kImageUnderlay, top - kImageUnderlay), at(1 + kImageUnderlay, top - kImageUnderlay),
           at(-kImageUnderlay, bottom + kImageUnderlay)},
          giNearestNeighbor);
      smoothing.Restore();
    } else if (banded) {
      FGraphics->SetSmoothingMode(false);
    }
    FGraphics->DrawImage(bitmap, piece, interpolation,
                         static_cast<float>(std::isfinite(alpha) ? alpha : 1.0));
  };
  if (!source) {
    bool opaque = false;
    std::unique_ptr<TdxGPBitmap> bitmap =
        kept ? CreateRowsBitmap(image, kept->Data().data(), kept->Stride(), imageSize,
                                kept->PixelFormat(), kept->Palette(), opaque)
             : CreateRowsBitmap(image, raster.FPixels.data(), raster.Stride(), imageSize,
                                pfArgb32bpp, {}, opaque);
    if (!bitmap) return;
    PerformRendering(bounds, [&] { drawPiece(*bitmap, 0, 1, opaque, false); });
    return;
  }
  // Too large to keep whole: read and drawn in bands of at most the section
  // size, one after another from the top, so that no more is held at once.
  const int64_t stride = source->Stride();
  const int height = imageSize.Height;
  if (stride <= 0) return;
  const int bandRows =
      static_cast<int>(std::clamp<int64_t>(TdxPDFLimits::ImageSectionBytes / stride, 1, height));
  const bool opaqueImage =
      source->PixelFormat() != pfArgb32bpp && !image->ImageMask() && image->BitsPerComponent() > 1;
  auto* sections = dynamic_cast<IdxPDFImageSectionScanlineSource*>(source->DataSource());
  TBytes band(size_t(stride) * size_t(bandRows));
  PerformRendering(bounds, [&] {
    for (int k = 0, first = 0; first < height && !IsCanceled(); ++k, first += bandRows) {
      const int rows = std::min(bandRows, height - first);
      std::span<uint8_t> buffer(band.data(), size_t(stride) * size_t(rows));
      if (sections)
        sections->ReadSection(buffer, rows, k);
      else
        source->DataSource()->FillBuffer(buffer, rows);
      bool opaque = false;
      std::unique_ptr<TdxGPBitmap> bitmap =
          CreateRowsBitmap(image, band.data(), stride, {imageSize.Width, rows},
                           source->PixelFormat(), source->Palette(), opaque);
      if (!bitmap) return;
      drawPiece(*bitmap, double(first) / height, double(first + rows) / height, opaqueImage,
                bandRows < height);
    }
  });
}
