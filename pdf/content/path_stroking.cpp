// Stroking the current paths with pens: the pen from the graphics state,
// shaped by the current matrix so that a line's width is the line width
// through the matrix across the line (and dashes along it).
#include <cmath>

#include "pdf/base/geometry/pdf_line_style.h"
#include "pdf/content/graphics_path_builder.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "platform/gp_segment_stroke.h"

namespace {

// Below this a line is a hairline: one device pixel whatever the matrix.
constexpr double kHairlineWidth = 0.1;

}  // namespace

TdxGPPen TdxPDFRenderingInterpreter::CreatePen() const {
  return CreatePen(*FStrokingBrush);
}

TdxGPPen TdxPDFRenderingInterpreter::CreatePen(const TdxGPBrush& brush) const {
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  TdxGPPen pen(brush, 1);
  switch (parameters->LineCapStyle()) {
    case lcsRound:
      pen.SetStartCap(glcRound);
      pen.SetEndCap(glcRound);
      pen.SetDashCap(gdcRound);
      break;
    case lcsProjectingSquare:
      pen.SetStartCap(glcSquare);
      pen.SetEndCap(glcSquare);
      pen.SetDashCap(gdcFlat);
      break;
    default:
      pen.SetStartCap(glcFlat);
      pen.SetEndCap(glcFlat);
      pen.SetDashCap(gdcFlat);
  }
  switch (parameters->LineJoinStyle()) {
    case ljsRound:
      pen.SetLineJoin(gljRound);
      break;
    case ljsBevel:
      pen.SetLineJoin(gljBevel);
      break;
    default:
      pen.SetLineJoin(gljMiterClipped);
  }
  pen.SetMiterLimit(static_cast<float>(parameters->MiterLimit()));
  return pen;
}

bool TdxPDFRenderingInterpreter::UpdatePen(TdxGPPen& pen) const {
  TdxPDFGraphicsStateParameters* parameters = GraphicsState()->Parameters();
  const TdxPDFTransformationMatrix& ctm = GraphicsState()->TransformMatrix();
  double s = ScaleFactor();
  // User space to device pixels, linear part: the page's y runs up, the device's down.
  TdxGPMatrix shape;
  shape.M11 = s * ctm.A();
  shape.M12 = -s * ctm.B();
  shape.M21 = s * ctm.C();
  shape.M22 = -s * ctm.D();
  double det = shape.Determinant();
  if (!std::isfinite(det) || det == 0) return false;
  double width = parameters->LineWidth();
  bool hairline = !(std::fabs(width) >= kHairlineWidth);
  double unit;  // one dash unit in pen units
  if (hairline) {
    pen.SetTransform(TdxGPMatrix());
    pen.SetWidth(1);
    unit = std::sqrt(std::fabs(det));
  } else {
    pen.SetTransform(shape);
    pen.SetWidth(static_cast<float>(std::fabs(width)));
    unit = 1;
  }
  TdxPDFLineStyle* style = parameters->LineStyle();
  if (style && style->IsDashed()) {
    std::vector<float> pattern;
    for (double d : style->Pattern()) pattern.push_back(static_cast<float>(d));
    pen.SetDashPattern(std::move(pattern));
    // Dash lengths and phase in user units: width × scale = one user unit.
    pen.SetDashScale(static_cast<float>(unit / pen.Width()));
    pen.SetDashOffset(static_cast<float>(style->Phase()));
  } else {
    pen.SetDashPattern({});
  }
  return true;
}

void TdxPDFRenderingInterpreter::StrokePaths() {
  if (!Graphics() || FPaths.empty()) return;
  if (!FCollectingGlyphClip && !FStrokingBrush && !GraphicsState()->StrokingColor().FPattern)
    return;
  TdxGPPen boundsPen = CreatePen(TdxGPSolidBrush(0xFF000000));
  if (!UpdatePen(boundsPen)) return;  // a singular matrix draws nothing
  TdxPDFGraphicsPaths transformed =
      TdxPDFGraphicsPath::Transform(FPaths, GraphicsState()->TransformMatrix());
  TdxPDFGraphicsPathBuilder builder(*this);
  // All subpaths in one outline: one stroke per operator.
  TdxGPPath outline;
  for (const auto& path : transformed) {
    if (path->SegmentCount() == 0) continue;
    if (outline.IsEmpty())
      outline = builder.CreatePath(*path, 0);
    else
      outline.AddPath(builder.CreatePath(*path, 0));
  }
  if (outline.IsEmpty()) return;
  if (FCollectingGlyphClip) {
    // A Type 3 glyph's stroke in a clipping text mode: its area joins the text clip.
    std::unique_ptr<TdxGPRegion> region =
        TdxGPRegion::CreateFromWidenedPath(outline, boundsPen, RegionLimits());
    if (FTextClip)
      FTextClip->Union(*region);
    else
      FTextClip = std::move(region);
    if (FGlyphClipOnly) return;
  }
  if (!FStrokingBrush && !GraphicsState()->StrokingColor().FPattern) return;
  std::optional<TdxRectF> bounds = Graphics()->GetPathBounds(outline, &boundsPen);
  if (!bounds) return;
  std::shared_ptr<const TdxGPBrush> brush = GetPaintBrush(true, *bounds);
  if (!brush) return;
  TdxGPPen pen = CreatePen(*brush);
  UpdatePen(pen);
  PerformRendering(
      *bounds,
      [&] {
        TdxGPSmoothingScope smoothing(*Graphics());
        UpdateSmoothingMode(false);
        if (!TdxGPSegmentStroke::TryDraw(*Graphics(), pen, outline))
          Graphics()->DrawPath(pen, outline);
      },
      true);
}
