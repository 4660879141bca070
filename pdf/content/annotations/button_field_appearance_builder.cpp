/*
 * Draws the frame and the mark of a check box or radio button into a form's command stream. The
 * frame overrides share one pattern: a round button gets ellipses, any other button the base
 * class's drawing. DrawWidgetContent adds the mark on top when the button is on, sized from the
 * content rectangle or the field's font size. Steps that change colour, clip or line width for the
 * mark or the round edges are bracketed by a saved graphics state, so nothing leaks into later
 * drawing.
 */
#include "pdf/content/annotations/button_field_appearance_builder.h"

#include <algorithm>

#include "pdf/content/graphics_path.h"

namespace {

TdxPDFColor Gray(double value) {
  return TdxPDFColor::Create(std::vector<double>{value});
}

// Sides moved inwards by the amount.
TdxPDFRectangle Deflate(const TdxPDFRectangle& rect, double amount) {
  // Each dimension shrinks by twice the amount: sides at 0 and 20 deflated by 3 become 3 and 17.
  const float a = static_cast<float>(amount);
  return TdxPDFRectangle::Create(rect.FLeft + a, rect.FBottom + a, rect.FRight - a, rect.FTop - a);
}

}  // namespace

TdxPDFButtonFieldAppearanceBuilder::TdxPDFButtonFieldAppearanceBuilder(
    TdxPDFWidgetAnnotation* widget, const TdxPDFARGBColor& backgroundColor,
    const TdxPDFFieldAppearanceData* field, TdxPDFButtonStyle buttonStyle,
    const TdxPDFColor& foreColor, bool checked, bool radioButton)
    : TdxPDFWidgetAnnotationAppearanceBuilder(widget, backgroundColor, field),
      FButtonStyle(buttonStyle),
      FChecked(checked),
      FForeColor(foreColor),
      FIsRadioButton(radioButton) {}

void TdxPDFButtonFieldAppearanceBuilder::DrawRoundEdges(TdxPDFXFormCommandConstructor& constructor,
                                                        double upperLeftGray,
                                                        double lowerRightGray) {
  const TdxPDFRectangle r = constructor.ContentSquare();
  // A stroke is centred on its path, so an inset of 1.5 widths puts it between 1 and 2 border
  // widths from the edge, just inside the border that DrawBorderRectangle strokes between 0 and 1.
  const TdxPDFRectangle ellipse = Deflate(r, 1.5 * FBorderWidth);
  constructor.SaveGraphicsState();
  constructor.SetLineWidth(FBorderWidth);
  // The diagonal from bottom left to top right splits the square into two triangles, and each one
  // lets through its half of the same ellipse.
  const std::vector<TdxPointF> upperLeft = {r.TopLeft(), r.TopRight(), r.BottomLeft()};
  const std::vector<TdxPointF> lowerRight = {r.BottomRight(), r.TopRight(), r.BottomLeft()};
  for (const auto& [triangle, gray] :
       {std::pair(upperLeft, upperLeftGray), std::pair(lowerRight, lowerRightGray)}) {
    // A clip can only be narrowed, not widened, so each half needs its own saved state. Without
    // the restore the second triangle would be intersected with the first and nothing of its half
    // would show.
    constructor.SaveGraphicsState();
    TdxPDFGraphicsPath clip(triangle[0]);
    clip.AppendLineSegment(triangle[1]);
    clip.AppendLineSegment(triangle[2]);
    clip.SetClosed(true);
    constructor.IntersectClip(clip, true);
    constructor.SetColorForStrokingOperations(Gray(gray));
    constructor.DrawEllipse(ellipse);
    constructor.RestoreGraphicsState();
  }
  constructor.RestoreGraphicsState();
}

void TdxPDFButtonFieldAppearanceBuilder::DrawBeveledBorder(
    TdxPDFXFormCommandConstructor& constructor) {
  // White at the upper left and mid gray at the lower right make the button look raised.
  if (IsRoundButton())
    DrawRoundEdges(constructor, 1, 0.5);
  else
    TdxPDFWidgetAnnotationAppearanceBuilder::DrawBeveledBorder(constructor);
}

void TdxPDFButtonFieldAppearanceBuilder::DrawInsetBorder(
    TdxPDFXFormCommandConstructor& constructor) {
  // The darker gray is now at the upper left, so the button looks sunken.
  if (IsRoundButton())
    DrawRoundEdges(constructor, 0.5, 0.75);
  else
    TdxPDFWidgetAnnotationAppearanceBuilder::DrawInsetBorder(constructor);
}

void TdxPDFButtonFieldAppearanceBuilder::DrawBorderRectangle(
    TdxPDFXFormCommandConstructor& constructor) {
  // Moving the ellipse in by half the line width keeps the outer edge of the stroke within the
  // square.
  if (IsRoundButton())
    constructor.DrawEllipse(Deflate(constructor.ContentSquare(), FBorderWidth / 2));
  else
    TdxPDFWidgetAnnotationAppearanceBuilder::DrawBorderRectangle(constructor);
}

