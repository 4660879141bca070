/*
 * Holds a PDF resource dictionary as six named lists, one per category, each read when first asked
 * for. TdxPDFResources::EnsureList fills a list from the stored dictionary, mostly with deferred
 * entries that GetObject resolves on use. Look-ups by name go through Find, which tries this
 * object and then its parents. A list guards its entries with FLock and walks them through
 * Snapshot, so that resolving runs without the lock. Pack can drop the lists, and EnsureList then
 * reads them from the dictionary again.
 */
#include "pdf/document/resources/resources.h"

#include <stdexcept>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/deferred_object.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/document/resources/xobject.h"

// TdxPDFNamedObjectList

void TdxPDFNamedObjectList::CreateSubObjects() {
  // Add, AddReference and GetNewResourceName use FNames unchecked, so this has to run before them.
  FNames = std::make_unique<TdxPDFNamedObjectDictionary>(GetTypeName(), GetResourcePrefix());
}

void TdxPDFNamedObjectList::AddEntry(const std::string& name, RefPtr<TdxPDFObject> value) {
  std::unique_lock lock(FLock);
  // A repeated name keeps its first place and is not listed twice, so Snapshot yields it once.
  if (!FEntries.ContainsKey(name)) FOrder.push_back(name);
  FEntries.Add(name, RefPtr<TdxPDFReferencedObject>(value.get()));
}

std::string TdxPDFNamedObjectList::Add(RefPtr<TdxPDFObject> object) {
  std::unique_lock lock(FLock);
  // Name and entry are made under one lock, so two threads cannot get the same name. FNames is
  // called directly because the method GetNewResourceName locks FLock itself. The object is not
  // searched for first: adding it twice gives it two names.
  std::string name = FNames->GetNewResourceName(FEntries);
  FOrder.push_back(name);
  FEntries.Add(name, RefPtr<TdxPDFReferencedObject>(object.get()));
  return name;
}

std::string TdxPDFNamedObjectList::AddReference(int32_t number) {
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFBase* object = repository ? repository->GetObject(number) : nullptr;
  if (!object) TdxPDFUtils::RaiseException();
  TdxPDFDeferredObjectInfo info;
  info.Key = GetSubtypeKey();
  info.Number = number;
  if (auto* stream = PDFCast<TdxPDFStream>(object)) object = stream->Dictionary();
  info.RawObject = object;
  std::unique_lock lock(FLock);
  info.Name = FNames->GetNewResourceName(FEntries);
  std::string name = info.Name;
  FOrder.push_back(name);
  FEntries.Add(name, TdxPDFObject::Create<TdxPDFDeferredObject>(this, std::move(info)));
  return name;
}

bool TdxPDFNamedObjectList::Contains(const std::string& name) const {
  std::shared_lock lock(FLock);
  return FEntries.ContainsKey(name);
}

RefPtr<TdxPDFObject> TdxPDFNamedObjectList::GetEntry(const std::string& name) const {
  std::shared_lock lock(FLock);
  // Entries are put in as TdxPDFObject descendants, which makes this downcast valid. The result
  // can still be a deferred entry; GetObject resolves it.
  return RefPtr<TdxPDFObject>(static_cast<TdxPDFObject*>(FEntries.GetValue(name)));
}

TdxPDFObject* TdxPDFNamedObjectList::GetObject(const std::string& name) const {
  // The list keeps the entry alive; resolving runs outside the list's lock.
  TdxPDFObject* entry = GetEntry(name).get();
  if (auto* deferred = dynamic_cast<TdxPDFDeferredObject*>(entry))
    return deferred->ResolvedObject();
  return entry;
}

// The copies hold references, so callers can resolve or write entries without FLock even while the
// list changes. Walking FOrder gives the order in which names were added.
std::vector<std::pair<std::string, RefPtr<TdxPDFObject>>> TdxPDFNamedObjectList::Snapshot() const {
  std::shared_lock lock(FLock);
  std::vector<std::pair<std::string, RefPtr<TdxPDFObject>>> result;
  result.reserve(FOrder.size());
  for (const std::string& name : FOrder)
    result.emplace_back(name, static_cast<TdxPDFObject*>(FEntries.GetValue(name)));
  return result;
}

