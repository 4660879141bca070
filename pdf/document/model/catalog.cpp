/*
 * Models the root dictionary of a document: it reads the page tree and the optional entries, hands
 * out models of them and writes everything back on save. The form, names, outlines, bookmarks,
 * open action and attachments are built on first request and dropped when their source changes.
 * CreateSubObjects has to run before reading, since DoRead fills the page list and metadata made
 * there. Deleting a page comes back through PageDeleting, which clears what pointed at it.
 * FNavigationLock covers the navigation models and is taken again by nested calls, so it must be a
 * re-entrant lock.
 */
#include "pdf/document/model/catalog.h"

#include <exception>
#include <limits>
#include <new>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/action.h"
#include "pdf/document/model/destination.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/model/file_attachment.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/interactive_form_field_factory.h"
#include "pdf/document/model/name_tree.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/outline.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"

namespace {

// Walks the field tree of the form: fields nest through /Kids and inherit /FT.
class TFieldTree {
 public:
  static constexpr int MaxDepth = TdxPDFDocumentLimits::MaxFieldDepth;

  explicit TFieldTree(TdxPDFDocumentRepository* repository) : FRepository(repository) {}

  // The field an element of /Fields or /Kids stands for; null when none.
  TdxPDFDictionary* Resolve(TdxPDFBase* element) const {
    if (!element) return nullptr;
    // A reference is looked up in the repository. One that cannot be read, or a walker without a
    // repository, gives null like any element that is no field.
    if (element->ObjectType() == otIndirectReference) {
      TdxPDFDictionary* field = nullptr;
      if (FRepository)
        TdxPDFUtils::RunOptional([&] { field = FRepository->GetDictionary(element->Number()); });
      return field;
    }
    // Streams are turned away before the dictionary cast, so one listed among the fields does not
    // count as a field.
    if (PDFCast<TdxPDFStream>(element)) return nullptr;
    return PDFCast<TdxPDFDictionary>(element);
  }

  // An unreadable /Kids is treated like a missing one: the field counts as a leaf and the walk
  // goes on.
  static TdxPDFArray* Kids(TdxPDFDictionary* field) {
    TdxPDFArray* kids = nullptr;
    TdxPDFUtils::RunOptional([&] { kids = field->GetArray("Kids"); });
    return kids;
  }

  // A field's own /FT wins over the parent's. A kid without /FT below a "Sig" field is "Sig" as
  // well; with /FT "Tx" it is "Tx".
  static std::string TypeOf(TdxPDFDictionary* field, const std::string& inherited) {
    std::string type = TdxPDFUtils::ConvertToStr(field->GetObject("FT"));
    return type.empty() ? inherited : type;
  }

  // True for a signature field with a value somewhere in the list.
  bool HasSignedField(TdxPDFArray* list, const std::string& inherited, int depth) {
    if (!list || depth > MaxDepth) return false;
    for (const auto& element : list->ElementList()) {
      TdxPDFDictionary* field = Resolve(element.get());
      // The visited set ends the walk on files whose /Kids lead back to an ancestor, and keeps a
      // field listed twice from being walked twice.
      if (!field || !FVisited.insert(field).second) continue;
      const std::string type = TypeOf(field, inherited);
      TdxPDFBase* value = field->GetValue("V");
      // The type alone is not enough: a signature field with no /V, or with a null object there,
      // is still unsigned.
      if (type == "Sig" && value && value->ObjectType() != otNull) return true;
      if (HasSignedField(Kids(field), type, depth + 1)) return true;
    }
    return false;
  }

  // The list without its signature fields (and the kids of the others
  // without theirs); what is taken out goes into the sets.
  RefPtr<TdxPDFArray> RemoveSignatureFields(TdxPDFArray* list, const std::string& inherited,
                                            int depth, std::unordered_set<int32_t>& numbers,
                                            std::unordered_set<const TdxPDFBase*>& objects) {
    RefPtr<TdxPDFArray> kept = MakeRef<TdxPDFArray>();
    if (!list) return kept;
    for (const auto& element : list->ElementList()) {
      // Beyond the depth limit the element is treated as unresolved, so it stays in the list
      // unchanged.
      TdxPDFDictionary* field = depth > MaxDepth ? nullptr : Resolve(element.get());
      if (!field || !FVisited.insert(field).second) {
        kept->Add(element);
        continue;
      }
      const std::string type = TypeOf(field, inherited);
      if (type == "Sig") {
        // The whole subtree of a signature field goes, so it is collected here instead of being
        // filtered kid by kid.
        Collect(element.get(), field, depth, numbers, objects);
        continue;
      }
      if (TdxPDFArray* kids = Kids(field)) {
        RefPtr<TdxPDFArray> keptKids =
            RemoveSignatureFields(kids, type, depth + 1, numbers, objects);
        // Filtering only leaves elements out, so equal counts mean that nothing changed and the
        // field's dictionary is not touched. With three kids, one of them a signature, the counts
        // are 2 and 3 and /Kids is replaced.
        if (keptKids->Count() != kids->Count()) field->Add("Kids", keptKids);
      }
      kept->Add(element);
    }
    return kept;
  }

