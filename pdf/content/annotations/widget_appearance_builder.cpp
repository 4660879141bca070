/*
 * Builds the appearance of a form widget: background, border, then the field's content.
 * DrawContent fixes this order and reaches the steps through virtual methods, so a derived class
 * can replace one and keep the sequence. DrawBorder sets the colour, DrawBorderByStyle picks the
 * shape, and the edge helpers place it by FBorderWidth, which is read once at construction. They
 * measure from a box whose lower left corner is the origin.
 */
#include "pdf/content/annotations/widget_appearance_builder.h"

#include <algorithm>
#include <cmath>

#include "pdf/content/content_limits.h"
#include "pdf/document/model/action_annotation.h"

TdxPDFWidgetAnnotationAppearanceBuilder::TdxPDFWidgetAnnotationAppearanceBuilder(
    TdxPDFWidgetAnnotation* widget, const TdxPDFARGBColor& backgroundColor,
    const TdxPDFFieldAppearanceData* field)
    : TdxPDFAnnotationAppearanceBuilder(widget),
      FBackgroundColor(backgroundColor),
      FBorderWidth(widget->BorderWidth()),
      FField(field) {}

TdxPDFWidgetAnnotation* TdxPDFWidgetAnnotationAppearanceBuilder::Widget() const {
  return static_cast<TdxPDFWidgetAnnotation*>(FAnnotation);
}

int32_t TdxPDFWidgetAnnotationAppearanceBuilder::CombCellCount(int64_t maxLen) {
  if (maxLen <= 0) return 0;
  // Limited before the cast, since a larger 64-bit value might not fit int32_t; the cap also
  // bounds the loop in DrawCombLines.
  return static_cast<int32_t>(std::min<int64_t>(maxLen, TdxPDFContentLimits::MaxCombCells));
}

