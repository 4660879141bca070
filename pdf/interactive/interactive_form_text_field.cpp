/*
 * Keeps a text field's value within its character limit and works out the text to draw. The limit
 * belongs to the edit value, which cuts text in NormalizeValue; the field reaches it by casting
 * GetEditValue, while the input type lives purely in the field's flag bits. Lengths count UTF-8
 * characters, not bytes.
 */
#include "pdf/interactive/interactive_form_text_field.h"

#include <algorithm>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/navigation_utils.h"

// Counts the bytes that are not continuation bytes (binary 10xxxxxx), so "é", stored as C3 A9,
// counts once. A combining accent is a code point of its own and counts separately.
size_t CountUTF8Characters(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

namespace {

// The first count characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The cut falls where the first surplus character starts, so no character is split: "aéb" cut
    // to 2 stops at byte 3 and keeps all of "é".
    if (seen++ == count) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string TdxPDFInteractiveFormTextFieldEditValue::NormalizeValue(const std::string& text) const {
  return FMaxLen > 0 ? FirstCharacters(text, static_cast<size_t>(FMaxLen)) : text;
}

void TdxPDFInteractiveFormTextFieldEditValue::Read(TdxPDFDocumentRepository* repository,
                                                   const std::vector<TdxPDFDictionary*>& chain) {
  TdxPDFInteractiveFormCustomFieldEditValue::Read(repository, chain);
  // MaxLen is inherited.
  for (TdxPDFDictionary* dictionary : chain) {
    // The first dictionary in the chain that has the entry decides, even when its value is 0 or
    // negative; both mean no limit.
    if (TdxPDFBase* value = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "MaxLen")) {
      FMaxLen = std::max(0, TdxPDFUtils::ConvertToInt(value, 0));
      break;
    }
  }
}

void TdxPDFInteractiveFormTextFieldEditValue::Write(TdxPDFDictionary& dictionary) const {
  TdxPDFInteractiveFormCustomFieldEditValue::Write(dictionary);
  if (FMaxLen > 0) dictionary.Add("MaxLen", static_cast<int64_t>(FMaxLen));
}

void TdxPDFInteractiveFormTextFieldEditValue::SetMaxLen(int value) {
  value = std::max(0, value);
  if (FMaxLen == value) return;
  FMaxLen = value;
  // Storing the current text again applies the new limit to it. Raising the limit later does not
  // bring back what was cut.
  SetExportValue(Text());
}

std::unique_ptr<TdxPDFInteractiveFormCustomFieldEditValue>
TdxPDFInteractiveFormTextField::CreateEditValue() const {
  return std::make_unique<TdxPDFInteractiveFormTextFieldEditValue>();
}

std::string TdxPDFInteractiveFormTextField::AppearanceText() const {
  const std::string text = Text();
  if (InputType() != itPassword) return text;
  return std::string(CountUTF8Characters(text), '*');
}

TdxPDFTextFieldInputType TdxPDFInteractiveFormTextField::InputType() const {
  return HasFlag(FlagPassword) ? itPassword : itPlainText;
}

void TdxPDFInteractiveFormTextField::SetInputType(TdxPDFTextFieldInputType value) {
  if (InputType() == value) return;
  if (value == itPassword) {
    SetFlag(FlagPassword, true);
    // A password field cannot also be multi-line, so that flag goes too; switching back to plain
    // text does not restore it.
    SetFlag(FlagMultiline | FlagFileSelect | FlagComb | FlagRichText, false);
  } else {
    SetFlag(FlagPassword | FlagFileSelect | FlagComb | FlagRichText, false);
  }
}

int TdxPDFInteractiveFormTextField::MaxLen() const {
  auto* value = dynamic_cast<TdxPDFInteractiveFormTextFieldEditValue*>(GetEditValue());
  return value ? value->MaxLen() : 0;
}

void TdxPDFInteractiveFormTextField::SetMaxLen(int value) {
  if (auto* editValue = dynamic_cast<TdxPDFInteractiveFormTextFieldEditValue*>(GetEditValue()))
    editValue->SetMaxLen(value);
  ApplyEditValueChanges();
}

bool TdxPDFInteractiveFormTextField::UpdateAppearance(bool force) {
  if (TdxPDFInteractiveFormField::UpdateAppearance(force)) return true;
  // No builder: viewers are asked to draw the new value.
  if (Form()) Form()->SetNeedAppearances(true);
  return false;
}
