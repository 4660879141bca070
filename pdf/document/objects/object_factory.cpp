/*
 * Keeps one process-wide map from PDF type names to class records behind a reader-writer lock:
 * lookups share it, while registering and unregistering hold it alone. The free functions forward
 * to the single instance. Registering or looking up makes that instance on first use, while
 * unregistering goes through gFactory, which stays null until the built-in classes are in. The map
 * holds pointers to the records, so a record must live as long as it is registered.
 */
#include "pdf/document/objects/object_factory.h"

#include <atomic>
#include <mutex>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

std::atomic<TdxPDFObjectFactory*> gFactory{nullptr};

}  // namespace

// The static's initialisation runs once, and other threads calling meanwhile wait for it. The
// built-in classes are registered through the reference passed in, because calling Instance() from
// inside that step would re-enter the unfinished initialisation.
TdxPDFObjectFactory& TdxPDFObjectFactory::Instance() {
  // Never destroyed, so that nothing registered late meets a dead registry.
  static TdxPDFObjectFactory* instance = [] {
    auto* factory = new TdxPDFObjectFactory();
    RegisterDocumentModelClasses(*factory);
    // Stored after the built-in classes are registered. This release pairs with the acquire in
    // ExistingInstance, so a thread that sees the pointer also sees the filled registry.
    gFactory.store(factory, std::memory_order_release);
    return factory;
  }();
  return *instance;
}

TdxPDFObjectFactory* TdxPDFObjectFactory::ExistingInstance() {
  return gFactory.load(std::memory_order_acquire);
}

const TdxPDFObjectClass* TdxPDFObjectFactory::GetObjectClass(std::string_view type) const {
  const TdxPDFObjectClass* cls = nullptr;
  TryGetClass(type, cls);
  return cls;
}

bool TdxPDFObjectFactory::TryGetClass(std::string_view type, const TdxPDFObjectClass*& cls) const {
  std::shared_lock lock(FLock);
  // Cleared before the lookup, so a stale pointer of the caller's does not survive a miss.
  cls = nullptr;
  return TdxPDFFactory::TryGetClass(type, cls);
}

void TdxPDFObjectFactory::RegisterClass(const TdxPDFObjectClass* cls) {
  if (cls) RegisterClass(cls->TypeName, cls);
}

void TdxPDFObjectFactory::RegisterClass(std::string_view name, const TdxPDFObjectClass* cls) {
  if (!cls) return;
  std::unique_lock lock(FLock);
  Register(std::string(name), cls);
}

void TdxPDFObjectFactory::UnregisterClass(const TdxPDFObjectClass* cls) {
  if (!cls) return;
  std::unique_lock lock(FLock);
  // A class whose registration was ignored must not take away the one in force.
  const TdxPDFObjectClass* registered = nullptr;
  // The base lookup is called directly, since this class's own TryGetClass would lock FLock again
  // on the same thread. If A and B both carry the type name "Page" and A came first, unregistering
  // B finds A and leaves it. An entry made under another name is not looked for here.
  if (TdxPDFFactory::TryGetClass(cls->TypeName, registered) && registered == cls)
    TdxPDFFactory::UnregisterClass(std::string(cls->TypeName));
}

// Removes whatever class holds the name, without comparing records.
void TdxPDFObjectFactory::UnregisterClass(std::string_view name) {
  std::unique_lock lock(FLock);
  TdxPDFFactory::UnregisterClass(std::string(name));
}

int TdxPDFObjectFactory::Count() const {
  std::shared_lock lock(FLock);
  return TdxPDFFactory::Count();
}

void RegisterPDFObjectClass(const TdxPDFObjectClass* cls) {
  TdxPDFObjectFactory::Instance().RegisterClass(cls);
}

void RegisterPDFObjectClassByName(std::string_view name, const TdxPDFObjectClass* cls) {
  TdxPDFObjectFactory::Instance().RegisterClass(name, cls);
}

void UnregisterPDFObjectClass(const TdxPDFObjectClass* cls) {
  if (auto* factory = TdxPDFObjectFactory::ExistingInstance()) factory->UnregisterClass(cls);
}

void UnregisterPDFObjectClassByName(std::string_view name) {
  if (auto* factory = TdxPDFObjectFactory::ExistingInstance()) factory->UnregisterClass(name);
}

const TdxPDFObjectClass* GetPDFObjectClass(std::string_view type) {
  return TdxPDFObjectFactory::Instance().GetObjectClass(type);
}

bool TryGetPDFObjectClass(std::string_view type, const TdxPDFObjectClass*& cls) {
  return TdxPDFObjectFactory::Instance().TryGetClass(type, cls);
}

bool IsRegisteredPDFObjectType(const TdxPDFDictionary* dictionary, std::string_view key) {
  if (!dictionary) return false;
  // The name's or string's bytes; anything else names nothing.
  std::string type = TdxPDFUtils::ConvertToStr(dictionary->GetObject(key));
  return !type.empty() && GetPDFObjectClass(type) != nullptr;
}
