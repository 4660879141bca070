#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/model/interactive_form_field.h"

// An option of a choice field: the value stored in /V and the text shown.
struct TdxPDFChoiceFieldValue {
  std::string FExportValue;
  std::string FValue;
  TdxPDFChoiceFieldValue() = default;
  explicit TdxPDFChoiceFieldValue(const std::string& text) : FExportValue(text), FValue(text) {}
  TdxPDFChoiceFieldValue(const std::string& value, const std::string& exportValue)
      : FExportValue(exportValue), FValue(value) {}
  // Both texts equal, ignoring the case of ASCII letters.
  bool IsEqual(const TdxPDFChoiceFieldValue& other) const;
};

// The value of a choice field: the selected export values, the options (/Opt,
// inherited) and the option index of each selected value (-1 for a value
// that names no option: the typed text of an editable combo box).
class TdxPDFInteractiveFormChoiceFieldEditValue : public TdxPDFInteractiveFormCustomFieldEditValue {
 public:
  void AddValue(const std::string& value) override;
  void DeleteValue(int index) override;
  void ClearValues() override;
  void SortValues() override;
  void Read(TdxPDFDocumentRepository* repository,
            const std::vector<TdxPDFDictionary*>& chain) override;
  void Write(TdxPDFDictionary& dictionary) const override;

  // A single-select list with several values has none; values that name no
  // option are dropped, except the typed text of an editable combo box.
  void NormalizeValues();
  void SetEditable(bool value) { FEditable = value; }
  const std::vector<TdxPDFChoiceFieldValue>& Options() const { return FOptions; }
  const std::vector<int>& SelectedIndexes() const { return FSelectedIndexes; }
  void UpdateSelectedIndexes();
  // The index of the first option whose export value equals the text (ASCII case ignored), or -1.
  int IndexOfExportValue(const std::string& text) const;
  int IndexOfDisplayValue(const std::string& text) const;
  int IndexOf(const TdxPDFChoiceFieldValue& option) const;

  int AddItem(const TdxPDFChoiceFieldValue& option);
  void InsertItem(int index, const TdxPDFChoiceFieldValue& option);
  void MoveItem(int currentIndex, int newIndex);
  void DeleteItem(int index);
  void ClearItems();

 private:
  std::vector<TdxPDFChoiceFieldValue> FOptions;
  std::vector<int> FSelectedIndexes;
  bool FEditable = false;
  bool FOptionsChanged = false;
};

// A choice field (/FT /Ch): a list box, or a combo box with the Combo flag.
class TdxPDFInteractiveFormChoiceField : public TdxPDFInteractiveFormField {
 public:
  static constexpr std::string_view ClassTypeName = "Ch";
  using TdxPDFInteractiveFormField::TdxPDFInteractiveFormField;
  std::string FieldTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFInteractiveFormFieldType FieldType() const override {
    return IsComboBox() ? ftComboBox : ftListBox;
  }
  bool IsChoice() const override { return true; }
  void ReadField(TdxPDFDictionary* dictionary) override;
  bool UpdateAppearance(bool force) override;

  const std::vector<TdxPDFChoiceFieldValue>& Items() const { return ChoiceValue()->Options(); }
  const std::vector<int>& SelectedIndexes() const { return ChoiceValue()->SelectedIndexes(); }
  const std::vector<std::string>& SelectedValues() const { return ExportValueList(); }
  int TopIndex() const;
  void SetTopIndex(int value);
  bool Editable() const { return HasFlag(FlagEdit); }
  void SetEditable(bool value);
  bool MultiSelect() const { return HasFlag(FlagMultiSelect); }
  void SetMultiSelect(bool value);
  bool CommitOnSelectionChange() const { return HasFlag(FlagCommitOnSelChange); }
  void SetCommitOnSelectionChange(bool value) { SetFlag(FlagCommitOnSelChange, value); }
  bool SpellCheck() const { return !HasFlag(FlagDoNotSpellCheck); }
  void SetSpellCheck(bool value) { SetFlag(FlagDoNotSpellCheck, !value); }
  void SetSorted(bool value);

  int AddItem(const TdxPDFChoiceFieldValue& option);
  void InsertItem(int index, const TdxPDFChoiceFieldValue& option);
  void MoveItem(int currentIndex, int newIndex);
  void DeleteItem(int index);
  void ClearItems();
  int IndexOf(const std::string& displayText) const;
  int IndexOf(const TdxPDFChoiceFieldValue& option) const;
  int IndexOfExportValue(const std::string& exportValue) const;

  TdxPDFInteractiveFormChoiceFieldEditValue* ChoiceValue() const;

 protected:
  std::unique_ptr<TdxPDFInteractiveFormCustomFieldEditValue> CreateEditValue() const override;

 private:
  int FTopIndex = 0;
};
