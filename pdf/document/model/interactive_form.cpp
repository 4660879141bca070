/*
 * Reads the form dictionary into a tree of fields, ties each leaf field to its widget and page,
 * and keeps tree and dictionaries in step when fields are added, changed or removed. DoRead runs
 * in passes that share one TReadState: first the fields under /Fields, then page widgets not met
 * so far, then late kids of parents already read. The page map is built once on demand and serves
 * both the search for widgets and FindWidget. Edits replace /Fields and /Kids with new arrays
 * instead of changing the old ones.
 */
#include "pdf/document/model/interactive_form.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/interactive_form_field_factory.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/model/widget_annotation_flattener.h"
#include "pdf/document/model/widget_annotation_remover.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/repository/document_repository.h"

void TdxPDFXFAForm::Initialize(const TBytes& data) {
  // Appends, so the packets of an XFA array join in order; ReadXFA clears Content before the first
  // one.
  Content.append(data.begin(), data.end());
}

// Lives for one DoRead and is shared by its passes, so a dictionary met under /Fields is not read
// again when it turns up as a page widget.
struct TdxPDFInteractiveForm::TReadState {
  // Field dictionaries met, by object number and by address (direct kids):
  // /Kids and /Parent that lead back end there.
  std::unordered_set<int32_t> Numbers;
  std::unordered_set<const TdxPDFDictionary*> Dictionaries;
  // Kids whose /Parent has no /Kids, by that parent: read as its kids.
  std::unordered_map<const TdxPDFDictionary*, RefPtr<TdxPDFArray>> AdoptedKids;
  // The dictionaries already put into AdoptedKids. Several climbs can pass through the same kid,
  // and this keeps it from being added to its parent twice.
  std::unordered_set<const TdxPDFDictionary*> Adopted;
  // The fields read, by dictionary, with their depth.
  std::unordered_map<const TdxPDFDictionary*, std::pair<TdxPDFInteractiveFormField*, int>> Fields;
};

namespace {

// A reference to the dictionary when it has a number, else the dictionary itself.
RefPtr<TdxPDFBase> ElementFor(TdxPDFDictionary* dictionary) {
  // A direct dictionary has no valid object number, so it has to stand in the array itself.
  const int32_t number = dictionary->Number();
  if (TdxPDFUtils::IsIntegerValid(number) && number > 0) return MakeRef<TdxPDFReference>(number, 0);
  return RefPtr<TdxPDFBase>(dictionary);
}

}  // namespace

TdxPDFInteractiveForm::TdxPDFInteractiveForm(TdxPDFObject* parent) : TdxPDFObject(parent) {}

TdxPDFInteractiveForm::~TdxPDFInteractiveForm() = default;

// Values are reset before the null check, so a form without a dictionary ends with an empty
// appearance and left alignment, not with what an earlier read left.
void TdxPDFInteractiveForm::ReadDefaults(TdxPDFDictionary* dictionary) {
  FDictionary.reset(dictionary);
  FDefaultAppearance.clear();
  FDefaultTextJustify = tjLeftJustified;
  if (!dictionary) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  if (auto* da =
          PDFCast<TdxPDFString>(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "DA")))
    FDefaultAppearance = da->Value();
  const int32_t q =
      TdxPDFUtils::ConvertToInt(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "Q"), 0);
  // 1 is centered and 2 is right; 0, a missing entry and other numbers such as 5 all give left.
  FDefaultTextJustify = q == 1 ? tjCentered : q == 2 ? tjRightJustified : tjLeftJustified;
}

