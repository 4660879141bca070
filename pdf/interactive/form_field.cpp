/*
 * Gives callers typed wrappers over a PDF form's interactive fields: text, lists, combo boxes,
 * check boxes, radio groups, push buttons and signatures. A wrapper stores no value; it reads and
 * writes the wrapped field, which reports changes back through two hooks that Initialize sets and
 * the destructor removes. Initialize has to follow construction, because it builds widgets and
 * items through virtual calls. Readers start from InteractiveField and fall back to a default when
 * detached, while setters start from CheckedField, which raises. SetValueText is the strict way
 * in: it checks the text, raises a reason or passes the translated value on.
 */
#include "pdf/interactive/form_field.h"

#include <algorithm>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/interactive/form.h"
#include "pdf/interactive/interactive_form_button_field.h"

namespace {

// Folds ASCII letters only, whatever the locale: "Yes" becomes "yes", and bytes outside A to Z
// stay as they are. Names that differ in the case of an accented letter therefore do not match.
// The text is taken by value, so the caller's string is untouched.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

bool TdxPDFFormLink::IsAttached() const {
  // Evaluated afresh on each call, so wrappers sharing the link turn detached together as soon as
  // the catalog's generation moves on. The null tests come first because the rest dereferences
  // both pointers.
  return Document && Catalog && Document->Catalog() == Catalog &&
         Catalog->InteractiveFormGeneration() == Generation;
}

// TdxPDFCustomField

TdxPDFCustomField::TdxPDFCustomField(std::shared_ptr<TdxPDFFormLink> link,
                                     RefPtr<TdxPDFInteractiveFormField> field)
    : FLink(std::move(link)), FField(std::move(field)) {}

// The hooks capture a plain this, so they must be gone before the wrapper is.
TdxPDFCustomField::~TdxPDFCustomField() {
  Unhook();
}

void TdxPDFCustomField::Unhook() {
  // The interactive field may outlive this wrapper (the form's model keeps it).
  // A field's own item hooked nothing: the field's hooks are its group's.
  if (!FField || !FHooked) return;
  FField->OnEditValueChanged = nullptr;
  FField->OnEditValueChanging = nullptr;
}

// Call once per wrapper: the widget and item lists are appended to, not rebuilt. It cannot move
// into the constructor, where the virtual Create calls would not reach the derived kinds.
void TdxPDFCustomField::Initialize() {
  if (FField->Widget()) FWidgetList.push_back(CreateWidget(FField));
  for (const auto& kid : FField->Kids()) {
    const TdxPDFInteractiveFormField& kidField = *kid;
    const TdxPDFInteractiveFormField& field = *FField;
    // A kid without a widget has nothing to show. A kid with a name is taken only if its class is
    // that of this field; a nameless one is taken as just another widget. The references make
    // typeid compare the dynamic classes.
    if (!kid->Widget() || (!kid->Name().empty() && typeid(kidField) != typeid(field))) continue;
    // Kinds with items get a child wrapper, whose widgets are also listed here, so Widgets() of a
    // group covers its items' widgets. For other kinds CreateChildField answers null and the kid
    // adds a plain widget owned by this wrapper.
    if (std::shared_ptr<TdxPDFCustomField> child = CreateChildField(kid)) {
      child->Initialize();
      FItemList.push_back(child);
      for (const auto& widget : child->Widgets()) FWidgetList.push_back(widget);
    } else {
      FWidgetList.push_back(CreateWidget(kid));
    }
  }
  // A field that is its own only item (a radio group of one button, its
  // widget in the field's own dictionary): the item takes the field's widget,
  // so that the button is chosen as any group's button is. The item shares
  // the field and hooks nothing of its own.
  if (FItemList.empty() && FField->Widget())
    if (std::shared_ptr<TdxPDFCustomField> item = CreateOwnItem()) {
      // The front entry is the field's own widget, since it was pushed before those of the kids.
      // It is replaced rather than added to, so the widget appears once and has the item as its
      // owner.
      FWidgetList.front() = item->CreateWidget(FField);
      FItemList.push_back(std::move(item));
    }
  FHooked = true;
  FField->OnEditValueChanged = [this](TdxPDFInteractiveFormField*) {
    // Set before DoChanged, which returns early during an update; the flag is what lets EndUpdate
    // raise the event later.
    FValueChanged = true;
    DoChanged();
  };
  FField->OnEditValueChanging = [this](TdxPDFInteractiveFormField*, const std::string& oldText,
                                       const std::string& newText) {
    bool accept = true;
    // Changes made inside BeginUpdate and EndUpdate are accepted without asking the handlers, so a
    // handler cannot refuse Clear or Reset on this wrapper.
    if (FUpdateCount > 0) return accept;
    if (OnEditValueChanging) OnEditValueChanging(this, oldText, newText, accept);
    // The form's handler is asked only if the field's own handler has not refused, so it cannot
    // turn a refusal back into acceptance.
    if (accept && FLink->Form && FLink->Form->OnFieldEditValueChanging)
      FLink->Form->OnFieldEditValueChanging(this, oldText, newText, accept);
    return accept;
  };
}

std::shared_ptr<TdxPDFCustomWidget> TdxPDFCustomField::CreateWidget(
    RefPtr<TdxPDFInteractiveFormField> field) {
  // The widget gets the field it was made for, which may be a kid, and this wrapper as its owner.
  return std::make_shared<TdxPDFCustomWidget>(FLink, this, std::move(field));
}

std::shared_ptr<TdxPDFCustomField> TdxPDFCustomField::CreateChildField(
    RefPtr<TdxPDFInteractiveFormField>) {
  return nullptr;
}

std::shared_ptr<TdxPDFCustomField> TdxPDFCustomField::CreateOwnItem() {
  return nullptr;
}

bool TdxPDFCustomField::IsDetached() const {
  return !FLink || !FLink->IsAttached();
}

TdxPDFInteractiveFormField* TdxPDFCustomField::InteractiveField() const {
  return IsDetached() ? nullptr : FField.get();
}

// The way in for changes: unlike InteractiveField it raises instead of answering null. Setters
// that need a derived class call it first for that effect alone, then fetch the typed pointer,
// which is null from there on only if the class does not fit.
TdxPDFInteractiveFormField* TdxPDFCustomField::CheckedField() const {
  if (IsDetached()) TdxPDFUtils::RaiseException("The field is no longer in the form.");
  return FField.get();
}

std::string TdxPDFCustomField::FullName() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field ? field->FullName() : std::string();
}

