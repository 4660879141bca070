/*
 * Builds one node of the form's field tree from its dictionary, resolves what it inherits by
 * walking up the parent chain, and keeps value, dictionary and widget appearance in step. A set
 * goes to the provider's edit value, whose change hook marks the provider and writes its
 * dictionary; ApplyEditValueChanges then rebuilds the appearances and fires the event. While
 * notifications are locked the marks stay pending until the unlock. Initialize has to run first,
 * then AttachToForm, then ReadField, because reading uses both the edit value and the parent link.
 */
#include "pdf/document/model/interactive_form_field.h"

#include <algorithm>
#include <unordered_set>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/field_appearance_updaters.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/page_tree.h"

TdxPDFInteractiveFormField::TdxPDFInteractiveFormField(TdxPDFObject* parent)
    : TdxPDFObject(parent) {}

TdxPDFInteractiveFormField::~TdxPDFInteractiveFormField() = default;

void TdxPDFInteractiveFormField::Initialize() {
  // CreateEditValue is virtual, so it is called here and not in the constructor, where a derived
  // kind's override would not be reached. The hooks need the object it returns.
  FEditValue = CreateEditValue();
  HookEditValue();
}

std::unique_ptr<TdxPDFInteractiveFormCustomFieldEditValue>
TdxPDFInteractiveFormField::CreateEditValue() const {
  return std::make_unique<TdxPDFInteractiveFormCustomFieldEditValue>();
}

void TdxPDFInteractiveFormField::HookEditValue() {
  // Both hooks capture this without owning it; that holds because the field owns the edit value
  // they are stored in.
  FEditValue->OnChanging = [this](const std::string& newText, const std::string& oldText) {
    return EditValueChanging(newText, oldText);
  };
  // Only marks the change and stores it. Appearances and OnEditValueChanged wait for
  // ApplyEditValueChanges, so several changes can share one rebuild.
  FEditValue->OnChanged = [this] {
    FEditValueChanged = true;
    // The dictionary follows at once: a save or a new read of the form finds the value.
    WriteValue();
    if (FForm) FForm->ListChangedField(this);
  };
}

// Runs on the field that owns the edit value, so for a nameless kid the parent's handler is asked.
// Under a lock, or without a handler, the change is accepted unasked. The arguments swap places:
// the edit value passes new then old, the field's event takes old then new.
bool TdxPDFInteractiveFormField::EditValueChanging(const std::string& newText,
                                                   const std::string& oldText) {
  if (IsChangeNotificationLocked() || !OnEditValueChanging) return true;
  return OnEditValueChanging(this, oldText, newText);
}

void TdxPDFInteractiveFormField::AttachToForm(TdxPDFInteractiveForm* form,
                                              TdxPDFInteractiveFormField* parent) {
  FForm = form;
  FParentField = parent;
}

void TdxPDFInteractiveFormField::ReadField(TdxPDFDictionary* dictionary) {
  FDictionary.reset(dictionary);
  if (!dictionary) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  FName = TdxPDFNavigationUtils::GetText(repository, dictionary, "T");
  FAlternateName = TdxPDFNavigationUtils::GetText(repository, dictionary, "TU");
  FMappingName = TdxPDFNavigationUtils::GetText(repository, dictionary, "TM");
  // FHasFlags tells an own Ff of 0 from a missing one: the first stops the search in GetFlags, the
  // second lets it go on to the parent.
  TdxPDFBase* flags = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "Ff");
  FHasFlags = flags && (flags->ObjectType() == otInteger || flags->ObjectType() == otDouble);
  if (FHasFlags) FFlags = static_cast<uint32_t>(dictionary->GetInteger("Ff", 0));
  // Quadding is inherited: a kid widget shows its parent's.
  const int64_t q = TdxPDFUtils::ConvertToInt(InheritedEntry("Q"), 0);
  FTextJustify = q == 1 ? tjCentered : q == 2 ? tjRightJustified : tjLeftJustified;
  if (TdxPDFString* da =
          PDFCast<TdxPDFString>(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "DA")))
    FAppearance = da->Value();
  // A kid without /T is just another widget of its parent, so it shares the parent's value:
  // setting the text through either one changes the same edit value.
  if (FName.empty() && FParentField) FEditValueProvider = FParentField;
  const uint32_t effective = GetFlags();
  // The flags go in before the values are read, and sorting comes last because it needs both the
  // sorted flag and the complete list.
  FEditValue->InitializeFlags((effective & FlagMultiSelect) != 0, (effective & FlagReadOnly) != 0,
                              (effective & FlagSort) != 0);
  FEditValue->Read(repository, DictionaryChain());
  FEditValue->ApplySorting();
}

