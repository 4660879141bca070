/*
 * Draws a push button's face: a caption, an icon or both, laid out by the widget's text position.
 * DrawWidgetContent takes the content rectangle, measures the caption, gives DrawIcon the part
 * left for the icon and gives DrawCaption a starting point. It relies on FFontData and FFontSize,
 * which the text-based base class settles before the drawing goes on to the widget's content. Form
 * and image icons share CalculateIconScale but need different matrices.
 */
#include "pdf/content/annotations/push_button_field_appearance_builder.h"

#include <cmath>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/editable_font_data.h"
#include "platform/text_encoding.h"

namespace {

// /TP: where the caption goes beside the icon.
enum TdxPDFWidgetAnnotationTextPosition {
  // The order fixes the values 0 to 6, which are the numbers PDF stores in /TP, so entries can't
  // be moved or inserted between others.
  wtpNoIcon,
  wtpNoCaption,
  wtpCaptionBelowTheIcon,
  wtpCaptionAboveTheIcon,
  wtpCaptionToTheRightOfTheIcon,
  wtpCaptionToTheLeftOfTheIcon,
  wtpCaptionOverlaidDirectlyOnTheIcon
};

// Runs while the constructor is still preparing the base class's arguments, so it takes the widget
// as a parameter instead of calling Widget(). The widget must have appearance characteristics.
std::string CaptionOf(TdxPDFWidgetAnnotation* widget) {
  return widget->AppearanceCharacteristics()->Caption();
}

}  // namespace

// Hands the caption to the base as the shown text; without it the font would be chosen for the
// field's FText, which the button doesn't draw.
TdxPDFPushButtonFieldAppearanceBuilder::TdxPDFPushButtonFieldAppearanceBuilder(
    TdxPDFWidgetAnnotation* widget, TdxPDFFontProvider* fontProvider,
    const TdxPDFFieldAppearanceData* field)
    : TdxPDFTextBasedFieldAppearanceBuilder(widget, fontProvider, TdxPDFARGBColor::Null(), field,
                                            CaptionOf(widget)) {}

// Consulted twice, for the choice of the content rectangle and for the border inset, and both must
// agree.
bool TdxPDFPushButtonFieldAppearanceBuilder::FitsToBounds() {
  return Widget()->AppearanceCharacteristics()->IconFit()->FitToAnnotationBounds();
}

TdxPDFRectangle TdxPDFPushButtonFieldAppearanceBuilder::GetContentRectangle() {
  if (FitsToBounds()) return Widget()->AppearanceBBox();
  return TdxPDFTextBasedFieldAppearanceBuilder::GetContentRectangle();
}

// A 40 by 20 icon in a 100 by 30 rectangle gives factors 2.5 and 1.5. Scaled always and
// proportionally it gets 1.5 for both; under the "bigger" rule neither factor is below 1, so it
// keeps its size.
std::pair<double, double> TdxPDFPushButtonFieldAppearanceBuilder::CalculateIconScale(
    const TdxPDFRectangle& rect, const TdxPDFIconFit& iconFit, double iconWidth,
    double iconHeight) {
  // Written as negations so that NaN sizes are caught along with zero and negative ones before the
  // divisions.
  if (!(iconWidth > 0) || !(iconHeight > 0)) return {1, 1};
  double sx = rect.Width() / iconWidth, sy = rect.Height() / iconHeight;
  bool scale = false;
  switch (iconFit.ScalingCircumstances()) {
    case iscAlways:
      scale = true;
      break;
    case iscBiggerThanAnnotationRectangle:
      // One side too large is enough: a 200 by 20 icon in 100 by 40 has factors 0.5 and 2 and is
      // scaled.
      scale = sx < 1 || sy < 1;
      break;
    case iscSmallerThanAnnotationRectangle:
      scale = sx > 1 || sy > 1;
      break;
    case iscNever:
      break;
  }
  if (!scale) return {1, 1};
  // The smaller factor keeps the whole icon inside the rectangle.
  if (iconFit.ScalingType() == istProportional) sx = sy = std::min(sx, sy);
  return {sx, sy};
}

// The null colour makes BeginText use the field's /DA commands. Each caption has its own text
// object, so x and y count from the form's origin.
void TdxPDFPushButtonFieldAppearanceBuilder::DrawCaption(TdxPDFXFormCommandConstructor& constructor,
                                                         const std::u16string& caption, double x,
                                                         double y) {
  if (caption.empty()) return;
  BeginText(constructor, TdxPDFColor::Null());
  DrawTextLine(constructor, TdxPointF(static_cast<float>(x), static_cast<float>(y)), caption);
  EndText(constructor);
}

