// The form's data import and export: the document's fields as a form data
// tree bound to them, saved to a file or assigned a loaded file's tree.
#include <memory>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/interactive_form_field.h"
#include "pdf/interactive/form.h"
#include "pdf/interactive/form_data/form_data.h"
#include "pdf/interactive/form_data/form_data_field_value.h"
#include "platform/stream.h"

namespace {

bool IsButton(const TdxPDFInteractiveFormField& field) {
  const TdxPDFInteractiveFormFieldType type = field.FieldType();
  return type == ftPushButton || type == ftCheckBox || type == ftRadioGroup;
}

// A node bound to the field and, below it, its kids' nodes; none for a push
// button, a field without a name or one marked not to be exported. The kids of
// check boxes and radio groups are their widgets, not fields of their own.
std::unique_ptr<TdxPDFFormData> CreateFieldData(TdxPDFInteractiveFormField& field) {
  if (field.FieldType() == ftPushButton || field.Name().empty() || !field.Exportable())
    return nullptr;
  auto node = std::make_unique<TdxPDFFormData>(std::make_unique<TdxPDFFormDataFieldValue>(&field));
  if (!IsButton(field))
    for (const auto& kid : field.Kids())
      if (std::unique_ptr<TdxPDFFormData> kidNode = CreateFieldData(*kid))
        node->SetItem(kid->Name(), std::move(kidNode));
  return node;
}

}  // namespace

std::unique_ptr<TdxPDFFormData> TdxPDFForm::CreateFormData() {
  auto root = std::make_unique<TdxPDFFormData>();
  TdxPDFCatalog* catalog = FDocument->Catalog();
  if (!catalog) return root;
  TdxPDFInteractiveForm* form = catalog->InteractiveForm();
  if (!form) return root;
  for (const auto& field : form->Fields())
    if (std::unique_ptr<TdxPDFFormData> node = CreateFieldData(*field))
      root->SetItem(field->Name(), std::move(node));
  return root;
}

void TdxPDFForm::LoadDataFromFile(const std::string& fileName) {
  TFileStream stream(fileName, TFileMode::fmOpenRead);
  LoadDataFromStream(stream);
}

void TdxPDFForm::LoadDataFromStream(TStream& stream) {
  // Read whole first: a file that fails to read changes no field.
  TdxPDFFormData data;
  data.LoadFromStream(stream);
  std::unique_ptr<TdxPDFFormData> fields = CreateFormData();
  FDocument->BeginUpdate();
  try {
    fields->Assign(&data);
  } catch (...) {
    FDocument->EndUpdate();
    throw;
  }
  FDocument->EndUpdate();
}

void TdxPDFForm::SaveDataToFile(const std::string& fileName) {
  CreateFormData()->SaveToFile(fileName);
}

void TdxPDFForm::SaveDataToStream(TStream& stream, TdxPDFFormDataFormat format) {
  CreateFormData()->SaveToStream(stream, format);
}
