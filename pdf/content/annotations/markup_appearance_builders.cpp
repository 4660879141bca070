/*
 * Generates the drawing commands for shape, note, caret and ink annotations. Each DrawContent runs
 * the base class's version first, then sets colours and line style, and builds and paints its
 * paths. Shapes and carets are drawn from an origin at the lower left corner of their rectangle,
 * the note in the fixed coordinates of its icon, and ink in page coordinates. The static casts
 * rely on a builder being created for its own kind of annotation.
 */
#include "pdf/content/annotations/markup_appearance_builders.h"

#include <algorithm>
#include <string>

#include "pdf/base/geometry/pdf_line_style.h"
#include "pdf/content/annotations/annotation_icons.h"
#include "pdf/document/model/markup_annotation.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"
#include "platform/bytes.h"

namespace {

// The line width and the dash pattern of a border style ("D" only).
void SetBorder(TdxPDFCommandConstructor& constructor, TdxPDFAnnotationBorderStyle* style) {
  constructor.SetLineWidth(style->Width());
  if (style->StyleName() == "D" && style->LineStyle()) constructor.SetLineStyle(style->LineStyle());
}

}  // namespace

// TdxPDFShapeAnnotationAppearanceBuilder

void TdxPDFShapeAnnotationAppearanceBuilder::DrawContent(
    TdxPDFXFormCommandConstructor& constructor) {
  TdxPDFCustomMarkupAnnotationAppearanceBuilder::DrawContent(constructor);
  auto* shape = static_cast<TdxPDFShapeAnnotation*>(FAnnotation);
  const TdxPDFColor& stroke = shape->Color();
  const TdxPDFColor& fill = shape->InteriorColor();
  constructor.SetColorForStrokingOperations(stroke);
  constructor.SetColorForNonStrokingOperations(fill);
  const TdxPDFRectangle rect = shape->Rect();
  // Only the size of the rectangle is used, since the drawing starts at 0, 0. Widening to double
  // before the subtraction avoids rounding in float.
  const double width = static_cast<double>(rect.FRight) - rect.FLeft;
  const double height = static_cast<double>(rect.FTop) - rect.FBottom;
  // A margin of half a unit is kept on each side, before any padding.
  double left = 0.5, bottom = 0.5, right = width - 0.5, top = height - 0.5;
  const TdxPDFRectangle padding = shape->Padding();
  if (!padding.IsNull()) {
    left += padding.FLeft;
    bottom += padding.FBottom;
    right -= padding.FRight;
    top -= padding.FTop;
  }
  // Written as a negation so that a side that is no number ends the drawing too, as does padding
  // that uses up the box.
  if (!(right > left && top > bottom)) return;
  TdxPDFAnnotationBorderStyle* style = shape->DrawnBorderStyle();
  if (!stroke.IsNull() && style) {
    SetBorder(constructor, style);
    const double w = style->Width();
    // The stroke is centred on the path, so the box moves in by half its width: a rectangle 100 by
    // 50 with a border of 2 gives 1.5 .. 98.5 by 1.5 .. 48.5. A border at least as thick as either
    // side shrinks the box to its centre point.
    if (w < width && w < height) {
      if (w / 2 > 0) {
        left += w / 2;
        bottom += w / 2;
        right -= w / 2;
        top -= w / 2;
      }
    } else {
      left = right = (left + right) / 2;
      bottom = top = (bottom + top) / 2;
    }
  }
  const TdxPDFRectangle box =
      TdxPDFRectangle::Create(static_cast<float>(left), static_cast<float>(bottom),
                              static_cast<float>(right), static_cast<float>(top));
  if (shape->GetTypeName() == TdxPDFCircleAnnotation::ClassTypeName) {
    constructor.AppendEllipse(box);
    constructor.ClosePath();
  } else {
    constructor.AppendRectangle(box);
  }
  // One operator has to do both jobs, because painting a path also ends it; a stroke and then a
  // fill would find no path left.
  if (!stroke.IsNull() && !fill.IsNull())
    constructor.FillAndStrokePath(true);
  else if (!stroke.IsNull())
    constructor.StrokePath();
  else if (!fill.IsNull())
    constructor.FillPath(true);
}

// TdxPDFTextAnnotationAppearanceBuilder

