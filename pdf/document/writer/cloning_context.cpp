/*
 * Copies pages between PDF documents, or within one, in two phases. Clone first marks which source
 * pages may be followed, prepares replacement names and writes the needed objects as bytes into
 * the target repository; then it inserts the pages, adds the fields and runs the collected merge
 * steps. CloneObject drives a work queue: while one object is written, the writer helper calls
 * back into the registering methods, which hand out target numbers and queue what is new. Maps of
 * cloned and queued objects keep one copy per source object, and the list of added numbers lets
 * the first phase be undone.
 */
#include "pdf/document/writer/cloning_context.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/model/name_tree.h"
#include "pdf/document/model/outline.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "platform/stream.h"

namespace {

// Writes one object's body as the target's parser reads it: strings and
// streams encrypted for that object's number, generation 0.
class TCloneWriter : public TdxPDFWriter {
 public:
  TCloneWriter(TStream* stream, IdxPDFEncryptionInfo* encryption, int32_t number)
      : TdxPDFWriter(stream, false) {
    SetEncryptionInfo(encryption);
    // This must be the number the object gets in the target. PDF's older ciphers mix the object
    // number into the key, so bytes encrypted under another number would not decrypt when the
    // target reads them.
    SetCurrentObjectNumber(number);
  }
};

constexpr int kMaxFieldDepth = TdxPDFDocumentLimits::MaxFieldDepth;

// Accepts a reference or a direct dictionary and gives null for anything else. The result starts
// as null, so a lookup that assigns nothing counts as no dictionary.
TdxPDFDictionary* ResolveDictionary(TdxPDFDocumentRepository* repository, TdxPDFBase* value) {
  if (!value) return nullptr;
  if (value->ObjectType() == otIndirectReference) {
    TdxPDFDictionary* dictionary = nullptr;
    TdxPDFUtils::RunOptional([&] { dictionary = repository->GetDictionary(value->Number()); });
    return dictionary;
  }
  // A stream has a dictionary of its own but does not count as one here, so it is ruled out before
  // the cast.
  if (PDFCast<TdxPDFStream>(value)) return nullptr;
  return PDFCast<TdxPDFDictionary>(value);
}

using TNameTreeEntries = std::vector<std::pair<std::string, RefPtr<TdxPDFBase>>>;

// Follows a single reference and returns a direct value unchanged; null in gives null out.
TdxPDFBase* Resolve(TdxPDFDocumentRepository* repository, TdxPDFBase* value) {
  if (!value || value->ObjectType() != otIndirectReference) return value;
  TdxPDFBase* object = nullptr;
  TdxPDFUtils::RunOptional([&] { object = repository->GetObject(value->Number()); });
  return object;
}

// The pairs of one of the catalog's name trees as its model holds them now, so
// that what a page deletion took out stays out; values as the file gave them.
TNameTreeEntries ReadNameTree(TdxPDFCatalog* catalog, std::string_view treeKey) {
  TNameTreeEntries entries;
  TdxPDFDocumentNames* names = catalog->DocumentNames();
  TdxPDFCustomTree& tree = treeKey == "Dests"
                               ? static_cast<TdxPDFCustomTree&>(names->PageDestinations())
                               : names->EmbeddedFileSpecifications();
  for (const std::string& key : tree.Keys())
    if (TdxPDFBase* value = tree.GetRawValue(key))
      entries.emplace_back(key, RefPtr<TdxPDFBase>(value));
  return entries;
}

// The number of the page a destination goes to; undefined for none.
int32_t DestinationPage(TdxPDFDocumentRepository* repository, TdxPDFBase* value) {
  // The value may be a reference, an array, or a dictionary with the array under D, and both
  // levels may be indirect. For example, a dictionary whose D is [12 0 R /Fit] gives 12, the
  // object number of the page and not its index.
  value = Resolve(repository, value);
  if (auto* dictionary = PDFCast<TdxPDFDictionary>(value))
    value = Resolve(repository, dictionary->GetValue("D"));
  auto* array = PDFCast<TdxPDFArray>(value);
  if (!array || array->Count() == 0) return dxPDFUndefinedNumber;
  return array->GetElement(0)->Number();
}

// Tests the parsed stream's Subtype, because a source object wrapped for writing does not show
// through its type name that it is an image.
bool IsImage(TdxPDFBase* object) {
  auto* stream = PDFCast<TdxPDFStream>(object);
  return stream && stream->Dictionary() &&
         TdxPDFUtils::ConvertToStr(stream->Dictionary()->GetValue("Subtype")) == "Image";
}

}  // namespace