bool TdxPDFCustomField::ReadOnly() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field && field->ReadOnly();
}

void TdxPDFCustomField::SetReadOnly(bool value) {
  CheckedField()->SetReadOnly(value);
}

bool TdxPDFCustomField::Exportable() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field && field->Exportable();
}

void TdxPDFCustomField::SetExportable(bool value) {
  CheckedField()->SetExportable(value);
}

void TdxPDFCustomField::BeginUpdate() {
  // Checked before the count goes up, so a call on a detached field raises and leaves FUpdateCount
  // as it was.
  CheckedField()->LockChangeNotifications();
  ++FUpdateCount;
}

// Does not go through CheckedField, so losing the form during an update does not raise here; in
// the catch blocks of Clear and Reset that would replace the original exception.
void TdxPDFCustomField::EndUpdate() {
  // Only the outermost call reports. With two nested BeginUpdate calls and a change, the first
  // EndUpdate takes the count from 2 to 1 and stays quiet, the second takes it to 0 and calls
  // DoChanged. The count is down before the field is unlocked, so a change reported during
  // unlocking is passed on at once.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FValueChanged) DoChanged();
  if (!IsDetached()) FField->UnlockChangeNotificationsAndNotify();
}

void TdxPDFCustomField::DoChanged() {
  if (FUpdateCount > 0) return;
  // Cleared before the handlers run. A handler that opens and closes an update of its own would
  // otherwise find the old flag in EndUpdate and raise the same event again.
  FValueChanged = false;
  if (OnEditValueChanged) OnEditValueChanged(this);
  if (FLink->Form && FLink->Form->OnFieldEditValueChanged)
    FLink->Form->OnFieldEditValueChanged(this);
}

