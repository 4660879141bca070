/*
 * Holds the options and selection of a list or combo box and carries edits of them back to the PDF
 * dictionary. The edit value keeps two parallel lists, the selected export values and their
 * positions among the options, so whatever reorders or removes options has to rebuild the
 * positions. The field class passes item edits to the edit value and then applies the changes. On
 * reading, options come first, then the values, then a clean-up that drops selections the field
 * cannot have.
 */
#include "pdf/interactive/interactive_form_choice_field.h"

#include <algorithm>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/navigation_utils.h"

namespace {

// Lengths are compared first, then bytes with only A to Z folded; letters outside ASCII must match
// exactly.
bool SameChoiceText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Folds the same letters as SameChoiceText(), so texts that count as equal also sort as equal.
std::string LowerChoice(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

// A string (or name) element as text; false for anything else.
bool ElementText(TdxPDFDocumentRepository* repository, TdxPDFBase* element, std::string& text) {
  TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(repository, element);
  // A name gives its raw value, a string its decoded text; on failure the output argument is left
  // as it was.
  if (auto* name = PDFCast<TdxPDFName>(value)) {
    text = name->Value();
    return true;
  }
  if (auto* string = PDFCast<TdxPDFString>(value)) {
    text = string->Text();
    return true;
  }
  return false;
}

}  // namespace

bool TdxPDFChoiceFieldValue::IsEqual(const TdxPDFChoiceFieldValue& other) const {
  return SameChoiceText(FExportValue, other.FExportValue) && SameChoiceText(FValue, other.FValue);
}

// The edit value

int TdxPDFInteractiveFormChoiceFieldEditValue::IndexOfExportValue(const std::string& text) const {
  for (size_t i = 0; i < FOptions.size(); ++i)
    if (SameChoiceText(FOptions[i].FExportValue, text)) return static_cast<int>(i);
  return -1;
}

// Searches the text shown to the user, not the export value that a selection stores. The first of
// several equal texts wins.
int TdxPDFInteractiveFormChoiceFieldEditValue::IndexOfDisplayValue(const std::string& text) const {
  for (size_t i = 0; i < FOptions.size(); ++i)
    if (SameChoiceText(FOptions[i].FValue, text)) return static_cast<int>(i);
  return -1;
}

int TdxPDFInteractiveFormChoiceFieldEditValue::IndexOf(const TdxPDFChoiceFieldValue& option) const {
  for (size_t i = 0; i < FOptions.size(); ++i)
    if (FOptions[i].IsEqual(option)) return static_cast<int>(i);
  return -1;
}

void TdxPDFInteractiveFormChoiceFieldEditValue::AddValue(const std::string& value) {
  FValue.push_back(value);
  // Pushed even when it is -1, so that entry i here always belongs to FValue[i].
  FSelectedIndexes.push_back(IndexOfExportValue(value));
}

void TdxPDFInteractiveFormChoiceFieldEditValue::DeleteValue(int index) {
  TdxPDFInteractiveFormCustomFieldEditValue::DeleteValue(index);
  // The same position must leave both lists, or later values would be paired with the wrong
  // option. An index out of range removes nothing here.
  if (index >= 0 && index < static_cast<int>(FSelectedIndexes.size()))
    FSelectedIndexes.erase(FSelectedIndexes.begin() + index);
}

void TdxPDFInteractiveFormChoiceFieldEditValue::ClearValues() {
  FValue.clear();
  FSelectedIndexes.clear();
}

// Needed after any change to FOptions, since the stored numbers are positions in it.
void TdxPDFInteractiveFormChoiceFieldEditValue::UpdateSelectedIndexes() {
  FSelectedIndexes.clear();
  for (const auto& value : FValue) FSelectedIndexes.push_back(IndexOfExportValue(value));
}

// Despite its name this orders the options, not the selected values: by shown text, then by export
// value, ignoring ASCII case. "apple" comes before "Banana", which a plain byte comparison would
// reverse. Options equal in both texts keep their order.
void TdxPDFInteractiveFormChoiceFieldEditValue::SortValues() {
  std::stable_sort(FOptions.begin(), FOptions.end(),
                   [](const TdxPDFChoiceFieldValue& a, const TdxPDFChoiceFieldValue& b) {
                     const std::string x = LowerChoice(a.FValue), y = LowerChoice(b.FValue);
                     if (x != y) return x < y;
                     return LowerChoice(a.FExportValue) < LowerChoice(b.FExportValue);
                   });
  UpdateSelectedIndexes();
}

void TdxPDFInteractiveFormChoiceFieldEditValue::Read(TdxPDFDocumentRepository* repository,
                                                     const std::vector<TdxPDFDictionary*>& chain) {
  // Options from an earlier read would otherwise stay in front of the new ones.
  FOptions.clear();
  // Opt is inherited: kids of a list share their parent's.
  for (TdxPDFDictionary* dictionary : chain) {
    TdxPDFBase* opt = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "Opt");
    auto* array = PDFCast<TdxPDFArray>(opt);
    // The first dictionary in the chain with an /Opt array supplies all options, even if the array
    // is empty; an entry of another type is passed over.
    if (!array) continue;
    for (const auto& element : array->ElementList()) {
      std::string text;
      if (ElementText(repository, element.get(), text)) {
        // A single text serves as both export value and shown text.
        FOptions.emplace_back(text);
      } else if (auto* pair = PDFCast<TdxPDFArray>(
                     TdxPDFNavigationUtils::Resolve(repository, element.get()))) {
        std::string exportValue, display;
        // A pair holds the export value first, while the constructor takes the shown text first.
        // ["us" "United States"] becomes FExportValue "us" and FValue "United States". An array
        // too short or with a non-text member raises an exception; an element that is neither text
        // nor array is skipped.
        if (pair->Count() < 2 || !ElementText(repository, pair->GetElement(0), exportValue) ||
            !ElementText(repository, pair->GetElement(1), display))
          TdxPDFUtils::RaiseException();
        FOptions.emplace_back(display, exportValue);
      }
    }
    break;
  }
  TdxPDFInteractiveFormCustomFieldEditValue::Read(repository, chain);
  // Has to follow both the options and the base class's read, as it matches one against the other.
  UpdateSelectedIndexes();
}

