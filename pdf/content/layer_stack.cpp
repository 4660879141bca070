/*
 * Keeps track of the canvas that drawing currently goes to and puts finished layers onto it.
 * BeginLayer redirects drawing to a bitmap of its own, EndLayer hands that bitmap back and returns
 * to the canvas below, and Composite then draws it there, through a mask or as part of a knockout
 * group where needed. Semi-transparent text is gathered in a separate layer tied to the canvas it
 * was begun on, and that canvas must still exist when the text is flushed. Canvases below a layer
 * are held as plain pointers, so layers have to end in the reverse order of their beginning.
 */
#include "pdf/content/layer_stack.h"

#include <algorithm>

#include "pdf/content/content_limits.h"
#include "platform/gdip_exception.h"
#include "platform/scope_exit.h"

TdxPDFLayerStack::TdxPDFLayerStack() = default;
TdxPDFLayerStack::~TdxPDFLayerStack() = default;

// The bitmap is not owned and must outlive its use as the target. Null leaves the stack without a
// canvas.
void TdxPDFLayerStack::SetTarget(TdxGPBitmap* bitmap) {
  FLayers.clear();
  FOwnCanvas.reset();
  FTarget = FCanvas = nullptr;
  if (!bitmap) return;
  FOwnCanvas = std::make_unique<TdxGPBitmapCanvas>(*bitmap);
  FTarget = FCanvas = FOwnCanvas.get();
}

// The caller keeps ownership of this canvas; open layers are dropped, as they point to the
// previous one.
void TdxPDFLayerStack::SetTarget(TdxGPCanvas* canvas) {
  FLayers.clear();
  FTarget = FCanvas = canvas;
}

// The area is in pixels of the current canvas, which may itself be a layer, and a canvas must be
// set.
void TdxPDFLayerStack::BeginLayer(const TdxRect& area) {
  TdxGPCanvas& below = *FCanvas;
  TLayer layer;
  layer.Bitmap = std::make_unique<TdxGPBitmap>(area.Right - area.Left, area.Bottom - area.Top);
  layer.Canvas = std::make_unique<TdxGPBitmapCanvas>(*layer.Bitmap);
  layer.Below = &below;
  // The shift moves the area's corner to the layer's origin: with an area starting at (100, 50),
  // what would land on pixel (130, 70) below lands on (30, 20) here. The clip is moved by the same
  // amount.
  TdxGPMatrix shift;
  shift.Dx = -area.Left;
  shift.Dy = -area.Top;
  layer.Canvas->SetWorldTransform(shift.Multiply(below.WorldTransform()));
  std::unique_ptr<TdxGPRegion> clip = below.GetClip();
  clip->Translate(-area.Left, -area.Top);
  layer.Canvas->SetClip(*clip);
  layer.Canvas->SetSmoothingMode(below.SmoothingMode());
  layer.Canvas->SetInterpolationMode(below.InterpolationMode());
  FCanvas = layer.Canvas.get();
  // The canvas lives on the heap, so FCanvas stays valid when the layer is moved into the vector.
  FLayers.push_back(std::move(layer));
}

// The bitmap carries no position: the caller must remember the area's corner to pass it to
// Composite as the offset.
std::unique_ptr<TdxGPBitmap> TdxPDFLayerStack::EndLayer() {
  if (FLayers.empty()) return nullptr;
  TLayer layer = std::move(FLayers.back());
  FLayers.pop_back();
  FCanvas = layer.Below;
  return std::move(layer.Bitmap);
}

// Knockout groups

void TdxPDFLayerStack::BeginKnockoutGroup() {
  // Without a backdrop the group's objects are composed over transparency. The enclosing group's
  // state is set aside until the matching EndKnockoutGroup.
  FEnclosingKnockouts.push_back(std::move(FKnockout));
  FKnockout = TKnockout{true, nullptr, {}};
}

void TdxPDFLayerStack::BeginKnockoutGroup(const TdxRect& area) {
  // The group's initial backdrop is the page below it.
  auto snapshot = std::make_unique<TdxGPBitmap>(area.Right - area.Left, area.Bottom - area.Top);
  // Needs a canvas with pixels, and has to run before the group's first object is drawn, or that
  // object would become part of the backdrop.
  TdxGPBitmapCanvas(*snapshot).DrawLayer(*FCanvas->TargetBitmap(), -area.Left, -area.Top);
  FEnclosingKnockouts.push_back(std::move(FKnockout));
  FKnockout = TKnockout{true, std::move(snapshot), {area.Left, area.Top}};
}

