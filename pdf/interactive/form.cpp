/*
 * Wraps the document's interactive form in typed field objects and keeps them in one ordered list
 * and three lookups: by name, by annotation dictionary and by wrapper address. Lookups first go
 * through EnsureFields, which builds everything again when the link to the model is missing or no
 * longer attached. Operations that change the field tree run inside a document update and then
 * call Rebuild. That cuts the old link, so wrappers handed out earlier see themselves detached,
 * and fills the list and lookups from the tree read anew.
 */
#include "pdf/interactive/form.h"

#include <algorithm>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/model/widget_annotation_flattener.h"

namespace {

// The model's field type alone picks the wrapper class. Null for other types: BuildFields then
// makes no wrapper but still walks the field's kids.
std::shared_ptr<TdxPDFCustomField> CreateField(const std::shared_ptr<TdxPDFFormLink>& link,
                                               TdxPDFInteractiveFormField* field) {
  RefPtr<TdxPDFInteractiveFormField> held(field);
  switch (field->FieldType()) {
    case ftPushButton:
      return std::make_shared<TdxPDFButtonField>(link, held);
    case ftCheckBox:
      return std::make_shared<TdxPDFCheckBoxField>(link, held);
    case ftRadioGroup:
      return std::make_shared<TdxPDFRadioGroupField>(link, held);
    case ftListBox:
      return std::make_shared<TdxPDFListBoxField>(link, held);
    case ftComboBox:
      return std::make_shared<TdxPDFComboBoxField>(link, held);
    case ftText:
      return std::make_shared<TdxPDFTextField>(link, held);
    case ftSignature:
      return std::make_shared<TdxPDFSignatureField>(link, held);
    default:
      return nullptr;
  }
}

// The same document update around a procedure, ended when it raises.
template <class F>
void InUpdate(TdxPDFDocument* document, F&& proc) {
  // Outside the try: when BeginUpdate itself raises, no EndUpdate is owed. The EndUpdate of the
  // normal path is outside it too, so it cannot run twice.
  document->BeginUpdate();
  try {
    proc();
  } catch (...) {
    document->EndUpdate();
    throw;
  }
  document->EndUpdate();
}

}  // namespace

TdxPDFForm::TdxPDFForm(TdxPDFDocument* document) : FDocument(document) {}

TdxPDFForm::~TdxPDFForm() {
  Detach();
}

TdxPDFForm& TdxPDFForm::Of(TdxPDFDocument& document) {
  // A form object of another class, or none, is replaced by a new TdxPDFForm. The reference is
  // taken before the move, which hands over ownership but leaves the object where it is.
  if (auto* form = dynamic_cast<TdxPDFForm*>(document.Form())) return *form;
  auto form = std::make_unique<TdxPDFForm>(&document);
  TdxPDFForm& result = *form;
  document.SetForm(std::move(form));
  return result;
}

void TdxPDFForm::MovedTo(TdxPDFDocument* document) {
  // The catalog moved with it, so the fields read stay attached.
  FDocument = document;
  if (FLink) FLink->Document = document;
}

void TdxPDFForm::RaiseInvalidCast() {
  TdxPDFUtils::RaiseException("Invalid class typecast");
}

// Leaves the object as if its fields had never been read, so the next EnsureFields builds them.
// With no link it only clears empty containers, so repeated calls do no harm.
void TdxPDFForm::Detach() {
  // Wrappers handed out keep the link: they see it detached.
  if (FLink) {
    FLink->Document = nullptr;
    FLink->Form = nullptr;
  }
  FLink = nullptr;
  FFields.clear();
  FFieldsByName.clear();
  FAnnotationWidgetMap.clear();
  FSharedFields.clear();
}

void TdxPDFForm::EnsureFields() {
  if (!FLink || !FLink->IsAttached()) BuildFields();
}

void TdxPDFForm::Rebuild() {
  // The catalog's form is reset first, so that BuildFields walks a newly read tree and records its
  // generation.
  if (TdxPDFCatalog* catalog = FDocument->Catalog()) catalog->ResetInteractiveForm();
  BuildFields();
}