// Several values in a single-select field are all dropped, not cut down to the first. The second
// step walks backwards so that an erase does not move entries still to be checked: with options
// "a", "b" and values "a", "x" in a multi-select list, "x" goes and "a" stays with index 0.
void TdxPDFInteractiveFormChoiceFieldEditValue::NormalizeValues() {
  if (!FMultiSelect && FValue.size() > 1) FValue.clear();
  // The typed text of an editable combo box names no option and stays.
  if (!FEditable)
    for (int i = static_cast<int>(FValue.size()) - 1; i >= 0; --i)
      if (IndexOfExportValue(FValue[i]) < 0) FValue.erase(FValue.begin() + i);
  // The values were erased directly, not through DeleteValue(), so the positions are rebuilt here.
  UpdateSelectedIndexes();
}

void TdxPDFInteractiveFormChoiceFieldEditValue::Write(TdxPDFDictionary& dictionary) const {
  TdxPDFInteractiveFormCustomFieldEditValue::Write(dictionary);
  // Options nobody edited are not rewritten, which leaves the dictionary's /Opt as it was read, or
  // absent where it was inherited.
  if (FOptionsChanged) {
    if (FOptions.empty()) {
      dictionary.Remove("Opt");
    } else {
      RefPtr<TdxPDFArray> opt = MakeRef<TdxPDFArray>();
      for (const auto& option : FOptions) {
        // Compared exactly, so an option with "us" and "US" is still written as a pair and keeps
        // both spellings.
        if (option.FExportValue == option.FValue) {
          opt->Add(TdxPDFString::CreateFromText(option.FValue));
        } else {
          RefPtr<TdxPDFArray> pair = MakeRef<TdxPDFArray>();
          pair->Add(TdxPDFString::CreateFromText(option.FExportValue));
          pair->Add(TdxPDFString::CreateFromText(option.FValue));
          opt->Add(pair);
        }
      }
      dictionary.Add("Opt", opt);
    }
  }
  // /I: the selected options; values naming no option are left out.
  RefPtr<TdxPDFArray> indexes = MakeRef<TdxPDFArray>();
  for (int index : FSelectedIndexes)
    if (index >= 0) indexes->Add(index);
  // If only typed text is selected, the positions are just -1, the array stays empty and an old /I
  // is removed.
  if (indexes->Count() > 0)
    dictionary.Add("I", indexes);
  else
    dictionary.Remove("I");
}

