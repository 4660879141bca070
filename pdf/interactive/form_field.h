#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/document/model/interactive_form_field.h"
#include "pdf/interactive/form_widget.h"
#include "pdf/interactive/interactive_form_choice_field.h"
#include "pdf/interactive/interactive_form_text_field.h"

class TdxPDFCatalog;
class TdxPDFDocument;
class TdxPDFForm;

// What the wrappers of one reading of the form share with the form: the
// document while the form lives, and the catalog's form generation they
// were made for. A wrapper is detached when either no longer holds.
struct TdxPDFFormLink {
  TdxPDFForm* Form = nullptr;
  TdxPDFDocument* Document = nullptr;
  TdxPDFCatalog* Catalog = nullptr;
  int64_t Generation = -1;
  bool IsAttached() const;
};

// A field of the form interface: one per field a user fills, found by its
// full name. Every value lives in the interactive form field it wraps. A
// field held after the form was read anew is detached: its readers answer
// empty values, its changes raise "The field is no longer in the form.".
class TdxPDFCustomField {
 public:
  // The field, the old and the new value text, and whether to accept.
  using TChangingEvent = std::function<void(TdxPDFCustomField* sender, const std::string& oldValue,
                                            const std::string& newValue, bool& accept)>;
  using TNotifyEvent = std::function<void(TdxPDFCustomField* sender)>;

  TdxPDFCustomField(std::shared_ptr<TdxPDFFormLink> link, RefPtr<TdxPDFInteractiveFormField> field);
  virtual ~TdxPDFCustomField();
  TdxPDFCustomField(const TdxPDFCustomField&) = delete;
  TdxPDFCustomField& operator=(const TdxPDFCustomField&) = delete;

  // Makes the widgets and the child fields and hooks the field's events.
  virtual void Initialize();
  bool IsDetached() const;
  // Null when detached.
  TdxPDFInteractiveFormField* InteractiveField() const;
  virtual TdxPDFInteractiveFormFieldType FieldType() const { return ftUnknown; }
  std::string FullName() const;
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  virtual bool Exportable() const;
  virtual void SetExportable(bool value);
  const std::vector<std::shared_ptr<TdxPDFCustomWidget>>& Widgets() const { return FWidgetList; }
  const std::vector<std::shared_ptr<TdxPDFCustomField>>& Items() const { return FItemList; }

  void BeginUpdate();
  void EndUpdate();
  void Clear();
  void Reset();
  // The value as text: the text, the selected export values (one a line), the state.
  virtual std::string ValueText() const;
  // Sets the value from a text, checked against the kind: a check box takes
  // its on state, "Off" or a yes/no word, a radio group one of its states,
  // a list one of its options; EdxPDFException with the reason otherwise.
  virtual void SetValueText(const std::string& text);

  TNotifyEvent OnEditValueChanged;
  TChangingEvent OnEditValueChanging;

 protected:
  // Raises "The field is no longer in the form." when detached.
  TdxPDFInteractiveFormField* CheckedField() const;
  virtual std::shared_ptr<TdxPDFCustomWidget> CreateWidget(
      RefPtr<TdxPDFInteractiveFormField> field);
  virtual std::shared_ptr<TdxPDFCustomField> CreateChildField(
      RefPtr<TdxPDFInteractiveFormField> field);
  // The item a field with a widget of its own and no child items stands for
  // itself; null for kinds without items.
  virtual std::shared_ptr<TdxPDFCustomField> CreateOwnItem();
  virtual void ClearValue() {}
  void DoChanged();
  [[noreturn]] void RaiseValueError(const std::string& text, const std::string& reason) const;

  std::shared_ptr<TdxPDFFormLink> FLink;
  RefPtr<TdxPDFInteractiveFormField> FField;

 private:
  void Unhook();

  std::vector<std::shared_ptr<TdxPDFCustomWidget>> FWidgetList;
  std::vector<std::shared_ptr<TdxPDFCustomField>> FItemList;
  int FUpdateCount = 0;
  bool FValueChanged = false;
  // The field's events are hooked to this wrapper.
  bool FHooked = false;
};

// Kinds whose value is not exported (push buttons, signatures).
class TdxPDFCustomNonExportableField : public TdxPDFCustomField {
 public:
  using TdxPDFCustomField::TdxPDFCustomField;
  bool Exportable() const override { return false; }
  void SetExportable(bool) override {}
};

class TdxPDFTextField : public TdxPDFCustomField {
 public:
  using TdxPDFCustomField::TdxPDFCustomField;
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftText; }
  std::string Text() const;
  void SetText(const std::string& value);
  std::string DefaultText() const;
  TdxPDFTextFieldInputType InputType() const;
  void SetInputType(TdxPDFTextFieldInputType value);
  int MaxLength() const;
  void SetMaxLength(int value);
  bool MultiLine() const;
  bool Scrollable() const;
  void SetValueText(const std::string& text) override;

 protected:
  std::shared_ptr<TdxPDFCustomWidget> CreateWidget(
      RefPtr<TdxPDFInteractiveFormField> field) override;
  void ClearValue() override { SetText({}); }

 private:
  TdxPDFInteractiveFormTextField* TextField() const;
};

