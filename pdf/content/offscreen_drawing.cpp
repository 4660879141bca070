// Off-screen devices of the renderer: forms drawn as groups on their own
// bitmaps, and the layers composited back through soft masks and blend modes.
#include <algorithm>
#include <cmath>

#include "imaging/imaging_limits.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/soft_mask.h"
#include "pdf/document/resources/transparency_group.h"
#include "pdf/document/resources/xobject.h"
#include "platform/scope_exit.h"

namespace {

bool IsKnockoutGroup(TdxPDFXForm* form) {
  auto* group = dynamic_cast<TdxPDFXFormGroup*>(form);
  return group && group->Group() && group->Group()->Knockout();
}

// Multiply and Darken are drawn; every other mode as Normal.
TdxGPBlendMode ToBlendMode(TdxPDFBlendMode mode) {
  return mode == bmMultiply ? gbmMultiply : mode == bmDarken ? gbmDarken : gbmNormal;
}

int ToOffscreenInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

std::unique_ptr<TdxPDFRenderingInterpreter> TdxPDFRenderingInterpreter::CreateOffscreenDevice() {
  return std::make_unique<TdxPDFRenderingInterpreter>();
}

TdxPDFTransformationMatrix TdxPDFRenderingInterpreter::GetLayerMatrix(
    const TdxPDFTransformationMatrix& ctm, const TdxRect& area) const {
  // Device pixels are (s x + ox, oy - s y) of the page space; the layer's own
  // y runs up from its bottom row.
  double s = ScaleFactor();
  TdxPointF offset = BoundsOffset();
  double height = static_cast<double>(area.Bottom) - area.Top;
  return TdxPDFTransformationMatrix::Create(s * ctm.A(), s * ctm.B(), s * ctm.C(), s * ctm.D(),
                                            s * ctm.E() + offset.X - area.Left,
                                            s * ctm.F() + height - offset.Y + area.Top);
}

TdxRect TdxPDFRenderingInterpreter::GetDeviceArea(const TdxPDFTransformationMatrix& matrix,
                                                  const TdxPDFRectangle& rect,
                                                  bool trimToClip) const {
  TdxRect none{0, 0, 0, 0};
  if (!Graphics() || rect.IsNull()) return none;
  TdxPointF corners[] = {
      ToDevice(matrix.Transform(rect.BottomLeft())), ToDevice(matrix.Transform(rect.BottomRight())),
      ToDevice(matrix.Transform(rect.TopLeft())), ToDevice(matrix.Transform(rect.TopRight()))};
  double left = corners[0].X, right = left, top = corners[0].Y, bottom = top;
  for (const TdxPointF& p : corners) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return none;
    left = std::min<double>(left, p.X);
    right = std::max<double>(right, p.X);
    top = std::min<double>(top, p.Y);
    bottom = std::max<double>(bottom, p.Y);
  }
  // Outward to whole pixels, so that anti-aliased edges stay inside; only
  // what lies on the bitmap and in the clip can show.
  TdxRect area{ToOffscreenInt(std::floor(left)), ToOffscreenInt(std::floor(top)),
               ToOffscreenInt(std::ceil(right)), ToOffscreenInt(std::ceil(bottom))};
  TdxRect clip = trimToClip ? Graphics()->GetClip()->GetBounds()
                            : TdxRect{0, 0, Graphics()->Width(), Graphics()->Height()};
  area.Left = std::max({area.Left, clip.Left, 0});
  area.Top = std::max({area.Top, clip.Top, 0});
  area.Right = std::min({area.Right, clip.Right, Graphics()->Width()});
  area.Bottom = std::min({area.Bottom, clip.Bottom, Graphics()->Height()});
  if (area.Right <= area.Left || area.Bottom <= area.Top) return none;
  return area;
}

std::unique_ptr<TdxGPBitmap> TdxPDFRenderingInterpreter::RenderToBitmap(
    TdxSize size, const TdxPDFTransformationMatrix& matrix,
    const std::function<void(TdxPDFRenderingInterpreter& device)>& draw,
    const TdxPDFGraphicsState* initialState) {
  if (IsCanceled() || size.Width < 1 || size.Height < 1) return nullptr;
  if (size.Width > TdxImagingLimits::MaxBitmapSide ||
      size.Height > TdxImagingLimits::MaxBitmapSide ||
      int64_t(size.Width) * size.Height > TdxPDFContentLimits::MaxBitmapPixels ||
      !DrawingStack().TakeOffscreen(int64_t(size.Width) * size.Height))
    return nullptr;
  auto bitmap = std::make_unique<TdxGPBitmap>(size.Width, size.Height);
  TdxGPBitmapCanvas canvas(*bitmap);
  TdxPDFRenderParameters parameters(FParameters ? FParameters->DocumentState() : nullptr);
  parameters.Bounds =
      TdxRectF(0, static_cast<float>(size.Height), static_cast<float>(size.Width), 0);
  parameters.ScaleFactor = 1;
  parameters.Rect = TdxRect{0, 0, size.Width, size.Height};
  if (FParameters) parameters.CancelCallback = FParameters->CancelCallback;
  std::unique_ptr<TdxPDFRenderingInterpreter> device = CreateOffscreenDevice();
  device->ShareDrawingStack(*this);
  device->FPrinting = FPrinting;
  device->FShapeOnly = FShapeOnly;
  device->FParameters = &parameters;
  device->FAngle = 0;
  device->BeginExport();
  // Images drawn off screen are the page's images too.
  device->SetExportedPage(ExportedPage());
  device->FImageUses = FImageUses;
  device->FDrawnOnceImages = FDrawnOnceImages;
  {
    TdxScopeExit end([&device] { device->EndExport(); });
    if (initialState) {
      // The group's content starts from the caller's state, without what
      // the group itself is composited with.
      device->FGraphicsState = initialState->Clone();
      device->FGraphicsState->Parameters()->ResetGroupValues();
    }
    device->FGraphicsState->SetTransformMatrix(TdxPDFTransformationMatrix::Create());
    device->SetGraphics(&canvas);
    device->UpdateBrushes();
    device->TransformByCurrentMatrix(matrix);
    device->FTilingTransformMatrix =
        TdxPDFTransformationMatrix::Create(device->GraphicsState()->TransformMatrix());
    draw(*device);
  }
  if (IsCanceled()) return nullptr;
  return bitmap;
}

