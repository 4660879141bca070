#pragma once

#include "pdf/base/objects/referenced_object.h"
#include "pdf/interactive/form_data/form_data_value.h"

class TdxPDFInteractiveFormField;

// The value holder of a node bound to a document field: the list is the
// field's export values, and a change of the list goes to the field as its
// export value (read-only fields take it too: import is no user edit).
class TdxPDFFormDataFieldValue : public TdxPDFFormDataValue {
 public:
  explicit TdxPDFFormDataFieldValue(TdxPDFInteractiveFormField* field);
  ~TdxPDFFormDataFieldValue() override;

  TdxPDFInteractiveFormFieldType GetFieldType() const override;
  const std::vector<std::string>& GetValue() override;
  // The list emptied and the field given its default value.
  void Reset() override;

 protected:
  void Changed() override;

 private:
  RefPtr<TdxPDFInteractiveFormField> FField;
};