 private:
  void Collect(TdxPDFBase* element, TdxPDFDictionary* field, int depth,
               std::unordered_set<int32_t>& numbers,
               std::unordered_set<const TdxPDFBase*>& objects) {
    // What is removed is recorded by address and, where there is one, by object number. A
    // dictionary written directly in the list may have no number, and then the address alone
    // identifies it.
    objects.insert(field);
    if (element->ObjectType() == otIndirectReference) numbers.insert(element->Number());
    if (TdxPDFUtils::IsIntegerValid(field->Number()) && field->Number() > 0)
      numbers.insert(field->Number());
    // The field itself is already recorded at this point; the limit merely stops the descent into
    // its kids.
    if (depth > MaxDepth) return;
    // The kids' /FT is not consulted: whatever hangs below a signature field goes with it.
    if (TdxPDFArray* kids = Kids(field))
      for (const auto& kid : kids->ElementList())
        if (TdxPDFDictionary* widget = Resolve(kid.get()))
          if (FVisited.insert(widget).second)
            Collect(kid.get(), widget, depth + 1, numbers, objects);
  }

  // May be null; references then resolve to nothing, while direct dictionaries still work.
  TdxPDFDocumentRepository* FRepository;
  // Kept for the life of the walker, so one walker serves one walk: a second walk would find the
  // fields already visited and pass over them.
  std::unordered_set<const TdxPDFDictionary*> FVisited;
};

}  // namespace

TdxPDFCatalog::TdxPDFCatalog(TdxPDFObject* parent) : TdxPDFObject(parent) {}

TdxPDFCatalog::~TdxPDFCatalog() {
  if (FPages) {
    // The callback captures this catalog. It is cleared first, so that pages going away during
    // destruction do not call into a catalog that is being taken apart.
    FPages->FOnPageDeleting = nullptr;
    // Annotations may hold their pages through destinations (only pages read have any).
    FPages->ForEachReadPage([](TdxPDFPage* page) { page->ReleaseAnnotationObjects(); });
  }
  if (FFileAttachments) FFileAttachments->Detach();
}

void TdxPDFCatalog::CreateSubObjects() {
  FPages = TdxPDFObject::Create<TdxPDFPageList>(this);
  // The page list calls this when a page is being deleted, which gives PageDeleting the page while
  // it can still be compared with destinations and widgets.
  FPages->FOnPageDeleting = [this](TdxPDFPage* page) { PageDeleting(page); };
  FMetadata = TdxPDFObject::Create<TdxPDFMetadata>(this);
}

void TdxPDFCatalog::DoRead(TdxPDFDictionary* dictionary) {
  // Stored before anything else, because GetOptionalDictionary and the writing of unmodelled
  // entries work from it.
  FDictionary.reset(dictionary);
  TdxPDFDictionary* pages = dictionary->GetDictionary("Pages");
  // The page tree is the one entry reading cannot do without, so its absence ends the read.
  if (!pages) TdxPDFUtils::Abort();
  // The page list object is kept and refilled. Loading pages is no edit, hence no notifications.
  FPages->RunWithoutNotifications([&] {
    FPages->ResetObject();
    FPages->Read(pages);
  });
  // The members below are optional: one that cannot be read is left out
  // rather than making the whole file unopenable.
  if (!TdxPDFUtils::RunOptional([&] {
        // An array is a destination and a dictionary an action, the two forms ReadOpenAction tells
        // apart. Anything else is dropped, as is an entry that fails to read.
        FOpenAction.reset(dictionary->GetObject("OpenAction"));
        if (FOpenAction && !PDFCast<TdxPDFArray>(FOpenAction.get()) &&
            !PDFCast<TdxPDFDictionary>(FOpenAction.get()))
          FOpenAction = nullptr;
      }))
    FOpenAction = nullptr;
  FAcroForm.reset(GetOptionalDictionary("AcroForm"));
  // A form model built from an earlier dictionary would describe fields that are no longer the
  // current ones.
  ResetInteractiveForm();
  if (!TdxPDFUtils::RunOptional([&] {
        TdxPDFStream* metadata = nullptr;
        if (dictionary->TryGetStream("Metadata", metadata)) FMetadata->ReadFromStream(metadata);
      }))
    FMetadata->Clear();
}