// Builds the field tree from scratch, dropping the results of an earlier read first. The passes
// depend on their order: TopLevelFields fills AdoptedKids, and ReadKids looks there for parents
// without /Kids.
void TdxPDFInteractiveForm::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary.reset(dictionary);
  FFields.clear();
  FUnlistedFields.clear();
  FSkippedFieldCount = 0;
  FWidgetPagesRead = false;
  FWidgetPages.clear();
  FPageAnnotations.clear();
  FFactoryGeneration = TdxPDFInteractiveFormFieldFactory::Instance().Generation();
  ReadDefaults(dictionary);
  if (!dictionary) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFUtils::RunOptional(
      [&] { ReadXFA(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "XFA")); });
  TReadState state;
  std::vector<RefPtr<TdxPDFBase>> listed;
  if (TdxPDFArray* fields = FieldsArray()) listed = fields->ElementList();
  // A listed kid is replaced by the top of its /Parent chain. If /Fields names K, and its parent P
  // has no /Kids, the result holds P, and ReadKids gets back down to K through AdoptedKids[P].
  RefPtr<TdxPDFArray> tops = TopLevelFields(listed, state);
  ReadKids(tops.get(), nullptr, {}, 0, state);
  // Widgets on the pages that /Fields does not reach (or /Fields is no
  // array) are fields too, as other readers take them.
  std::vector<RefPtr<TdxPDFBase>> unreached;
  // Dictionaries met in the first pass are left out, also those that were skipped or gave no
  // field.
  for (TdxPDFDictionary* widget : PageWidgets())
    if (!state.Dictionaries.count(widget)) unreached.push_back(ElementFor(widget));
  if (unreached.empty()) return;
  tops = TopLevelFields(unreached, state);
  // The second pass appends to FFields, so the fields from this index on are the ones /Fields did
  // not lead to. ListChangedField writes them into /Fields once they change.
  const size_t listedCount = FFields.size();
  ReadKids(tops.get(), nullptr, {}, 0, state);
  for (size_t i = listedCount; i < FFields.size(); ++i) FUnlistedFields.insert(FFields[i].get());
  // Kids found so under a parent read before.
  for (const auto& [parent, kids] : state.AdoptedKids) {
    // The parent may have given no field, or failed to read; its kids then have nothing to hang
    // on. ReadKids only looks things up in AdoptedKids, so the loop over that map stays valid
    // during the calls below.
    auto read = state.Fields.find(parent);
    if (read == state.Fields.end()) continue;
    RefPtr<TdxPDFArray> rest = MakeRef<TdxPDFArray>();
    for (const auto& element : kids->ElementList()) {
      TdxPDFDictionary* kid = nullptr;
      TdxPDFUtils::RunOptional(
          [&] { kid = TdxPDFNavigationUtils::ResolveDictionary(repository, element.get()); });
      // Kids already read with their parent are filtered out here; ReadKids would count them as
      // skipped fields.
      if (kid && !state.Dictionaries.count(kid)) rest->Add(element);
    }
    // Copied out of the map before the call, because ReadKids inserts into state.Fields and a
    // rehash would invalidate the iterator.
    auto [field, depth] = read->second;
    ReadKids(rest.get(), field, field->FieldTypeName(), depth + 1, state);
    // ReadKids has already called this for the field, but the kids added just now were not there
    // then.
    field->FinishRead();
  }
}

// Climbs from each element to the field without a parent and returns those tops, each once. Two
// widgets that share the parent P, itself without a parent, give one P. On the way, kids of
// parents without /Kids are collected in the state.
RefPtr<TdxPDFArray> TdxPDFInteractiveForm::TopLevelFields(
    const std::vector<RefPtr<TdxPDFBase>>& elements, TReadState& state) const {
  RefPtr<TdxPDFArray> result = MakeRef<TdxPDFArray>();
  TdxPDFDocumentRepository* repository = GetRepository();
  std::unordered_set<const TdxPDFDictionary*> added;
  for (const auto& element : elements) {
    RefPtr<TdxPDFBase> top = element;
    TdxPDFDictionary* dictionary = nullptr;
    TdxPDFUtils::RunOptional(
        [&] { dictionary = TdxPDFNavigationUtils::ResolveDictionary(repository, element.get()); });
    // Up the /Parent chain: a visited set and the depth limit end a loop.
    std::unordered_set<const TdxPDFDictionary*> visited{dictionary};
    // With A and B naming each other as /Parent, a climb from A moves to B, finds A already
    // visited and stops, so B counts as the top.
    for (int depth = 0; dictionary && depth < TdxPDFDocumentLimits::MaxFieldDepth; ++depth) {
      TdxPDFBase* parentValue = dictionary->GetValue("Parent");
      TdxPDFDictionary* parent = nullptr;
      TdxPDFUtils::RunOptional(
          [&] { parent = TdxPDFNavigationUtils::ResolveDictionary(repository, parentValue); });
      if (!parent || !visited.insert(parent).second) break;
      // A parent that does not list its kids gets those that name it.
      if (!TdxPDFNavigationUtils::ResolveArray(repository, parent->GetValue("Kids")) &&
          state.Adopted.insert(dictionary).second) {
        // Here top still stands for the child, which is what the parent's list needs; it moves up
        // to the parent only after this.
        RefPtr<TdxPDFArray>& kids = state.AdoptedKids[parent];
        if (!kids) kids = MakeRef<TdxPDFArray>();
        kids->Add(top);
      }
      top.reset(parentValue);
      dictionary = parent;
    }
    // An element that is no dictionary is passed on and dropped by ReadKids. A top read in an
    // earlier pass is not returned again; its newly found kids wait in AdoptedKids for the end of
    // DoRead.
    if (!dictionary || (added.insert(dictionary).second && !state.Dictionaries.count(dictionary)))
      result->Add(top);
  }
  return result;
}