TdxPDFCloningContext::TdxPDFCloningContext(TdxPDFDocument& target, TdxPDFDocument& source)
    : FTarget(target),
      FSource(source),
      FRepository(target.Repository()),
      FSharedTypes{"Image"},
      FSourceObjects(source.Repository(), nullptr) {
  // The helper gets this context to call back into and the target's encryption, not the source's,
  // since the target's parser will read the result.
  FWriterHelper = std::make_unique<TdxPDFWriterHelper>(this, FRepository->GetEncryptionInfo());
  FSourceObjectToCloneList.reserve(1024);
  // The document-level objects of the source are not copied with its pages.
  TdxPDFCatalog* catalog = source.Catalog();
  // A number set to null here resolves to no object, so RegisterSourceReference answers -1 for it.
  // Without this, a copied object that refers back to the catalog or the page tree root would pull
  // the whole source document along.
  FSourceObjects.SetNullObject(source.RootObjectNumber());
  FSourceObjects.SetNullObject(catalog->Number());
  FSourceObjects.SetNullObject(source.InfoObjectNumber());
  FSourceObjects.SetNullObject(source.EncryptionDictionaryNumber());
  FSourceObjects.SetNullObject(catalog->Metadata()->Number());
  FSourceObjects.SetNullObject(catalog->Pages()->Number());
  {
    std::lock_guard<std::recursive_mutex> lock(source.Repository()->Lock());
    // The limit is taken before anything is cloned. When source and target share a repository, the
    // numbers given to the copies therefore lie above it.
    FSourceObjects.SetNumberLimit(source.Repository()->MaxObjectNumber());
  }
}

TdxPDFCloningContext::~TdxPDFCloningContext() {
  // The queued objects are released before the helper, which created the wrappers among them in
  // CloneValue.
  FSourceObjectToCloneList.clear();
  FWriterHelper.reset();
}

void TdxPDFCloningContext::Clone(TdxPDFDocument& target, TdxPDFDocument& source,
                                 const std::vector<int>& pageIndexes, bool cloneDocumentObjects,
                                 int insertIndex) {
  if (pageIndexes.empty() || source.IsEmpty()) return;
  // A snapshot of the source's pages: inserting into the same document moves them.
  TdxPDFPageList* sourceList = source.Catalog()->Pages();
  std::vector<TdxPDFPage*> pages;
  for (int index : pageIndexes) pages.push_back(sourceList->GetPage(index));
  // The context lives until Clone returns, so the steps gathered below can capture its this
  // pointer and still run after the try block.
  TdxPDFCloningContext context(target, source);
  // Pages must be marked and names prepared before the first object is written: references and
  // names are turned into bytes during cloning and are looked up in these tables at that moment.
  context.ReserveSourcePages(pages);
  std::vector<std::string> targetNames, sourceNames;
  for (TdxPDFDictionary* field : target.Catalog()->GetFields())
    targetNames.push_back(field->GetTextString("T"));
  for (TdxPDFDictionary* field : source.Catalog()->GetFields())
    sourceNames.push_back(field->GetTextString("T"));
  context.PrepareFieldNames(targetNames, sourceNames);
  context.PrepareDestinationNames();
  // Everything is copied first; the target's page list, form and trees change
  // only once nothing can fail any more.
  std::vector<TdxPDFDictionary*> dictionaries;
  std::vector<int32_t> fields;
  // Each Clone step below copies its objects at once and returns a function that changes the
  // target later. An empty function means there is nothing to apply.
  std::vector<std::function<void()>> apply;
  try {
    dictionaries = context.ClonePages(pages);
    fields = context.CollectTopFields(dictionaries);
    apply.push_back(context.CloneDestinations());
    if (cloneDocumentObjects) {
      apply.push_back(context.CloneFormDefaults());
      apply.push_back(context.CloneOutlines());
      apply.push_back(context.CloneEmbeddedFiles());
    }
  } catch (...) {
    // The target's page list, fields and trees are still untouched at this point, so removing the
    // added objects is enough to undo the work.
    context.Rollback();
    throw;
  }
  TdxPDFPageList* list = target.Catalog()->Pages();
  // With 10 pages in the target, an insertIndex of 25 becomes 10 and three copied pages land at
  // 10, 11 and 12; a negative index becomes 0.
  int position = std::clamp(insertIndex, 0, list->Count());
  for (TdxPDFDictionary* dictionary : dictionaries) {
    RefPtr<TdxPDFPage> page = TdxPDFObject::Create<TdxPDFPage>(list->NodeList());
    page->Read(dictionary);
    list->Insert(position++, page.get());
  }
  // Fields are added before the steps run, because the form step looks up the target's form again
  // and does nothing if there is none.
  target.Catalog()->AddFields(fields);
  for (const auto& step : apply)
    if (step) step();
  if (cloneDocumentObjects) target.IncludeChange(dcData);
}