class TdxPDFChoiceField : public TdxPDFCustomField {
 public:
  using TdxPDFCustomField::TdxPDFCustomField;
  int ItemCount() const;
  TdxPDFChoiceFieldValue GetItem(int index) const;
  // The last selected option, -1 for none.
  int ItemIndex() const;
  // -1 clears the value; an index outside the options changes nothing.
  void SetItemIndex(int value);
  bool GetSelected(int index) const;
  void SetSelected(int index, bool selected);
  int SelectedCount() const;
  int AddItem(const std::string& text);
  int AddItem(const std::string& displayText, const std::string& exportValue);
  int AddItem(const TdxPDFChoiceFieldValue& value);
  void InsertItem(int index, const TdxPDFChoiceFieldValue& value);
  void DeleteItem(int index);
  void MoveItem(int currentIndex, int newIndex);
  void ClearItems();
  int IndexOf(const std::string& displayText) const;
  int IndexOfExportValue(const std::string& exportValue) const;
  bool ImmediatePost() const;
  void SetImmediatePost(bool value);
  bool Sorted() const;
  void SetSorted(bool value);
  void SetValueText(const std::string& text) override;

 protected:
  std::shared_ptr<TdxPDFCustomWidget> CreateWidget(
      RefPtr<TdxPDFInteractiveFormField> field) override;
  void ClearValue() override { SetItemIndex(-1); }
  TdxPDFInteractiveFormChoiceField* ChoiceField() const;
  // The option of a text: by export value, else by display text; -1 for none.
  int FindOption(const std::string& text) const;
};

class TdxPDFListBoxField : public TdxPDFChoiceField {
 public:
  using TdxPDFChoiceField::TdxPDFChoiceField;
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftListBox; }
  bool MultiSelect() const;
  // Off with several options selected keeps the last one.
  void SetMultiSelect(bool value);
  int TopIndex() const;
  void SetTopIndex(int value);
  void ClearSelection();
  void SelectAll();
};

class TdxPDFComboBoxField : public TdxPDFChoiceField {
 public:
  using TdxPDFChoiceField::TdxPDFChoiceField;
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftComboBox; }
  // The display text and export value of the selected option; an editable
  // combo box's typed text when it names no option.
  std::string Text() const;
  std::string ExportText() const;
  bool Editable() const;
  // Typed text: kept as the value of an editable combo box.
  void SetText(const std::string& value);
  void SetValueText(const std::string& text) override;
};

class TdxPDFCheckBoxField : public TdxPDFCustomField {
 public:
  using TdxPDFCustomField::TdxPDFCustomField;
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftCheckBox; }
  bool Checked() const;
  void SetChecked(bool value);
  void SetValueText(const std::string& text) override;

 protected:
  std::shared_ptr<TdxPDFCustomWidget> CreateWidget(
      RefPtr<TdxPDFInteractiveFormField> field) override;
  void ClearValue() override { SetChecked(false); }
};

class TdxPDFRadioGroupField;

// One button of a radio group.
class TdxPDFRadioGroupFieldItem : public TdxPDFCustomField {
 public:
  TdxPDFRadioGroupFieldItem(std::shared_ptr<TdxPDFFormLink> link,
                            RefPtr<TdxPDFInteractiveFormField> field, TdxPDFRadioGroupField* group)
      : TdxPDFCustomField(std::move(link), std::move(field)), FGroup(group) {}
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftRadioGroup; }
  TdxPDFRadioGroupField* Group() const { return IsDetached() ? nullptr : FGroup; }
  // The state of the item's widget that means on.
  std::string CheckedStateName() const;

 protected:
  std::shared_ptr<TdxPDFCustomWidget> CreateWidget(
      RefPtr<TdxPDFInteractiveFormField> field) override;

 private:
  TdxPDFRadioGroupField* FGroup;
};

class TdxPDFRadioGroupField : public TdxPDFCustomField {
 public:
  using TdxPDFCustomField::TdxPDFCustomField;
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftRadioGroup; }
  int ItemCount() const { return static_cast<int>(Items().size()); }
  std::shared_ptr<TdxPDFRadioGroupFieldItem> GetItem(int index) const;
  int IndexOf(const TdxPDFRadioGroupFieldItem* item) const;
  std::string State() const;
  // -1 for Off; the first item whose on state is the state; else 0.
  int ItemIndex() const;
  // Negative selects Off; anything else the item (the last for a larger index).
  void SetItemIndex(int value);
  void SetValueText(const std::string& text) override;

 protected:
  std::shared_ptr<TdxPDFCustomWidget> CreateWidget(
      RefPtr<TdxPDFInteractiveFormField> field) override;
  std::shared_ptr<TdxPDFCustomField> CreateChildField(
      RefPtr<TdxPDFInteractiveFormField> field) override;
  std::shared_ptr<TdxPDFCustomField> CreateOwnItem() override;
  void ClearValue() override { SetItemIndex(-1); }
};

class TdxPDFButtonField : public TdxPDFCustomNonExportableField {
 public:
  using TdxPDFCustomNonExportableField::TdxPDFCustomNonExportableField;
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftPushButton; }
  void SetValueText(const std::string& text) override;

 protected:
  std::shared_ptr<TdxPDFCustomWidget> CreateWidget(
      RefPtr<TdxPDFInteractiveFormField> field) override;
};

class TdxPDFSignatureField : public TdxPDFCustomNonExportableField {
 public:
  using TdxPDFCustomNonExportableField::TdxPDFCustomNonExportableField;
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftSignature; }
  std::string ValueText() const override;
  void SetValueText(const std::string& text) override;
};