void TdxPDFLayerStack::EndKnockoutGroup() {
  if (FEnclosingKnockouts.empty()) return;
  FKnockout = std::move(FEnclosingKnockouts.back());
  FEnclosingKnockouts.pop_back();
}

bool TdxPDFLayerStack::CanKnockOut() const {
  // Knockout needs the pixels below (a knockout group on vector output is
  // drawn as its objects, each over the other).
  return FKnockout.Active && dynamic_cast<TdxGPBitmapCanvas*>(FCanvas);
}

void TdxPDFLayerStack::Composite(TdxGPBitmap& layer, TdxPoint offset, TdxGPBlendMode mode,
                                 float alpha, float shapeOpacity, const TdxGPBitmap* shape,
                                 const TMask* mask) {
  // The mask changes the layer's own alpha, so the bitmap should not be reused afterwards as if
  // unmasked. The shape and its opacity matter only in a knockout group.
  if (!FCanvas) return;
  if (mask) {
    const TdxRect& area = mask->Area;
    int areaWidth = area.Right - area.Left;
    TBytes values(static_cast<size_t>(layer.Width()) * layer.Height(), mask->Outside);
    for (int y = 0; y < layer.Height(); ++y) {
      int deviceY = offset.Y + y;
      if (deviceY < area.Top || deviceY >= area.Bottom) continue;
      // For a layer 4 pixels wide at X 10 and a mask area from 12 to 20, this gives 12 to 14: the
      // row's first two mask values go to layer columns 2 and 3, and columns 0 and 1 keep the
      // outside value.
      int from = std::max(offset.X, area.Left), to = std::min(offset.X + layer.Width(), area.Right);
      if (from >= to) continue;
      const uint8_t* source =
          &mask->Values[static_cast<size_t>(deviceY - area.Top) * areaWidth + (from - area.Left)];
      std::copy(source, source + (to - from),
                &values[static_cast<size_t>(y) * layer.Width() + (from - offset.X)]);
    }
    // Done before knocking out, so that a layer serving as its own shape is masked as well.
    layer.ScaleAlpha(values);
  }
  if (CanKnockOut()) {
    KnockOut(layer, offset, mode, alpha, shapeOpacity, shape);
    return;
  }
  FCanvas->DrawLayer(layer, offset.X, offset.Y, mode, alpha);
}

void TdxPDFLayerStack::KnockOut(const TdxGPBitmap& layer, TdxPoint offset, TdxGPBlendMode mode,
                                float alpha, float shapeOpacity, const TdxGPBitmap* shape) {
  auto* pixels = dynamic_cast<TdxGPBitmapCanvas*>(FCanvas);
  if (!pixels) return;
  // The object over the group's backdrop (transparent unless the group is
  // drawn in place), through its blend mode; it then replaces, within its
  // shape, what the group's objects before it drew.
  TdxGPBitmap result(layer.Width(), layer.Height());
  TdxGPBitmapCanvas resultCanvas(result);
  std::unique_ptr<TdxGPBitmap> backdrop;
  if (FKnockout.Backdrop) {
    backdrop = std::make_unique<TdxGPBitmap>(layer.Width(), layer.Height());
    // Lines the snapshot up with the layer: with the group at (100, 50) and the layer at (120, 60)
    // it is drawn at (-20, -10), so layer pixel (0, 0) gets snapshot pixel (20, 10).
    TdxGPBitmapCanvas(*backdrop).DrawLayer(*FKnockout.Backdrop, FKnockout.Origin.X - offset.X,
                                           FKnockout.Origin.Y - offset.Y);
    resultCanvas.DrawLayer(*backdrop, 0, 0);
  }
  // The blend mode sees only the backdrop here, not the group's earlier objects.
  resultCanvas.DrawLayer(layer, 0, 0, mode, alpha);
  // A group's layer was drawn without the canvas's clip: its shape is cut
  // to it here (a drawing's layer is clipped already and stays as it is).
  // A clip (whole pixels) that holds the whole layer cuts nothing.
  const TdxGPBitmap* clippedShape = shape ? shape : &layer;
  std::unique_ptr<TdxGPBitmap> cut;
  std::unique_ptr<TdxGPRegion> clip = FCanvas->GetClip();
  clip->Translate(-offset.X, -offset.Y);
  const TdxRect whole{0, 0, layer.Width(), layer.Height()};
  std::vector<TdxRect> inside =
      clip->IsInfinite() ? std::vector<TdxRect>{whole} : clip->GetRects(whole);
  // An empty clip yields no rectangles and so also comes this way, leaving a shape that covers
  // nothing.
  if (inside.size() != 1 || !(inside.front() == whole)) {
    // The shape may be the caller's layer, which must stay unchanged, so a copy is cut.
    cut = clippedShape->Clone();
    TdxGPBitmap coverage(layer.Width(), layer.Height());
    TdxGPBitmapCanvas coverageCanvas(coverage);
    coverageCanvas.SetClip(*clip);
    coverageCanvas.FillRectangle(
        TdxGPSolidBrush(0xFFFFFFFF),
        TdxRectF(0, 0, static_cast<float>(layer.Width()), static_cast<float>(layer.Height())));
    cut->ScaleAlpha(coverage.GetAlpha());
    clippedShape = cut.get();
  }
  pixels->KnockOutLayer(result, backdrop.get(), *clippedShape, offset.X, offset.Y, shapeOpacity);
}