// ClearValue is what differs by kind. Where it is not overridden, as for push buttons, signatures
// and single radio items, the value stays as it is.
void TdxPDFCustomField::Clear() {
  BeginUpdate();
  try {
    ClearValue();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TdxPDFCustomField::Reset() {
  BeginUpdate();
  try {
    // FField can be used directly, because BeginUpdate has just raised if the field was detached.
    FField->ResetEditValue();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TdxPDFCustomField::ValueText() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field ? field->EditValueText() : std::string();
}

void TdxPDFCustomField::RaiseValueError(const std::string& text, const std::string& reason) const {
  TdxPDFUtils::RaiseException("The value \"" + text + "\" is not valid for the field \"" +
                              FullName() + "\": " + reason + ".");
}

// The default for kinds without a settable value of their own. A single radio item ends up here
// too: its value is set through the group.
void TdxPDFCustomField::SetValueText(const std::string& text) {
  RaiseValueError(text, "its value cannot be set");
}

// TdxPDFTextField

TdxPDFInteractiveFormTextField* TdxPDFTextField::TextField() const {
  // Null both for a detached field and for one of another class, so each reader needs just one
  // test before it gives its default.
  return dynamic_cast<TdxPDFInteractiveFormTextField*>(InteractiveField());
}

std::shared_ptr<TdxPDFCustomWidget> TdxPDFTextField::CreateWidget(
    RefPtr<TdxPDFInteractiveFormField> field) {
  return std::make_shared<TdxPDFTextFieldWidget>(FLink, this, std::move(field));
}

std::string TdxPDFTextField::Text() const {
  return ValueText();
}

void TdxPDFTextField::SetText(const std::string& value) {
  CheckedField()->SetEditValue(value);
}

std::string TdxPDFTextField::DefaultText() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field ? field->GetEditValue()->DefaultText() : std::string();
}

TdxPDFTextFieldInputType TdxPDFTextField::InputType() const {
  TdxPDFInteractiveFormTextField* field = TextField();
  return field ? field->InputType() : itPlainText;
}

void TdxPDFTextField::SetInputType(TdxPDFTextFieldInputType value) {
  CheckedField();
  if (TdxPDFInteractiveFormTextField* field = TextField()) field->SetInputType(value);
}

int TdxPDFTextField::MaxLength() const {
  TdxPDFInteractiveFormTextField* field = TextField();
  return field ? field->MaxLen() : 0;
}

void TdxPDFTextField::SetMaxLength(int value) {
  CheckedField();
  if (TdxPDFInteractiveFormTextField* field = TextField()) field->SetMaxLen(value);
}

bool TdxPDFTextField::MultiLine() const {
  TdxPDFInteractiveFormTextField* field = TextField();
  return field && field->MultiLine();
}

bool TdxPDFTextField::Scrollable() const {
  TdxPDFInteractiveFormTextField* field = TextField();
  return field && field->Scrollable();
}

void TdxPDFTextField::SetValueText(const std::string& text) {
  // Read-only is tested here and not in SetText, which hands its value straight to the wrapped
  // field.
  if (CheckedField()->ReadOnly()) RaiseValueError(text, "the field is read-only");
  SetText(text);
}

// TdxPDFChoiceField

TdxPDFInteractiveFormChoiceField* TdxPDFChoiceField::ChoiceField() const {
  return dynamic_cast<TdxPDFInteractiveFormChoiceField*>(InteractiveField());
}

std::shared_ptr<TdxPDFCustomWidget> TdxPDFChoiceField::CreateWidget(
    RefPtr<TdxPDFInteractiveFormField> field) {
  return std::make_shared<TdxPDFChoiceFieldWidget>(FLink, this, std::move(field));
}

int TdxPDFChoiceField::ItemCount() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  return field ? static_cast<int>(field->Items().size()) : 0;
}

TdxPDFChoiceFieldValue TdxPDFChoiceField::GetItem(int index) const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  if (!field || index < 0 || index >= static_cast<int>(field->Items().size())) return {};
  return field->Items()[index];
}

