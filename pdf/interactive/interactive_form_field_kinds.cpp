/*
 * Maps each field type name to a function that makes the matching field class, then registers the
 * builders that draw those fields. Each key is the class's own ClassTypeName, such as "Tx" for
 * text fields, so the name a class reports and the name it is made under come from one constant.
 */
#include "pdf/interactive/interactive_form_field_kinds.h"

#include "pdf/document/model/interactive_form_field_factory.h"
#include "pdf/interactive/field_appearance_builders.h"
#include "pdf/interactive/interactive_form_button_field.h"
#include "pdf/interactive/interactive_form_choice_field.h"
#include "pdf/interactive/interactive_form_text_field.h"
#include "pdf/interactive/signature_field.h"

void TdxPDFInteractiveFormFieldKinds::Register() {
  auto& factory = TdxPDFInteractiveFormFieldFactory::Instance();
  // A new field kind needs its own pair here: the name to look up and the template instance that
  // makes the class.
  factory.Register(TdxPDFInteractiveFormTextField::ClassTypeName,
                   &CreateInteractiveFormField<TdxPDFInteractiveFormTextField>);
  factory.Register(TdxPDFInteractiveFormChoiceField::ClassTypeName,
                   &CreateInteractiveFormField<TdxPDFInteractiveFormChoiceField>);
  factory.Register(TdxPDFInteractiveFormButtonField::ClassTypeName,
                   &CreateInteractiveFormField<TdxPDFInteractiveFormButtonField>);
  factory.Register(TdxPDFInteractiveFormSignatureField::ClassTypeName,
                   &CreateInteractiveFormField<TdxPDFInteractiveFormSignatureField>);
  // Values set on fields show through the builders' appearances.
  TdxPDFFieldAppearanceBuilders::Register();
}