int TdxPDFInteractiveFormChoiceFieldEditValue::AddItem(const TdxPDFChoiceFieldValue& option) {
  if (!CanChange()) return -1;
  FOptions.push_back(option);
  FOptionsChanged = true;
  int index = static_cast<int>(FOptions.size()) - 1;
  if (FSorted) {
    SortValues();
    // Sorting may have moved the new option: "b" added to "a", "c" starts at index 2 and ends at
    // 1.
    index = IndexOfDisplayValue(option.FValue);
  }
  UpdateSelectedIndexes();
  // Comes last, so that options and positions already agree when the change is announced.
  DoChanged();
  return index;
}

void TdxPDFInteractiveFormChoiceFieldEditValue::InsertItem(int index,
                                                           const TdxPDFChoiceFieldValue& option) {
  if (!CanChange()) return;
  // An index out of range is pulled to the nearest end; the option count itself is allowed and
  // appends.
  index = std::clamp(index, 0, static_cast<int>(FOptions.size()));
  FOptions.insert(FOptions.begin() + index, option);
  FOptionsChanged = true;
  if (FSorted) SortValues();
  UpdateSelectedIndexes();
  DoChanged();
}

void TdxPDFInteractiveFormChoiceFieldEditValue::MoveItem(int currentIndex, int newIndex) {
  const int count = static_cast<int>(FOptions.size());
  if (!CanChange() || currentIndex < 0 || currentIndex >= count) return;
  // The upper limit is count - 1 because the option is taken out before it is put back. Moving 0
  // to 2 in "a", "b", "c" leaves "b", "c" and then inserts at 2, giving "b", "c", "a".
  newIndex = std::clamp(newIndex, 0, count - 1);
  TdxPDFChoiceFieldValue option = FOptions[currentIndex];
  FOptions.erase(FOptions.begin() + currentIndex);
  FOptions.insert(FOptions.begin() + newIndex, option);
  FOptionsChanged = true;
  if (FSorted) SortValues();
  UpdateSelectedIndexes();
  DoChanged();
}