int TdxPDFChoiceField::ItemIndex() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  if (!field || field->SelectedIndexes().empty()) return -1;
  // The last entry in the order of SelectedIndexes, which need not be the highest index. Callers
  // test the result for being negative before using it on Items().
  return field->SelectedIndexes().back();
}

void TdxPDFChoiceField::SetItemIndex(int value) {
  CheckedField();
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  // With three options the accepted values are -1 to 2; others are ignored without an exception.
  // The option is passed on by its export value, so options that share one cannot be told apart
  // afterwards.
  if (!field || value < -1 || value >= ItemCount()) return;
  if (value == -1)
    field->ClearEditValue();
  else
    field->SetEditValue(field->Items()[value].FExportValue);
}

bool TdxPDFChoiceField::GetSelected(int index) const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  if (!field) return false;
  const auto& selected = field->SelectedIndexes();
  return std::find(selected.begin(), selected.end(), index) != selected.end();
}

// Works on the list of selected export values and writes it back as one text, a value per line.
// With "a" and "b" selected, adding "c" gives "a\r\nb\r\nc", and then removing "a" gives "b\r\nc".
// A new value goes to the end, which makes it the last selected one whatever its place among the
// options.
void TdxPDFChoiceField::SetSelected(int index, bool selected) {
  CheckedField();
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  if (!field || index < 0 || index >= ItemCount()) return;
  const std::string exportValue = field->Items()[index].FExportValue;
  std::vector<std::string> values = field->SelectedValues();
  auto found = std::find(values.begin(), values.end(), exportValue);
  if (!selected && found != values.end()) values.erase(found);
  if (selected && found == values.end()) values.push_back(exportValue);
  std::string text;
  // The separator depends on the position, not on the text so far, so an empty export value in
  // first place still keeps its line.
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "\r\n" : "") + values[i];
  field->SetEditValue(text);
}

int TdxPDFChoiceField::SelectedCount() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  return field ? static_cast<int>(field->SelectedIndexes().size()) : 0;
}

int TdxPDFChoiceField::AddItem(const std::string& text) {
  return AddItem(TdxPDFChoiceFieldValue(text));
}

int TdxPDFChoiceField::AddItem(const std::string& displayText, const std::string& exportValue) {
  return AddItem(TdxPDFChoiceFieldValue(displayText, exportValue));
}

int TdxPDFChoiceField::AddItem(const TdxPDFChoiceFieldValue& value) {
  CheckedField();
  return ChoiceField() ? ChoiceField()->AddItem(value) : -1;
}

void TdxPDFChoiceField::InsertItem(int index, const TdxPDFChoiceFieldValue& value) {
  CheckedField();
  if (ChoiceField()) ChoiceField()->InsertItem(index, value);
}

void TdxPDFChoiceField::DeleteItem(int index) {
  CheckedField();
  if (ChoiceField()) ChoiceField()->DeleteItem(index);
}

void TdxPDFChoiceField::MoveItem(int currentIndex, int newIndex) {
  CheckedField();
  if (ChoiceField()) ChoiceField()->MoveItem(currentIndex, newIndex);
}

void TdxPDFChoiceField::ClearItems() {
  CheckedField();
  if (ChoiceField()) ChoiceField()->ClearItems();
}

int TdxPDFChoiceField::IndexOf(const std::string& displayText) const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  return field ? field->IndexOf(displayText) : -1;
}

int TdxPDFChoiceField::IndexOfExportValue(const std::string& exportValue) const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  return field ? field->IndexOfExportValue(exportValue) : -1;
}

bool TdxPDFChoiceField::ImmediatePost() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  return field && field->CommitOnSelectionChange();
}

void TdxPDFChoiceField::SetImmediatePost(bool value) {
  CheckedField();
  if (ChoiceField()) ChoiceField()->SetCommitOnSelectionChange(value);
}

bool TdxPDFChoiceField::Sorted() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  return field && field->Sorted();
}

void TdxPDFChoiceField::SetSorted(bool value) {
  CheckedField();
  if (ChoiceField()) ChoiceField()->SetSorted(value);
}

// Export values win over display texts. If one option shows "1" and another exports "1", the text
// "1" finds the second.
int TdxPDFChoiceField::FindOption(const std::string& text) const {
  const int index = IndexOfExportValue(text);
  return index >= 0 ? index : IndexOf(text);
}

