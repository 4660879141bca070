/*
 * Loads PDF name trees into memory, looks values up by key and writes a changed tree back as one
 * sorted leaf. Read fills FKeys and FEntries with raw values; a typed GetValue goes through
 * GetModel, which has the subclass's CreateModel build the object on first request and keeps the
 * outcome. Both containers hold the same keys and change together under FLock, which is recursive
 * because members call one another while holding it. TdxPDFDocumentNames reads two such trees from
 * one dictionary and, on saving, replaces just those that changed.
 */
#include "pdf/document/model/name_tree.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/destination.h"
#include "pdf/document/model/file_attachment.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

// TdxPDFCustomTree

TdxPDFCustomTree::~TdxPDFCustomTree() = default;

TdxPDFDocumentRepository* TdxPDFCustomTree::Repository() const {
  return FCatalog ? FCatalog->GetRepository() : nullptr;
}

// Walks the tree with an explicit stack of nodes and depths. Entries are added to those already
// held, and FModified stays as it was, since reading is not a change. A null root resolves to no
// node, so the tree simply stays empty.
void TdxPDFCustomTree::Read(TdxPDFBase* root) {
  TdxPDFDocumentRepository* repository = Repository();
  std::lock_guard lock(FLock);
  std::unordered_set<const TdxPDFBase*> visited;
  // Kids are pushed last first, so keys come in the order of the file.
  std::vector<std::pair<TdxPDFBase*, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [value, depth] = stack.back();
    stack.pop_back();
    // Nodes are compared after resolving, so two references to the same object count as one node
    // and the second is skipped.
    TdxPDFBase* node = TdxPDFNavigationUtils::Resolve(repository, value);
    if (!node || depth > TdxPDFDocumentLimits::MaxNameTreeDepth || !visited.insert(node).second)
      continue;
    if (auto* pairs = PDFCast<TdxPDFArray>(node)) {
      // Pairs are read two at a time, and a last key without a value is dropped: an array of five
      // elements gives the pairs 0-1 and 2-3, and element 4 is ignored.
      for (int i = 0; i + 1 < pairs->Count(); i += 2) {
        TdxPDFBase* key = TdxPDFNavigationUtils::Resolve(repository, pairs->GetElement(i));
        if (!key || (key->ObjectType() != otString && key->ObjectType() != otName)) continue;
        std::string text = TdxPDFUtils::ConvertToStr(key);
        // An empty key is skipped, and a repeated one leaves the first value in force. Checking
        // before push_back also keeps FKeys free of duplicates.
        if (text.empty() || FEntries.count(text)) continue;
        TEntry entry;
        // The element is stored unresolved, so a value given as a reference stays a reference
        // until GetModel or a save needs it.
        entry.Raw.reset(pairs->GetElement(i + 1));
        FKeys.push_back(text);
        FEntries.emplace(std::move(text), std::move(entry));
      }
      continue;
    }
    auto* dictionary = PDFCast<TdxPDFDictionary>(node);
    if (!dictionary) continue;
    // A node with neither /Kids nor /Names is empty.
    if (TdxPDFArray* kids =
            TdxPDFNavigationUtils::ResolveArray(repository, dictionary->GetValue("Kids"))) {
      // The /Kids array is marked as well as the node that holds it, so two nodes sharing one
      // array do not read its children twice.
      if (!visited.insert(kids).second) continue;
      for (int i = kids->Count() - 1; i >= 0; --i)
        stack.emplace_back(kids->GetElement(i), depth + 1);
      continue;
    }
    // Reached only without a usable /Kids. The /Names value goes back on the stack, so it is
    // resolved and checked for loops and depth like a node, then handled by the array branch
    // above.
    if (TdxPDFBase* names = dictionary->GetValue("Names")) stack.emplace_back(names, depth + 1);
  }
}

int TdxPDFCustomTree::Count() const {
  std::lock_guard lock(FLock);
  return static_cast<int>(FKeys.size());
}

bool TdxPDFCustomTree::ContainsKey(std::string_view key) const {
  std::lock_guard lock(FLock);
  return FEntries.count(std::string(key)) > 0;
}

std::vector<std::string> TdxPDFCustomTree::Keys() const {
  std::lock_guard lock(FLock);
  return FKeys;
}

