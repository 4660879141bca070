#pragma once

#include <shared_mutex>
#include <string>
#include <string_view>

#include "pdf/base/containers/pdf_factory.h"
#include "pdf/document/objects/pdf_object.h"

class TdxPDFDictionary;

// The process-wide registry of model classes by PDF type name (/Type,
// /Subtype, /S, /FT or a colour-space family). The first registration of a
// name stays; names are case-sensitive. Filled on first use; safe to use from
// any thread.
class TdxPDFObjectFactory : private TdxPDFFactory<const TdxPDFObjectClass*> {
 public:
  static TdxPDFObjectFactory& Instance();
  // The registry when it was made already, else null; unregistering never makes it.
  static TdxPDFObjectFactory* ExistingInstance();

  const TdxPDFObjectClass* GetObjectClass(std::string_view type) const;
  bool TryGetClass(std::string_view type, const TdxPDFObjectClass*& cls) const;
  // Under the class's own type name.
  void RegisterClass(const TdxPDFObjectClass* cls);
  void RegisterClass(std::string_view name, const TdxPDFObjectClass* cls);
  // Removes the entry of the class's type name when that entry is this class.
  void UnregisterClass(const TdxPDFObjectClass* cls);
  void UnregisterClass(std::string_view name);
  int Count() const;

 private:
  TdxPDFObjectFactory() = default;

  mutable std::shared_mutex FLock;
};

// The document library's own classes (colour-space families, the predefined
// functions, the shading kinds), registered as the registry is made; defined
// beside them, in resources/resource_object_classes.cpp.
void RegisterDocumentModelClasses(TdxPDFObjectFactory& factory);

void RegisterPDFObjectClass(const TdxPDFObjectClass* cls);
template <class T>
void RegisterPDFObjectClass() {
  RegisterPDFObjectClass(PDFObjectClassOf<T>());
}
void RegisterPDFObjectClassByName(std::string_view name, const TdxPDFObjectClass* cls);
void UnregisterPDFObjectClass(const TdxPDFObjectClass* cls);
void UnregisterPDFObjectClassByName(std::string_view name);
// The class registered under the name, or null.
const TdxPDFObjectClass* GetPDFObjectClass(std::string_view type);
bool TryGetPDFObjectClass(std::string_view type, const TdxPDFObjectClass*& cls);
// Whether the name or string under the key names a registered class.
bool IsRegisteredPDFObjectType(const TdxPDFDictionary* dictionary, std::string_view key);
