/*
 * Draws text markup annotations as path, line and clip commands in the annotation's form.
 * DrawContent moves the origin to the annotation's rectangle, sets the colour once and hands each
 * quadrilateral to a helper chosen by the markup type. The helpers take FP1 and FP2 as the ends of
 * the upper side and FP3 and FP4 as those of the lower, left before right, and rely on the colour
 * and matrix already set.
 */
#include "pdf/content/annotations/text_markup_appearance_builder.h"

#include <algorithm>
#include <cmath>

#include "pdf/document/model/text_markup_annotation.h"
#include "pdf/document/objects/document_limits.h"

namespace {

constexpr double kHighlightCurve = 0.235;

double Distance(TdxPointF a, TdxPointF b) {
  return std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y);
}

TdxPointF Along(TdxPointF from, TdxPointF to, double share) {
  return TdxPointF(static_cast<float>(from.X + share * (to.X - from.X)),
                   static_cast<float>(from.Y + share * (to.Y - from.Y)));
}

// A side of a highlight from `from` to `to`, bulging outwards by the share of its length.
void AppendBulgingSide(TdxPDFGraphicsPath& path, TdxPointF from, TdxPointF to) {
  // The offset is the direction turned a quarter clockwise, so it points outwards only if the
  // outline is walked counterclockwise. A side from (0, 20) down to (0, 0) has dy = -20 and moves
  // its control points 4.7 to the left; the curve peaks at three quarters of that.
  const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y;
  const float ox = static_cast<float>(kHighlightCurve * dy),
              oy = static_cast<float>(-kHighlightCurve * dx);
  TdxPointF c1 = Along(from, to, kHighlightCurve), c2 = Along(to, from, kHighlightCurve);
  path.AppendBezierSegment({c1.X + ox, c1.Y + oy}, {c2.X + ox, c2.Y + oy}, to);
}

void DrawHighlight(TdxPDFCommandConstructor& constructor, const TdxPDFQuadrilateral& quad) {
  // Down the left side, along the bottom and up the right side; closing the path adds the top edge
  // from FP2 back to FP1.
  TdxPDFGraphicsPath path(quad.FP1);
  AppendBulgingSide(path, quad.FP1, quad.FP3);
  path.AppendLineSegment(quad.FP4);
  AppendBulgingSide(path, quad.FP4, quad.FP2);
  path.SetClosed(true);
  constructor.AppendPath(path);
  constructor.FillPath(true);
}

void DrawLine(TdxPDFCommandConstructor& constructor, const TdxPDFQuadrilateral& quad,
              double factor) {
  constructor.SetLineWidth(std::max(Distance(quad.FP1, quad.FP3), Distance(quad.FP2, quad.FP4)) /
                           15);
  constructor.DrawLine(Along(quad.FP3, quad.FP1, factor), Along(quad.FP4, quad.FP2, factor));
}

// A wave along the lower side: periods of 18 s wide and 10 s high (s the
// right side's height / 72), the stroke s wide, within the band over the side.
void DrawSquiggle(TdxPDFCommandConstructor& constructor, const TdxPDFQuadrilateral& quad) {
  const double h = Distance(quad.FP2, quad.FP4);
  const double w = Distance(quad.FP3, quad.FP4);
  // The negated tests also turn away NaN, and they keep zero out of the divisions below.
  if (!(h >= TdxPDFTextMarkupAnnotationAppearanceBuilder::MinSquigglyHeight) || !(w > 0)) return;
  const double s = h / 72, step = 1.8 * s;
  const double n = w / step;  // the band's length in wave units
  // A quadrilateral 12 high and 100 wide gives s = 1/6, step = 0.3 and n = 333.3, hence 34
  // periods, the last one cut by the clip. Too many periods drop the squiggle instead of
  // shortening it.
  const int64_t periods = static_cast<int64_t>(std::ceil(n / 10));
  if (periods > static_cast<int64_t>(TdxPDFDocumentLimits::MaxAnnotationPoints)) return;
  const double angle = std::atan2(static_cast<double>(quad.FP4.Y) - quad.FP3.Y,
                                  static_cast<double>(quad.FP4.X) - quad.FP3.X);
  const double cs = std::cos(angle), sn = std::sin(angle);
  constructor.SaveGraphicsState();
  // Wave units: x by step, y by s, turned along the side, from its start.
  constructor.ModifyTransformationMatrix(
      TdxPDFTransformationMatrix::Create(step * cs, step * sn, -s * sn, s * cs,
                                         quad.FP3.X - 1.285 * s * sn, quad.FP3.Y + 1.285 * s * cs));
  // Given in wave units, so it must follow the matrix. The wave runs from 1 to 11 and its stroke
  // reaches 0.5 to 11.5, inside the height of 12.
  constructor.IntersectClip(TdxPDFRectangle::Create(0, 0, static_cast<float>(n), 12));
  constructor.SetLineCapStyle(lcsRound);
  constructor.SetLineJoinStyle(ljsRound);
  constructor.SetLineWidth(1);
  std::vector<TdxPointF> wave;
  for (int64_t k = 0; k <= periods; ++k) {
    wave.emplace_back(static_cast<float>(10 * k), 1.0f);
    if (k < periods) wave.emplace_back(static_cast<float>(10 * k + 5), 11.0f);
  }
  constructor.DrawLines(wave);
  constructor.RestoreGraphicsState();
}

}  // namespace

void TdxPDFTextMarkupAnnotationAppearanceBuilder::DrawContent(
    TdxPDFXFormCommandConstructor& constructor) {
  TdxPDFCustomMarkupAnnotationAppearanceBuilder::DrawContent(constructor);
  auto* markup = static_cast<TdxPDFTextMarkupAnnotation*>(FAnnotation);
  const std::vector<TdxPDFQuadrilateral>& quads = markup->QuadArray();
  if (quads.empty()) return;
  const TdxPDFRectangle rect = markup->Rect();
  const TdxPDFColor& color = markup->Color();
  constructor.SaveGraphicsState();
  // The quadrilaterals are in page coordinates, the box at the origin.
  if (rect.FLeft != 0 || rect.FBottom != 0)
    constructor.ModifyTransformationMatrix(
        TdxPDFTransformationMatrix::Create(1, 0, 0, 1, -rect.FLeft, -rect.FBottom));
  const TdxPDFTextMarkupAnnotationType type = markup->MarkupType();
  // A highlight is filled and the other kinds are stroked, so only the colour its helper uses is
  // set.
  if (type == tmatHighlight)
    constructor.SetColorForNonStrokingOperations(color);
  else
    constructor.SetColorForStrokingOperations(color);
  for (const TdxPDFQuadrilateral& quad : quads) {
    switch (type) {
      case tmatUnderline:
        DrawLine(constructor, quad, UnderlineHeightFactor);
        break;
      case tmatStrikeOut:
        DrawLine(constructor, quad, StrikeOutHeightFactor);
        break;
      case tmatSquiggly:
        DrawSquiggle(constructor, quad);
        break;
      default:
        DrawHighlight(constructor, quad);
        break;
    }
  }
  constructor.RestoreGraphicsState();
}