// Missing, unreadable and no root dictionary at all look the same to the caller: null. The pointer
// is borrowed from the root dictionary.
TdxPDFDictionary* TdxPDFCatalog::GetOptionalDictionary(std::string_view key) const {
  if (!FDictionary) return nullptr;
  TdxPDFDictionary* result = nullptr;
  TdxPDFUtils::RunOptional([&] { result = FDictionary->GetDictionary(key); });
  return result;
}

// Counts the top-level elements without resolving them, so a list of broken references still
// counts as having fields.
bool TdxPDFCatalog::HasFields() const {
  if (!FAcroForm) return false;
  bool result = false;
  TdxPDFUtils::RunOptional([&] {
    TdxPDFArray* fields = FAcroForm->GetArray("Fields");
    result = fields && fields->Count() > 0;
  });
  return result;
}

// True when the form dictionary matters even with no fields in it; Write uses this to decide
// whether /AcroForm is kept.
bool TdxPDFCatalog::HasFormOnlyContent() const {
  if (!FAcroForm) return false;
  bool result = false;
  TdxPDFUtils::RunOptional([&] {
    result = FAcroForm->Contains("XFA") || FAcroForm->Contains("DA") || FAcroForm->Contains("DR") ||
             FAcroForm->GetBoolean("NeedAppearances", false);
  });
  return result;
}

TdxPDFDictionary* TdxPDFCatalog::Names() const {
  return GetOptionalDictionary("Names");
}

TdxPDFDictionary* TdxPDFCatalog::Outlines() const {
  return GetOptionalDictionary("Outlines");
}

void TdxPDFCatalog::SetRawEntry(std::string_view key, RefPtr<TdxPDFBase> value) {
  // The Names or Outlines model built from the old value is dropped before the entry changes, so
  // the next request reads the new one.
  ResetNavigation(key);
  // A document that was not read from a file has no root dictionary yet, so it is made on the
  // first entry set.
  if (!FDictionary) {
    TdxPDFDocumentRepository* repository = GetRepository();
    FDictionary = repository ? RefPtr<TdxPDFDictionary>(repository->CreateReaderDictionary())
                             : MakeRef<TdxPDFDictionary>();
    FDictionary->AddName("Type", "Catalog");
  }
  FDictionary->Add(key, std::move(value));
}

bool TdxPDFCatalog::IsEmpty() const {
  return FPages->Count() == 0;
}

bool TdxPDFCatalog::HasSignatures() const {
  if (!FAcroForm) return false;
  bool result = false;
  TdxPDFUtils::RunOptional([&] {
    // The lowest bit of /SigFlags answers at once: 3 & 1 is 1, so the document counts as signed.
    // With 2 the result is 0 and the fields are searched for a signature with a value.
    if (FAcroForm->GetInteger("SigFlags", 0) & 1) {
      result = true;
      return;
    }
    TFieldTree tree(GetRepository());
    result = tree.HasSignedField(FAcroForm->GetArray("Fields"), {}, 0);
  });
  return result;
}

// Adds the numbers and addresses of the removed fields to the caller's sets, which are not cleared
// first. The remaining fields form a new /Fields array; when the old one is missing or unreadable,
// that array is empty.
void TdxPDFCatalog::RemoveSignatureFields(std::unordered_set<int32_t>& numbers,
                                          std::unordered_set<const TdxPDFBase*>& objects) {
  if (!FAcroForm) return;
  TdxPDFArray* fields = nullptr;
  TdxPDFUtils::RunOptional([&] { fields = FAcroForm->GetArray("Fields"); });
  TFieldTree tree(GetRepository());
  FAcroForm->Add("Fields", tree.RemoveSignatureFields(fields, {}, 0, numbers, objects));
  FAcroForm->Remove("SigFlags");
  // The form model was read from the old field list and is dropped once the new one is in place.
  ResetInteractiveForm();
  // The permissions a certifying signature granted go with it.
  if (FDictionary) FDictionary->Remove("Perms");
}