// Must run before any cloning. Say pages 12, 15 and 18 exist and only 12 is copied: a link to 12
// resolves to the page model and so to its copy. Links to 15 and 18 resolve to nothing in another
// document, but keep their numbers when source and target share a repository.
void TdxPDFCloningContext::ReserveSourcePages(const std::vector<TdxPDFPage*>& pages) {
  // A link to a page that is copied too goes to its copy; one to any other
  // page of the source goes nowhere.
  TdxPDFPageList* list = FSource.Catalog()->Pages();
  std::unordered_set<const TdxPDFPage*> copied(pages.begin(), pages.end());
  for (int i = 0; i < list->Count(); ++i) {
    TdxPDFPage* page = list->GetPage(i);
    if (copied.count(page)) {
      // Binding the number to the page model makes a reference to the page and the page itself the
      // same key in the clone maps; otherwise a link could produce a second copy of the page.
      FSourceObjects.SetModelObject(page->Number(), page);
      FClonedPageNumbers.insert(page->Number());
    } else if (FSource.Repository() == FRepository) {
      // Copied within one document: a link to a page that stays goes to that page.
      FSharedPageNumbers.insert(page->Number());
    } else {
      FSourceObjects.SetNullObject(page->Number());
    }
  }
}

std::vector<TdxPDFDictionary*> TdxPDFCloningContext::ClonePages(
    const std::vector<TdxPDFPage*>& pages) {
  std::vector<TdxPDFDictionary*> dictionaries;
  for (TdxPDFPage* page : pages) {
    auto it = FClonedPages.find(page);
    // The page may have been cloned already through a link from an earlier page; CloneObject then
    // returns the existing number without writing anything.
    int32_t number = it != FClonedPages.end() ? it->second : CloneObject(page);
    FClonedPages[page] = number;
    // Every copy must read back as a page.
    TdxPDFDictionary* dictionary = FRepository->GetDictionary(number);
    if (!dictionary) TdxPDFUtils::RaiseException();
    dictionaries.push_back(dictionary);
  }
  return dictionaries;
}

std::vector<int32_t> TdxPDFCloningContext::CollectTopFields(
    const std::vector<TdxPDFDictionary*>& pages) {
  // The fields of the copied widgets, each by its topmost ancestor, in the
  // order the pages show them; renamed where the target has the name already.
  std::vector<int32_t> result;
  std::unordered_set<int32_t> seen;
  // Seeding the set with the target's own top fields keeps a field that is already in the form
  // from being listed again.
  for (TdxPDFDictionary* field : FTarget.Catalog()->GetFields())
    if (TdxPDFUtils::IsIntegerValid(field->Number())) seen.insert(field->Number());
  for (TdxPDFDictionary* page : pages) {
    TdxPDFArray* annots = page->GetArray("Annots");
    if (!annots) continue;
    for (const auto& element : annots->ElementList()) {
      if (element->ObjectType() != otIndirectReference) continue;
      int32_t number = element->Number();
      TdxPDFDictionary* field = ResolveDictionary(FRepository, element.get());
      if (!field || TdxPDFUtils::ConvertToStr(field->GetObject("Subtype")) != "Widget") continue;
      // Climbs from the widget to the topmost field. The path set stops a Parent loop and the
      // depth limit stops an overlong chain; in both cases the last field reached is used.
      std::unordered_set<const TdxPDFDictionary*> path{field};
      for (int depth = 0; depth < kMaxFieldDepth; ++depth) {
        TdxPDFBase* parent = field->GetValue("Parent");
        if (!parent || parent->ObjectType() != otIndirectReference) break;
        TdxPDFDictionary* up = ResolveDictionary(FRepository, parent);
        if (!up || !path.insert(up).second) break;
        // The number moves up together with the field, since the result lists object numbers. It
        // comes from the reference that led to the ancestor.
        number = parent->Number();
        field = up;
      }
      // A widget whose top ancestor has neither a name nor a field type does not belong to a form
      // field.
      if (!field->Contains("T") && !field->Contains("FT")) continue;
      // Several widgets can share one ancestor, as the buttons of a radio group do; only the first
      // adds it to the result.
      if (!seen.insert(number).second) continue;
      std::string name = field->GetTextString("T");
      std::string renamed = MapName(FFormFieldNameMap, name);
      // Changes the copy in the target, so the source's field keeps its name. Only the top name
      // needs the change, because a full field name begins with it.
      if (renamed != name) field->Add("T", std::string_view(renamed));
      result.push_back(number);
    }
  }
  return result;
}