// Semi-transparent text

TdxGPBitmapCanvas* TdxPDFLayerStack::BeginTextLayer(uint8_t alpha) {
  // One text layer exists at a time. Its alpha is applied once, when it is flushed, so overlapping
  // glyphs do not add up: at alpha 128 two opaque glyphs still cover about 0.50 where they cross,
  // while drawn one by one they would reach about 0.75.
  if (FTextLayer || !FCanvas) return nullptr;
  // Vector output composites each glyph with the alpha itself.
  if (!FCanvas->TargetBitmap()) return nullptr;
  const TdxGPCanvas& target = *FCanvas;
  // The product is taken in 64 bits, as 50000 by 50000 pixels would already overflow an int.
  if (int64_t(target.Width()) * target.Height() > TdxPDFContentLimits::MaxBitmapPixels)
    return nullptr;
  FTextLayer = std::make_unique<TdxGPBitmap>(target.Width(), target.Height());
  FTextLayerCanvas = std::make_unique<TdxGPBitmapCanvas>(*FTextLayer);
  // The layer is as large as the target, so the transform is taken over without a shift.
  FTextLayerCanvas->SetWorldTransform(target.WorldTransform());
  FTextLayerCanvas->SetSmoothingMode(target.SmoothingMode());
  FTextLayerTarget = FCanvas;
  FTextLayerAlpha = alpha;
  return FTextLayerCanvas.get();
}

TdxGPBitmapCanvas* TdxPDFLayerStack::TextLayer(uint8_t alpha) const {
  // A pending layer is not offered once another canvas is current or the alpha differs; it then
  // has to be flushed before a new one can begin.
  return FTextLayer && FTextLayerTarget == FCanvas && FTextLayerAlpha == alpha
             ? FTextLayerCanvas.get()
             : nullptr;
}

void TdxPDFLayerStack::FlushTextLayer(bool draw) {
  if (!FTextLayer) return;
  // Taking the layer out of the members first leaves the stack ready for another text layer,
  // whether or not this one is drawn.
  std::unique_ptr<TdxGPBitmap> layer = std::move(FTextLayer);
  FTextLayerCanvas.reset();
  TdxGPCanvas* target = FTextLayerTarget;
  FTextLayerTarget = nullptr;
  if (!target || !draw) return;
  // The glyphs were clipped as they were drawn; the clip of now may differ.
  TdxScopeExit restore([target, clip = target->GetClip(), world = target->WorldTransform()] {
    target->SetWorldTransform(world);
    target->SetClip(*clip);
  });
  target->ResetClip();
  // With the identity transform each layer pixel falls on the target pixel of the same position,
  // so nearest-neighbour drawing copies without blurring.
  target->SetWorldTransform(TdxGPMatrix());
  float width = static_cast<float>(layer->Width()), height = static_cast<float>(layer->Height());
  target->DrawImage(*layer, {TdxPointF(0, 0), TdxPointF(width, 0), TdxPointF(0, height)},
                    giNearestNeighbor, static_cast<float>(FTextLayerAlpha / 255.0));
}