// The pointers are owned by FPageAnnotations, so they hold only until that list is cleared or the
// widget is removed from it.
std::vector<TdxPDFDictionary*> TdxPDFInteractiveForm::PageWidgets() {
  ReadWidgetPages();
  std::vector<TdxPDFDictionary*> result;
  TdxPDFDocumentRepository* repository = GetRepository();
  for (const auto& annotation : FPageAnnotations)
    if (TdxPDFUtils::ConvertToStr(
            TdxPDFNavigationUtils::GetEntry(repository, annotation.get(), "Subtype")) == "Widget")
      result.push_back(annotation.get());
  return result;
}

TdxPDFArray* TdxPDFInteractiveForm::FieldsArray() const {
  return FDictionary
             ? TdxPDFNavigationUtils::ResolveArray(GetRepository(), FDictionary->GetValue("Fields"))
             : nullptr;
}

// XFA is either one stream or an array of name and stream pairs. For [(template) 10 0 R (datasets)
// 11 0 R], i = 0 takes object 10 and i = 2 takes object 11.
void TdxPDFInteractiveForm::ReadXFA(TdxPDFBase* value) {
  FXFAForm.Content.clear();
  TdxPDFDocumentRepository* repository = GetRepository();
  if (auto* stream = PDFCast<TdxPDFStream>(value)) {
    FXFAForm.Initialize(stream->UncompressedData());
    return;
  }
  auto* array = PDFCast<TdxPDFArray>(value);
  if (!array) return;
  // An odd count cannot be split into pairs. DoRead calls this through RunOptional, so malformed
  // XFA does not keep the fields from being read.
  if (array->Count() % 2 != 0) TdxPDFUtils::RaiseException();
  for (int i = 0; i + 1 < array->Count(); i += 2) {
    TdxPDFBase* name = array->GetElement(i);
    TdxPDFBase* packet = array->GetElement(i + 1);
    // The type is checked on the unresolved element: a packet must be a reference, which is
    // resolved only after this check.
    if (!PDFCast<TdxPDFString>(name) || packet->ObjectType() != otIndirectReference)
      TdxPDFUtils::RaiseException();
    auto* stream = PDFCast<TdxPDFStream>(TdxPDFNavigationUtils::Resolve(repository, packet));
    if (!stream) TdxPDFUtils::RaiseException();
    if (i > 0) FXFAForm.Content += "\\n";
    FXFAForm.Initialize(stream->UncompressedData());
  }
}

