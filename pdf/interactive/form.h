#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/base/geometry/pdf_page_geometry.h"
#include "pdf/document/document_form.h"
#include "pdf/interactive/form_data/form_data_format.h"
#include "pdf/interactive/form_field.h"

class TStream;
class TdxPDFDictionary;
class TdxPDFDocument;
class TdxPDFFormData;

// The document's form as its users see it: one field per field a user fills,
// found by its full name (a repeated name gets " (1)", " (2)" ...), typed by
// kind, with bulk clear, reset and flatten. Fields and widgets are handed out
// as shared objects: one held after the form was read anew (flatten, a field
// added or deleted, a page removed) is detached and answers "no field"
// instead of pointing at freed memory. Used on the thread that edits the document.
class TdxPDFForm : public IdxPDFDocumentForm {
 public:
  using TChangingEvent = TdxPDFCustomField::TChangingEvent;
  using TNotifyEvent = TdxPDFCustomField::TNotifyEvent;

  explicit TdxPDFForm(TdxPDFDocument* document);
  ~TdxPDFForm() override;
  TdxPDFForm(const TdxPDFForm&) = delete;
  TdxPDFForm& operator=(const TdxPDFForm&) = delete;
  // The form of the document, attached on first use.
  static TdxPDFForm& Of(TdxPDFDocument& document);
  void MovedTo(TdxPDFDocument* document) override;

  int FieldCount();
  std::vector<std::string> FieldNames();
  // The fields in the order of the field tree.
  const std::vector<std::shared_ptr<TdxPDFCustomField>>& Fields();
  // EdxPDFException "Item not found" for a name that is no field.
  std::shared_ptr<TdxPDFCustomField> GetField(const std::string& fullName);
  bool TryGetField(const std::string& fullName, std::shared_ptr<TdxPDFCustomField>& field);
  // GetField, then "Invalid class typecast" for a field of another kind.
  template <class T>
  std::shared_ptr<T> GetTypedField(const std::string& fullName) {
    std::shared_ptr<T> result = std::dynamic_pointer_cast<T>(GetField(fullName));
    if (!result) RaiseInvalidCast();
    return result;
  }
  // False (and a null field) for an unknown name or another kind; never raises.
  template <class T>
  bool TryGetTypedField(const std::string& fullName, std::shared_ptr<T>& field) {
    std::shared_ptr<TdxPDFCustomField> found;
    field = TryGetField(fullName, found) ? std::dynamic_pointer_cast<T>(found) : nullptr;
    return field != nullptr;
  }
  std::shared_ptr<TdxPDFButtonField> GetButtonField(const std::string& name) {
    return GetTypedField<TdxPDFButtonField>(name);
  }
  std::shared_ptr<TdxPDFCheckBoxField> GetCheckBoxField(const std::string& name) {
    return GetTypedField<TdxPDFCheckBoxField>(name);
  }
  std::shared_ptr<TdxPDFComboBoxField> GetComboBoxField(const std::string& name) {
    return GetTypedField<TdxPDFComboBoxField>(name);
  }
  std::shared_ptr<TdxPDFListBoxField> GetListBoxField(const std::string& name) {
    return GetTypedField<TdxPDFListBoxField>(name);
  }
  std::shared_ptr<TdxPDFRadioGroupField> GetRadioGroupField(const std::string& name) {
    return GetTypedField<TdxPDFRadioGroupField>(name);
  }
  std::shared_ptr<TdxPDFTextField> GetTextField(const std::string& name) {
    return GetTypedField<TdxPDFTextField>(name);
  }

  // Each field in order, inside one document update (ended also when the procedure raises).
  void ForEach(const std::function<void(TdxPDFCustomField& field)>& proc);
  void ClearValues();
  void Reset();
  // The whole form into the pages' content: every field's widgets drawn and
  // removed (widgets no field names too), the form left empty.
  void Flatten();
  // One field's widgets drawn into their pages and the field removed; nothing for null.
  void Flatten(const std::shared_ptr<TdxPDFCustomField>& field);
  void Flatten(const std::string& fullName);
  // Removes the field and its widgets (a parent left without kids too).
  void Delete(const std::shared_ptr<TdxPDFCustomField>& field);
  // A new text field with its widget over the rectangle of the page (user
  // space: left, bottom as Bottom, right, top as Top).
  std::shared_ptr<TdxPDFTextField> AddTextField(const std::string& name,
                                                const TdxPDFPageRect& bounds);
  // The widget of an annotation dictionary; null for none.
  std::shared_ptr<TdxPDFCustomWidget> FindWidget(const TdxPDFDictionary* annotation);
  // The shared object of a field of the form or an item of one (a widget's
  // Field); null for none. Found in an index, so a page of many widgets
  // finds their fields in linear time.
  std::shared_ptr<TdxPDFCustomField> SharedField(const TdxPDFCustomField* field);

  // Form data (pdf/interactive/form_data/form_data_exchange.cpp): the fields'
  // values as a tree bound to them; a file's values read (format from the
  // content) and given to the fields of the same names, nothing changed when
  // the file fails to read; the values saved (format from the extension).
  std::unique_ptr<TdxPDFFormData> CreateFormData();
  void LoadDataFromFile(const std::string& fileName);
  void LoadDataFromStream(TStream& stream);
  void SaveDataToFile(const std::string& fileName);
  void SaveDataToStream(TStream& stream, TdxPDFFormDataFormat format);

  // Raised for every field whose value changed (not inside a document update).
  TNotifyEvent OnFieldEditValueChanged;
  TChangingEvent OnFieldEditValueChanging;

 private:
  [[noreturn]] static void RaiseInvalidCast();
  void EnsureFields();
  void BuildFields();
  void Detach();
  // The form read anew (after a change of its tree).
  void Rebuild();

  TdxPDFDocument* FDocument;
  std::shared_ptr<TdxPDFFormLink> FLink;
  std::vector<std::shared_ptr<TdxPDFCustomField>> FFields;
  std::unordered_map<std::string, std::shared_ptr<TdxPDFCustomField>> FFieldsByName;
  std::unordered_map<const TdxPDFDictionary*, std::shared_ptr<TdxPDFCustomWidget>>
      FAnnotationWidgetMap;
  // Every field and item of FFields by its address.
  std::unordered_map<const TdxPDFCustomField*, std::shared_ptr<TdxPDFCustomField>> FSharedFields;
};
