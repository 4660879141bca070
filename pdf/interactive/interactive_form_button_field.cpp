/*
 * Keeps the value of a button field and the appearance states of its widgets in step. Reading
 * collects the export values and, for a radio group without a usable value, takes one from what
 * the widgets show. Setting a state checks it against the kids, switches the /AS entries of the
 * field's own widget and of the kids, and then hands the value to the base class. Kids, their
 * states and their export values are looked up on the edit value provider, which may be another
 * field than the one called.
 */
#include "pdf/interactive/interactive_form_button_field.h"

#include <algorithm>
#include <deque>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/field_appearance_updaters.h"
#include "pdf/document/model/navigation_utils.h"

namespace {

// Folds only A to Z, so "Yes" equals "YES" while bytes outside ASCII must match exactly. The size
// test comes first because std::equal reads as many characters from b as a has.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

void TdxPDFInteractiveFormButtonFieldEditValue::WriteList(
    TdxPDFDictionary& dictionary, const std::string& key,
    const std::vector<std::string>& list) const {
  // A button's state is a name.
  if (list.empty())
    dictionary.Remove(key);
  else
    dictionary.Add(key, MakeRef<TdxPDFName>(list[0]));
}

std::unique_ptr<TdxPDFInteractiveFormCustomFieldEditValue>
TdxPDFInteractiveFormButtonField::CreateEditValue() const {
  return std::make_unique<TdxPDFInteractiveFormButtonFieldEditValue>();
}

TdxPDFInteractiveFormFieldType TdxPDFInteractiveFormButtonField::FieldType() const {
  if (IsPushButton()) return ftPushButton;
  return IsRadioButton() ? ftRadioGroup : ftCheckBox;
}

void TdxPDFInteractiveFormButtonField::ReadField(TdxPDFDictionary* dictionary) {
  TdxPDFInteractiveFormField::ReadField(dictionary);
  // The list is filled by appending, so a second read must start from an empty one.
  FKidStateList.clear();
  if (!dictionary || IsPushButton()) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  auto* opt = PDFCast<TdxPDFArray>(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "Opt"));
  if (!opt) return;
  for (const auto& element : opt->ElementList()) {
    // Each /Opt element adds exactly one entry, an empty one if it is no text. Skipping it would
    // shift the later entries against the kids, which GetExportValue() matches by position.
    TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(repository, element.get());
    auto* text = PDFCast<TdxPDFString>(value);
    FKidStateList.push_back(text ? (PDFCast<TdxPDFName>(value) ? text->Value() : text->Text())
                                 : std::string());
  }
}

void TdxPDFInteractiveFormButtonField::FinishRead() {
  // A radio group without /V, or whose /V names no state of its widgets, has
  // the value a widget shows (its /AS, one it has an appearance for first),
  // as readers take it; the file is written only when the value is set.
  if (FieldType() != ftRadioGroup || EditValueProvider() != this || Kids().empty()) return;
  const std::string state = State();
  // Off is a valid choice of no button, not a missing value, so it is left alone.
  if (state == OffStateName) return;
  std::string shown, drawn;
  // Example without a value: the widgets show "Off", "a" and "b", and only "b" has an appearance.
  // "Off" is skipped, shown becomes "a", drawn becomes "b", and the group takes "b". If neither
  // had an appearance, it would take "a".
  for (TdxPDFWidgetAnnotation* widget : CollectWidgets()) {
    const std::string name = widget->AppearanceName();
    const std::vector<std::string> states = widget->AppearanceStateNames(asNormal);
    auto has = [&](const std::string& value) {
      return std::find(states.begin(), states.end(), value) != states.end();
    };
    // One widget that shows or can show the stored state is enough to keep it. The comparison is
    // exact here, unlike in SetEditValue().
    if (!state.empty() && (name == state || has(state))) return;
    if (name.empty() || name == OffStateName) continue;
    if (shown.empty()) shown = name;
    if (drawn.empty() && has(name)) drawn = name;
  }
  // No widget is on, so there is nothing to take a value from and the stored one stays.
  if (shown.empty()) return;
  FEditValue->ClearValues();
  FEditValue->AddValue(drawn.empty() ? shown : drawn);
  // Remembered so that SetEditValue() does not take the first value set for an unchanged one.
  FValueRepaired = true;
}