TdxPDFTransformationMatrix TdxPDFWidgetAnnotationAppearanceBuilder::GetMatrix() {
  // The box is the rectangle's, turned; the matrix turns it back onto the page.
  const TdxPDFRectangle box = GetBBox();
  // For 90 a point (x, y) goes to (h - y, x), for 270 to (y, w - x). A box 20 wide and 100 high
  // thus covers 100 by 20, and the added h or w brings it back to non-negative coordinates. Other
  // angles leave it unturned.
  const double w = box.Width(), h = box.Height();
  switch (Widget()->AppearanceCharacteristics()->RotationAngle()) {
    case 90:
      return TdxPDFTransformationMatrix::Create(0, 1, -1, 0, h, 0);
    case 180:
      return TdxPDFTransformationMatrix::Create(-1, 0, 0, -1, w, h);
    case 270:
      return TdxPDFTransformationMatrix::Create(0, -1, 1, 0, 0, w);
    default:
      return TdxPDFTransformationMatrix::Create();
  }
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawContent(
    TdxPDFXFormCommandConstructor& constructor) {
  const TdxPDFRectangle content = GetContentRectangle();
  constructor.SaveGraphicsState();
  // The background goes first so that the border lies over it. The restore keeps their colours,
  // line width and dashes out of the field's content, and the content's clip does not touch them.
  DrawBackground(constructor);
  DrawBorder(constructor);
  constructor.RestoreGraphicsState();
  constructor.BeginMarkedContent();
  constructor.SaveGraphicsState();
  constructor.IntersectClip(content);
  DrawWidgetContent(constructor);
  constructor.RestoreGraphicsState();
  constructor.EndMarkedContent();
}

TdxPDFARGBColor TdxPDFWidgetAnnotationAppearanceBuilder::GetBackgroundColor() {
  // The constructor's colour wins over the widget's; a null result makes the fill helpers draw
  // nothing.
  if (!FBackgroundColor.IsNull()) return FBackgroundColor;
  const TdxPDFColor& color = Widget()->AppearanceCharacteristics()->BackgroundColor();
  // An empty array means transparent, as /MK has it.
  if (color.IsNull() || color.FComponents.empty()) return TdxPDFARGBColor::Null();
  return TdxPDFARGBColor::Create(color);
}

TdxPDFRectangle TdxPDFWidgetAnnotationAppearanceBuilder::GetContentRectangle() {
  return Widget()->AppearanceContentRectangle();
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawBeveledBorder(
    TdxPDFXFormCommandConstructor& constructor) {
  DrawBeveledEdges(constructor);
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawInsetBorder(
    TdxPDFXFormCommandConstructor& constructor) {
  DrawInsetEdges(constructor);
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawBorderRectangle(
    TdxPDFXFormCommandConstructor& constructor) {
  StrokeBorderRectangle(constructor);
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawUnderlineBorder(
    TdxPDFXFormCommandConstructor& constructor) {
  DrawUnderline(constructor);
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawBackground(
    TdxPDFXFormCommandConstructor& constructor) {
  FillBackgroundRectangle(constructor, constructor.BoundingBox());
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawBorder(
    TdxPDFXFormCommandConstructor& constructor) {
  const TdxPDFColor& color = Widget()->AppearanceCharacteristics()->BorderColor();
  // Without a border colour nothing is drawn, whatever the style or width, and the shaded edges
  // are skipped too.
  if (color.IsNull() || color.FComponents.empty()) return;
  constructor.SetColorForStrokingOperations(color);
  DrawBorderByStyle(constructor, Widget()->WidgetBorderStyle());
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawBorderByStyle(
    TdxPDFXFormCommandConstructor& constructor, TdxPDFAnnotationBorderStyle* style) {
  constructor.SetLineWidth(style->Width());
  const std::string& name = style->StyleName();
  if (name == "D") {
    constructor.SetLineStyle(style->LineStyle());
    DrawBorderRectangle(constructor);
  } else if (name == "B") {
    DrawBorderRectangle(constructor);
    DrawBeveledBorder(constructor);
  } else if (name == "I") {
    DrawBorderRectangle(constructor);
    DrawInsetBorder(constructor);
  } else if (name == "U") {
    DrawUnderlineBorder(constructor);
  } else {
    DrawBorderRectangle(constructor);
  }
}

void TdxPDFWidgetAnnotationAppearanceBuilder::StrokeBorderRectangle(
    TdxPDFXFormCommandConstructor& constructor) {
  const TdxPDFRectangle& box = constructor.BoundingBox();
  // A stroke is centred on its path, so the path moves in by half the width: in a box of 100 by 20
  // a border of 2 runs from (1, 1) to (99, 19). With a width of 4 and a border of 10 the sides
  // would be 5 and -1, and min and max put them in order.
  const float w = box.Width(), h = box.Height(), half = static_cast<float>(FBorderWidth / 2);
  constructor.AppendRectangle(
      TdxPDFRectangle::Create(std::min(half, w - half), std::min(half, h - half),
                              std::max(half, w - half), std::max(half, h - half)));
  constructor.CloseAndStrokePath();
}

void TdxPDFWidgetAnnotationAppearanceBuilder::FillUpperLeftEdge(
    TdxPDFXFormCommandConstructor& constructor) {
  const TdxPDFRectangle& box = constructor.BoundingBox();
  const float w = box.Width(), h = box.Height(), b = static_cast<float>(FBorderWidth);
  // Covers the left and top of the ring between b and 2b from the box's edge. With b = 2 in a box
  // of 100 by 20 the left strip spans x from 2 to 4 and the top strip y from 16 to 18.
  constructor.FillPolygon({{b, b},
                           {b, h - b},
                           {w - b, h - b},
                           {w - 2 * b, h - 2 * b},
                           {2 * b, h - 2 * b},
                           {2 * b, 2 * b},
                           {b, b}},
                          true);
}

void TdxPDFWidgetAnnotationAppearanceBuilder::FillLowerRightEdge(
    TdxPDFXFormCommandConstructor& constructor) {
  const TdxPDFRectangle& box = constructor.BoundingBox();
  const float w = box.Width(), h = box.Height(), b = static_cast<float>(FBorderWidth);
  // Shares its slanted corner ends with FillUpperLeftEdge, so the two shapes meet without
  // overlapping; change them together.
  constructor.FillPolygon({{b, b},
                           {w - b, b},
                           {w - b, h - b},
                           {w - 2 * b, h - 2 * b},
                           {w - 2 * b, 2 * b},
                           {2 * b, 2 * b},
                           {b, b}},
                          true);
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawBeveledEdges(
    TdxPDFXFormCommandConstructor& constructor) {
  // White at the upper left against mid grey at the lower right looks raised; DrawInsetEdges puts
  // the darker grey at the upper left and looks sunken.
  constructor.SetColorForNonStrokingOperations(TdxPDFColor::Create(std::vector<double>{1.0}));
  FillUpperLeftEdge(constructor);
  constructor.SetColorForNonStrokingOperations(TdxPDFColor::Create(std::vector<double>{0.5}));
  FillLowerRightEdge(constructor);
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawInsetEdges(
    TdxPDFXFormCommandConstructor& constructor) {
  constructor.SetColorForNonStrokingOperations(TdxPDFColor::Create(std::vector<double>{0.5}));
  FillUpperLeftEdge(constructor);
  constructor.SetColorForNonStrokingOperations(TdxPDFColor::Create(std::vector<double>{0.75}));
  FillLowerRightEdge(constructor);
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawUnderline(
    TdxPDFXFormCommandConstructor& constructor) {
  const TdxPDFRectangle& box = constructor.BoundingBox();
  // Raised by half the width so that the whole stroke lies inside the box.
  const float half = static_cast<float>(FBorderWidth / 2);
  constructor.DrawLines({{0, half}, {box.Width(), half}});
}

void TdxPDFWidgetAnnotationAppearanceBuilder::DrawCombLines(
    TdxPDFXFormCommandConstructor& constructor, const TdxPDFRectangle& rect, int64_t cellCount) {
  const int32_t cells = CombCellCount(cellCount);
  if (cells == 0) return;
  const double cell = static_cast<double>(rect.Width()) / cells;
  if (!(cell >= TdxPDFContentLimits::MinCombCellWidth)) return;
  const double half = FBorderWidth / 2;
  for (int32_t c = 1; c < cells; ++c) {
    // Only the inner separators are drawn, so one cell gives none. A width of 100 with 5 cells and
    // a border of 2 puts them at 21, 41, 61 and 81. They count from half the border and not from
    // rect.FLeft, so rect is expected to start there.
    const float x = static_cast<float>(half + c * cell);
    constructor.DrawLines({{x, rect.FTop}, {x, rect.FBottom}});
  }
}

void TdxPDFWidgetAnnotationAppearanceBuilder::FillBackgroundRectangle(
    TdxPDFXFormCommandConstructor& constructor, const TdxPDFRectangle& rect) {
  const TdxPDFARGBColor color = GetBackgroundColor();
  if (color.IsNull()) return;
  constructor.SetColorForNonStrokingOperations(color);
  constructor.FillRectangle(rect);
}

void TdxPDFWidgetAnnotationAppearanceBuilder::FillBackgroundEllipse(
    TdxPDFXFormCommandConstructor& constructor, const TdxPDFRectangle& rect) {
  const TdxPDFARGBColor color = GetBackgroundColor();
  if (color.IsNull()) return;
  constructor.SetColorForNonStrokingOperations(color);
  constructor.FillEllipse(rect);
}