void TdxPDFNamedObjectList::AssignTo(TdxPDFNamedObjectList* target) const {
  if (!target || target == this) return;
  // Entries are shared with the target as they are, deferred ones unresolved. A name the target
  // already has raises in mid-course: with A, B, C and B taken, A has been added and C has not.
  for (auto& [name, value] : Snapshot()) {
    if (target->Contains(name)) throw std::invalid_argument("Duplicates not allowed");
    target->AddEntry(name, value);
  }
}

void TdxPDFNamedObjectList::Enum(const std::function<void(TdxPDFObject*)>& proc) const {
  if (!proc) return;
  // Unlike Write, this lets an error from resolving reach the caller, and the remaining entries
  // are then not visited. Entries that resolve to nothing are skipped.
  for (auto& entry : Snapshot()) {
    TdxPDFObject* object = entry.second.get();
    if (auto* deferred = dynamic_cast<TdxPDFDeferredObject*>(object))
      object = deferred->ResolvedObject();
    if (object) proc(object);
  }
}

// Stores nothing, so the name is not reserved for the caller; Add picks a name and stores the
// entry in one step.
std::string TdxPDFNamedObjectList::GetNewResourceName() {
  std::unique_lock lock(FLock);
  return FNames->GetNewResourceName(FEntries);
}

bool TdxPDFNamedObjectList::TryGetName(const TdxPDFObject* object, std::string& name) const {
  std::shared_lock lock(FLock);
  // Compares pointers, not contents. Of several names for one object the one added first is
  // returned, and on false name is left as it was.
  for (const std::string& candidate : FOrder)
    if (FEntries.GetValue(candidate) == object) {
      name = candidate;
      return true;
    }
  return false;
}

int TdxPDFNamedObjectList::Count() const {
  std::shared_lock lock(FLock);
  return FEntries.Count();
}

void TdxPDFNamedObjectList::DoRead(TdxPDFDictionary* dictionary) {
  ReadList(dictionary);
}

void TdxPDFNamedObjectList::ReadList(TdxPDFDictionary* dictionary) {
  RefPtr<TdxPDFDictionary> category(dictionary);
  for (const auto& entry : dictionary->Entries()) {
    // Each deferred entry gets the whole category dictionary as RawObject, with Name telling which
    // value in it is meant. Number is filled only for an indirect entry.
    TdxPDFDeferredObjectInfo info;
    info.Key = GetTypeName();
    info.Name = entry.first;
    if (entry.second->ObjectType() == otIndirectReference) info.Number = entry.second->Number();
    info.RawObject = category;
    AddEntry(entry.first, TdxPDFObject::Create<TdxPDFDeferredObject>(this, std::move(info)));
  }
}

void TdxPDFNamedObjectList::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  // A list is written as a plain dictionary of names: no "Type".
  std::string resourceType = GetTypeName();
  for (auto& [name, value] : Snapshot()) {
    TdxPDFObject* object = value.get();
    // An entry whose object cannot be read (damaged, cut short) is left out as
    // one that resolves to nothing is: a field's appearance made over the
    // form's resources is still written.
    if (auto* deferred = dynamic_cast<TdxPDFDeferredObject*>(object))
      if (!TdxPDFUtils::RunOptional([&] { object = deferred->ResolvedObject(); })) object = nullptr;
    if (!object) continue;
    if (IdxPDFWriterContext* context = helper.Context())
      context->AddResourceReference(dictionary, object, name, resourceType);
    else
      dictionary.AddReference(name, object);
  }
}

// The typed lists

TdxPDFCustomFont* TdxPDFFonts::GetFont(const std::string& name) const {
  return dynamic_cast<TdxPDFCustomFont*>(GetObject(name));
}

TdxPDFXObject* TdxPDFXObjects::GetXObject(const std::string& name) const {
  return dynamic_cast<TdxPDFXObject*>(GetObject(name));
}