// The cached form serves as long as the field factory's generation stays the same; a change there
// means fields may now be made differently, so the form is read again. The pointer holds until the
// next rebuild or reset, so code that keeps using the form across a reset needs its own RefPtr, as
// in DeleteFields.
TdxPDFInteractiveForm* TdxPDFCatalog::InteractiveForm() {
  if (FInteractiveForm && FInteractiveForm->FactoryGeneration() ==
                              TdxPDFInteractiveFormFieldFactory::Instance().Generation())
    return FInteractiveForm.get();
  RefPtr<TdxPDFInteractiveForm> form = TdxPDFObject::Create<TdxPDFInteractiveForm>(this);
  form->Read(FAcroForm.get());
  FInteractiveForm = form;
  ++FInteractiveFormGeneration;
  return FInteractiveForm.get();
}

// A new form dictionary starts with an empty /Fields, so callers can append without checking for
// it.
TdxPDFDictionary* TdxPDFCatalog::EnsureAcroForm() {
  if (!FAcroForm) {
    TdxPDFDocumentRepository* repository = GetRepository();
    FAcroForm = repository ? RefPtr<TdxPDFDictionary>(repository->CreateReaderDictionary())
                           : MakeRef<TdxPDFDictionary>();
    FAcroForm->Add("Fields", MakeRef<TdxPDFArray>());
  }
  return FAcroForm.get();
}

// The generation moves on every build and on every drop of an existing model, so an unchanged
// number means the same form object. Starting from n, a build gives n + 1, a reset n + 2, and a
// second reset in a row leaves n + 2.
void TdxPDFCatalog::ResetInteractiveForm() {
  if (!FInteractiveForm) return;
  FInteractiveForm = nullptr;
  ++FInteractiveFormGeneration;
}

// Only the top level of the field tree, without descending into /Kids. Elements that do not
// resolve are skipped, so the result can be shorter than /Fields.
std::vector<TdxPDFDictionary*> TdxPDFCatalog::GetFields() const {
  std::vector<TdxPDFDictionary*> result;
  if (!FAcroForm) return result;
  TdxPDFArray* fields = nullptr;
  TdxPDFUtils::RunOptional([&] { fields = FAcroForm->GetArray("Fields"); });
  if (!fields) return result;
  TFieldTree tree(GetRepository());
  for (const auto& element : fields->ElementList())
    if (TdxPDFDictionary* field = tree.Resolve(element.get())) result.push_back(field);
  return result;
}

void TdxPDFCatalog::AddFields(const std::vector<int32_t>& numbers) {
  if (numbers.empty()) return;
  if (!FAcroForm) {
    TdxPDFDocumentRepository* repository = GetRepository();
    FAcroForm = repository ? RefPtr<TdxPDFDictionary>(repository->CreateReaderDictionary())
                           : MakeRef<TdxPDFDictionary>();
  }
  // The old elements are copied in order into a new array and the new references follow them, so
  // the array read before is not altered.
  RefPtr<TdxPDFArray> fields = MakeRef<TdxPDFArray>();
  TdxPDFUtils::RunOptional([&] {
    if (TdxPDFArray* old = FAcroForm->GetArray("Fields"))
      for (const auto& element : old->ElementList()) fields->Add(element);
  });
  // The numbers are those of the field objects, referred to with generation 0. Numbers already in
  // the list are not filtered out.
  for (int32_t number : numbers) fields->Add(MakeRef<TdxPDFReference>(number, 0));
  FAcroForm->Add("Fields", fields);
  // Dropped before the notification, so that whoever asks for the form in response gets one with
  // the new fields.
  ResetInteractiveForm();
  NotifyInteractiveLayerChanged();
}

