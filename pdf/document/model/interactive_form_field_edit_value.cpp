/*
 * Holds a field's value and default value as lists of lines and converts them between plain text
 * and the V and DV entries. Setting a text trims and normalises it, checks read-only, asks
 * OnChanging, replaces the lines and then reports through OnChanged. Read fills the same lists
 * from a chain of dictionaries without raising events, and Write puts them into one dictionary.
 */
#include "pdf/document/model/interactive_form_field_edit_value.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/model/navigation_utils.h"

void TdxPDFInteractiveFormCustomFieldEditValue::DeleteValue(int index) {
  if (index >= 0 && index < static_cast<int>(FValue.size())) FValue.erase(FValue.begin() + index);
}

// The cast to unsigned keeps UTF-8 text whole: where char is signed, bytes from 0x80 up would be
// negative and be trimmed as if they were control characters. Text of blanks alone gives an empty
// string.
std::string TdxPDFInteractiveFormCustomFieldEditValue::PrepareValue(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

// CR, LF and the pair CR LF each end one line: "a\r\nb\rc" gives a, b and c. The result has at
// least one line, so an empty text gives one empty line and callers test for empty first.
std::vector<std::string> TdxPDFInteractiveFormCustomFieldEditValue::SplitLines(
    const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

std::string TdxPDFInteractiveFormCustomFieldEditValue::JoinLines(
    const std::vector<std::string>& lines) {
  std::string result;
  for (const auto& line : lines) result += line + "\r\n";
  // Trimming removes the break after the last line: a and b become "a\r\nb". Empty lines at either
  // end go with it.
  return PrepareValue(result);
}

std::string TdxPDFInteractiveFormCustomFieldEditValue::Text() const {
  return JoinLines(FValue);
}

std::string TdxPDFInteractiveFormCustomFieldEditValue::DefaultText() const {
  return JoinLines(FDefaultValue);
}

void TdxPDFInteractiveFormCustomFieldEditValue::SetDefaultText(const std::string& text) {
  const std::string value = PrepareValue(text);
  FDefaultValue.clear();
  if (!value.empty()) FDefaultValue = SplitLines(value);
  FHasDefault = true;
}

void TdxPDFInteractiveFormCustomFieldEditValue::SetValue(const std::string& text) {
  const std::string value = NormalizeValue(PrepareValue(text));
  // Compared after normalising, so a text that comes down to the current one raises no event.
  // Read-only is checked before the handler is asked.
  if (value == Text() || !CanChange()) return;
  if (OnChanging && !OnChanging(value, Text())) return;
  ClearValues();
  // An empty text leaves the list empty instead of holding one empty line, and WriteList then
  // removes the key.
  if (!value.empty())
    for (const auto& line : SplitLines(value)) AddValue(line);
  DoChanged();
}

void TdxPDFInteractiveFormCustomFieldEditValue::SetExportValue(const std::string& text) {
  // The former state is put back, not plain false, so a call made while read-only is already
  // ignored does not end that early. The catch does the same when a handler throws.
  const bool ignored = FIgnoreReadOnly;
  FIgnoreReadOnly = true;
  try {
    SetValue(text);
  } catch (...) {
    FIgnoreReadOnly = ignored;
    throw;
  }
  FIgnoreReadOnly = ignored;
}

void TdxPDFInteractiveFormCustomFieldEditValue::Clear() {
  if (!CanChange() || FValue.empty()) return;
  ClearValues();
  DoChanged();
}

// Turning sorting off keeps the present order; the order from before the sort is not stored.
void TdxPDFInteractiveFormCustomFieldEditValue::SetSorted(bool value) {
  if (FSorted == value) return;
  FSorted = value;
  if (FSorted) SortValues();
  DoChanged();
}

// Elements of an array that are neither string nor name are skipped, and a missing or other kind
// of value gives an empty list.
std::vector<std::string> TdxPDFInteractiveFormCustomFieldEditValue::ReadList(
    TdxPDFDocumentRepository* repository, TdxPDFBase* value) {
  std::vector<std::string> result;
  auto text = [](TdxPDFBase* item, std::string& out) {
    if (auto* name = PDFCast<TdxPDFName>(item)) {
      out = name->Value();
      return true;
    }
    if (auto* string = PDFCast<TdxPDFString>(item)) {
      out = string->Text();
      return true;
    }
    return false;
  };
  TdxPDFBase* resolved = TdxPDFNavigationUtils::Resolve(repository, value);
  std::string item;
  if (text(resolved, item)) {
    result.push_back(item);
  } else if (auto* array = PDFCast<TdxPDFArray>(resolved)) {
    for (const auto& element : array->ElementList())
      if (text(TdxPDFNavigationUtils::Resolve(repository, element.get()), item))
        result.push_back(item);
  }
  return result;
}

void TdxPDFInteractiveFormCustomFieldEditValue::Read(TdxPDFDocumentRepository* repository,
                                                     const std::vector<TdxPDFDictionary*>& chain) {
  // The chain is ordered nearest first, so the first hit wins: a kid without V under a parent with
  // V (Yes) reads "Yes".
  auto find = [&](const std::string& key) -> TdxPDFBase* {
    for (TdxPDFDictionary* dictionary : chain)
      if (TdxPDFBase* value = dictionary ? dictionary->GetValue(key) : nullptr) return value;
    return nullptr;
  };
  if (TdxPDFBase* value = find(GetDefaultValueKey()))
    SetDefaultText(JoinLines(ReadList(repository, value)));
  const std::vector<std::string> values = ReadList(repository, find(GetValueKey()));
  const bool ignored = FIgnoreReadOnly;
  // AddValue and ClearValues are virtual; with read-only ignored, an override that asks CanChange
  // can still load a read-only field.
  FIgnoreReadOnly = true;
  // As read: no change events, every line kept (a multi-select list has several).
  ClearValues();
  for (const auto& line : values) AddValue(line);
  FIgnoreReadOnly = ignored;
}

void TdxPDFInteractiveFormCustomFieldEditValue::WriteList(
    TdxPDFDictionary& dictionary, const std::string& key,
    const std::vector<std::string>& list) const {
  if (list.empty()) {
    dictionary.Remove(key);
  } else if (list.size() == 1 && !FMultiSelect) {
    dictionary.Add(key, TdxPDFString::CreateFromText(list[0]));
  } else {
    RefPtr<TdxPDFArray> array = MakeRef<TdxPDFArray>();
    for (const auto& item : list) array->Add(TdxPDFString::CreateFromText(item));
    dictionary.Add(key, array);
  }
}

void TdxPDFInteractiveFormCustomFieldEditValue::Write(TdxPDFDictionary& dictionary) const {
  WriteList(dictionary, GetValueKey(), FValue);
  if (FHasDefault) WriteList(dictionary, GetDefaultValueKey(), FDefaultValue);
}