std::string TdxPDFInteractiveFormButtonField::OnStateName() const {
  if (Widget()) {
    const std::string name = Widget()->GetOnAppearanceName();
    const bool stateless = name.empty() || name == OffStateName;
    // A check box the file gives no states is on under its value, else
    // "Yes", as readers take it; its appearances are built for that name.
    if (stateless && FieldType() == ftCheckBox &&
        Widget()->AppearanceStateNames(asNormal).empty()) {
      // With no states at all, a value of "On" gives "On", while an empty value or "Off" gives
      // "Yes".
      const std::string state = State();
      return state.empty() || state == OffStateName ? std::string(DefaultOnStateName) : state;
    }
    return name;
  }
  // Breadth first: direct kids are asked before their own kids. The visit limit ends the walk even
  // if the field tree is huge or loops back on itself.
  std::deque<const TdxPDFInteractiveFormField*> queue;
  for (const auto& kid : Kids()) queue.push_back(kid.get());
  size_t visits = 0;
  while (!queue.empty() && visits++ < 100000) {
    const TdxPDFInteractiveFormField* field = queue.front();
    queue.pop_front();
    if (dynamic_cast<const TdxPDFInteractiveFormButtonField*>(field) && field->Widget()) {
      const std::string name = field->Widget()->GetOnAppearanceName();
      if (!name.empty()) return name;
    }
    for (const auto& kid : field->Kids()) queue.push_back(kid.get());
  }
  return std::string(OffStateName);
}

bool TdxPDFInteractiveFormButtonField::IsKnownState(const std::string& name) const {
  const TdxPDFInteractiveFormField* provider = EditValueProvider();
  // Without kids there is nothing to check against, so any name passes; an empty name and "Off"
  // always pass.
  if (provider->Kids().empty() || name.empty() || name == OffStateName) return true;
  // A state a kid has an appearance for, or one a kid shows without one.
  for (const auto& kid : provider->Kids())
    if (kid->HasAppearanceState(name) || (kid->Widget() && kid->Widget()->AppearanceName() == name))
      return true;
  return false;
}

void TdxPDFInteractiveFormButtonField::ApplyStateToKids(const std::string& state) {
  TdxPDFInteractiveFormField* provider = EditValueProvider();
  // Only direct kids are switched. With kids that have "a" and "b", state "b" sets the first to
  // "Off" and the second to "b".
  for (const auto& kid : provider->Kids()) {
    if (!kid->Widget()) continue;
    const std::string shown = kid->HasAppearanceState(state) ? state : std::string(OffStateName);
    // An entry that already holds the right state is not written again.
    if (kid->Widget()->AppearanceName() != shown)
      kid->SetWidgetEntry("AS", MakeRef<TdxPDFName>(shown));
  }
}

void TdxPDFInteractiveFormButtonField::SetEditValue(const std::string& text) {
  auto* provider = dynamic_cast<TdxPDFInteractiveFormButtonField*>(EditValueProvider());
  if (provider && provider->FValueRepaired && GetEditValue()->CanChange()) {
    // The value set is written even when it is the one the kids showed.
    provider->FValueRepaired = false;
    GetEditValue()->ClearValues();
  }
  std::string state = text.empty() ? std::string(OffStateName) : text;
  // Case is ignored, so setting "YES" over "Yes" changes nothing.
  if (SameText(State(), state) || !GetEditValue()->CanChange()) return;
  // A state no kid can show turns the button off rather than being refused.
  if (!IsKnownState(state)) state = OffStateName;
  if (Widget() && Widget()->AppearanceName() != state) {
    // The widget shows the state when it has it, else Off.
    const bool known =
        HasAppearanceState(state) || Widget()->AppearanceStateNames(asNormal).empty();
    SetWidgetEntry("AS", MakeRef<TdxPDFName>(known ? state : std::string(OffStateName)));
  }
  ApplyStateToKids(state);
  TdxPDFInteractiveFormField::SetEditValue(state);
}

void TdxPDFInteractiveFormButtonField::ResetEditValue() {
  if (!IsPushButton()) TdxPDFInteractiveFormField::ResetEditValue();
}

// Pairs kid i with /Opt entry i, hence the demand for equal counts. With /Opt "red", "blue" and
// kids whose on states are "0" and "1", state "1" gives "blue". The first matching kid wins; an
// empty result makes Value() fall back to the state itself.
std::string TdxPDFInteractiveFormButtonField::GetExportValue(const std::string& state) const {
  auto* provider = dynamic_cast<const TdxPDFInteractiveFormButtonField*>(EditValueProvider());
  if (!provider || provider->Kids().empty() ||
      provider->FKidStateList.size() != provider->Kids().size())
    return {};
  for (size_t i = 0; i < provider->Kids().size(); ++i) {
    TdxPDFWidgetAnnotation* widget = provider->Kids()[i]->Widget();
    if (widget && widget->GetOnAppearanceName() == state) return provider->FKidStateList[i];
  }
  return {};
}

std::string TdxPDFInteractiveFormButtonField::Value() const {
  const std::string state = State();
  if (!state.empty()) {
    const std::string exported = GetExportValue(state);
    return exported.empty() ? state : exported;
  }
  return std::string(OffStateName);
}

bool TdxPDFInteractiveFormButtonField::UpdateAppearance(bool force) {
  // Check boxes and radio buttons switch between the states they have; a
  // push button's caption is drawn by its builder.
  if (FieldType() == ftCheckBox) return true;
  // A radio group reaches the base class only when forced.
  if (FieldType() == ftRadioGroup && !force) return true;
  return TdxPDFInteractiveFormField::UpdateAppearance(force);
}