void TdxPDFForm::BuildFields() {
  Detach();
  FLink = std::make_shared<TdxPDFFormLink>();
  TdxPDFCatalog* catalog = FDocument->Catalog();
  if (!catalog) return;
  TdxPDFInteractiveForm* form = catalog->InteractiveForm();
  FLink->Form = this;
  FLink->Document = FDocument;
  FLink->Catalog = catalog;
  FLink->Generation = catalog->InteractiveFormGeneration();
  // Named fields of a kind are fields; plain nodes (and named kids of a
  // field) are walked through. Depth is bounded by the model's read.
  std::vector<TdxPDFInteractiveFormField*> stack;
  // Numbers the repeats of each full name. Three fields "A" become "A", "A (1)" and "A (2)"; if
  // another field already took "A (1)", the second "A" goes on to "A (2)".
  std::unordered_map<std::string, int> copies;
  // Pushed in reverse because the stack pops from the back: the first root field is handled first.
  // The kids below are pushed the same way, so a parent comes before its kids and siblings keep
  // their order.
  for (auto it = form->Fields().rbegin(); it != form->Fields().rend(); ++it)
    stack.push_back(it->get());
  while (!stack.empty()) {
    TdxPDFInteractiveFormField* field = stack.back();
    stack.pop_back();
    // Skips the whole branch: the kids of an unnamed field are never pushed.
    if (field->Name().empty()) continue;
    if (field->FieldType() != ftNode) {
      if (std::shared_ptr<TdxPDFCustomField> wrapper = CreateField(FLink, field)) {
        wrapper->Initialize();
        std::string name = field->FullName();
        // Copies of one name go on from the last number it took, not from 1 each time.
        for (int& copy = copies[field->FullName()]; FFieldsByName.count(name);)
          name = field->FullName() + " (" + std::to_string(++copy) + ")";
        FFieldsByName.emplace(name, wrapper);
        FFields.push_back(wrapper);
        for (const auto& widget : wrapper->Widgets())
          if (TdxPDFWidgetAnnotation* annotation = widget->Annotation())
            FAnnotationWidgetMap.emplace(annotation->Dictionary(), widget);
        // Indexes the wrapper and the items nested in it at any depth.
        for (std::vector<std::shared_ptr<TdxPDFCustomField>> items = {wrapper}; !items.empty();) {
          std::shared_ptr<TdxPDFCustomField> item = std::move(items.back());
          items.pop_back();
          items.insert(items.end(), item->Items().begin(), item->Items().end());
          // std::move is only a cast here: item.get() is evaluated before emplace takes the
          // pointer over, whatever the order of the arguments.
          FSharedFields.emplace(item.get(), std::move(item));
        }
      }
    }
    const auto& kids = field->Kids();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
}

int TdxPDFForm::FieldCount() {
  EnsureFields();
  return static_cast<int>(FFields.size());
}

// Inverts the name map, because a suffix such as " (1)" exists only in its keys. The pointers to
// the keys hold since the map is not changed meanwhile.
std::vector<std::string> TdxPDFForm::FieldNames() {
  EnsureFields();
  // In field order: each field's name found once.
  std::unordered_map<const TdxPDFCustomField*, const std::string*> nameOf;
  nameOf.reserve(FFieldsByName.size());
  for (const auto& [name, field] : FFieldsByName) nameOf.emplace(field.get(), &name);
  std::vector<std::string> ordered;
  ordered.reserve(FFields.size());
  for (const auto& field : FFields)
    if (auto found = nameOf.find(field.get()); found != nameOf.end())
      ordered.push_back(*found->second);
  return ordered;
}

// Returns the list itself, not a copy. Code that changes the form while walking it must copy it
// first, as ForEach does.
const std::vector<std::shared_ptr<TdxPDFCustomField>>& TdxPDFForm::Fields() {
  EnsureFields();
  return FFields;
}

std::shared_ptr<TdxPDFCustomField> TdxPDFForm::GetField(const std::string& fullName) {
  std::shared_ptr<TdxPDFCustomField> field;
  if (!TryGetField(fullName, field)) TdxPDFUtils::RaiseException("Item not found");
  return field;
}

// The output is overwritten in either case, with null when the name is unknown. A repeated field
// is found by its suffixed name.
bool TdxPDFForm::TryGetField(const std::string& fullName,
                             std::shared_ptr<TdxPDFCustomField>& field) {
  EnsureFields();
  auto found = FFieldsByName.find(fullName);
  field = found == FFieldsByName.end() ? nullptr : found->second;
  return field != nullptr;
}

void TdxPDFForm::ForEach(const std::function<void(TdxPDFCustomField& field)>& proc) {
  if (!proc) return;
  EnsureFields();
  // A snapshot: the procedure may change the form.
  const std::vector<std::shared_ptr<TdxPDFCustomField>> fields = FFields;
  InUpdate(FDocument, [&] {
    // All wrappers of one build share a link, so once the procedure causes a rebuild the rest of
    // the snapshot is detached and skipped.
    for (const auto& field : fields)
      if (!field->IsDetached()) proc(*field);
  });
}

void TdxPDFForm::ClearValues() {
  ForEach([](TdxPDFCustomField& field) { field.Clear(); });
}

void TdxPDFForm::Reset() {
  ForEach([](TdxPDFCustomField& field) { field.Reset(); });
}

void TdxPDFForm::Flatten() {
  TdxPDFCatalog* catalog = FDocument->Catalog();
  if (!catalog) return;
  InUpdate(FDocument, [&] {
    RefPtr<TdxPDFInteractiveForm> form(catalog->InteractiveForm());
    // A copy, because Delete changes the form's own list. Its references also keep each field
    // alive while it is deleted. The true flag draws the widgets into the page; Delete below
    // passes false to drop them undrawn.
    const std::vector<RefPtr<TdxPDFInteractiveFormField>> fields = form->Fields();
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) form->Delete(it->get(), true);
    // Widgets no field names are drawn too: a flattened document has none.
    TdxPDFPageList* pages = catalog->Pages();
    for (int i = 0; i < pages->Count(); ++i) {
      TdxPDFPage* page = pages->GetPage(i);
      RefPtr<TdxPDFPageData> data = page->GetPageData();
      if (!data) continue;
      // Plain pointers: the page data held above keeps the annotations alive until the flattener
      // has finished.
      std::vector<const TdxPDFDictionary*> widgets;
      for (const auto& annotation : data->Annotations())
        if (annotation->GetString("Subtype") == "Widget") widgets.push_back(annotation.get());
      if (widgets.empty()) continue;
      TdxPDFWidgetAnnotationFlattener flattener(page);
      flattener.Remove(widgets);
      flattener.Finish();
      page->ReleaseAnnotationObjects();
    }
  });
  // Reached only after the update has ended without an exception.
  Rebuild();
}