// Takes only indirect entries and passes over unusable ones without an error. Unlike ReadList, it
// looks up each object now, to share a finished model object or to find the object's own
// dictionary; building a new model stays deferred.
void TdxPDFXObjects::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  for (const auto& entry : dictionary->Entries()) {
    TdxPDFBase* stored = entry.second.get();
    if (stored->ObjectType() != otIndirectReference) continue;
    int32_t number = stored->Number();
    TdxPDFBase* value = TdxPDFRepositoryObjects::Resolve(repository, stored);
    if (!value) continue;
    if (auto* model = dynamic_cast<TdxPDFObject*>(value)) {
      AddEntry(entry.first, RefPtr<TdxPDFObject>(model));
      continue;
    }
    value->EnsureNumber(number);
    TdxPDFDeferredObjectInfo info;
    info.Key = GetSubtypeKey();
    info.Name = entry.first;
    info.Number = number;
    // The repository's dictionary for the number comes first; a plain dictionary serves only when
    // its Subtype is a registered one.
    if (TdxPDFDictionary* streamDictionary =
            repository ? repository->GetDictionary(number) : nullptr) {
      streamDictionary->EnsureNumber(number);
      info.RawObject = streamDictionary;
    } else if (auto* plain = PDFCast<TdxPDFDictionary>(value);
               plain && IsRegisteredPDFObjectType(plain, "Subtype")) {
      info.RawObject = plain;
    } else {
      continue;
    }
    AddEntry(entry.first, TdxPDFObject::Create<TdxPDFDeferredObject>(this, std::move(info)));
  }
}

TdxPDFCustomColorSpace* TdxPDFColorSpaces::GetColorSpace(const std::string& name) const {
  // An entry of the list wins over a family of the same name. If it is not a colour space the
  // answer is null, with no fall-back to the family.
  if (Contains(name)) return dynamic_cast<TdxPDFCustomColorSpace*>(GetObject(name));
  // Family spaces are cached apart from the entries, so they are neither counted nor written with
  // the list. The mutex is not recursive and stays held while the space is made, so making it must
  // not ask this list for a family again.
  std::lock_guard<std::mutex> lock(FFamilyLock);
  auto it = FFamilies.find(name);
  if (it != FFamilies.end()) return it->second.get();
  RefPtr<TdxPDFCustomColorSpace> family =
      TdxPDFRepositoryObjects::CreateFamilyColorSpace(name, const_cast<TdxPDFColorSpaces*>(this));
  if (!family) return nullptr;
  return FFamilies.emplace(name, family).first->second.get();
}

TdxPDFCustomShading* TdxPDFShadings::GetShading(const std::string& name) const {
  return dynamic_cast<TdxPDFCustomShading*>(GetObject(name));
}

TdxPDFCustomPattern* TdxPDFPatterns::GetPattern(const std::string& name) const {
  return dynamic_cast<TdxPDFCustomPattern*>(GetObject(name));
}

TdxPDFGraphicsStateParameters* TdxPDFGraphicsStateParametersList::GetParameters(
    const std::string& name) const {
  return dynamic_cast<TdxPDFGraphicsStateParameters*>(GetObject(name));
}

void TdxPDFGraphicsStateParametersList::Add(const std::string& name,
                                            TdxPDFGraphicsStateParameters* parameters) {
  if (parameters) AddEntry(name, RefPtr<TdxPDFObject>(parameters));
}

// TdxPDFResources

namespace {

// Indexed by TCategory: the keys have to stand in the order of its values, or EnsureList would
// read one category's entries into another's list.
constexpr const char* kCategoryKeys[TdxPDFResources::rcCount] = {
    "ColorSpace", "Font", "ExtGState", "Pattern", "Shading", "XObject"};

}  // namespace

TdxPDFResources::TdxPDFResources(TdxPDFObject* parent)
    : TdxPDFObject(parent), FID(TdxPDFUtils::GenerateGUID()) {}

TdxPDFResources::~TdxPDFResources() {
  ReleaseLists();
}

void TdxPDFResources::DoRead(TdxPDFDictionary* dictionary) {
  // Nothing is read yet. The dictionary is kept for EnsureList, which may need it again after
  // Pack.
  FDictionary = dictionary;
}

