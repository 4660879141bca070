/*
 * Supplies the normal appearance of an annotation, drawing one where the file's cannot be used.
 * EnsureAppearanceForm prefers the file's form, then asks the field updaters if the annotation is
 * a widget, then may fall back on a builder from Create, and keeps the outcome on the annotation.
 * RebuildAppearance drives a builder in a fixed order: box, matrix, drawn content, replaced
 * commands. Derived builders supply DrawContent, to which the markup base contributes the opacity
 * state.
 */
#include "pdf/content/annotations/annotation_appearance_builder.h"

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/annotations/markup_appearance_builders.h"
#include "pdf/content/annotations/path_appearance_builder.h"
#include "pdf/content/annotations/text_markup_appearance_builder.h"
#include "pdf/content/annotations/widget_appearance_builder.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/field_appearance_updaters.h"
#include "pdf/document/model/markup_annotation.h"
#include "pdf/document/model/path_annotation.h"
#include "pdf/document/model/text_markup_annotation.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"

std::unique_ptr<TdxPDFAnnotationAppearanceBuilder> TdxPDFAnnotationAppearanceBuilder::Create(
    TdxPDFCustomAnnotation* annotation) {
  if (auto* text = dynamic_cast<TdxPDFTextAnnotation*>(annotation)) {
    // Free text shows only the file's appearance.
    if (dynamic_cast<TdxPDFFreeTextAnnotation*>(text)) return nullptr;
    return std::make_unique<TdxPDFTextAnnotationAppearanceBuilder>(text);
  }
  // The first match wins, so a class derived from another tested class must be tested before it or
  // inside its branch, as free text is above.
  if (auto* shape = dynamic_cast<TdxPDFShapeAnnotation*>(annotation))
    return std::make_unique<TdxPDFShapeAnnotationAppearanceBuilder>(shape);
  if (auto* caret = dynamic_cast<TdxPDFCaretAnnotation*>(annotation))
    return std::make_unique<TdxPDFCaretAnnotationAppearanceBuilder>(caret);
  if (auto* ink = dynamic_cast<TdxPDFInkAnnotation*>(annotation))
    return std::make_unique<TdxPDFInkAnnotationAppearanceBuilder>(ink);
  if (auto* markup = dynamic_cast<TdxPDFTextMarkupAnnotation*>(annotation))
    return std::make_unique<TdxPDFTextMarkupAnnotationAppearanceBuilder>(markup);
  if (auto* polygon = dynamic_cast<TdxPDFPolygonAnnotation*>(annotation))
    return std::make_unique<TdxPDFPolygonAnnotationAppearanceBuilder>(polygon);
  if (auto* unclosed = dynamic_cast<TdxPDFUnclosedPathAnnotation*>(annotation))
    return std::make_unique<TdxPDFPolyLineAnnotationAppearanceBuilder>(unclosed);
  // A widget without an appearance shows at least its /MK background and
  // border; one with neither has nothing to show.
  if (auto* widget = dynamic_cast<TdxPDFWidgetAnnotation*>(annotation)) {
    TdxPDFWidgetAppearanceCharacteristics* mk = widget->AppearanceCharacteristics();
    if (mk->BackgroundColor().IsNull() && mk->BorderColor().IsNull()) return nullptr;
    return std::make_unique<TdxPDFWidgetAnnotationAppearanceBuilder>(
        widget, TdxPDFARGBColor::Null(), nullptr);
  }
  return nullptr;
}

RefPtr<TdxPDFXForm> TdxPDFAnnotationAppearanceBuilder::EnsureAppearanceForm(
    TdxPDFCustomAnnotation* annotation) {
  auto* widget = dynamic_cast<TdxPDFWidgetAnnotation*>(annotation);
  // Only a widget can have its file appearance overruled, and only when FormNeedsAppearances says
  // so.
  const bool renew = widget && TdxPDFFieldAppearanceUpdaters::FormNeedsAppearances(*widget);
  RefPtr<TdxPDFXForm> file = annotation->GetAppearanceForm(asNormal);
  if (file && !renew) return file;
  // An appearance dictionary whose normal entry has states draws nothing for
  // a state it lacks: that is the file's choice, not a missing appearance.
  const bool stated = !annotation->AppearanceStateNames(asNormal).empty();
  if (stated && !renew) return nullptr;
  if (!annotation->IsAppearanceGenerated()) {
    RefPtr<TdxPDFXForm> form;
    const bool built = TdxPDFUtils::RunOptional([&] {
      // A widget shows its field's value; a field the builders leave to the
      // file keeps the file's appearance.
      if (widget) form = TdxPDFFieldAppearanceUpdaters::Instance().BuildWidgetAppearance(*widget);
      // The file's form or its states outrank the generic builders: a renewed widget that the
      // updaters decline gets no plain frame in place of what the file holds.
      if (form || file || stated) return;
      if (std::unique_ptr<TdxPDFAnnotationAppearanceBuilder> builder = Create(annotation)) {
        form = TdxPDFObject::Create<TdxPDFXForm>(annotation);
        builder->RebuildAppearance(form.get());
      }
    });
    // form is assigned before RebuildAppearance runs, so a failure can leave a half-built one
    // here; it must not be kept.
    if (!built) form = nullptr;
    annotation->SetGeneratedAppearance(form);
  }
  if (RefPtr<TdxPDFXForm> generated = annotation->GeneratedAppearance()) return generated;
  // Non-null only for a renewed widget for which nothing was built: its old appearance still
  // shows.
  return file;
}

void TdxPDFAnnotationAppearanceBuilder::RebuildAppearance(TdxPDFXForm* form) {
  // The box first: the constructor takes its content square from it.
  form->SetBBox(GetBBox());
  form->SetMatrix(GetMatrix());
  TdxPDFXFormCommandConstructor constructor(form);
  DrawContent(constructor);
  // Commands are swapped in last, once DrawContent has finished; if that throws, the form keeps
  // its former commands.
  form->ReplaceCommands(constructor.Commands());
}

TdxPDFRectangle TdxPDFAnnotationAppearanceBuilder::GetBBox() {
  return FAnnotation->AppearanceBBox();
}

// TdxPDFCustomMarkupAnnotationAppearanceBuilder

TdxPDFMarkupAnnotation* TdxPDFCustomMarkupAnnotationAppearanceBuilder::Markup() const {
  // Unchecked cast: the inherited constructor accepts any annotation, so derived builders must be
  // created for markup annotations only.
  return static_cast<TdxPDFMarkupAnnotation*>(FAnnotation);
}

void TdxPDFCustomMarkupAnnotationAppearanceBuilder::DrawContent(
    TdxPDFXFormCommandConstructor& constructor) {
  const double opacity = Markup()->Opacity();
  // Full opacity is the default state and needs no resource. Otherwise, say at 0.5, both alphas
  // are set; the state affects only what is painted afterwards, so an override has to call this
  // before it draws.
  if (opacity == 1) return;
  RefPtr<TdxPDFGraphicsStateParameters> parameters = TdxPDFGraphicsStateParameters::Create();
  parameters->SetStrokingColorAlpha(opacity);
  parameters->SetNonStrokingColorAlpha(opacity);
  constructor.SetGraphicsStateParameters(parameters.get());
}