TdxPDFBase* TdxPDFCustomTree::GetRawValue(std::string_view key) const {
  std::lock_guard lock(FLock);
  auto it = FEntries.find(std::string(key));
  return it == FEntries.end() ? nullptr : it->second.Raw.get();
}

// Does nothing for an absent key and then leaves the tree unmodified. The search in FKeys is
// linear, so removing many keys costs time in proportion to the size of the tree for each.
void TdxPDFCustomTree::Remove(std::string_view key) {
  std::lock_guard lock(FLock);
  auto it = FEntries.find(std::string(key));
  if (it == FEntries.end()) return;
  FEntries.erase(it);
  FKeys.erase(std::find(FKeys.begin(), FKeys.end(), key));
  FModified = true;
}

void TdxPDFCustomTree::AddEntry(const std::string& key, TEntry entry) {
  std::lock_guard lock(FLock);
  // Raised before either container is touched, so a refused key leaves the tree as it was.
  if (FEntries.count(key)) TdxPDFUtils::RaiseException("The key is already in the name tree.");
  FKeys.push_back(key);
  FEntries.emplace(key, std::move(entry));
  FModified = true;
}

TdxPDFObject* TdxPDFCustomTree::GetModel(std::string_view key) {
  std::lock_guard lock(FLock);
  auto it = FEntries.find(std::string(key));
  if (it == FEntries.end()) return nullptr;
  TEntry& entry = it->second;
  if (!entry.Resolved) {
    // Set before the attempt, so a value that failed to convert is remembered as null and not
    // tried again on the next request.
    entry.Resolved = true;
    try {
      entry.Model = CreateModel(entry.Raw.get());
    } catch (const std::exception&) {
      // A value that cannot be read is no value.
      if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
      entry.Model = nullptr;
    }
  }
  return entry.Model.get();
}

std::string TdxPDFCustomTree::MapKey(TdxPDFWriterHelper&, const std::string& key) {
  return key;
}

// Keys are mapped first and sorted afterwards, because a renamed key may belong in another place.
// By bytes, "b", "a", "B" become "B", "a", "b" (0x42, 0x61, 0x62).
RefPtr<TdxPDFBase> TdxPDFCustomTree::CreateWriterObject(TdxPDFWriterHelper& helper) {
  std::lock_guard lock(FLock);
  if (FKeys.empty()) return nullptr;
  std::vector<std::pair<std::string, const TEntry*>> entries;
  entries.reserve(FKeys.size());
  // Each key of FKeys is in FEntries, so operator[] inserts nothing here, and the entry pointers
  // stay valid until the array is built.
  for (const std::string& key : FKeys) entries.emplace_back(MapKey(helper, key), &FEntries[key]);
  // std::string compares as unsigned bytes (char_traits<char>::compare is memcmp).
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  RefPtr<TdxPDFWriterArray> pairs = helper.CreateArray();
  for (const auto& [key, entry] : entries) {
    pairs->Add(MakeRef<TdxPDFString>(key));
    if (entry->Raw)
      pairs->Add(entry->Raw);  // as read: the writer renumbers its references
    else if (entry->Model)
      pairs->AddReference(entry->Model.get());
    else
      pairs->AddNull();
  }
  RefPtr<TdxPDFWriterDictionary> result = helper.CreateDictionary();
  result->Add("Names", pairs);
  return result;
}

// TdxPDFDestinationTree

RefPtr<TdxPDFObject> TdxPDFDestinationTree::CreateModel(TdxPDFBase* raw) {
  return TdxPDFCustomDestination::CreateFromValue(FCatalog, raw);
}

TdxPDFCustomDestination* TdxPDFDestinationTree::GetValue(std::string_view key) {
  return dynamic_cast<TdxPDFCustomDestination*>(GetModel(key));
}

void TdxPDFDestinationTree::Add(const std::string& key, TdxPDFCustomDestination* destination) {
  TEntry entry;
  entry.Model.reset(destination);
  // There is no raw value to convert: without this flag GetModel would call CreateModel with null
  // and overwrite the model just stored.
  entry.Resolved = true;
  AddEntry(key, std::move(entry));
}