void TdxPDFChoiceField::SetValueText(const std::string& text) {
  TdxPDFInteractiveFormChoiceField* field =
      dynamic_cast<TdxPDFInteractiveFormChoiceField*>(CheckedField());
  if (!field) RaiseValueError(text, "the field has no options");
  if (field->ReadOnly()) RaiseValueError(text, "the field is read-only");
  // An empty text means no selection: it yields no lines, skips the option lookup and sets an
  // empty value.
  std::vector<std::string> lines =
      text.empty() ? std::vector<std::string>{}
                   : TdxPDFInteractiveFormCustomFieldEditValue::SplitLines(text);
  if (lines.size() > 1 && !field->MultiSelect()) RaiseValueError(text, "the list takes one option");
  std::string value;
  // Each line is looked up and replaced by its export value: lines Red and Blue that export "r"
  // and "b" become "r\r\nb". The field is written only after the loop, so one unknown line raises
  // and leaves the old value whole.
  for (const auto& line : lines) {
    const int index = FindOption(line);
    if (index < 0) RaiseValueError(text, "\"" + line + "\" is none of its options");
    value += (value.empty() ? "" : "\r\n") + field->Items()[index].FExportValue;
  }
  field->SetEditValue(value);
}

// TdxPDFListBoxField

bool TdxPDFListBoxField::MultiSelect() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  return field && field->MultiSelect();
}

void TdxPDFListBoxField::SetMultiSelect(bool value) {
  CheckedField();
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  if (!field || field->MultiSelect() == value) return;
  field->SetMultiSelect(value);
  // A single-choice list cannot hold several options, so the selection is cut down to its last
  // entry: with indexes 0 and 2 selected, option 2 remains. A negative last entry stands for no
  // option and sets an empty value.
  if (!value && field->SelectedIndexes().size() > 1) {
    const int last = field->SelectedIndexes().back();
    field->SetExportEditValue(last >= 0 ? field->Items()[last].FExportValue : std::string());
  }
}

int TdxPDFListBoxField::TopIndex() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  return field ? field->TopIndex() : 0;
}

void TdxPDFListBoxField::SetTopIndex(int value) {
  CheckedField();
  if (ChoiceField()) ChoiceField()->SetTopIndex(value);
}

void TdxPDFListBoxField::ClearSelection() {
  CheckedField()->ClearEditValue();
}

void TdxPDFListBoxField::SelectAll() {
  TdxPDFInteractiveFormChoiceField* field =
      dynamic_cast<TdxPDFInteractiveFormChoiceField*>(CheckedField());
  // A read-only or single-choice list is left alone without an exception, but a detached one has
  // already raised in CheckedField.
  if (!field || !field->MultiSelect() || field->ReadOnly()) return;
  std::string text;
  for (const auto& item : field->Items()) text += (text.empty() ? "" : "\r\n") + item.FExportValue;
  field->SetEditValue(text);
}

// TdxPDFComboBoxField

std::string TdxPDFComboBoxField::Text() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  if (!field) return {};
  const int index = ItemIndex();
  if (index >= 0) return field->Items()[index].FValue;
  // No option is selected, so what remains is text typed into the box, kept as the last selected
  // value.
  return field->SelectedValues().empty() ? std::string() : field->SelectedValues().back();
}

std::string TdxPDFComboBoxField::ExportText() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  if (!field) return {};
  const int index = ItemIndex();
  if (index >= 0) return field->Items()[index].FExportValue;
  return field->SelectedValues().empty() ? std::string() : field->SelectedValues().back();
}

bool TdxPDFComboBoxField::Editable() const {
  TdxPDFInteractiveFormChoiceField* field = ChoiceField();
  return field && field->Editable();
}

// A text that names an option selects it, so the stored value is the export value: "Red" exporting
// "r" stores "r". Other text, say "Pink", is stored as typed if the box is editable and dropped
// without an exception if not.
void TdxPDFComboBoxField::SetText(const std::string& value) {
  TdxPDFInteractiveFormField* field = CheckedField();
  const int index = FindOption(value);
  if (index >= 0)
    SetItemIndex(index);
  else if (Editable())
    field->SetEditValue(value);
}