void TdxPDFCatalog::PageDeleting(TdxPDFPage* page) {
  // What points at the page goes with it; each step on its own, so that a
  // part the file makes unreadable does not keep the others.
  // Outline items and links first: they may name the destinations removed last.
  for (auto step : {&TdxPDFCatalog::DeleteOutlines, &TdxPDFCatalog::DeleteLinks,
                    &TdxPDFCatalog::DeleteFields, &TdxPDFCatalog::DeleteDestinations}) {
    try {
      (this->*step)(page);
    } catch (const std::exception&) {
      // A fatal error ends the deletion; any other failure costs just the step it happened in.
      if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    }
  }
  // An open destination on the deleted page goes to no page.
  if (TdxPDFCustomDestination* open = OpenDestination())
    if (open->Page() == page) open->ResetPage();
  // The raw entry is written on save, so it needs the same change as the model above. An action
  // dictionary fails this cast and is left alone.
  auto* destination = PDFCast<TdxPDFArray>(FOpenAction.get());
  if (!destination || destination->Count() == 0) return;
  TdxPDFBase* target = destination->GetElement(0);
  // The target is compared by object number, since the raw array holds a reference and not the
  // page object.
  if (target->ObjectType() != otIndirectReference || target->Number() != page->Number()) return;
  // The array belongs to the root dictionary as well, so the change is made to a copy. From [5 0 R
  // /Fit] just the page is cleared; /Fit stays.
  RefPtr<TdxPDFArray> copy = MakeRef<TdxPDFArray>();
  for (const auto& element : destination->ElementList()) copy->Add(element);
  copy->SetElement(0, nullptr);
  FOpenAction = copy;
}

void TdxPDFCatalog::DeleteDestinations(TdxPDFPage* page) {
  auto onPage = [page](TdxPDFCustomDestination* destination) {
    return destination->Page() == page;
  };
  // Named destinations can stand in two places, the name tree and the dictionary handled below;
  // FindDestination searches both, so both are cleaned.
  DocumentNames()->PageDestinations().RemoveAll(onPage);
  // The older /Dests dictionary of the catalog.
  TdxPDFDictionary* dests = GetOptionalDictionary("Dests");
  if (!dests) return;
  RefPtr<TdxPDFDictionary> kept =
      GetRepository() ? RefPtr<TdxPDFDictionary>(GetRepository()->CreateReaderDictionary())
                      : MakeRef<TdxPDFDictionary>();
  bool removed = false;
  for (const auto& [key, value] : dests->Entries()) {
    RefPtr<TdxPDFCustomDestination> destination;
    try {
      // An entry that cannot be read leaves the pointer null and is kept, since nothing shows that
      // it goes to the page.
      destination = TdxPDFCustomDestination::CreateFromValue(this, value.get());
    } catch (const std::exception&) {
      if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    }
    if (destination && onPage(destination.get()))
      removed = true;
    else
      kept->Add(key, value);
  }
  // The entry is replaced only after a removal; otherwise the dictionary stays as it was read.
  if (removed) FDictionary->Add("Dests", kept);
}

void TdxPDFCatalog::DeleteOutlines(TdxPDFPage* page) {
  // Asking for the outlines first turns pending bookmark edits into outline items, so the removal
  // works on the current tree.
  TdxPDFOutlines* outlines = GetOutlines();
  if (outlines && outlines->RemovePageReferences(page) > 0) Changed({dcModified, dcOutlines});
  // Bookmarks built before follow, so that a later edit does not bring them back.
  if (FBookmarks) FBookmarks->RemovePageReferences(page);
}

void TdxPDFCatalog::DeleteLinks(TdxPDFPage* page) {
  TdxPDFDocumentRepository* repository = GetRepository();
  // Works on the raw annotation dictionaries, so no annotation objects are built for the other
  // pages. /Dest decides when it gives a destination; only otherwise is a go-to action under /A
  // looked at.
  auto goesToPage = [&](TdxPDFBase* element) {
    TdxPDFDictionary* annotation = TdxPDFNavigationUtils::ResolveDictionary(repository, element);
    if (!annotation || TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(
                           repository, annotation, "Subtype")) != "Link")
      return false;
    try {
      RefPtr<TdxPDFDestinationInfo> info =
          TdxPDFDestinationInfo::Create(this, annotation->GetValue("Dest"));
      if (info)
        if (TdxPDFCustomDestination* destination = info->GetDestination(this, true))
          return destination->Page() == page;
      RefPtr<TdxPDFCustomAction> action =
          TdxPDFCustomAction::CreateFromValue(this, annotation->GetValue("A"));
      if (auto* goTo = dynamic_cast<TdxPDFGoToAction*>(action.get()))
        if (TdxPDFCustomDestination* destination = goTo->Destination())
          return destination->Page() == page;
    } catch (const std::exception&) {
      // A link that cannot be read is kept, as its target is unknown.
      if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    }
    return false;
  };
  for (int i = 0; i < FPages->Count(); ++i) {
    TdxPDFPage* other = FPages->GetPage(i);
    // The deleted page's own links are of no interest here; what matters is links on the pages
    // that remain.
    if (other == page) continue;
    RefPtr<TdxPDFPageData> data;
    try {
      data = other->GetPageData();
    } catch (const std::exception&) {
      if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
      // A page with unreadable data keeps its links, and the search goes on with the next page.
      continue;
    }
    if (data) data->RemoveAnnotations(goesToPage);
  }
}