int TdxPDFDestinationTree::RemoveAll(
    const std::function<bool(TdxPDFCustomDestination*)>& condition) {
  int removed = 0;
  // Keys() returns a copy, so Remove can shorten FKeys during the loop. Asking for each
  // destination also converts the entries that were still raw.
  for (const std::string& key : Keys()) {
    TdxPDFCustomDestination* destination = GetValue(key);
    if (destination && condition(destination)) {
      Remove(key);
      ++removed;
    }
  }
  return removed;
}

std::string TdxPDFDestinationTree::MapKey(TdxPDFWriterHelper& helper, const std::string& key) {
  return helper.GetDestinationName(key);
}

// TdxPDFEmbeddedFileSpecificationTree

RefPtr<TdxPDFObject> TdxPDFEmbeddedFileSpecificationTree::CreateModel(TdxPDFBase* raw) {
  return TdxPDFFileSpecification::CreateFromValue(FCatalog, raw);
}

TdxPDFFileSpecification* TdxPDFEmbeddedFileSpecificationTree::GetValue(std::string_view key) {
  return dynamic_cast<TdxPDFFileSpecification*>(GetModel(key));
}

std::string TdxPDFEmbeddedFileSpecificationTree::GetUniqueKey() const {
  std::string key;
  do key = TdxPDFUtils::GenerateGUID();
  while (ContainsKey(key));
  return key;
}

std::string TdxPDFEmbeddedFileSpecificationTree::Add(TdxPDFFileSpecification* specification) {
  // Held from the check of the name to AddEntry, so no other thread can take the key in between.
  // The nested calls lock again, which the recursive mutex allows.
  std::lock_guard lock(FLock);
  std::string key = specification->FileName();
  if (key.empty() || ContainsKey(key)) key = GetUniqueKey();
  TEntry entry;
  entry.Model.reset(specification);
  entry.Resolved = true;
  AddEntry(key, std::move(entry));
  return key;
}

bool TdxPDFEmbeddedFileSpecificationTree::Remove(TdxPDFFileSpecification* specification) {
  std::lock_guard lock(FLock);
  // Compares object identity, not file names. GetValue converts raw entries on the way, so
  // specifications handed out earlier are found by the same pointer.
  for (const std::string& key : Keys())
    if (GetValue(key) == specification) {
      // Qualified because the overload taking a specification hides the base method that takes a
      // key.
      TdxPDFCustomTree::Remove(key);
      return true;
    }
  return false;
}

// TdxPDFDocumentNames

TdxPDFDocumentNames::TdxPDFDocumentNames(TdxPDFObject* parent, TdxPDFCatalog* catalog)
    : TdxPDFObject(parent), FPageDestinations(catalog), FEmbeddedFiles(catalog) {}

TdxPDFDocumentNames::~TdxPDFDocumentNames() = default;

void TdxPDFDocumentNames::DoRead(TdxPDFDictionary* dictionary) {
  // Kept for Write, which copies its entries, and as the sign that unmodified trees can be left as
  // they were read.
  FDictionary.reset(dictionary);
  FPageDestinations.Read(dictionary->GetValue("Dests"));
  FEmbeddedFiles.Read(dictionary->GetValue("EmbeddedFiles"));
}

TdxPDFCustomDestination* TdxPDFDocumentNames::FindDestination(std::string_view name) {
  return FPageDestinations.GetValue(name);
}

void TdxPDFDocumentNames::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  // The trees the model does not know, and the known ones it did not change,
  // go as they were read.
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries()) dictionary.Add(key, value);
  for (auto [key, tree] : {std::pair<const char*, TdxPDFCustomTree*>{"Dests", &FPageDestinations},
                           {"EmbeddedFiles", &FEmbeddedFiles}}) {
    // Without a source dictionary nothing was copied above, so both trees are written from the
    // model even when unmodified.
    if (FDictionary && !tree->IsModified()) continue;
    // An emptied tree gives null. The entry copied from the source must then go, or the removed
    // keys would be back when the file is next read.
    if (RefPtr<TdxPDFBase> written = tree->CreateWriterObject(helper))
      dictionary.Add(key, written);
    else
      dictionary.Remove(key);
  }
}