// The order, own dictionary first, is what makes a field's entry win over its ancestors' in
// InheritedEntry and in the edit value's Read.
std::vector<TdxPDFDictionary*> TdxPDFInteractiveFormField::DictionaryChain() const {
  std::vector<TdxPDFDictionary*> chain;
  for (const TdxPDFInteractiveFormField* field = this; field; field = field->FParentField)
    if (field->FDictionary) chain.push_back(field->FDictionary.get());
  return chain;
}

TdxPDFBase* TdxPDFInteractiveFormField::InheritedEntry(const char* key) const {
  TdxPDFDocumentRepository* repository = GetRepository();
  for (TdxPDFDictionary* dictionary : DictionaryChain())
    if (TdxPDFBase* value = TdxPDFNavigationUtils::GetEntry(repository, dictionary, key))
      return value;
  return nullptr;
}

void TdxPDFInteractiveFormField::AddKid(RefPtr<TdxPDFInteractiveFormField> kid) {
  if (!kid || std::find(FKids.begin(), FKids.end(), kid) != FKids.end()) return;
  FKids.push_back(std::move(kid));
}

// Erasing drops this list's reference, so the kid may be destroyed here unless the caller holds
// one of its own.
bool TdxPDFInteractiveFormField::RemoveKid(TdxPDFInteractiveFormField* kid) {
  auto found = std::find_if(FKids.begin(), FKids.end(),
                            [kid](const auto& item) { return item.get() == kid; });
  if (found == FKids.end()) return false;
  FKids.erase(found);
  return true;
}

void TdxPDFInteractiveFormField::SetWidget(RefPtr<TdxPDFWidgetAnnotation> widget,
                                           TdxPDFPage* page) {
  FWidget = std::move(widget);
  FWidgetPage = page;
}

// Replaces the widget object, so a raw pointer taken earlier from Widget or CollectWidgets may
// dangle afterwards and has to be fetched again.
void TdxPDFInteractiveFormField::RefreshWidget() {
  if (!FWidget || !FWidget->Dictionary()) return;
  // Held by a reference of its own, since the objects that refer to it are released or replaced
  // below.
  RefPtr<TdxPDFDictionary> dictionary(FWidget->Dictionary());
  RefPtr<TdxPDFWidgetAnnotation> widget;
  if (FWidgetPage) {
    // The page's own objects read the dictionary again too.
    FWidgetPage->ReleaseAnnotationObjects();
    widget = RefPtr<TdxPDFWidgetAnnotation>(dynamic_cast<TdxPDFWidgetAnnotation*>(
        TdxPDFCustomAnnotation::CreateFromValue(FWidgetPage, dictionary.get()).get()));
  }
  // Reached for a widget without a page, or when the page's factory gives something other than a
  // widget annotation.
  if (!widget) {
    widget = TdxPDFObject::Create<TdxPDFWidgetAnnotation>(this);
    widget->Read(dictionary.get());
  }
  FWidget = widget;
}

