#pragma once

#include <string>
#include <string_view>

#include "pdf/document/model/interactive_form_field.h"

enum TdxPDFTextFieldInputType { itPlainText, itPassword };

// The value of a text field: its text cut to /MaxLen characters (0: no limit).
class TdxPDFInteractiveFormTextFieldEditValue : public TdxPDFInteractiveFormCustomFieldEditValue {
 public:
  std::string NormalizeValue(const std::string& text) const override;
  void Read(TdxPDFDocumentRepository* repository,
            const std::vector<TdxPDFDictionary*>& chain) override;
  void Write(TdxPDFDictionary& dictionary) const override;
  int MaxLen() const { return FMaxLen; }
  // A lower limit cuts the stored text, read-only or not.
  void SetMaxLen(int value);

 private:
  int FMaxLen = 0;
};

// A text field (/FT /Tx).
class TdxPDFInteractiveFormTextField : public TdxPDFInteractiveFormField {
 public:
  static constexpr std::string_view ClassTypeName = "Tx";
  using TdxPDFInteractiveFormField::TdxPDFInteractiveFormField;
  std::string FieldTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFInteractiveFormFieldType FieldType() const override { return ftText; }
  bool UpdateAppearance(bool force) override;

  std::string Text() const { return EditValueText(); }
  void SetText(const std::string& text) { SetEditValue(text); }
  std::string DefaultText() const { return GetEditValue()->DefaultText(); }
  // The text as drawn: one "*" per character for a password.
  std::string AppearanceText() const;
  TdxPDFTextFieldInputType InputType() const;
  void SetInputType(TdxPDFTextFieldInputType value);
  int MaxLen() const;
  void SetMaxLen(int value);
  bool MultiLine() const { return HasFlag(FlagMultiline); }
  void SetMultiLine(bool value) { SetFlag(FlagMultiline, value); }
  bool Scrollable() const { return !HasFlag(FlagDoNotScroll); }
  void SetScrollable(bool value) { SetFlag(FlagDoNotScroll, !value); }
  bool SpellCheck() const { return !HasFlag(FlagDoNotSpellCheck); }
  void SetSpellCheck(bool value) { SetFlag(FlagDoNotSpellCheck, !value); }

 protected:
  std::unique_ptr<TdxPDFInteractiveFormCustomFieldEditValue> CreateEditValue() const override;
};

// The number of characters of a UTF-8 text.
size_t CountUTF8Characters(std::string_view text);