namespace {

// Whether the field stands only on the page: its widget is there, or every
// kid is (kids that are there are taken out of the field first).
bool HasPageReference(TdxPDFInteractiveForm& form, TdxPDFInteractiveFormField* field,
                      TdxPDFPage* page, int depth) {
  // A field with a widget is decided by the widget's page alone; its kids are not looked at.
  if (field->Widget()) return field->WidgetPage() == page;
  // A field with neither widget nor kids stands on no page, so it is kept.
  if (field->Kids().empty() || depth > TdxPDFDocumentLimits::MaxFieldDepth) return false;
  // Delete changes the field's kids, so the loop runs over a copy, whose references also keep the
  // kids alive. With one kid on the page and one elsewhere, the first is deleted, one remains and
  // the field stays; with both on the page, none remains and the caller deletes the field too.
  const std::vector<RefPtr<TdxPDFInteractiveFormField>> kids = field->Kids();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (HasPageReference(form, it->get(), page, depth + 1)) form.Delete(it->get(), false);
  return field->Kids().empty();
}

}  // namespace

void TdxPDFCatalog::DeleteFields(TdxPDFPage* page) {
  if (!FAcroForm) return;
  // An own reference keeps the form alive through the deletions, whatever happens to the cached
  // one.
  RefPtr<TdxPDFInteractiveForm> form(InteractiveForm());
  const std::vector<RefPtr<TdxPDFInteractiveFormField>> fields = form->Fields();
  for (auto it = fields.rbegin(); it != fields.rend(); ++it)
    if (HasPageReference(*form, it->get(), page, 0)) form->Delete(it->get(), false);
  // The model knows the page by address: it is read anew without it.
  ResetInteractiveForm();
}

// Forgets the models built from one root entry, unsaved bookmark edits included. Other keys change
// nothing.
void TdxPDFCatalog::ResetNavigation(std::string_view key) {
  std::lock_guard lock(FNavigationLock);
  if (key == "Names") FNames = nullptr;
  if (key == "Outlines") {
    FOutlines = nullptr;
    FBookmarks.reset();
    // The flag is needed because a null FOutlines is also the result for a document without
    // outlines; setting it makes the next GetOutlines look again. FNeedReadOpenAction does the
    // same for the open action.
    FNeedReadOutlines = true;
    FIsBookmarksChanged = false;
  }
  if (key == "OpenAction") {
    FOpenActionModel = nullptr;
    FOpenDestination = nullptr;
    FNeedReadOpenAction = true;
  }
}

// Drops the models that still match the file, so the next request reads them anew, and keeps
// edited ones, whose changes would be lost. Bookmark references handed out before are no longer
// valid once the outlines are dropped.
void TdxPDFCatalog::Refresh() {
  std::lock_guard lock(FNavigationLock);
  if (FNames && !FNames->IsModified()) FNames = nullptr;
  if (FOutlines && !FOutlines->IsModified() && !FIsBookmarksChanged) ResetNavigation("Outlines");
  if (FFileAttachments) FFileAttachments->Refresh();
}

// Gives an object even when /Names is missing or fails to read. It is stored in either case, so a
// damaged entry is not read again on every call.
TdxPDFDocumentNames* TdxPDFCatalog::DocumentNames() {
  std::lock_guard lock(FNavigationLock);
  if (!FNames) {
    RefPtr<TdxPDFDocumentNames> names = TdxPDFObject::Create<TdxPDFDocumentNames>(this, this);
    if (TdxPDFDictionary* dictionary = Names()) {
      try {
        names->Read(dictionary);
      } catch (const std::exception&) {
        if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
      }
    }
    FNames = names;
  }
  return FNames.get();
}