std::function<void()> TdxPDFCloningContext::CloneFormDefaults() {
  // The form's default appearance and resources, for the fields that came
  // along; resource names the target has already keep the target's entry.
  TdxPDFDictionary* sourceForm = FSource.Catalog()->AcroForm();
  TdxPDFDictionary* targetForm = FTarget.Catalog()->AcroForm();
  // The two forms are the same object when a document is copied into itself, and then there is
  // nothing to merge.
  if (!sourceForm || sourceForm == targetForm || FSource.Catalog()->GetFields().empty()) return {};
  RefPtr<TdxPDFBase> appearance;
  if (auto* text = PDFCast<TdxPDFString>(sourceForm->GetObject("DA")))
    appearance = MakeRef<TdxPDFString>(text->Value());
  TdxPDFDictionary* sourceResources = sourceForm->GetDictionary("DR");
  TdxPDFDictionary* targetResources = targetForm ? targetForm->GetDictionary("DR") : nullptr;
  int32_t resourcesNumber = -1;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, int32_t>>>> additions;
  // Without target resources the whole DR dictionary is copied as one object. Otherwise only
  // missing entries are copied, so at most one of resourcesNumber and additions is filled.
  if (sourceResources && !targetResources) {
    resourcesNumber = CloneValue(sourceResources);
  } else if (sourceResources) {
    for (const char* category :
         {"Font", "XObject", "ColorSpace", "Pattern", "Shading", "ExtGState"}) {
      TdxPDFDictionary* from = sourceResources->GetDictionary(category);
      if (!from) continue;
      TdxPDFDictionary* to = targetResources->GetDictionary(category);
      std::vector<std::pair<std::string, int32_t>> entries;
      for (const auto& [key, value] : from->Entries()) {
        // If the target's Font category has Helv and the source has Helv and ZaDb, only ZaDb is
        // cloned. Copied fields that use Helv then get the target's font.
        if (to && to->Contains(key)) continue;
        int32_t number = CloneValue(value.get());
        if (number > 0) entries.emplace_back(key, number);
      }
      if (!entries.empty()) additions.emplace_back(category, std::move(entries));
    }
  }
  return [this, appearance, resourcesNumber, additions] {
    // Looked up now and not captured earlier, because AddFields has run since the copying phase.
    TdxPDFDictionary* form = FTarget.Catalog()->AcroForm();
    if (!form) return;
    if (appearance && !form->Contains("DA")) form->Add("DA", appearance);
    // The new DR goes in before the lookup below, which then finds either it or the target's own
    // resources.
    if (resourcesNumber > 0) form->Add("DR", MakeRef<TdxPDFReference>(resourcesNumber, 0));
    TdxPDFDictionary* resources = form->GetDictionary("DR");
    if (!resources) return;
    for (const auto& [category, entries] : additions) {
      TdxPDFDictionary* to = resources->GetDictionary(category);
      RefPtr<TdxPDFDictionary> made;
      if (!to) {
        // A category the target lacks gets a new dictionary, which is attached once its entries
        // are in.
        made = FRepository->CreateReaderDictionary();
        to = made.get();
      }
      for (const auto& [key, number] : entries) to->Add(key, MakeRef<TdxPDFReference>(number, 0));
      if (made) resources->Add(category, made);
    }
  };
}

