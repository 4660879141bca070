/*
 * Keeps the process-wide registry that maps type names to the library's model classes. Instance
 * builds it on first use, fills it with the built-in colour spaces, functions and shadings, and
 * then publishes it. Look-ups take FLock shared and changes take it exclusively. The free
 * functions at the end are the entry points for other code: registering and looking up create the
 * registry if need be, unregistering does not.
 */
#include "pdf/document/model/object_factory.h"

#include <atomic>
#include <mutex>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/resources/colorspaces/cie_based_color_spaces.h"
#include "pdf/document/resources/colorspaces/colorant_color_spaces.h"
#include "pdf/document/resources/colorspaces/icc_based_color_space.h"
#include "pdf/document/resources/colorspaces/indexed_color_space.h"
#include "pdf/document/resources/device_color_spaces.h"
#include "pdf/document/resources/functions/pdf_function.h"
#include "pdf/document/resources/gradient_shadings.h"

namespace {

// Null until the registry is complete. It lets ExistingInstance look for the registry without
// creating it.
std::atomic<TdxPDFObjectFactory*> gFactory{nullptr};

// The model classes of this library, one line each:
//   factory.RegisterClass(PDFObjectClassOf<TdxPDFCatalog>());
void RegisterDocumentModelClasses(TdxPDFObjectFactory& factory) {
  // Colour-space families, under the family name and the inline abbreviation.
  factory.RegisterClass(PDFObjectClassOf<TdxPDFCMYKDeviceColorSpace>());
  // A second name for a class already registered under its own TypeName, so a look-up of either
  // name finds it. The other short names below work alike.
  factory.RegisterClass("CMYK", PDFObjectClassOf<TdxPDFCMYKDeviceColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFGrayDeviceColorSpace>());
  factory.RegisterClass("G", PDFObjectClassOf<TdxPDFGrayDeviceColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFPatternColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFRGBDeviceColorSpace>());
  factory.RegisterClass("RGB", PDFObjectClassOf<TdxPDFRGBDeviceColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFCalGrayColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFCalRGBColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFDeviceNColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFICCBasedColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFIndexedColorSpace>());
  factory.RegisterClass("I", PDFObjectClassOf<TdxPDFIndexedColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFLabColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFNChannelColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFSeparationColorSpace>());
  // The predefined functions and the shading kinds.
  factory.RegisterClass(PDFObjectClassOf<TdxPDFDefaultFunction>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFIdentityFunction>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFFunctionBasedShading>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFAxialShading>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFRadialShading>());
}

}  // namespace

// Initialisation of a function-local static runs once even if several threads arrive together; the
// others wait for it.
TdxPDFObjectFactory& TdxPDFObjectFactory::Instance() {
  // Never destroyed, so that nothing registered late meets a dead registry.
  static TdxPDFObjectFactory* instance = [] {
    auto* factory = new TdxPDFObjectFactory();
    // Works on the new object directly. Going through Instance() here would re-enter the
    // initialisation that is still running.
    RegisterDocumentModelClasses(*factory);
    // Stored last and with release order, so a thread that sees the pointer through the acquire
    // load in ExistingInstance also sees the built-in classes.
    gFactory.store(factory, std::memory_order_release);
    return factory;
  }();
  return *instance;
}

TdxPDFObjectFactory* TdxPDFObjectFactory::ExistingInstance() {
  return gFactory.load(std::memory_order_acquire);
}

const TdxPDFObjectClass* TdxPDFObjectFactory::GetObjectClass(std::string_view type) const {
  // No lock is taken here because TryGetClass takes it. The result is null for an unknown type.
  const TdxPDFObjectClass* cls = nullptr;
  TryGetClass(type, cls);
  return cls;
}

bool TdxPDFObjectFactory::TryGetClass(std::string_view type, const TdxPDFObjectClass*& cls) const {
  std::shared_lock lock(FLock);
  // Cleared first, so a failed look-up cannot leave the caller with an older pointer.
  cls = nullptr;
  return TdxPDFFactory::TryGetClass(type, cls);
}

void TdxPDFObjectFactory::RegisterClass(const TdxPDFObjectClass* cls) {
  if (cls) RegisterClass(cls->TypeName, cls);
}

void TdxPDFObjectFactory::RegisterClass(std::string_view name, const TdxPDFObjectClass* cls) {
  if (!cls) return;
  std::unique_lock lock(FLock);
  // The name is copied into a string, so the caller's view need not outlive the call.
  Register(std::string(name), cls);
}

// Removes the entry under the class's own TypeName only. A class also registered as "G" stays
// reachable by that name until it is unregistered by name.
void TdxPDFObjectFactory::UnregisterClass(const TdxPDFObjectClass* cls) {
  if (!cls) return;
  std::unique_lock lock(FLock);
  // A class whose registration was ignored must not take away the one in force.
  const TdxPDFObjectClass* registered = nullptr;
  // Calls the base look-up because this class's TryGetClass would ask for FLock again while it is
  // held exclusively.
  if (TdxPDFFactory::TryGetClass(cls->TypeName, registered) && registered == cls)
    TdxPDFFactory::UnregisterClass(std::string(cls->TypeName));
}

// Takes away whatever class holds the name, without the identity check made in the overload for a
// class.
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
  // Before the registry exists there is nothing to remove, so it is not built merely for that.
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
  // A missing or empty type is settled without a look-up, so it counts as unregistered whatever
  // the registry holds.
  return !type.empty() && GetPDFObjectClass(type) != nullptr;
}
