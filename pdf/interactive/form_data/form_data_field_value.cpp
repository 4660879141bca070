/*
 * Ties a node's value list to a document field: each read refills the list from the field, and
 * each edit travels back through Changed as one joined, trimmed string.
 */
#include "pdf/interactive/form_data/form_data_field_value.h"

#include "pdf/document/model/interactive_form_field.h"

TdxPDFFormDataFieldValue::TdxPDFFormDataFieldValue(TdxPDFInteractiveFormField* field)
    : FField(field) {}

TdxPDFFormDataFieldValue::~TdxPDFFormDataFieldValue() = default;

TdxPDFInteractiveFormFieldType TdxPDFFormDataFieldValue::GetFieldType() const {
  return FField->FieldType();
}

const std::vector<std::string>& TdxPDFFormDataFieldValue::GetValue() {
  // Taken without Changed: reading hands nothing back to the field.
  FValue = FField->ExportValueList();
  return FValue;
}

void TdxPDFFormDataFieldValue::Reset() {
  // Emptied directly, since SetValues would call Changed and hand the field an empty value.
  FValue.clear();
  FField->ResetEditValue();
}

void TdxPDFFormDataFieldValue::Changed() {
  FField->SetExportEditValue(PrepareValue(JoinLines(FValue)));
}
