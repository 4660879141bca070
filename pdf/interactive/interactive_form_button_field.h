#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/model/interactive_form_field.h"

// The state of a button: a name ("Off" by default), written as a name.
class TdxPDFInteractiveFormButtonFieldEditValue : public TdxPDFInteractiveFormCustomFieldEditValue {
 public:
  TdxPDFInteractiveFormButtonFieldEditValue() { FDefaultValue = {"Off"}; }

 protected:
  void WriteList(TdxPDFDictionary& dictionary, const std::string& key,
                 const std::vector<std::string>& list) const override;
};

// A button field (/FT /Btn): a push button, a radio group or a check box. Its
// value is the state its widgets show (their /AS).
class TdxPDFInteractiveFormButtonField : public TdxPDFInteractiveFormField {
 public:
  static constexpr std::string_view ClassTypeName = "Btn";
  static constexpr std::string_view OffStateName = "Off";
  // The on state of a check box whose widget names none.
  static constexpr std::string_view DefaultOnStateName = "Yes";
  using TdxPDFInteractiveFormField::TdxPDFInteractiveFormField;
  std::string FieldTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFInteractiveFormFieldType FieldType() const override;
  bool UseDefaultAppearance() const override { return IsPushButton(); }
  void ReadField(TdxPDFDictionary* dictionary) override;
  void FinishRead() override;
  bool UpdateAppearance(bool force) override;
  void SetEditValue(const std::string& text) override;
  // Import and reset leave a read-only button as it is.
  void SetExportEditValue(const std::string& text) override { SetEditValue(text); }
  void ResetEditValue() override;

  std::string State() const { return EditValueText(); }
  void SetState(const std::string& value) { SetEditValue(value); }
  std::string DefaultState() const { return GetEditValue()->DefaultText(); }
  // The widget's state that means on; without a widget the first kid's (level by level); "Off" when
  // none.
  std::string OnStateName() const;
  // The export value of the state (/Opt of the kids), else the state, else "Off".
  std::string Value() const;
  // Whether the state is one a kid's widget can show.
  bool IsKnownState(const std::string& name) const;
  bool RadiosInUnison() const { return HasFlag(FlagRadiosInUnison); }
  void SetRadiosInUnison(bool value) { SetFlag(FlagRadiosInUnison, value); }
  bool ToggleToOff() const { return !HasFlag(FlagNoToggleToOff); }
  void SetToggleToOff(bool value) { SetFlag(FlagNoToggleToOff, !value); }
  // The /Opt entries: the export value each kid stands for.
  const std::vector<std::string>& KidStateList() const { return FKidStateList; }

 protected:
  std::unique_ptr<TdxPDFInteractiveFormCustomFieldEditValue> CreateEditValue() const override;

 private:
  void ApplyStateToKids(const std::string& state);
  std::string GetExportValue(const std::string& state) const;

  std::vector<std::string> FKidStateList;
  // The value was taken from the kids' states, not from /V.
  bool FValueRepaired = false;
};