void TdxPDFForm::Flatten(const std::shared_ptr<TdxPDFCustomField>& field) {
  // A null or detached wrapper yields no model field, and the call does nothing.
  TdxPDFInteractiveFormField* interactive = field ? field->InteractiveField() : nullptr;
  if (!interactive || !interactive->Form()) return;
  // Keeps the model field alive while Delete takes it out of the tree that owns it.
  RefPtr<TdxPDFInteractiveFormField> held(interactive);
  InUpdate(FDocument, [&] { interactive->Form()->Delete(interactive, true); });
  Rebuild();
}

// Unlike the overload for a field object, an unknown name raises "Item not found".
void TdxPDFForm::Flatten(const std::string& fullName) {
  Flatten(GetField(fullName));
}

void TdxPDFForm::Delete(const std::shared_ptr<TdxPDFCustomField>& field) {
  TdxPDFInteractiveFormField* interactive = field ? field->InteractiveField() : nullptr;
  if (!interactive || !interactive->Form()) return;
  RefPtr<TdxPDFInteractiveFormField> held(interactive);
  InUpdate(FDocument, [&] { interactive->Form()->Delete(interactive, false); });
  Rebuild();
}

std::shared_ptr<TdxPDFTextField> TdxPDFForm::AddTextField(const std::string& name,
                                                          const TdxPDFPageRect& bounds) {
  TdxPDFCatalog* catalog = FDocument->Catalog();
  if (!catalog) TdxPDFUtils::RaiseException();
  // The corners may come in either order. Left 200, Right 100, Top 700, Bottom 650 gives the
  // rectangle 100, 650, 200, 700.
  const TdxRectF& r = bounds.FRect;
  RefPtr<TdxPDFInteractiveFormField> created;
  InUpdate(FDocument, [&] {
    created = catalog->InteractiveForm()->AddTextField(
        name, bounds.FPageIndex,
        TdxPDFRectangle::Create(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom),
                                std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)));
  });
  Rebuild();
  // Rebuild has read the tree anew, so the new field is recognised by its dictionary and not by
  // the address of the model object.
  for (const auto& field : FFields)
    if (field->InteractiveField() &&
        field->InteractiveField()->Dictionary() == created->Dictionary())
      return std::dynamic_pointer_cast<TdxPDFTextField>(field);
  return nullptr;
}

// The pointer serves only as a key and is never read through.
std::shared_ptr<TdxPDFCustomWidget> TdxPDFForm::FindWidget(const TdxPDFDictionary* annotation) {
  EnsureFields();
  auto found = FAnnotationWidgetMap.find(annotation);
  return found == FAnnotationWidgetMap.end() ? nullptr : found->second;
}

std::shared_ptr<TdxPDFCustomField> TdxPDFForm::SharedField(const TdxPDFCustomField* field) {
  EnsureFields();
  auto found = FSharedFields.find(field);
  return found == FSharedFields.end() ? nullptr : found->second;
}