TdxPDFOutlines* TdxPDFCatalog::GetOutlines() {
  std::lock_guard lock(FNavigationLock);
  // Edited bookmarks take precedence over the file's outline. The flags are cleared here, so the
  // tree is rebuilt once and the entry in the file is not read over it.
  if (FIsBookmarksChanged) {
    FIsBookmarksChanged = false;
    FNeedReadOutlines = false;
    FOutlines = FBookmarks ? TdxPDFOutlines::CreateFromBookmarks(this, *FBookmarks) : nullptr;
    if (!FOutlines) {
      // Every bookmark deleted: an empty outline root replaces the file's.
      FOutlines = TdxPDFObject::Create<TdxPDFOutlines>(this);
      FOutlines->SetModified();
    }
  }
  if (FNeedReadOutlines) {
    // Cleared before reading, so an outline that is missing or damaged is tried once. What
    // ReadTree managed to read before a failure is kept.
    FNeedReadOutlines = false;
    if (TdxPDFDictionary* dictionary = Outlines()) {
      RefPtr<TdxPDFOutlines> outlines = TdxPDFObject::Create<TdxPDFOutlines>(this);
      try {
        outlines->ReadTree(this, dictionary);
      } catch (const std::exception&) {
        if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
      }
      FOutlines = outlines;
    }
  }
  return FOutlines.get();
}

// Null means that the outline in the file still holds. Otherwise pending bookmark edits are worked
// into the model before it is returned.
TdxPDFOutlines* TdxPDFCatalog::ChangedOutlines() {
  std::lock_guard lock(FNavigationLock);
  if (!FIsBookmarksChanged && !(FOutlines && FOutlines->IsModified())) return nullptr;
  return GetOutlines();
}

bool TdxPDFCatalog::AppendToChangedOutlines(TdxPDFDictionary* root) {
  std::lock_guard lock(FNavigationLock);
  TdxPDFOutlines* outlines = ChangedOutlines();
  // False leaves the tree unread and nothing changed: with no edited model here, the caller has to
  // deal with the raw outline itself.
  if (!outlines) return false;
  RefPtr<TdxPDFOutlines> added = TdxPDFObject::Create<TdxPDFOutlines>(this);
  added->ReadTree(this, root);
  outlines->AppendChildren(*added);
  // Bookmarks are built again from the model, the new items with them.
  FBookmarks.reset();
  Changed({dcModified, dcOutlines});
  return true;
}

// The list is built from the current outlines and lasts until they are reset or appended to, which
// ends the reference returned here.
TdxPDFBookmarkList& TdxPDFCatalog::Bookmarks() {
  std::lock_guard lock(FNavigationLock);
  if (!FBookmarks) FBookmarks = std::make_unique<TdxPDFBookmarkList>(this, GetOutlines());
  return *FBookmarks;
}

// Only marks the edit; the outline tree is built from the bookmarks when GetOutlines is next
// called, so several edits in a row can share one rebuild.
void TdxPDFCatalog::BookmarksChanged() {
  FIsBookmarksChanged = true;
  Changed({dcModified, dcOutlines});
}

// Returns a list that has been read, unlike FileAttachmentsBeingRead, which may return one that is
// empty or partly read and starts no reading itself.
TdxPDFFileAttachmentList& TdxPDFCatalog::FileAttachments() {
  std::lock_guard lock(FNavigationLock);
  if (!FFileAttachments) {
    FFileAttachments = std::make_unique<TdxPDFFileAttachmentList>(this);
    FFileAttachments->Refresh();
  } else if (!FFileAttachments->IsRead()) {
    // A read in parts is finished first.
    while (!FFileAttachments->RefreshSome(std::numeric_limits<size_t>::max())) {
    }
  }
  return *FFileAttachments;
}

TdxPDFFileAttachmentList& TdxPDFCatalog::FileAttachmentsBeingRead() {
  std::lock_guard lock(FNavigationLock);
  if (!FFileAttachments) FFileAttachments = std::make_unique<TdxPDFFileAttachmentList>(this);
  return *FFileAttachments;
}

RefPtr<TdxPDFCustomDestination> TdxPDFCatalog::FindDestination(std::string_view name) {
  // The name tree comes first: a name present both there and in /Dests gives the destination of
  // the name tree.
  if (TdxPDFCustomDestination* destination = DocumentNames()->FindDestination(name))
    return destination;
  TdxPDFDictionary* dests = GetOptionalDictionary("Dests");
  if (!dests) return nullptr;
  try {
    // This destination is made for the call and not stored in the catalog, which is why the method
    // returns a counted reference.
    return TdxPDFCustomDestination::CreateFromValue(this, dests->GetValue(name));
  } catch (const std::exception&) {
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
    return nullptr;
  }
}