RefPtr<TdxPDFNamedObjectList> TdxPDFResources::CreateList(TCategory category) {
  switch (category) {
    case rcColorSpace:
      return TdxPDFObject::Create<TdxPDFColorSpaces>(this);
    case rcFont:
      return TdxPDFObject::Create<TdxPDFFonts>(this);
    case rcExtGState:
      return TdxPDFObject::Create<TdxPDFGraphicsStateParametersList>(this);
    case rcPattern:
      return TdxPDFObject::Create<TdxPDFPatterns>(this);
    case rcShading:
      return TdxPDFObject::Create<TdxPDFShadings>(this);
    default:
      return TdxPDFObject::Create<TdxPDFXObjects>(this);
  }
}

TdxPDFNamedObjectList* TdxPDFResources::EnsureList(TCategory category) {
  // The acquire pairs with the release store in TPublish, so a list seen here without the lock has
  // finished reading.
  if (TdxPDFNamedObjectList* list = FLists[category].load(std::memory_order_acquire)) return list;
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (TdxPDFNamedObjectList* list = FLists[category].load(std::memory_order_acquire)) return list;
  // A look-up from inside the reading of this very list (same thread) gets
  // the list as far as it is filled.
  if (FBuilding[category]) return FBuilding[category];
  RefPtr<TdxPDFNamedObjectList> list = CreateList(category);
  FBuilding[category] = list.get();
  struct TPublish {
    TdxPDFResources& Owner;
    TCategory Category;
    RefPtr<TdxPDFNamedObjectList>& List;
    // Published also when reading raised: the entries read so far stay.
    ~TPublish() {
      // detach hands the reference over to FLists, and ReleaseLists gives it back later. publish
      // is declared after list and so is destroyed first, while list still holds the pointer.
      Owner.FBuilding[Category] = nullptr;
      Owner.FLists[Category].store(List.detach(), std::memory_order_release);
    }
  } publish{*this, category, list};
  TdxPDFNamedObjectList* result = list.get();
  if (FDictionary)
    result->Read(TdxPDFRepositoryObjects::ResolveDictionary(
        GetRepository(), FDictionary->GetValue(kCategoryKeys[category])));
  return result;
}

// Tries this object, then its parents, and returns the nearest match. A parent that is its own
// parent ends the walk at once; the level limit ends a longer cycle, such as A to B to A. Each
// level tried loads its list of that category.
template <class T>
T* TdxPDFResources::Find(const std::string& name, T* (TdxPDFResources::*own)(const std::string&)) {
  TdxPDFResources* resources = this;
  for (int level = 0; resources && level < TdxPDFDocumentLimits::MaxResourceParentLevels; ++level) {
    if (T* result = (resources->*own)(name)) return result;
    TdxPDFResources* parent = resources->GetParentResources();
    if (parent == resources) break;
    resources = parent;
  }
  return nullptr;
}

TdxPDFCustomColorSpace* TdxPDFResources::OwnColorSpace(const std::string& name) {
  return GetColorSpaces()->GetColorSpace(name);
}
TdxPDFCustomFont* TdxPDFResources::OwnFont(const std::string& name) {
  return GetFonts()->GetFont(name);
}
TdxPDFGraphicsStateParameters* TdxPDFResources::OwnGraphicsStateParameters(
    const std::string& name) {
  return GetGraphicsStateParametersList()->GetParameters(name);
}
TdxPDFCustomPattern* TdxPDFResources::OwnPattern(const std::string& name) {
  return GetPatterns()->GetPattern(name);
}
TdxPDFCustomShading* TdxPDFResources::OwnShading(const std::string& name) {
  return GetShadings()->GetShading(name);
}
TdxPDFXObject* TdxPDFResources::OwnXObject(const std::string& name) {
  return GetXObjects()->GetXObject(name);
}