void TdxPDFInteractiveFormChoiceFieldEditValue::DeleteItem(int index) {
  if (!CanChange() || index < 0 || index >= static_cast<int>(FOptions.size())) return;
  // Copied before the erase, which destroys the option it comes from.
  const std::string exportValue = FOptions[index].FExportValue;
  FOptions.erase(FOptions.begin() + index);
  FOptionsChanged = true;
  for (size_t i = 0; i < FValue.size(); ++i)
    if (FValue[i] == exportValue) {
      FValue.erase(FValue.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  // Options behind the deleted one move up: after option 0 goes, a selected index of 2 becomes 1.
  UpdateSelectedIndexes();
  DoChanged();
}

void TdxPDFInteractiveFormChoiceFieldEditValue::ClearItems() {
  if (!CanChange()) return;
  // Without options the selection would name nothing, so it goes too. This also empties the
  // position list, which is why no rebuild follows.
  ClearValues();
  FOptions.clear();
  FOptionsChanged = true;
  DoChanged();
}

// The field

std::unique_ptr<TdxPDFInteractiveFormCustomFieldEditValue>
TdxPDFInteractiveFormChoiceField::CreateEditValue() const {
  // The static casts in ChoiceValue() and ReadField() depend on this exact type being created.
  return std::make_unique<TdxPDFInteractiveFormChoiceFieldEditValue>();
}

// Prefers the value GetEditValue() supplies and falls back to the field's own when that one is of
// another kind.
TdxPDFInteractiveFormChoiceFieldEditValue* TdxPDFInteractiveFormChoiceField::ChoiceValue() const {
  if (auto* value = dynamic_cast<TdxPDFInteractiveFormChoiceFieldEditValue*>(GetEditValue()))
    return value;
  return static_cast<TdxPDFInteractiveFormChoiceFieldEditValue*>(FEditValue.get());
}

void TdxPDFInteractiveFormChoiceField::ReadField(TdxPDFDictionary* dictionary) {
  TdxPDFInteractiveFormField::ReadField(dictionary);
  if (!dictionary) return;
  // A missing or negative /TI counts as 0, the first option.
  FTopIndex = std::max(0, TdxPDFUtils::ConvertToInt(InheritedEntry("TI"), 0));
  auto* value = static_cast<TdxPDFInteractiveFormChoiceFieldEditValue*>(FEditValue.get());
  // Must be set before NormalizeValues(), which would otherwise drop the typed text of an editable
  // combo box.
  value->SetEditable(IsComboBox() && Editable());
  value->NormalizeValues();
}

int TdxPDFInteractiveFormChoiceField::TopIndex() const {
  auto* provider = dynamic_cast<TdxPDFInteractiveFormChoiceField*>(EditValueProvider());
  return provider ? provider->FTopIndex : FTopIndex;
}

void TdxPDFInteractiveFormChoiceField::SetTopIndex(int value) {
  value = std::max(0, value);
  if (FTopIndex == value) return;
  FTopIndex = value;
  if (Dictionary()) {
    // 0 is what a missing entry reads as, so it is removed rather than stored.
    if (value)
      Dictionary()->Add("TI", static_cast<int64_t>(value));
    else
      Dictionary()->Remove("TI");
  }
  Changed({dcModified, dcInteractiveLayer});
}

// The flag and the edit value's own copy have to change together. The copy is true only for a
// combo box, so a list box never keeps text that names no option.
void TdxPDFInteractiveFormChoiceField::SetEditable(bool value) {
  SetFlag(FlagEdit, value);
  ChoiceValue()->SetEditable(IsComboBox() && value);
}

void TdxPDFInteractiveFormChoiceField::SetMultiSelect(bool value) {
  SetFlag(FlagMultiSelect, value);
  ChoiceValue()->SetMultiSelect(value);
}

void TdxPDFInteractiveFormChoiceField::SetSorted(bool value) {
  SetFlag(FlagSort, value);
  ChoiceValue()->SetSorted(value);
  ApplyEditValueChanges();
}

int TdxPDFInteractiveFormChoiceField::AddItem(const TdxPDFChoiceFieldValue& option) {
  const int index = ChoiceValue()->AddItem(option);
  // Called after each item edit, even one the edit value refused; in that case the index returned
  // is -1.
  ApplyEditValueChanges();
  return index;
}

void TdxPDFInteractiveFormChoiceField::InsertItem(int index, const TdxPDFChoiceFieldValue& option) {
  ChoiceValue()->InsertItem(index, option);
  ApplyEditValueChanges();
}

void TdxPDFInteractiveFormChoiceField::MoveItem(int currentIndex, int newIndex) {
  ChoiceValue()->MoveItem(currentIndex, newIndex);
  ApplyEditValueChanges();
}

void TdxPDFInteractiveFormChoiceField::DeleteItem(int index) {
  ChoiceValue()->DeleteItem(index);
  ApplyEditValueChanges();
}

void TdxPDFInteractiveFormChoiceField::ClearItems() {
  ChoiceValue()->ClearItems();
  ApplyEditValueChanges();
}

// Takes the shown text; use IndexOfExportValue() for a text that comes from the stored value.
int TdxPDFInteractiveFormChoiceField::IndexOf(const std::string& displayText) const {
  return ChoiceValue()->IndexOfDisplayValue(displayText);
}

int TdxPDFInteractiveFormChoiceField::IndexOf(const TdxPDFChoiceFieldValue& option) const {
  return ChoiceValue()->IndexOf(option);
}

int TdxPDFInteractiveFormChoiceField::IndexOfExportValue(const std::string& exportValue) const {
  return ChoiceValue()->IndexOfExportValue(exportValue);
}

bool TdxPDFInteractiveFormChoiceField::UpdateAppearance(bool force) {
  if (TdxPDFInteractiveFormField::UpdateAppearance(force)) return true;
  // The base class did not update the appearance, so the form asks the reader to build it when the
  // file is opened.
  if (Form()) Form()->SetNeedAppearances(true);
  return false;
}