// Called with FNavigationLock held. At most one of the two models gets set, a destination for an
// array or an action for a dictionary; a failed read is not repeated, because the flag is cleared
// first.
void TdxPDFCatalog::ReadOpenAction() {
  FNeedReadOpenAction = false;
  if (!FOpenAction) return;
  try {
    if (auto* array = PDFCast<TdxPDFArray>(FOpenAction.get())) {
      FOpenDestination = TdxPDFCustomDestination::CreateFromArray(this, array);
      if (FOpenDestination) FOpenDestination->ResolvePageIndex();
    } else {
      FOpenActionModel = TdxPDFCustomAction::CreateFromValue(this, FOpenAction.get());
    }
  } catch (const std::exception&) {
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
  }
}

TdxPDFCustomDestination* TdxPDFCatalog::OpenDestination() {
  std::lock_guard lock(FNavigationLock);
  if (FNeedReadOpenAction) ReadOpenAction();
  return FOpenDestination.get();
}

TdxPDFCustomAction* TdxPDFCatalog::GetOpenAction() {
  std::lock_guard lock(FNavigationLock);
  if (FNeedReadOpenAction) ReadOpenAction();
  return FOpenActionModel.get();
}

// Returning true from func ends the current page only; the walk goes on with the next one.
// Failures to read a page are not caught here and reach the caller.
void TdxPDFCatalog::EnumAnnotations(
    const std::function<bool(TdxPDFPage* page, TdxPDFDictionary* annotation)>& func) {
  for (int i = 0; i < FPages->Count(); ++i) {
    TdxPDFPage* page = FPages->GetPage(i);
    RefPtr<TdxPDFPageData> data = page->GetPageData();
    if (!data) continue;
    for (const auto& annotation : data->Annotations())
      if (func(page, annotation.get())) break;
  }
}

void TdxPDFCatalog::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  dictionary.AddReference("Pages", static_cast<TdxPDFObject*>(FPages.get()));
  {
    // The outline tree and the name trees from the model when it changed them, else as read.
    std::lock_guard lock(FNavigationLock);
    // Bookmark edits not yet worked into the outline model are applied now, or the save would
    // write the outline without them.
    if (FIsBookmarksChanged) GetOutlines();
    if (FOutlines && FOutlines->IsModified()) {
      // An emptied outline gets no entry at all. Since "Outlines" is among the modelled keys
      // below, the old one is not copied back either.
      if (FOutlines->HasChildren())
        dictionary.AddReference("Outlines", static_cast<TdxPDFObject*>(FOutlines.get()));
    } else {
      dictionary.AddReference("Outlines", static_cast<TdxPDFBase*>(Outlines()));
    }
  }
  dictionary.AddReference("Metadata", static_cast<TdxPDFObject*>(FMetadata.get()));
  if (FNames && FNames->IsModified())
    dictionary.AddInline("Names", static_cast<TdxPDFObject*>(FNames.get()));
  else if (TdxPDFDictionary* names = Names())
    dictionary.Add("Names", names);
  // An action goes out as a reference, a destination array directly within the root dictionary.
  if (PDFCast<TdxPDFDictionary>(FOpenAction.get()))
    dictionary.AddReference("OpenAction", FOpenAction.get());
  else if (FOpenAction)
    dictionary.Add("OpenAction", FOpenAction);
  // A form without fields still goes when it holds an XFA form, asks readers
  // to build the appearances or has default resources and appearance (what
  // fields added later draw with): dropping it would lose what readers show.
  if (HasFields() || HasFormOnlyContent())
    dictionary.AddReference("AcroForm", static_cast<TdxPDFBase*>(FAcroForm.get()));
  // Entries no model reads yet (page labels, optional content, the structure
  // tree, viewer preferences ...) go as they were read: a save keeps them.
  if (FDictionary) {
    // Every key decided on above has to be listed, including those left out on purpose: without
    // "AcroForm" here, a form dropped above would return from the raw entries.
    static const char* const kModelled[] = {"Type",  "Pages",      "Outlines", "Metadata",
                                            "Names", "OpenAction", "AcroForm"};
    for (const auto& [key, value] : FDictionary->Entries()) {
      bool modelled = false;
      for (const char* name : kModelled) modelled = modelled || key == name;
      // /Dests is saved this way, so DeleteDestinations changes it in the root dictionary.
      // Contains keeps an entry already written from being replaced by the raw one.
      if (!modelled && !dictionary.Contains(key)) dictionary.Add(key, value);
    }
  }
}
