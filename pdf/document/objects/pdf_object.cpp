/*
 * Carries model objects through their life: sub-objects and defaults after construction, reading
 * from a parsed dictionary, writing to a new one, and reporting changes. Each object has its own
 * lock count, and a report climbing the parent chain is dropped at the first locked object.
 * Batches and lookups by object number climb the same chain until an override answers, or end with
 * false at the root.
 */
#include "pdf/document/objects/pdf_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

namespace {

// The class name without namespaces, for messages.
std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its buffer with malloc, hence std::free as the deleter. If it fails,
  // the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

// Runs once the constructors have finished, so the virtual calls reach the most derived class.
// Sub-objects come first so that Initialize can set defaults on them.
void TdxPDFObject::AfterConstruction() {
  CreateSubObjects();
  RunWithoutNotifications([this] { Initialize(); });
}

TdxPDFDocumentRepository* TdxPDFObject::GetRepository() const {
  return FParent ? FParent->GetRepository() : nullptr;
}

bool TdxPDFObject::SetParent(TdxPDFObject* parent) {
  // Climbs from the new parent to the root. If B's parent is A, A.SetParent(B) visits B, then A,
  // and is refused with the old parent kept. A null parent skips the loop and detaches the object.
  for (TdxPDFObject* p = parent; p; p = p->FParent)
    if (p == this) return false;
  FParent = parent;
  return true;
}

RefPtr<TdxPDFBase> TdxPDFObject::CreateWriterObject(TdxPDFWriterHelper& helper) {
  RefPtr<TdxPDFWriterDictionary> dictionary = helper.CreateDictionary();
  Write(helper, *dictionary);
  return dictionary;
}

void TdxPDFObject::Write(TdxPDFWriterHelper&, TdxPDFWriterDictionary& dictionary) {
  std::string typeName = GetTypeName();
  if (!typeName.empty()) dictionary.Add("Type", MakeRef<TdxPDFName>(std::move(typeName)));
}

void TdxPDFObject::Read(TdxPDFDictionary* dictionary) {
  if (!dictionary) return;
  SetNumber(dictionary->Number());
  RunWithoutNotifications([this, dictionary] { DoRead(dictionary); });
}

void TdxPDFObject::Changed(TdxPDFDocumentChanges changes) {
  // The lock is tested again at each level, so locking a parent also silences reports from below
  // it. A dropped report is not kept for later.
  if (IsChangeNotificationLocked()) return;
  if (FParent) FParent->Changed(changes);
}

void TdxPDFObject::NotifyInteractiveLayerChanged() {
  Changed({dcModified, dcInteractiveLayer});
}

void TdxPDFObject::NotifyLayoutChanged() {
  Changed({dcModified, dcLayout});
}

void TdxPDFObject::NotifyDataChanged() {
  Changed({dcModified, dcData});
}

void TdxPDFObject::LockChangeNotifications() {
  ++FLockCount;
}

void TdxPDFObject::UnlockChangeNotificationsAndNotify() {
  UnlockChangeNotifications();
  NotifyLayoutChanged();
}

void TdxPDFObject::UnlockChangeNotifications() {
  // A surplus unlock is ignored, so the count cannot go negative and cancel a later lock.
  if (FLockCount > 0) --FLockCount;
}

void TdxPDFObject::RunWithoutNotifications(const std::function<void()>& proc) {
  if (!proc) return;
  LockChangeNotifications();
  try {
    proc();
  } catch (...) {
    // Without this unlock an exception would leave the object silent for good.
    UnlockChangeNotifications();
    throw;
  }
  UnlockChangeNotifications();
}

void TdxPDFObject::BatchUpdate(const std::function<void()>& proc) {
  if (!proc) return;
  // True means that an ancestor took over the batch, so proc must not run a second time here.
  if (RunBatch(proc)) return;
  LockChangeNotifications();
  try {
    proc();
  } catch (...) {
    // The change is reported on failure too, as proc may have altered something before it threw.
    // Under an outer lock the count goes 1, 2, 1, and this report is dropped.
    UnlockChangeNotificationsAndNotify();
    throw;
  }
  UnlockChangeNotificationsAndNotify();
}

bool TdxPDFObject::TryGetReferencedObject(std::string_view key, const TdxPDFDictionary* dictionary,
                                          TdxPDFBase*& object) const {
  object = dictionary ? dictionary->GetObject(key) : nullptr;
  // If no class up the chain overrides the lookup, object stays the dictionary's own value, so the
  // result of the call is not checked.
  if (object && TdxPDFUtils::IsIntegerValid(object->Number()))
    FindRepositoryObject(object->Number(), object);
  return object != nullptr;
}

bool TdxPDFObject::RunBatch(const std::function<void()>& proc) {
  return FParent && FParent->RunBatch(proc);
}

bool TdxPDFObject::FindRepositoryObject(int32_t number, TdxPDFBase*& object) const {
  return FParent && FParent->FindRepositoryObject(number, object);
}

void TdxPDFObject::RaiseWriteNotSupported() const {
  TdxPDFUtils::RaiseException(ClassNameOf(typeid(*this)) +
                              ".Write is not supported. Use overload method instead");
}

// Hands out the held value itself, which is null until SetData is called.
RefPtr<TdxPDFBase> TdxPDFWriterDataObject::CreateWriterObject(TdxPDFWriterHelper&) {
  return FData;
}