void TdxPDFRenderingInterpreter::CompositeLayer(TdxGPBitmap& layer, TdxPoint offset, double alpha,
                                                double shapeOpacity, const TdxGPBitmap* shape) {
  if (IsCanceled() || !Graphics()) return;
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  TdxPDFCustomSoftMask* mask = parameters->SoftMask();
  std::shared_ptr<const TSoftMaskPlane> plane =
      mask && !mask->IsEmptySoftMask() ? GetSoftMaskPlane() : nullptr;
  auto unit = [](double value) {
    return static_cast<float>(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1);
  };
  FLayers.Composite(layer, offset, ToBlendMode(parameters->BlendMode()), unit(alpha),
                    shape ? 1 : unit(shapeOpacity), shape, plane.get());
}

bool TdxPDFRenderingInterpreter::IsDrawnAsGroup(TdxPDFXForm* form) const {
  auto* group = dynamic_cast<TdxPDFXFormGroup*>(form);
  if (!group) return false;
  if (group->Group() && group->Group()->Isolated()) return true;
  // Inside a knockout group a group is one object.
  if (FLayers.IsKnockout()) return true;
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  TdxPDFCustomSoftMask* mask = parameters->SoftMask();
  TdxPDFBlendMode blendMode = parameters->BlendMode();
  return (mask && !mask->IsEmptySoftMask()) || blendMode == bmMultiply || blendMode == bmDarken ||
         !(parameters->NonStrokingColorAlpha() >= 1);
}

void TdxPDFRenderingInterpreter::DrawForm(TdxPDFXForm* form) {
  if (!form || IsCanceled()) return;
  // A form being drawn already (here or by a device that made this one)
  // is not drawn again; nothing is allocated for it.
  if (!DrawingStack().CanEnter(form)) return;
  const TdxPDFTransformationMatrix& ctm = GraphicsState()->TransformMatrix();
  TdxRect area =
      GetDeviceArea(TdxPDFTransformationMatrix::Multiply(form->Matrix(), ctm), form->BBox());
  if (Graphics() && area.Right <= area.Left) return;
  // A plain form is part of the page's content: its objects take the alpha,
  // soft mask and blend mode one by one, as the page's do. Only a group is
  // drawn as one, and only when that shows: a group that is not isolated,
  // drawn opaque, unmasked and normally, looks as its objects drawn one by
  // one (and then blends them with the page, as it should). Past the
  // export's off-screen budget groups go on as vectors.
  if (IsPrinting() || !Graphics() || !IsDrawnAsGroup(form) ||
      !DrawingStack().CanTakeOffscreen(int64_t(area.Right - area.Left) *
                                       (area.Bottom - area.Top))) {
    if (!IsPrinting() && Graphics() && Graphics()->TargetBitmap() && IsKnockoutGroup(form))
      DrawKnockoutGroupInPlace(form, area);
    else
      TdxPDFCustomCommandInterpreter::DrawForm(form);
    return;
  }
  auto render = [&](bool shapeOnly) {
    return RenderToBitmap(
        {area.Right - area.Left, area.Bottom - area.Top}, GetLayerMatrix(ctm, area),
        [form, shapeOnly](TdxPDFRenderingInterpreter& device) {
          if (IsKnockoutGroup(form)) device.FLayers.BeginKnockoutGroup();
          device.FShapeOnly = device.FShapeOnly || shapeOnly;
          device.DrawFormContent(form);
        },
        GraphicsState());
  };
  std::unique_ptr<TdxGPBitmap> layer = render(false);
  if (!layer) return;
  // A group in a knockout group is one object, whose shape is that of its
  // objects together, whatever their opacity.
  std::unique_ptr<TdxGPBitmap> shape = FLayers.IsKnockout() && !FShapeOnly ? render(true) : nullptr;
  CompositeLayer(*layer, {area.Left, area.Top},
                 GraphicsState()->Parameters()->NonStrokingColorAlpha(), 1, shape.get());
}

void TdxPDFRenderingInterpreter::DrawKnockoutGroupInPlace(TdxPDFXForm* form, const TdxRect& area) {
  FlushSemitransparentText();
  int width = area.Right - area.Left, height = area.Bottom - area.Top;
  // Past the export's off-screen budget the objects simply cover each other.
  if (!DrawingStack().TakeOffscreen(int64_t(width) * height)) {
    TdxPDFCustomCommandInterpreter::DrawForm(form);
    return;
  }
  FLayers.BeginKnockoutGroup(area);
  TdxScopeExit end([this] { FLayers.EndKnockoutGroup(); });
  TdxPDFCustomCommandInterpreter::DrawForm(form);
}