// Reads one level of the tree and calls itself for the next. A null parent means top-level fields,
// which go into FFields instead of under a parent.
void TdxPDFInteractiveForm::ReadKids(TdxPDFArray* kids, TdxPDFInteractiveFormField* parent,
                                     const std::string& inheritedType, int depth,
                                     TReadState& state) {
  if (!kids) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  for (const auto& element : kids->ElementList()) {
    TdxPDFDictionary* dictionary = nullptr;
    TdxPDFUtils::RunOptional(
        [&] { dictionary = TdxPDFNavigationUtils::ResolveDictionary(repository, element.get()); });
    // A stream has a dictionary too, so it is ruled out by a test of its own.
    if (!dictionary ||
        PDFCast<TdxPDFStream>(TdxPDFNavigationUtils::Resolve(repository, element.get())))
      continue;
    const int32_t number = TdxPDFNavigationUtils::ReferenceNumber(element.get());
    // The insert is also the test. A direct dictionary has no number and is left to the address
    // check below.
    const bool seen =
        TdxPDFUtils::IsIntegerValid(number) ? !state.Numbers.insert(number).second : false;
    // Top-level fields have depth 0, so levels 0 to MaxFieldDepth are read. A dictionary that is
    // too deep has already been marked as met by then, and no later pass tries it again.
    if (seen || !state.Dictionaries.insert(dictionary).second ||
        depth > TdxPDFDocumentLimits::MaxFieldDepth) {
      ++FSkippedFieldCount;
      continue;
    }
    std::string type =
        TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "FT"));
    // /FT is inherited: under a parent with Tx, a kid without its own /FT becomes Tx, and hands
    // that type on to its own kids.
    if (type.empty()) type = inheritedType;
    TdxPDFArray* kidArray =
        TdxPDFNavigationUtils::ResolveArray(repository, dictionary->GetValue("Kids"));
    // Adopted kids count only when the dictionary has no /Kids array of its own.
    if (auto adopted = state.AdoptedKids.find(dictionary);
        !kidArray && adopted != state.AdoptedKids.end())
      kidArray = adopted->second.get();
    RefPtr<TdxPDFInteractiveFormField> field;
    // A type without a creator still gets a plain field, and so does a node without a type that
    // has kids, as it groups them. With neither type nor kids the dictionary is not a field; it is
    // passed over without being counted.
    if (auto create = TdxPDFInteractiveFormFieldFactory::Instance().Find(type))
      field = create(this);
    else if (kidArray || !type.empty())
      field = TdxPDFObject::Create<TdxPDFInteractiveFormField>(this);
    if (!field) continue;
    // The form and the parent are set before ReadField runs; AddTextField keeps the same order.
    field->AttachToForm(this, parent);
    // A field that cannot be read is dropped before its kids are visited, and counts as one
    // skipped field however many kids it has.
    if (!TdxPDFUtils::RunOptional([&] { field->ReadField(dictionary); })) {
      ++FSkippedFieldCount;
      continue;
    }
    if (parent)
      parent->AddKid(field);
    else
      FFields.push_back(field);
    // Stored only after the parent or FFields has taken the field, since the map holds a bare
    // pointer and does not keep it alive.
    state.Fields[dictionary] = {field.get(), depth};
    // Only a field without kids is its own widget; for the others the widgets are found among the
    // descendants.
    if (kidArray)
      ReadKids(kidArray, field.get(), type, depth + 1, state);
    else
      FindWidget(field.get());
    // Called last, when the kids or the widget are in place.
    field->FinishRead();
  }
}

// Builds the map from annotation dictionary to page, and the list of annotations in page order. It
// covers annotations of every subtype; PageWidgets picks out the widgets.
void TdxPDFInteractiveForm::ReadWidgetPages() {
  if (FWidgetPagesRead) return;
  // Set first, so the pages are walked once, until DoRead clears the flag.
  FWidgetPagesRead = true;
  auto* catalog = dynamic_cast<TdxPDFCatalog*>(Parent());
  TdxPDFPageList* pages = catalog ? catalog->Pages() : nullptr;
  for (int i = 0; pages && i < pages->Count(); ++i) {
    TdxPDFPage* page = pages->GetPage(i);
    RefPtr<TdxPDFPageData> data;
    // A page whose data cannot be read is passed over, and the widgets of the other pages are
    // still found.
    TdxPDFUtils::RunOptional([&] { data = page->GetPageData(); });
    if (!data) continue;
    // A dictionary listed twice, say on pages 2 and 5, belongs to the first page that lists it and
    // enters the list once.
    for (const auto& annotation : data->Annotations())
      if (FWidgetPages.emplace(annotation.get(), page).second)
        FPageAnnotations.push_back(annotation);
  }
}

TdxPDFPage* TdxPDFInteractiveForm::FindWidgetPage(const TdxPDFDictionary* widget) {
  ReadWidgetPages();
  auto found = FWidgetPages.find(widget);
  return found == FWidgetPages.end() ? nullptr : found->second;
}

// Gives the field its widget: the page's own annotation object where there is one, otherwise one
// made from the field's dictionary.
void TdxPDFInteractiveForm::FindWidget(TdxPDFInteractiveFormField* field) {
  TdxPDFDictionary* dictionary = field->Dictionary();
  if (!dictionary) return;
  TdxPDFPage* page = FindWidgetPage(dictionary);
  RefPtr<TdxPDFWidgetAnnotation> widget;
  if (page) {
    // The page lists the dictionary: its one annotation object, not the page's whole list.
    RefPtr<TdxPDFCustomAnnotation> annotation =
        page->GetPageData()->AnnotationObject(page, dictionary);
    widget =
        RefPtr<TdxPDFWidgetAnnotation>(dynamic_cast<TdxPDFWidgetAnnotation*>(annotation.get()));
  }
  if (!widget) {
    // A widget on no page (or without /Subtype): still the field's states and rectangle.
    widget = TdxPDFObject::Create<TdxPDFWidgetAnnotation>(field);
    widget->Read(dictionary);
    // The page may list the dictionary without giving a widget object for it. The field then keeps
    // no page, and RemoveWidgets, which needs one, passes it over.
    page = nullptr;
  }
  field->SetWidget(widget, page);
}