// Walks with an explicit stack instead of recursion; the visited set ends the walk even if kids
// form a cycle.
std::vector<TdxPDFWidgetAnnotation*> TdxPDFInteractiveFormField::CollectWidgets() {
  std::vector<TdxPDFWidgetAnnotation*> result;
  std::unordered_set<const TdxPDFInteractiveFormField*> visited;
  std::vector<TdxPDFInteractiveFormField*> stack{this};
  while (!stack.empty()) {
    TdxPDFInteractiveFormField* field = stack.back();
    stack.pop_back();
    if (!visited.insert(field).second) continue;
    if (field->FWidget &&
        std::find(result.begin(), result.end(), field->FWidget.get()) == result.end())
      result.push_back(field->FWidget.get());
    // Pushed in reverse so that the first kid is popped first: for kids A and B the stack gets B,
    // then A, and A's widgets come before B's.
    for (auto it = field->FKids.rbegin(); it != field->FKids.rend(); ++it)
      stack.push_back(it->get());
  }
  return result;
}

// Collects the names from the field up to the root, then joins them backwards. Nameless nodes add
// nothing: "person" over "address" over a nameless widget gives "person.address".
std::string TdxPDFInteractiveFormField::FullName() const {
  std::vector<const std::string*> names;
  for (const TdxPDFInteractiveFormField* field = this; field; field = field->FParentField)
    if (!field->FName.empty()) names.push_back(&field->FName);
  std::string result;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!result.empty()) result += '.';
    result += **it;
  }
  return result;
}

const std::string& TdxPDFInteractiveFormField::AlternateName() const {
  return FEditValueProvider->FAlternateName;
}

// The nearest Ff replaces those above it as a whole; bits are not merged. With 0x1 on the parent
// and 0x1000 on the kid, the kid has 0x1000 and is not read-only.
uint32_t TdxPDFInteractiveFormField::GetFlags() const {
  for (const TdxPDFInteractiveFormField* field = this; field; field = field->FParentField)
    if (field->FHasFlags) return field->FFlags;
  return 0;
}

// Starts from the effective flags, because an own Ff hides the parent's from then on. With 0x2
// inherited, setting 0x1 stores 0x3; starting from the field's own 0 would lose the inherited bit.
void TdxPDFInteractiveFormField::SetFlag(uint32_t mask, bool value) {
  const uint32_t flags = value ? GetFlags() | mask : GetFlags() & ~mask;
  if (FHasFlags && flags == FFlags) return;
  FFlags = flags;
  FHasFlags = true;
  if (FDictionary) FDictionary->Add("Ff", static_cast<int64_t>(FFlags));
  NotifyLayoutChanged();
}

void TdxPDFInteractiveFormField::SetWidgetEntry(const char* key, RefPtr<TdxPDFBase> value) {
  if (!FWidget || !FWidget->Dictionary()) return;
  TdxPDFDictionary* dictionary = FWidget->Dictionary();
  // Not under the page's lock, which a drawing holds for the whole page: the
  // dictionary guards its entries, and a drawing that looked up the old
  // value keeps it.
  if (value)
    dictionary->Add(key, value);
  else
    dictionary->Remove(key);
  RefreshWidget();
}

// The edit value keeps its own read-only copy, which CanChange checks, so the flag and the copy
// are set together.
void TdxPDFInteractiveFormField::SetReadOnly(bool value) {
  SetFlag(FlagReadOnly, value);
  FEditValue->SetReadOnly(value);
}

// An empty DA counts as missing and the search goes on upwards. The result is empty only when
// neither the chain nor the form has one.
std::string TdxPDFInteractiveFormField::AppearanceText() const {
  for (const TdxPDFInteractiveFormField* field = this; field; field = field->FParentField)
    if (!field->FAppearance.empty()) return field->FAppearance;
  return FForm ? FForm->DefaultAppearance() : std::string();
}

// Built on first use and then kept, so the default appearance has to be known, with the parents
// and form attached, before the first call.
const TdxPDFInteractiveFormFieldTextState& TdxPDFInteractiveFormField::TextState() {
  if (!FTextState)
    FTextState =
        std::make_unique<TdxPDFInteractiveFormFieldTextState>(AppearanceText(), FAppearance);
  return *FTextState;
}