void TdxPDFComboBoxField::SetValueText(const std::string& text) {
  // Only typed text that names no option is handled here. Options, empty text and boxes that are
  // not editable go to the base method with its checks. So does a detached field, for which
  // Editable() is false, and the base method then raises.
  if (FindOption(text) < 0 && Editable() && !text.empty()) {
    if (CheckedField()->ReadOnly()) RaiseValueError(text, "the field is read-only");
    SetText(text);
    return;
  }
  TdxPDFChoiceField::SetValueText(text);
}

// TdxPDFCheckBoxField

std::shared_ptr<TdxPDFCustomWidget> TdxPDFCheckBoxField::CreateWidget(
    RefPtr<TdxPDFInteractiveFormField> field) {
  return std::make_shared<TdxPDFCheckBoxFieldWidget>(FLink, this, std::move(field));
}

bool TdxPDFCheckBoxField::Checked() const {
  auto* field = dynamic_cast<TdxPDFInteractiveFormButtonField*>(InteractiveField());
  if (!field) return false;
  // A field with its own widget is read through its edit value, one without through its stored
  // value. Whatever is neither empty nor exactly "Off" counts as checked, since the name of the on
  // state differs between documents.
  const std::string value = field->Widget() ? field->EditValueText() : field->Value();
  return !value.empty() && value != "Off";
}

void TdxPDFCheckBoxField::SetChecked(bool value) {
  auto* field = dynamic_cast<TdxPDFInteractiveFormButtonField*>(CheckedField());
  if (!field) return;
  field->SetEditValue(value ? field->OnStateName() : std::string("Off"));
}

void TdxPDFCheckBoxField::SetValueText(const std::string& text) {
  auto* field = dynamic_cast<TdxPDFInteractiveFormButtonField*>(CheckedField());
  if (!field) RaiseValueError(text, "the field is no check box");
  if (field->ReadOnly()) RaiseValueError(text, "the field is read-only");
  const std::string lower = Lower(text);
  const std::string on = field->OnStateName();
  // The off words are tested first, so they win over an on state of the same name, and an empty
  // text unchecks the box. "YES" is folded to "yes" and checks it, as does the on state's own name
  // in any case.
  if (lower == "off" || lower == "false" || lower == "no" || lower == "0" || lower.empty())
    SetChecked(false);
  else if (lower == "on" || lower == "true" || lower == "yes" || lower == "1" || lower == Lower(on))
    SetChecked(true);
  else
    RaiseValueError(text, "a check box takes \"" + on + "\" or \"Off\"");
}

// Radio groups

std::shared_ptr<TdxPDFCustomWidget> TdxPDFRadioGroupFieldItem::CreateWidget(
    RefPtr<TdxPDFInteractiveFormField> field) {
  return std::make_shared<TdxPDFRadioButtonFieldWidget>(FLink, this, std::move(field));
}

std::string TdxPDFRadioGroupFieldItem::CheckedStateName() const {
  TdxPDFInteractiveFormField* field = InteractiveField();
  return field && field->Widget() ? field->Widget()->GetOnAppearanceName() : std::string();
}

std::shared_ptr<TdxPDFCustomWidget> TdxPDFRadioGroupField::CreateWidget(
    RefPtr<TdxPDFInteractiveFormField> field) {
  // Used for the widget in the group's own dictionary, with the group as owner. Widgets made
  // through an item have that item as owner instead.
  return std::make_shared<TdxPDFRadioButtonFieldWidget>(FLink, this, std::move(field));
}

std::shared_ptr<TdxPDFCustomField> TdxPDFRadioGroupField::CreateChildField(
    RefPtr<TdxPDFInteractiveFormField> field) {
  // The group owns the item through its item list, while the item points back with a plain
  // pointer, so the two do not keep each other alive.
  return std::make_shared<TdxPDFRadioGroupFieldItem>(FLink, std::move(field), this);
}

std::shared_ptr<TdxPDFCustomField> TdxPDFRadioGroupField::CreateOwnItem() {
  return std::make_shared<TdxPDFRadioGroupFieldItem>(FLink, FField, this);
}