// Lists each field before its kids, in document order. The stack takes the last item first, so
// items are pushed in reverse: tops A (kids A1, A2) and B come out as A, A1, A2, B.
std::vector<TdxPDFInteractiveFormField*> TdxPDFInteractiveForm::AllFields() const {
  std::vector<TdxPDFInteractiveFormField*> result;
  std::vector<TdxPDFInteractiveFormField*> stack;
  for (auto it = FFields.rbegin(); it != FFields.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    TdxPDFInteractiveFormField* field = stack.back();
    stack.pop_back();
    result.push_back(field);
    const auto& kids = field->Kids();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
  return result;
}

bool TdxPDFInteractiveForm::NeedAppearances() const {
  return FDictionary && FDictionary->GetBoolean("NeedAppearances", false);
}

void TdxPDFInteractiveForm::SetNeedAppearances(bool value) {
  // Nothing is written when the value already holds, which includes setting false on a form that
  // lacks the entry.
  if (!FDictionary || NeedAppearances() == value) return;
  // A missing entry reads as false, so false is stored by removing the key.
  if (value)
    FDictionary->Add("NeedAppearances", MakeRef<TdxPDFBoolean>(true));
  else
    FDictionary->Remove("NeedAppearances");
}

uint32_t TdxPDFInteractiveForm::SignatureFlags() const {
  if (!FDictionary) return 0;
  return static_cast<uint32_t>(TdxPDFUtils::ConvertToInt(
      TdxPDFNavigationUtils::GetEntry(GetRepository(), FDictionary.get(), "SigFlags"), 0));
}

TdxPDFDictionary* TdxPDFInteractiveForm::Resources() const {
  return FDictionary ? TdxPDFNavigationUtils::ResolveDictionary(GetRepository(),
                                                                FDictionary->GetValue("DR"))
                     : nullptr;
}

// The form pointer alone does not prove membership, as RemoveFromTree takes a top field out of
// FFields without resetting it. The top of the parent chain must also be in FFields.
bool TdxPDFInteractiveForm::Contains(TdxPDFInteractiveFormField* field) const {
  if (!field || field->Form() != this) return false;
  TdxPDFInteractiveFormField* top = field;
  // The depth bound ends the climb even if the parent chain runs in a circle.
  for (int depth = 0; top->ParentField() && depth <= TdxPDFDocumentLimits::MaxFieldDepth; ++depth)
    top = top->ParentField();
  return std::any_of(FFields.begin(), FFields.end(),
                     [top](const auto& item) { return item.get() == top; });
}

namespace {

// The array without the elements that stand for the dictionary.
RefPtr<TdxPDFArray> Without(TdxPDFDocumentRepository* repository, TdxPDFArray* array,
                            const TdxPDFDictionary* dictionary) {
  // The input array is not changed, and a null one gives an empty result. Elements are compared by
  // the dictionary they resolve to, so a reference and a direct dictionary both match.
  RefPtr<TdxPDFArray> kept = MakeRef<TdxPDFArray>();
  if (!array) return kept;
  for (const auto& element : array->ElementList()) {
    TdxPDFDictionary* item = nullptr;
    TdxPDFUtils::RunOptional(
        [&] { item = TdxPDFNavigationUtils::ResolveDictionary(repository, element.get()); });
    if (item != dictionary) kept->Add(element);
  }
  return kept;
}

// The parent's /Kids; for a parent whose kids named it without being listed,
// the kids it was read with (written out by the next change).
TdxPDFArray* KidsOf(TdxPDFDocumentRepository* repository, TdxPDFInteractiveFormField* parent,
                    RefPtr<TdxPDFArray>& made) {
  // The parent must have a dictionary; callers check that first. A list built here is owned by
  // made, so the returned pointer is valid only as long as the caller keeps it.
  TdxPDFDictionary* dictionary = parent->Dictionary();
  if (TdxPDFArray* kids =
          TdxPDFNavigationUtils::ResolveArray(repository, dictionary->GetValue("Kids")))
    return kids;
  made = MakeRef<TdxPDFArray>();
  for (const auto& kid : parent->Kids())
    if (kid->Dictionary()) made->Add(ElementFor(kid->Dictionary()));
  return made.get();
}

}  // namespace

// Takes the field out of the tree and out of the /Kids or /Fields array that names it. Widgets on
// the pages are not touched; Delete removes them beforehand.
void TdxPDFInteractiveForm::RemoveFromTree(TdxPDFInteractiveFormField* field) {
  TdxPDFDocumentRepository* repository = GetRepository();
  // The tree may hold the last reference, and the field's dictionary is still needed after it has
  // left the tree.
  RefPtr<TdxPDFInteractiveFormField> keep(field);
  if (TdxPDFInteractiveFormField* parent = field->ParentField()) {
    parent->RemoveKid(field);
    RefPtr<TdxPDFArray> made;
    if (TdxPDFDictionary* dictionary = parent->Dictionary())
      dictionary->Add("Kids",
                      Without(repository, KidsOf(repository, parent, made), field->Dictionary()));
  } else {
    FFields.erase(std::remove(FFields.begin(), FFields.end(), keep), FFields.end());
    // The set holds bare pointers, so an entry must not outlast its field.
    FUnlistedFields.erase(field);
    if (FDictionary)
      FDictionary->Add("Fields", Without(repository, FieldsArray(), field->Dictionary()));
  }
}

void TdxPDFInteractiveForm::RemoveWidgets(TdxPDFInteractiveFormField* field, bool flatten) {
  // The widgets of the field and its descendants, by page, each once.
  std::vector<std::pair<TdxPDFPage*, std::vector<const TdxPDFDictionary*>>> pages;
  std::vector<TdxPDFInteractiveFormField*> stack{field};
  std::unordered_set<const TdxPDFInteractiveFormField*> visited;
  while (!stack.empty()) {
    TdxPDFInteractiveFormField* item = stack.back();
    stack.pop_back();
    // A field reached twice would otherwise put its widget into the list twice.
    if (!visited.insert(item).second) continue;
    // Widgets without a page have nothing on a page to remove or flatten.
    if (item->Widget() && item->WidgetPage()) {
      auto found = std::find_if(pages.begin(), pages.end(), [&](const auto& entry) {
        return entry.first == item->WidgetPage();
      });
      if (found == pages.end()) found = pages.insert(pages.end(), {item->WidgetPage(), {}});
      found->second.push_back(item->Widget()->Dictionary());
    }
    for (const auto& kid : item->Kids()) stack.push_back(kid.get());
  }
  for (auto& [page, widgets] : pages) {
    if (flatten) {
      TdxPDFWidgetAnnotationFlattener flattener(page);
      flattener.Remove(widgets);
      flattener.Finish();
    } else {
      RefPtr<TdxPDFPageData> data = page->GetPageData();
      TdxPDFWidgetAnnotationRemover(data.get()).Remove(widgets);
    }
    page->ReleaseAnnotationObjects();
    // The map and the list must forget the widget too, or FindWidgetPage would go on reporting
    // this page for it.
    for (const TdxPDFDictionary* widget : widgets) {
      FWidgetPages.erase(widget);
      FPageAnnotations.erase(
          std::remove_if(FPageAnnotations.begin(), FPageAnnotations.end(),
                         [widget](const auto& annotation) { return annotation.get() == widget; }),
          FPageAnnotations.end());
    }
  }
}

// Does nothing for a field that is not in this form. The widgets go first, while the field is
// still in the tree with its kids; leaving the tree comes second.
void TdxPDFInteractiveForm::Delete(TdxPDFInteractiveFormField* field, bool flatten) {
  if (FFields.empty() || !Contains(field)) return;
  RefPtr<TdxPDFInteractiveFormField> keep(field);
  RemoveWidgets(field, flatten);
  // Taken before the removal, which may cut the link from the field to its parent.
  TdxPDFInteractiveFormField* parent = field->ParentField();
  RemoveFromTree(field);
  // A parent left without kids goes too (one level).
  if (parent && parent->Kids().empty() && Contains(parent)) {
    RefPtr<TdxPDFInteractiveFormField> keepParent(parent);
    RemoveWidgets(parent, flatten);
    RemoveFromTree(parent);
  }
  Changed({dcModified, dcInteractiveLayer});
}

// Puts a field into the tree and into the matching array. A field with a parent goes into that
// parent's /Kids, and the call then climbs until it reaches the field that belongs in /Fields.
void TdxPDFInteractiveForm::Add(TdxPDFInteractiveFormField* field) {
  if (!field) return;
  if (TdxPDFInteractiveFormField* parent = field->ParentField()) {
    if (std::none_of(parent->Kids().begin(), parent->Kids().end(),
                     [field](const auto& kid) { return kid.get() == field; })) {
      RefPtr<TdxPDFArray> made;
      // Read before AddKid, so a list built from the parent's kids holds only the earlier ones.
      TdxPDFArray* old = parent->Dictionary() ? KidsOf(GetRepository(), parent, made) : nullptr;
      parent->AddKid(RefPtr<TdxPDFInteractiveFormField>(field));
      if (TdxPDFDictionary* dictionary = parent->Dictionary()) {
        RefPtr<TdxPDFArray> kids = Without(GetRepository(), old, field->Dictionary());
        kids->Add(ElementFor(field->Dictionary()));
        dictionary->Add("Kids", kids);
      }
    }
    // The parent may be new as well; if its top is already in FFields, the climb ends there
    // without writing /Fields.
    Add(parent);
    return;
  }
  if (std::any_of(FFields.begin(), FFields.end(),
                  [field](const auto& item) { return item.get() == field; }))
    return;
  FFields.emplace_back(field);
  if (!FDictionary) {
    // A document without a form dictionary gets one only now that there is a field to list.
    if (auto* catalog = dynamic_cast<TdxPDFCatalog*>(Parent()))
      FDictionary.reset(catalog->EnsureAcroForm());
  }
  if (FDictionary && field->Dictionary()) {
    // An entry for the same dictionary is taken out before the new one is added, so the field is
    // listed once, at the end.
    RefPtr<TdxPDFArray> fields = Without(GetRepository(), FieldsArray(), field->Dictionary());
    fields->Add(ElementFor(field->Dictionary()));
    FDictionary->Add("Fields", fields);
  }
  Changed({dcModified, dcInteractiveLayer});
}

// Makes a changed field reachable in the written file. It fills in /Kids for the parents above it
// that lack the array, and adds the top field to /Fields if reading found it only through a page.
void TdxPDFInteractiveForm::ListChangedField(TdxPDFInteractiveFormField* field) {
  if (!field || field->Form() != this) return;
  TdxPDFInteractiveFormField* top = field;
  for (int depth = 0; top->ParentField() && depth <= TdxPDFDocumentLimits::MaxFieldDepth; ++depth) {
    top = top->ParentField();
    // A parent read with kids that named it without being listed lists them
    // now: readers that go down /Kids from /Fields find the changed field.
    TdxPDFDictionary* dictionary = top->Dictionary();
    if (dictionary && !top->Kids().empty() &&
        !TdxPDFNavigationUtils::ResolveArray(GetRepository(), dictionary->GetValue("Kids"))) {
      RefPtr<TdxPDFArray> made;
      // The parent has no /Kids array here, so the call fills made, and its return value is not
      // needed.
      KidsOf(GetRepository(), top, made);
      dictionary->Add("Kids", made);
    }
  }
  // The erase is also the test: it gives 0 for a top that /Fields already leads to, and after the
  // first change of an unlisted one, so the array is extended once.
  if (FUnlistedFields.empty() || FUnlistedFields.erase(top) == 0 || !top->Dictionary()) return;
  if (!FDictionary) {
    if (auto* catalog = dynamic_cast<TdxPDFCatalog*>(Parent()))
      FDictionary.reset(catalog->EnsureAcroForm());
    if (!FDictionary) return;
  }
  // A new array: one shared with other dictionaries of the file stays as it is.
  RefPtr<TdxPDFArray> fields = Without(GetRepository(), FieldsArray(), top->Dictionary());
  fields->Add(ElementFor(top->Dictionary()));
  FDictionary->Add("Fields", fields);
}

// Creates one dictionary that is both field and widget, puts it on the page and into the form, and
// returns the field. The form's default appearance, resources and font are filled in first where
// they are missing.
RefPtr<TdxPDFInteractiveFormField> TdxPDFInteractiveForm::AddTextField(
    const std::string& name, int pageIndex, const TdxPDFRectangle& rect) {
  auto* catalog = dynamic_cast<TdxPDFCatalog*>(Parent());
  TdxPDFPageList* pages = catalog ? catalog->Pages() : nullptr;
  const int count = pages ? pages->Count() : 0;
  // Without a catalog or pages the count is 0, so every index is refused here, before anything is
  // changed.
  if (pageIndex < 0 || pageIndex >= count)
    TdxPDFUtils::RaiseException("The page index should be in the range from 0 to " +
                                std::to_string(count - 1) + ".");
  TdxPDFDocumentRepository* repository = GetRepository();
  if (!repository) TdxPDFUtils::RaiseException();
  TdxPDFPage* page = pages->GetPage(pageIndex);
  if (!FDictionary) FDictionary.reset(catalog->EnsureAcroForm());
  // Text needs a font: the standard Helvetica unless the form names one.
  if (FDefaultAppearance.empty()) {
    // In a default appearance, size 0 asks the viewer to fit the text to the field, and 0 g makes
    // it black.
    FDefaultAppearance = "/Helv 0 Tf 0 g";
    FDictionary->Add("DA", MakeRef<TdxPDFString>(FDefaultAppearance));
  }
  TdxPDFDictionary* resources = Resources();
  if (!resources) {
    RefPtr<TdxPDFDictionary> created = MakeRef<TdxPDFDictionary>();
    FDictionary->Add("DR", created);
    // The pointer stays valid after created goes out of scope, because the form dictionary now
    // holds the object.
    resources = created.get();
  }
  TdxPDFDictionary* fonts =
      TdxPDFNavigationUtils::ResolveDictionary(repository, resources->GetValue("Font"));
  if (!fonts) {
    RefPtr<TdxPDFDictionary> created = MakeRef<TdxPDFDictionary>();
    resources->Add("Font", created);
    fonts = created.get();
  }
  // An entry already named Helv is kept, whatever font it describes.
  if (!fonts->Contains("Helv")) {
    RefPtr<TdxPDFDictionary> helvetica = MakeRef<TdxPDFDictionary>();
    helvetica->Add("Type", MakeRef<TdxPDFName>("Font"));
    helvetica->Add("Subtype", MakeRef<TdxPDFName>("Type1"));
    helvetica->Add("BaseFont", MakeRef<TdxPDFName>("Helvetica"));
    helvetica->Add("Encoding", MakeRef<TdxPDFName>("WinAnsiEncoding"));
    fonts->Add("Helv", helvetica);
  }
  RefPtr<TdxPDFDictionary> dictionary(repository->CreateReaderDictionary());
  dictionary->Add("Type", MakeRef<TdxPDFName>("Annot"));
  dictionary->Add("Subtype", MakeRef<TdxPDFName>("Widget"));
  dictionary->Add("FT", MakeRef<TdxPDFName>("Tx"));
  dictionary->Add("T", TdxPDFString::CreateFromText(name));
  RefPtr<TdxPDFArray> box = MakeRef<TdxPDFArray>();
  // A PDF rectangle is stored as left, bottom, right, top: a field 200 wide and 20 high at (50,
  // 700) becomes [50 700 250 720].
  for (double value : {rect.FLeft, rect.FBottom, rect.FRight, rect.FTop}) box->Add(value);
  dictionary->Add("Rect", box);
  dictionary->Add("F", static_cast<int64_t>(0));
  // /P has to be a reference, so it is left out for a page without an object number.
  if (TdxPDFUtils::IsIntegerValid(page->Number()) && page->Number() > 0)
    dictionary->Add("P", MakeRef<TdxPDFReference>(page->Number(), 0));
  // The dictionary needs its object number now, as /Annots below refers to it by that number.
  const int32_t number = repository->AddSlot(dictionary.get());
  // Onto the page: its data (read first, so the widget goes in once) and its /Annots.
  RefPtr<TdxPDFPageData> data = page->GetPageData();
  if (data) data->Annotations();
  if (TdxPDFDictionary* pageDictionary = page->Dictionary()) {
    // The old entries are copied into a new array, so an /Annots array shared with another page
    // does not gain this widget.
    RefPtr<TdxPDFArray> annots = MakeRef<TdxPDFArray>();
    if (TdxPDFArray* old =
            TdxPDFNavigationUtils::ResolveArray(repository, pageDictionary->GetValue("Annots")))
      for (const auto& element : old->ElementList()) annots->Add(element);
    annots->Add(MakeRef<TdxPDFReference>(number, 0));
    pageDictionary->Add("Annots", annots);
  }
  if (data) data->AddAnnotation(dictionary);
  // Entered before FindWidget below, which looks up the page of the widget in this map.
  FWidgetPages[dictionary.get()] = page;
  RefPtr<TdxPDFInteractiveFormField> field;
  if (auto create = TdxPDFInteractiveFormFieldFactory::Instance().Find("Tx"))
    field = create(this);
  else
    field = TdxPDFObject::Create<TdxPDFInteractiveFormField>(this);
  field->AttachToForm(this, nullptr);
  field->ReadField(dictionary.get());
  FindWidget(field.get());
  // Comes last, when the field has its widget; it lists the field in FFields and /Fields and
  // reports the change.
  Add(field.get());
  return field;
}