TdxPDFRectangle TdxPDFTextAnnotationAppearanceBuilder::GetBBox() {
  return TdxPDFRectangle::Create(-0.5f, 0, 8, 8.5f);
}

void TdxPDFTextAnnotationAppearanceBuilder::DrawContent(
    TdxPDFXFormCommandConstructor& constructor) {
  TdxPDFCustomMarkupAnnotationAppearanceBuilder::DrawContent(constructor);
  // The clip runs from 0 to 7.68 across and from 0.32 to 8 upwards, as the last two operands of re
  // are a width and a height.
  constructor.AddCommands(ToBytes("q 0 0.32 7.68 7.68 re W n"));
  RefPtr<TdxPDFGraphicsStateParameters> details = TdxPDFGraphicsStateParameters::Create();
  details->SetNonStrokingColorAlpha(DefaultAppearanceAlpha);
  // The alpha has to be registered in the form's resources, since a content stream can refer to it
  // only by name. That name is put into the icon's commands below.
  const std::string name = constructor.Resources()->AddGraphicsStateParameters(details.get());
  const TdxPDFColor& color = FAnnotation->Color();
  // An annotation without a colour gets an explicit one, so the icon does not depend on the
  // current colour.
  constructor.SetColorForNonStrokingOperations(color.IsNull() ? TdxPDFColor::Create(1.0) : color);
  const std::string* icon =
      TdxPDFAnnotationIcons::Find(static_cast<TdxPDFTextAnnotation*>(FAnnotation)->IconName());
  // A name that is not in the icon table falls back to the default icon.
  if (!icon) icon = TdxPDFAnnotationIcons::Find(TdxPDFAnnotationIcons::DefaultIconName);
  if (!icon) return;
  // The icon is copied because the table's string is shared and has to keep its placeholders.
  std::string content = *icon;
  // Each search starts from the beginning again, so the name itself must not contain the
  // placeholder, or the loop would not end.
  for (size_t at; (at = content.find("%s")) != std::string::npos;) content.replace(at, 2, name);
  constructor.AddCommands(ToBytes(content));
}

// TdxPDFCaretAnnotationAppearanceBuilder

void TdxPDFCaretAnnotationAppearanceBuilder::DrawContent(
    TdxPDFXFormCommandConstructor& constructor) {
  TdxPDFCustomMarkupAnnotationAppearanceBuilder::DrawContent(constructor);
  const TdxPDFColor& color = FAnnotation->Color();
  constructor.SetColorForStrokingOperations(color);
  constructor.SetColorForNonStrokingOperations(color);
  constructor.SetLineWidth(FAnnotation->Border()->LineWidth());
  const TdxPDFRectangle rect = FAnnotation->Rect();
  const float w = rect.FRight - rect.FLeft, h = rect.FTop - rect.FBottom;
  TdxPDFGraphicsPath path({0, 0});
  // For a box 20 by 10 the first curve leaves (0, 0) level and arrives at (10, 10) going straight
  // up; the second mirrors it down to (20, 0). Closing the path adds the base line.
  path.AppendBezierSegment({w / 2, 0}, {w / 2, h / 2}, {w / 2, h});
  path.AppendBezierSegment({w / 2, h / 2}, {w / 2, 0}, {w, 0});
  path.SetClosed(true);
  constructor.AppendPath(path);
  constructor.FillAndStrokePath(true);
}

// TdxPDFInkAnnotationAppearanceBuilder

TdxPDFRectangle TdxPDFInkAnnotationAppearanceBuilder::GetBBox() {
  // With the page rectangle as the form's box, the ink points can be written without being
  // shifted.
  return FAnnotation->Rect();
}

void TdxPDFInkAnnotationAppearanceBuilder::DrawContent(TdxPDFXFormCommandConstructor& constructor) {
  TdxPDFCustomMarkupAnnotationAppearanceBuilder::DrawContent(constructor);
  constructor.SetColorForStrokingOperations(FAnnotation->Color());
  // Without a border style the line width and dash pattern in force are kept.
  if (TdxPDFAnnotationBorderStyle* style = FAnnotation->DrawnBorderStyle())
    SetBorder(constructor, style);
  for (const std::vector<TdxPointF>& stroke :
       static_cast<TdxPDFInkAnnotation*>(FAnnotation)->Inks())
    constructor.DrawLines(stroke);
}