TdxPDFCustomColorSpace* TdxPDFResources::GetColorSpace(const std::string& name) {
  return Find(name, &TdxPDFResources::OwnColorSpace);
}
TdxPDFCustomFont* TdxPDFResources::GetFont(const std::string& name) {
  return Find(name, &TdxPDFResources::OwnFont);
}
TdxPDFGraphicsStateParameters* TdxPDFResources::GetGraphicsStateParameters(
    const std::string& name) {
  return Find(name, &TdxPDFResources::OwnGraphicsStateParameters);
}
TdxPDFCustomPattern* TdxPDFResources::GetPattern(const std::string& name) {
  return Find(name, &TdxPDFResources::OwnPattern);
}
TdxPDFCustomShading* TdxPDFResources::GetShading(const std::string& name) {
  return Find(name, &TdxPDFResources::OwnShading);
}
TdxPDFXObject* TdxPDFResources::GetXObject(const std::string& name) {
  return Find(name, &TdxPDFResources::OwnXObject);
}
TdxPDFCustomProperties* TdxPDFResources::GetProperties(const std::string&) {
  return nullptr;
}

// The Add methods put the object into this level's own list, not a parent's, and return the name
// it got there.
std::string TdxPDFResources::AddFont(TdxPDFCustomFont* font) {
  return GetFonts()->Add(font);
}
std::string TdxPDFResources::AddGraphicsStateParameters(TdxPDFGraphicsStateParameters* parameters) {
  return GetGraphicsStateParametersList()->Add(RefPtr<TdxPDFObject>(parameters));
}
std::string TdxPDFResources::AddPattern(TdxPDFCustomPattern* pattern) {
  return GetPatterns()->Add(pattern);
}
std::string TdxPDFResources::AddXObject(TdxPDFXObject* xobject) {
  return GetXObjects()->Add(xobject);
}

bool TdxPDFResources::TryGetColorSpaceName(const TdxPDFCustomColorSpace* colorSpace,
                                           std::string& name) const {
  // Searches the list only if it is already loaded; an unloaded one is not built here and gives
  // false.
  TdxPDFNamedObjectList* list = FLists[rcColorSpace].load(std::memory_order_acquire);
  return list && list->TryGetName(colorSpace, name);
}

void TdxPDFResources::FillWidgetAppearanceResources(TdxPDFResources* target) {
  if (!target) return;
  // The unlock has to happen on an exception too, since AssignTo raises on a name the target
  // already has; categories copied before that stay copied. Fonts are not passed on.
  LockChangeNotifications();
  try {
    GetGraphicsStateParametersList()->AssignTo(target->GetGraphicsStateParametersList());
    GetColorSpaces()->AssignTo(target->GetColorSpaces());
    GetPatterns()->AssignTo(target->GetPatterns());
    GetShadings()->AssignTo(target->GetShadings());
    GetXObjects()->AssignTo(target->GetXObjects());
  } catch (...) {
    UnlockChangeNotifications();
    throw;
  }
  UnlockChangeNotifications();
}

void TdxPDFResources::Pack() {
  int32_t count = GetReferenceCount();
  // The lists go only at one reference, or at two when these are the repository's shared
  // resources; with three nothing is dropped. Objects that only the lists kept alive go with them,
  // so bare pointers from earlier look-ups may no longer be valid.
  if (count == 1 ||
      (count <= 2 && TdxPDFRepositoryObjects::IsSharedResources(GetRepository(), this)))
    ReleaseLists();
}

void TdxPDFResources::ReleaseLists() {
  // exchange empties the slot and takes the pointer in one step, so a list is released once even
  // if two threads meet here.
  for (auto& field : FLists)
    if (TdxPDFNamedObjectList* list = field.exchange(nullptr, std::memory_order_acq_rel))
      list->Release();
}

void TdxPDFResources::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  auto procSet = MakeRef<TdxPDFArray>();
  for (const char* name : {"PDF", "Text", "ImageB", "ImageC", "ImageI"}) procSet->AddName(name);
  dictionary.Add("ProcSet", procSet);
  for (TCategory category : {rcColorSpace, rcFont, rcExtGState, rcPattern, rcShading, rcXObject}) {
    // A category never asked for is loaded now, or its entries would be missing from the output.
    // Empty ones are left out.
    TdxPDFNamedObjectList* list = EnsureList(category);
    if (list->Count() > 0) dictionary.AddInline(kCategoryKeys[category], list);
  }
}
