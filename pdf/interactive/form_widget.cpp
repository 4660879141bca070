/*
 * Answers a viewer's questions about one form field widget: place, visibility, colours, font and
 * hint. The getters go through InteractiveField() or Annotation(), which ask IsDetached() first,
 * so a detached widget gives fixed defaults instead of touching the model. Text properties and the
 * hint come from the field; flags, border, background and caption come from its annotation.
 * Nothing is cached, so each call reads the model as it stands.
 */
#include "pdf/interactive/form_widget.h"

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/form_field.h"

TdxPDFCustomWidget::TdxPDFCustomWidget(std::shared_ptr<TdxPDFFormLink> link,
                                       TdxPDFCustomField* field,
                                       RefPtr<TdxPDFInteractiveFormField> interactiveField)
    : FLink(std::move(link)), FField(field), FInteractiveField(std::move(interactiveField)) {}

bool TdxPDFCustomWidget::IsDetached() const {
  return !FLink || !FLink->IsAttached();
}

TdxPDFInteractiveFormField* TdxPDFCustomWidget::InteractiveField() const {
  return IsDetached() ? nullptr : FInteractiveField.get();
}

TdxPDFWidgetAnnotation* TdxPDFCustomWidget::Annotation() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field ? field->Widget() : nullptr;
}

TdxPDFCustomField* TdxPDFCustomWidget::Field() const {
  // FField is a raw pointer this object does not own, so it is handed out only while the link is
  // attached.
  return IsDetached() ? nullptr : FField;
}

TdxPDFPageRect TdxPDFCustomWidget::Bounds() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  // A non-null field also proves that FLink is set, which the catalog lookup below relies on.
  if (!field || !field->Widget() || !field->WidgetPage()) return TdxPDFPageRect::Invalid();
  const int index = FLink->Catalog->Pages()->IndexOf(field->WidgetPage());
  // A negative index means the page tree does not hold the widget's page.
  if (index < 0) return TdxPDFPageRect::Invalid();
  const TdxPDFRectangle rect = field->Widget()->Rect();
  return TdxPDFPageRect::Create(
      index, TdxRectF{static_cast<float>(rect.FLeft), static_cast<float>(rect.FTop),
                      static_cast<float>(rect.FRight), static_cast<float>(rect.FBottom)});
}

bool TdxPDFCustomWidget::GetVisible() const {
  TdxPDFWidgetAnnotation* annotation = Annotation();
  if (!annotation) return false;
  // Either bit alone makes the result non-zero and hides the widget; other flags have no say.
  return (annotation->Flags() &
          (TdxPDFCustomAnnotation::FlagHidden | TdxPDFCustomAnnotation::FlagNoView)) == 0;
}

TdxPDFColor TdxPDFCustomWidget::GetBackgroundColor() const {
  TdxPDFWidgetAnnotation* annotation = Annotation();
  return annotation ? annotation->AppearanceCharacteristics()->BackgroundColor()
                    : TdxPDFColor::Null();
}

double TdxPDFCustomWidget::GetBorderWidth() const {
  TdxPDFWidgetAnnotation* annotation = Annotation();
  return annotation ? annotation->BorderWidth() : 0;
}

std::string TdxPDFCustomWidget::GetFontName() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field ? field->TextState().FontName() : std::string();
}

double TdxPDFCustomWidget::GetFontSize() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  if (!field) return 12;
  // The DA's own size, so that 0 (automatic) reaches the editor's fitting;
  // 12 only without a Tf.
  const TdxPDFInteractiveFormFieldTextState& state = field->TextState();
  // With a font name and size 0 the answer is 0; without a font name it is 12, whatever size the
  // state holds.
  return state.FontName().empty() ? 12 : state.AppearanceFontSize();
}

TdxPDFColor TdxPDFCustomWidget::GetFontColor() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field ? field->TextState().FontColor() : TdxPDFColor::Null();
}

std::string TdxPDFCustomWidget::GetHint() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field ? field->AlternateName() : std::string();
}

TdxPDFTextJustify TdxPDFCustomWidget::GetTextJustify() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field ? field->TextJustify() : tjLeftJustified;
}

TdxPDFButtonStyle TdxPDFCheckBoxFieldWidget::ButtonStyle() const {
  TdxPDFWidgetAnnotation* annotation = Annotation();
  return annotation ? annotation->ButtonStyle() : bfsCheck;
}

std::string TdxPDFButtonFieldWidget::Hint() const {
  // Not the text of GetHint(), which belongs to the field: this one is read from the annotation.
  TdxPDFWidgetAnnotation* annotation = Annotation();
  return annotation ? annotation->AppearanceCharacteristics()->Caption() : std::string();
}