TdxPDFInteractiveFormCustomFieldEditValue* TdxPDFInteractiveFormField::GetEditValue() const {
  return FEditValueProvider->FEditValue.get();
}

void TdxPDFInteractiveFormField::WriteValue() {
  // Called on the provider's own edit value: it writes into its own dictionary.
  if (FDictionary) FEditValue->Write(*FDictionary);
}

// A refused or unchanged text leaves no mark on the provider, so the apply step then does nothing
// unless an earlier change is still pending.
void TdxPDFInteractiveFormField::SetEditValue(const std::string& text) {
  GetEditValue()->SetValue(text);
  ApplyEditValueChanges();
}

void TdxPDFInteractiveFormField::SetExportEditValue(const std::string& text) {
  GetEditValue()->SetExportValue(text);
  ApplyEditValueChanges();
}

// Goes through the export setter, so a read-only field is reset too. Without a default value the
// text is empty and the value is cleared.
void TdxPDFInteractiveFormField::ResetEditValue() {
  SetExportEditValue(GetEditValue()->DefaultText());
}

void TdxPDFInteractiveFormField::ClearEditValue() {
  GetEditValue()->Clear();
  ApplyEditValueChanges();
}

// The marks are on the provider, while the lock of either field holds the work back and leaves
// them set. The event fires on the field the call came through, not on the provider.
void TdxPDFInteractiveFormField::ApplyEditValueChanges() {
  TdxPDFInteractiveFormField* provider = FEditValueProvider;
  if (!(provider->FEditValueChanged || provider->FAppearanceChanged)) return;
  if (IsChangeNotificationLocked() || provider->IsChangeNotificationLocked()) return;
  // Cleared before the rebuild and the event, so a handler that sets a value again starts a pass
  // of its own and the mark it makes is not wiped out afterwards.
  provider->FEditValueChanged = false;
  provider->FAppearanceChanged = false;
  provider->AppearanceChanged(IsChoice());
  if (OnEditValueChanged) OnEditValueChanged(this);
}

// Under a lock only the mark is left, for ApplyEditValueChanges to pick up. Otherwise this field
// and its descendants are rebuilt, nodes without a widget are passed over, and the document is
// told once at the end.
void TdxPDFInteractiveFormField::AppearanceChanged(bool force) {
  if (IsChangeNotificationLocked()) {
    FEditValueProvider->FAppearanceChanged = true;
    return;
  }
  std::vector<TdxPDFInteractiveFormField*> stack{this};
  std::unordered_set<const TdxPDFInteractiveFormField*> visited;
  while (!stack.empty()) {
    TdxPDFInteractiveFormField* field = stack.back();
    stack.pop_back();
    if (!visited.insert(field).second) continue;
    if (field->FWidget) {
      field->UpdateAppearance(force);
      ++field->FAppearanceCalculationCount;
    }
    for (const auto& kid : field->FKids) stack.push_back(kid.get());
  }
  Changed({dcModified, dcInteractiveLayer});
}

bool TdxPDFInteractiveFormField::UpdateAppearance(bool force) {
  if (!FWidget) return false;
  // The updater changes the widget's dictionary, not its model, so the widget is read again only
  // when something was built.
  if (!TdxPDFFieldAppearanceUpdaters::Instance().Update(*this, *FWidget, force)) return false;
  RefreshWidget();
  return true;
}

bool TdxPDFInteractiveFormField::HasAppearanceState(const std::string& name) const {
  if (!FWidget) return false;
  const std::vector<std::string> names = FWidget->AppearanceStateNames(asNormal);
  return std::find(names.begin(), names.end(), name) != names.end();
}

void TdxPDFInteractiveFormField::LockChangeNotifications() {
  TdxPDFObject::LockChangeNotifications();
}

void TdxPDFInteractiveFormField::UnlockChangeNotificationsAndNotify() {
  // Unlocking comes first: with the lock still held, ApplyEditValueChanges would return early and
  // leave the changes pending.
  UnlockChangeNotifications();
  ApplyEditValueChanges();
}