// Only clashing names get a replacement. Copying a document into itself makes every destination
// name clash, so each one is renamed. GetDestinationName reads this map both for the written links
// and for the tree entries, which keeps the two in step.
void TdxPDFCloningContext::PrepareDestinationNames() {
  TNameTreeEntries target = ReadNameTree(FTarget.Catalog(), "Dests");
  std::set<std::string> targetKeys;
  for (const auto& entry : target) targetKeys.insert(entry.first);
  for (const auto& [key, value] : ReadNameTree(FSource.Catalog(), "Dests")) {
    if (!targetKeys.count(key)) continue;
    std::string name;
    do name = TdxPDFUtils::GenerateGUID();
    while (FDestinationNameMap.count(name) || targetKeys.count(name));
    FDestinationNameMap[key] = name;
  }
}

std::function<void()> TdxPDFCloningContext::CloneDestinations() {
  TdxPDFDocumentRepository* source = FSource.Repository();
  TNameTreeEntries copies;
  // The filter works on source page numbers, so it relies on ReserveSourcePages having filled
  // FClonedPageNumbers.
  for (const auto& [key, value] : ReadNameTree(FSource.Catalog(), "Dests")) {
    // Only what goes to a copied page: the others would go nowhere.
    if (!FClonedPageNumbers.count(DestinationPage(source, value.get()))) continue;
    int32_t number = CloneValue(value.get());
    if (number > 0)
      copies.emplace_back(GetDestinationName(key), MakeRef<TdxPDFReference>(number, 0));
  }
  if (copies.empty()) return {};
  return [this, copies] {
    // Reads the target's tree at apply time and appends the copies; SetTargetTree does the
    // sorting.
    TNameTreeEntries entries = ReadNameTree(FTarget.Catalog(), "Dests");
    entries.insert(entries.end(), copies.begin(), copies.end());
    SetTargetTree("Dests", std::move(entries));
  };
}

std::function<void()> TdxPDFCloningContext::CloneEmbeddedFiles() {
  TNameTreeEntries files = ReadNameTree(FSource.Catalog(), "EmbeddedFiles");
  if (files.empty()) return {};
  std::set<std::string> keys;
  for (const auto& entry : ReadNameTree(FTarget.Catalog(), "EmbeddedFiles"))
    keys.insert(entry.first);
  TNameTreeEntries copies;
  for (const auto& [key, value] : files) {
    int32_t number = CloneValue(value.get());
    if (number <= 0) continue;
    // The key stays as it is unless the target or an earlier copy has it; then GUIDs are drawn
    // until one is free. Adding the chosen name to the set keeps the copies distinct among
    // themselves.
    std::string name = key;
    while (keys.count(name)) name = TdxPDFUtils::GenerateGUID();
    keys.insert(name);
    copies.emplace_back(name, MakeRef<TdxPDFReference>(number, 0));
  }
  return [this, copies] {
    TNameTreeEntries entries = ReadNameTree(FTarget.Catalog(), "EmbeddedFiles");
    entries.insert(entries.end(), copies.begin(), copies.end());
    SetTargetTree("EmbeddedFiles", std::move(entries));
    FTarget.IncludeChange(dcAttachments);
  };
}