std::shared_ptr<TdxPDFRadioGroupFieldItem> TdxPDFRadioGroupField::GetItem(int index) const {
  if (IsDetached() || index < 0 || index >= ItemCount()) return nullptr;
  // The cast holds because both Create methods that fill the list in this class make radio items.
  return std::static_pointer_cast<TdxPDFRadioGroupFieldItem>(Items()[index]);
}

int TdxPDFRadioGroupField::IndexOf(const TdxPDFRadioGroupFieldItem* item) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (Items()[i].get() == item) return i;
  return -1;
}

std::string TdxPDFRadioGroupField::State() const {
  return ValueText();
}

// A detached group has an empty state and leaves with -1 before the loop, where GetItem would
// answer null. Buttons that share an on state all match, and the first is reported. A result of 0
// can also mean a state that belongs to none of the items.
int TdxPDFRadioGroupField::ItemIndex() const {
  const std::string state = State();
  if (state.empty() || state == "Off") return -1;
  for (int i = 0; i < ItemCount(); ++i)
    if (GetItem(i)->CheckedStateName() == state) return i;
  return 0;
}

void TdxPDFRadioGroupField::SetItemIndex(int value) {
  TdxPDFInteractiveFormField* field = CheckedField();
  std::string state = "Off";
  // Too large an index is clamped: with three items, 7 becomes 2. A group without items stays with
  // "Off" for any index.
  if (value >= 0 && ItemCount() > 0)
    state = GetItem(std::min(value, ItemCount() - 1))->CheckedStateName();
  field->SetEditValue(state);
}

void TdxPDFRadioGroupField::SetValueText(const std::string& text) {
  auto* field = dynamic_cast<TdxPDFInteractiveFormButtonField*>(CheckedField());
  if (!field) RaiseValueError(text, "the field is no radio group");
  if (field->ReadOnly()) RaiseValueError(text, "the field is read-only");
  if (text.empty() || text == "Off") {
    SetItemIndex(-1);
    return;
  }
  std::string states;
  // Each pass goes over all items before the next looser one starts, so an exact name beats an
  // earlier item that matches only without case. With states "a" and "A", the text "A" picks the
  // second item in the first pass; ignoring case at once would have picked the first.
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < ItemCount(); ++i) {
      const std::string name = GetItem(i)->CheckedStateName();
      // The state itself, then ignoring case, then the export value of /Opt.
      const std::vector<std::string>& exported = field->KidStateList();
      // The export values are used only if there is one for each kid; a list of another length
      // cannot be matched to the buttons.
      const bool match = pass == 0 ? name == text
                         : pass == 1
                             ? Lower(name) == Lower(text)
                             : exported.size() == field->Kids().size() &&
                                   static_cast<size_t>(i) < exported.size() && exported[i] == text;
      if (match) {
        // What gets stored is the item's on state, not the given text, so an export value or a
        // name in another case is translated here.
        SetItemIndex(i);
        return;
      }
      // Collected in the first pass only, so the message names each item once, as in "a", "b" or
      // "Off". That pass has covered all items by the time the exception is raised.
      if (pass == 0) states += (states.empty() ? "\"" : ", \"") + name + "\"";
    }
  RaiseValueError(text, "a radio group takes one of " + (states.empty() ? "no states" : states) +
                            " or \"Off\"");
}

// Push buttons and signatures

std::shared_ptr<TdxPDFCustomWidget> TdxPDFButtonField::CreateWidget(
    RefPtr<TdxPDFInteractiveFormField> field) {
  return std::make_shared<TdxPDFButtonFieldWidget>(FLink, this, std::move(field));
}

void TdxPDFButtonField::SetValueText(const std::string& text) {
  RaiseValueError(text, "a push button has no value");
}

// Answers empty without looking at the field, so the base reader's edit value text is not shown
// for signatures.
std::string TdxPDFSignatureField::ValueText() const {
  return {};
}

void TdxPDFSignatureField::SetValueText(const std::string& text) {
  RaiseValueError(text, "a signature is made by signing");
}