void TdxPDFButtonFieldAppearanceBuilder::DrawUnderlineBorder(
    TdxPDFXFormCommandConstructor& constructor) {
  // A round button has no straight bottom side, so this style draws nothing for it.
  if (!IsRoundButton()) TdxPDFWidgetAnnotationAppearanceBuilder::DrawUnderlineBorder(constructor);
}

void TdxPDFButtonFieldAppearanceBuilder::DrawBackground(
    TdxPDFXFormCommandConstructor& constructor) {
  if (IsRoundButton())
    FillBackgroundEllipse(constructor, constructor.ContentSquare());
  else
    TdxPDFWidgetAnnotationAppearanceBuilder::DrawBackground(constructor);
}

void TdxPDFButtonFieldAppearanceBuilder::DrawWidgetContent(
    TdxPDFXFormCommandConstructor& constructor) {
  // The off appearance is the frame alone.
  if (!FChecked) return;
  const TdxPDFRectangle r = GetContentRectangle();
  const double cx = (r.FLeft + r.FRight) / 2.0, cy = (r.FBottom + r.FTop) / 2.0;
  const TdxPDFFieldTextState* state = FField ? FField->TextState() : nullptr;
  const bool sizedStyle = FButtonStyle == bfsCheck || FButtonStyle == bfsStar ||
                          FButtonStyle == bfsDiamond || FButtonStyle == bfsSquare;
  // The mark normally fills the smaller side of the content rectangle. For the four sized styles a
  // positive font size replaces that: size 12 gives a half of 6, a mark 12 wide. A size of 0 keeps
  // the box's measure, as do the circle and the cross.
  double half = std::min(r.Width(), r.Height()) / 2.0;
  if (state && state->FFontCommand && state->FFontSize > 0 && sizedStyle)
    half = state->FFontSize / 2;
  auto square = [&](double h) {
    return TdxPDFRectangle::Create(static_cast<float>(cx - h), static_cast<float>(cy - h),
                                   static_cast<float>(cx + h), static_cast<float>(cy + h));
  };
  const TdxPDFRectangle outer = square(half), inner = square(0.75 * half);
  auto point = [](double x, double y) {
    return TdxPointF(static_cast<float>(x), static_cast<float>(y));
  };
  // The check and the cross are lines and take the stroking colour; the other marks are filled
  // shapes and take the non-stroking one.
  const bool stroked = FButtonStyle == bfsCheck || FButtonStyle == bfsCross;
  constructor.SaveGraphicsState();
  if (!FForeColor.IsNull()) {
    if (stroked)
      constructor.SetColorForStrokingOperations(FForeColor);
    else
      constructor.SetColorForNonStrokingOperations(FForeColor);
  }
  switch (FButtonStyle) {
    case bfsCircle:
      constructor.FillEllipse(inner);
      break;
    case bfsCheck: {
      // For an outer square of 0 .. 16, a is 4 and the line is 2 wide, and the points are (2, 8),
      // (6, 4) and (14, 12). The ends are moved in by a line width so that the thick stroke stays
      // in the square.
      const double a = outer.Width() / 4.0;
      constructor.SetLineWidth(a / 2);
      constructor.DrawLines({point(outer.FLeft + a / 2, cy), point(cx - a / 2, cy - a),
                             point(outer.FRight - a / 2, cy + a)});
      break;
    }
    case bfsStar: {
      // The star touches the inner square at the top and with its two side arms at height t; d
      // moves the two feet in from the corners. With a half of 8 the inner square is 12 wide, t
      // lies about 4.36 below its top and d is about 2.48.
      const double t = inner.FTop - 0.75 * half / 1.3763819204711734;
      const double d = (t - inner.FBottom) / 3.0776835371752527;
      // The order of the points matters: each line skips a neighbouring tip, which makes the star.
      // Going round the tips in turn would fill a pentagon.
      constructor.FillPolygon(
          {point(inner.FLeft + d, inner.FBottom), point(cx, inner.FTop),
           point(inner.FRight - d, inner.FBottom), point(inner.FLeft, t), point(inner.FRight, t)},
          true);
      break;
    }
    case bfsCross:
      // No line width is set here, so the diagonals use the one in force.
      constructor.DrawLine(outer.BottomLeft(), outer.TopRight());
      constructor.DrawLine(outer.TopLeft(), outer.BottomRight());
      break;
    case bfsDiamond:
      constructor.FillPolygon({point(cx, inner.FTop), point(inner.FRight, cy),
                               point(cx, inner.FBottom), point(inner.FLeft, cy)},
                              true);
      break;
    case bfsSquare:
      constructor.FillRectangle(inner);
      break;
  }
  constructor.RestoreGraphicsState();
}