// Builds a new Names dictionary from the old one's entries, so trees this code does not know stay
// in place, and then replaces the tree named by treeKey.
void TdxPDFCloningContext::SetTargetTree(const std::string& treeKey, TNameTreeEntries entries) {
  auto flatTree = [this](TNameTreeEntries pairsOf) {
    // One flat leaf, its keys in order as a name tree needs them.
    std::stable_sort(pairsOf.begin(), pairsOf.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    RefPtr<TdxPDFArray> pairs = MakeRef<TdxPDFArray>();
    for (const auto& [key, value] : pairsOf) {
      pairs->Add(MakeRef<TdxPDFString>(key));
      pairs->Add(value);
    }
    RefPtr<TdxPDFDictionary> tree = FRepository->CreateReaderDictionary();
    tree->Add("Names", pairs);
    return tree;
  };
  TdxPDFCatalog* catalog = FTarget.Catalog();
  RefPtr<TdxPDFDictionary> names = FRepository->CreateReaderDictionary();
  if (TdxPDFDictionary* old = catalog->Names())
    for (const auto& [key, value] : old->Entries()) names->Add(key, value);
  // The other tree the model knows keeps what the model holds now (a page
  // deletion may have changed it), not the file's version of it.
  const std::string other = treeKey == "Dests" ? "EmbeddedFiles" : "Dests";
  // Without a model change the old entry copied above still holds, and the other tree need not be
  // rebuilt.
  if (catalog->DocumentNames()->IsModified()) {
    TNameTreeEntries kept = ReadNameTree(catalog, other);
    if (kept.empty())
      names->Remove(other);
    else
      names->Add(other, flatTree(std::move(kept)));
  }
  names->Add(treeKey, flatTree(std::move(entries)));
  catalog->SetRawEntry("Names", names);
}

std::function<void()> TdxPDFCloningContext::CloneOutlines() {
  // The source's outline model when a deletion or an edit changed it, else its tree as read.
  int32_t rootNumber = -1;
  // Both branches end with the number of the copied root; cloning the root brings the items along,
  // since they hang from it by references.
  if (TdxPDFOutlines* changed = FSource.Catalog()->ChangedOutlines()) {
    if (!changed->HasChildren()) return {};
    rootNumber = CloneObject(changed);
  } else {
    TdxPDFDictionary* outlines = FSource.Catalog()->Outlines();
    if (!outlines || !outlines->GetValue("First")) return {};
    rootNumber = CloneValue(outlines);
  }
  TdxPDFDictionary* root = rootNumber > 0 ? FRepository->GetDictionary(rootNumber) : nullptr;
  if (!root) return {};
  return [this, rootNumber, root] {
    FTarget.IncludeChange(dcOutlines);
    // A target whose outline model changed saves that model: the items join it.
    if (FTarget.Catalog()->AppendToChangedOutlines(root)) return;
    // These references keep the first and last items alive while the dictionaries that hold them
    // are edited.
    RefPtr<TdxPDFBase> first(root->GetValue("First")), last(root->GetValue("Last"));
    TdxPDFDictionary* target = FTarget.Catalog()->Outlines();
    if (!target || !TdxPDFUtils::IsIntegerValid(target->Number()) || !first || !last ||
        first->ObjectType() != otIndirectReference || last->ObjectType() != otIndirectReference) {
      // A target with no outlines takes the copied root as its own, with its items already linked
      // to it.
      if (!target)
        FTarget.Catalog()->SetRawEntry("Outlines", MakeRef<TdxPDFReference>(rootNumber, 0));
      return;
    }
    // The copied top-level items join the end of the target's list.
    auto parent = MakeRef<TdxPDFReference>(target->Number(), 0);
    // Each copied top-level item still names the copied root as its parent and must now name the
    // target's root. The visited set ends the walk if the Next links form a loop.
    std::unordered_set<const TdxPDFDictionary*> visited;
    for (TdxPDFDictionary* item = ResolveDictionary(FRepository, first.get());
         item && visited.insert(item).second;
         item = ResolveDictionary(FRepository, item->GetValue("Next")))
      item->Add("Parent", parent);
    TdxPDFBase* targetLast = target->GetValue("Last");
    TdxPDFDictionary* lastItem = ResolveDictionary(FRepository, targetLast);
    if (lastItem && targetLast->ObjectType() == otIndirectReference) {
      // Joins the two lists in both directions: the target's old last item points forward to the
      // first copied one, which points back to it.
      lastItem->Add("Next", first);
      if (TdxPDFDictionary* firstItem = ResolveDictionary(FRepository, first.get()))
        firstItem->Add("Prev", RefPtr<TdxPDFBase>(targetLast));
    } else {
      // With no usable last item the target's list counts as empty, so the copied items become the
      // whole list.
      target->Add("First", first);
    }
    target->Add("Last", last);
    // A negative count counts as zero: 3 and 4 give 7, while 3 and -2 give 3.
    int64_t count = std::max<int64_t>(target->GetInteger("Count", 0), 0) +
                    std::max<int64_t>(root->GetInteger("Count", 0), 0);
    target->Add("Count", count);
  };
}

// Returns the number of the copy, or -1 for null and for a reference to an object that is not to
// be copied. Callers treat numbers that are not positive as nothing to add.
int32_t TdxPDFCloningContext::CloneValue(TdxPDFBase* value) {
  if (!value) return -1;
  if (value->ObjectType() == otIndirectReference) {
    TdxPDFObject* object = FSourceObjects.Resolve(value->Number());
    return object ? CloneObject(object) : -1;
  }
  // A parsed object that has a number in the source goes through the same table entry as a
  // reference to it, so both ways lead to one copy.
  int32_t number = FSourceObjects.NumberOf(value);
  if (number != dxPDFUndefinedNumber) {
    TdxPDFObject* object = FSourceObjects.Resolve(number);
    return object ? CloneObject(object) : -1;
  }
  // A direct value has no number of its own; the wrapper turns it into an indirect object that a
  // reference can point to.
  TdxPDFWriterDataObject* wrapper = FWriterHelper->CreateIndirectObject(RefPtr<TdxPDFBase>(value));
  return CloneObject(wrapper);
}

int32_t TdxPDFCloningContext::CloneObject(TdxPDFObject* object) {
  {
    std::lock_guard<std::recursive_mutex> lock(FRepository->Lock());
    // New numbers start after the highest one in the target, which is read again on each call
    // because earlier calls have added objects. An empty repository counts as 1.
    FStartObjectNumber = std::max(1, FRepository->MaxObjectNumber());
  }
  const int32_t result = RegisterObject(object);
  try {
    // Writing an item can append to the list, so the loop uses an index and rechecks the size. It
    // ends once everything reachable has been written.
    for (size_t i = 0; i < FSourceObjectToCloneList.size(); ++i) {
      // Holds its own reference, because an append may move the list's storage while this item is
      // being written.
      RefPtr<TdxPDFObject> item = FSourceObjectToCloneList[i];
      const int32_t number = FSourceObjectToCloneNumberMap[item.get()];
      RefPtr<TdxPDFBase> writerObject = item->CreateWriterObject(*FWriterHelper);
      writerObject = FWriterHelper->PrepareWriterObject(writerObject.get());
      TMemoryStream memory;
      {
        TCloneWriter writer(&memory, FRepository->GetEncryptionInfo(), number);
        // An item with no writer object is still stored, as null, since other copies may already
        // refer to its number.
        if (writerObject)
          writerObject->Write(writer);
        else
          writer.WriteString("null");
      }
      RefPtr<TdxPDFIndirectObject> clone = MakeRef<TdxPDFIndirectObject>(number, memory.Bytes(), 0);
      FRepository->ReplaceObject(number, clone.get());
      FAddedNumbers.push_back(number);
      // Recorded only after the object is stored, so after a failure this map names no object that
      // was never added.
      FClonedObjects[item.get()] = number;
    }
  } catch (...) {
    // Drops the whole queue, including items that were never written, so their reserved numbers
    // cannot be handed out later. Objects already stored stay until Rollback removes them.
    for (const auto& item : FSourceObjectToCloneList)
      FSourceObjectToCloneNumberMap.erase(item.get());
    FSourceObjectToCloneList.clear();
    throw;
  }
  for (const auto& item : FSourceObjectToCloneList) FSourceObjectToCloneNumberMap.erase(item.get());
  FSourceObjectToCloneList.clear();
  return result;
}

// Clearing the maps matters as much as removing the objects: a stale entry would make a later
// clone return the number of a removed object.
void TdxPDFCloningContext::Rollback() {
  std::lock_guard<std::recursive_mutex> lock(FRepository->Lock());
  for (int32_t number : FAddedNumbers) FRepository->Remove(number);
  FAddedNumbers.clear();
  FClonedObjects.clear();
  FClonedPages.clear();
}

int32_t TdxPDFCloningContext::RegisterObject(TdxPDFObject* object) {
  if (!object) return -1;
  if (auto it = FClonedObjects.find(object); it != FClonedObjects.end()) return it->second;
  // This check ends cycles. A page's annotation can point back to the page while the page is still
  // being written, and it then gets the number already reserved.
  if (auto it = FSourceObjectToCloneNumberMap.find(object);
      it != FSourceObjectToCloneNumberMap.end())
    return it->second;
  // An object of a shared type that lives in the target keeps its own number and is not queued.
  if (object->GetRepository() == FRepository &&
      std::find(FSharedTypes.begin(), FSharedTypes.end(), object->GetTypeName()) !=
          FSharedTypes.end())
    return object->Number();
  // The number follows from the position in the queue: with a start of 40, the first object is
  // given offset 1 and the second offset 2. The number must therefore be taken before the object
  // is appended.
  const int32_t number = TdxPDFDocumentRepository::NumberAfter(
      FStartObjectNumber, static_cast<int64_t>(FSourceObjectToCloneList.size()) + 1);
  FSourceObjectToCloneList.emplace_back(object);
  FSourceObjectToCloneNumberMap.emplace(object, number);
  return number;
}

int32_t TdxPDFCloningContext::RegisterSourceReference(int32_t number) {
  // Checked first, so that a link to a page staying in the same document keeps its number and the
  // page is never queued.
  if (FSharedPageNumbers.count(number)) return number;
  TdxPDFObject* object = FSourceObjects.Resolve(number);
  if (!object) return -1;
  // An image the target holds already (a document copied into itself) is shared.
  if (FSource.Repository() == FRepository)
    if (auto* wrapper = dynamic_cast<TdxPDFWriterDataObject*>(object);
        wrapper && IsImage(wrapper->Data()))
      return number;
  return RegisterObject(object);
}

int32_t TdxPDFCloningContext::RegisterSourceObject(TdxPDFBase* object) {
  // An object without a number in the source table gives dxPDFUndefinedNumber and is not
  // registered.
  int32_t number = FSourceObjects.NumberOf(object);
  if (number == dxPDFUndefinedNumber) return number;
  return RegisterSourceReference(number);
}

// A name without an entry comes back unchanged, so an empty map means no renaming.
std::string TdxPDFCloningContext::MapName(const TNameMap& map, const std::string& name) {
  auto it = map.find(name);
  return it == map.end() ? name : it->second;
}

std::string TdxPDFCloningContext::GetDestinationName(const std::string& name) {
  return MapName(FDestinationNameMap, name);
}

// Keys pass through as they are; CloneDestinations and CloneEmbeddedFiles deal with clashes
// themselves.
std::string TdxPDFCloningContext::GetTreeKey(TdxPDFObject*, const std::string& key) {
  return key;
}

void TdxPDFCloningContext::AddDestinationName(const std::string& name) {
  if (!name.empty()) FSavedDestinationNameList.insert(name);
}

void TdxPDFCloningContext::AddResourceReference(TdxPDFWriterDictionary& dictionary,
                                                TdxPDFObject* object, const std::string& name,
                                                const std::string& resourceType) {
  // The key goes through the same map as the matching name getter, so a resource entry and the
  // names that use it agree. A type not listed keeps the given name.
  std::string key = name;
  if (resourceType == "Font")
    key = MapName(FFontNameMap, name);
  else if (resourceType == "ColorSpace")
    key = MapName(FColorSpaceNameMap, name);
  else if (resourceType == "Pattern")
    key = MapName(FPatternNameMap, name);
  else if (resourceType == "Shading")
    key = MapName(FShadingNameMap, name);
  else if (resourceType == "ExtGState")
    key = MapName(FGraphicsStateParametersNameMap, name);
  else if (resourceType == "XObject")
    key = MapName(FXObjectNameMap, name);
  dictionary.AddReference(key, object);
}

std::string TdxPDFCloningContext::GetColorSpaceName(const std::string& name) {
  return MapName(FColorSpaceNameMap, name);
}

std::string TdxPDFCloningContext::GetFontName(const std::string& name) {
  return MapName(FFontNameMap, name);
}

std::string TdxPDFCloningContext::GetFormFieldName(const std::string& name) {
  return MapName(FFormFieldNameMap, name);
}

std::string TdxPDFCloningContext::GetGraphicsStateParametersName(const std::string& name) {
  return MapName(FGraphicsStateParametersNameMap, name);
}

std::string TdxPDFCloningContext::GetPatternName(const std::string& name) {
  return MapName(FPatternNameMap, name);
}

std::string TdxPDFCloningContext::GetShadingName(const std::string& name) {
  return MapName(FShadingNameMap, name);
}

std::string TdxPDFCloningContext::GetXObjectName(const std::string& name) {
  return MapName(FXObjectNameMap, name);
}

// If the target has A, A_Field0 and B and the source has A and B, then A tries A_Field0, finds it
// taken and becomes A_Field1. The counter stays at 1, so B becomes B_Field1.
void TdxPDFCloningContext::PrepareFieldNames(const std::vector<std::string>& targetNames,
                                             const std::vector<std::string>& sourceNames) {
  std::set<std::string> names(targetNames.begin(), targetNames.end());
  int counter = 0;
  for (const std::string& name : sourceNames) {
    if (name.empty() || !names.count(name)) continue;
    std::string candidate = name + "_Field" + std::to_string(counter);
    while (names.count(candidate)) candidate = name + "_Field" + std::to_string(++counter);
    // The first replacement for a name is kept when the source lists it twice. A chosen name joins
    // the taken ones, so no later candidate can repeat it.
    if (FFormFieldNameMap.emplace(name, candidate).second) names.insert(candidate);
  }
}