// Returns without drawing when the icon can't be resolved or built; the caller still draws the
// caption.
void TdxPDFPushButtonFieldAppearanceBuilder::DrawIcon(TdxPDFXFormCommandConstructor& constructor,
                                                      const TdxPDFRectangle& rect) {
  TdxPDFWidgetAppearanceCharacteristics* mk = Widget()->AppearanceCharacteristics();
  TdxPDFDocumentRepository* repository = Widget()->GetRepository();
  auto* stream =
      PDFCast<TdxPDFStream>(TdxPDFNavigationUtils::Resolve(repository, mk->NormalIcon()));
  if (!stream || !stream->Dictionary()) return;
  RefPtr<TdxPDFXObject> icon =
      TdxPDFRepositoryObjects::CreateXObject(repository, stream->Dictionary(), "Form");
  if (!icon) return;
  const TdxPDFIconFit& fit = *mk->IconFit();
  // Fractions of the space left beside the scaled icon: 0 puts it at the left or bottom, 0.5 in
  // the middle, 1 at the right or top.
  const double h = fit.HorizontalPosition(), v = fit.VerticalPosition();
  if (TdxPDFXForm* form = icon->AsXForm()) {
    // The form being built never draws itself.
    if (form == constructor.Form()) return;
    const TdxPDFRectangle box = form->BBox();
    const auto [sx, sy] = CalculateIconScale(rect, fit, box.Width(), box.Height());
    const TdxPDFTransformationMatrix scale = TdxPDFTransformationMatrix::CreateScale(sx, sy);
    // A form's own matrix acts before the one it is drawn with, so the box's corner goes through
    // it first, then through the scale. Subtracting the result cancels the box's offset.
    TdxPointF corner =
        form->Matrix().IsNull() ? box.BottomLeft() : form->Matrix().Transform(box.BottomLeft());
    corner = scale.Transform(corner);
    const double sw = sx * box.Width(), sh = sy * box.Height();
    // With a rectangle from 10 to 110, a box starting at 5 and 40 wide, no form matrix, scale 2
    // and h 0.5, tx is 20 * 0.5 + 10 - 10 = 10. The icon then runs from 20 to 100, centred.
    const double tx = (rect.Width() - sw) * h + rect.FLeft - corner.X;
    const double ty = (rect.Height() - sh) * v + rect.FBottom - corner.Y;
    constructor.DrawForm(form, TdxPDFTransformationMatrix::Create(sx, 0, 0, sy, tx, ty));
  } else if (auto* image = dynamic_cast<TdxPDFDocumentImage*>(icon.get())) {
    const double width = static_cast<double>(image->Width()),
                 height = static_cast<double>(image->Height());
    const auto [sx, sy] = CalculateIconScale(rect, fit, width, height);
    const double sw = sx * width, sh = sy * height;
    // PDF images fill the unit square, so the matrix carries the full drawn size instead of the
    // factors, and there is no corner to cancel.
    const double tx = (rect.Width() - sw) * h + rect.FLeft;
    const double ty = (rect.Height() - sh) * v + rect.FBottom;
    constructor.DrawXObject(image, TdxPDFTransformationMatrix::Create(sw, 0, 0, sh, tx, ty));
  }
}

void TdxPDFPushButtonFieldAppearanceBuilder::DrawWidgetContent(
    TdxPDFXFormCommandConstructor& constructor) {
  TdxPDFWidgetAppearanceCharacteristics* mk = Widget()->AppearanceCharacteristics();
  TdxPDFRectangle r = GetContentRectangle();
  if (!FitsToBounds()) {
    const float b = static_cast<float>(FBorderWidth);
    // A rectangle too small for both borders stays whole, as the inset would turn it inside out: 3
    // points less two borders of 2 is -1.
    if (r.Width() >= 2 * b && r.Height() >= 2 * b)
      r = TdxPDFRectangle::Create(r.FLeft + b, r.FBottom + b, r.FRight - b, r.FTop - b);
  }
  const std::u16string caption = TextEncoding::Utf8ToUtf16(mk->Caption());
  const TdxFontFileFontMetrics metrics = FFontData->Metrics();
  const double d = metrics.GetDescent(FFontSize);
  // The strip kept for a caption above or below the icon: a line plus one more descent, shared as
  // half a descent of space at each edge. Line spacing 14 and descent 3 give 17.
  const double h = metrics.GetLineSpacing(FFontSize) + d;
  const double w = GetTextWidth(caption);
  // A caption wider than the rectangle sticks out equally on both sides.
  const double centredX = r.FLeft + (r.Width() - w) / 2;
  const double baseline = CalculateCenteredBaseline(r);
  auto box = [](double left, double bottom, double right, double top) {
    return TdxPDFRectangle::Create(static_cast<float>(left), static_cast<float>(bottom),
                                   static_cast<float>(right), static_cast<float>(top));
  };
  switch (mk->TextPosition()) {
    case wtpNoIcon:
      DrawCaption(constructor, caption, centredX, baseline);
      break;
    case wtpNoCaption:
      DrawIcon(constructor, r);
      break;
    case wtpCaptionBelowTheIcon:
      DrawIcon(constructor, box(r.FLeft, r.FBottom + h, r.FRight, r.FTop));
      // Half a descent of space, then the descent itself: with a descent of 3 the baseline is 4.5
      // above the bottom.
      DrawCaption(constructor, caption, centredX, r.FBottom + d / 2 + d);
      break;
    case wtpCaptionAboveTheIcon:
      DrawIcon(constructor, box(r.FLeft, r.FBottom, r.FRight, r.FTop - h));
      DrawCaption(constructor, caption, centredX, r.FTop - d / 2 - metrics.GetAscent(FFontSize));
      break;
    case wtpCaptionToTheRightOfTheIcon:
      DrawIcon(constructor, box(r.FLeft, r.FBottom, r.FRight - w, r.FTop));
      DrawCaption(constructor, caption, r.FRight - w, baseline);
      break;
    case wtpCaptionToTheLeftOfTheIcon:
      DrawIcon(constructor, box(r.FLeft + w, r.FBottom, r.FRight, r.FTop));
      DrawCaption(constructor, caption, r.FLeft, baseline);
      break;
    case wtpCaptionOverlaidDirectlyOnTheIcon:
      // The icon goes first because later drawing covers earlier; the other order would hide the
      // caption.
      DrawIcon(constructor, r);
      DrawCaption(constructor, caption, centredX, baseline);
      break;
    default:
      break;
  }
}
