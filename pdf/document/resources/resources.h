#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/containers/named_object_dictionary.h"
#include "pdf/base/containers/referenced_object_dictionary.h"
#include "pdf/document/objects/pdf_object.h"

class TdxPDFCustomColorSpace;
class TdxPDFCustomFont;
class TdxPDFCustomPattern;
class TdxPDFCustomProperties;
class TdxPDFCustomShading;
class TdxPDFGraphicsStateParameters;
class TdxPDFXObject;

// One category of a resource dictionary: names to model objects. Entries read
// from a file stay deferred until looked up. Names the program adds are
// generated from the list's prefix. Look-ups may come from a background
// renderer while the program adds entries, so the entries are locked.
class TdxPDFNamedObjectList : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;

  // A new name for the object (also for an object already listed).
  std::string Add(RefPtr<TdxPDFObject> object);
  // A deferred entry for the repository's object of that number; raises the
  // engine's error when the repository has none.
  std::string AddReference(int32_t number);
  bool Contains(const std::string& name) const;
  // The model object under the name, resolving a deferred entry; null when
  // the name is not listed or does not resolve.
  TdxPDFObject* GetObject(const std::string& name) const;
  // Every entry as it is stored; a name the target holds already raises
  // std::invalid_argument. Nothing for null.
  void AssignTo(TdxPDFNamedObjectList* target) const;
  // Each resolved object, in the list's order.
  void Enum(const std::function<void(TdxPDFObject*)>& proc) const;
  std::string GetNewResourceName();
  // The name of that very stored value.
  bool TryGetName(const TdxPDFObject* object, std::string& name) const;
  int Count() const;

  virtual std::string GetResourcePrefix() const { return "ResourcePrefix"; }
  virtual std::string GetSubtypeKey() const { return "Subtype"; }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void CreateSubObjects() override;
  void DoRead(TdxPDFDictionary* dictionary) override;
  // A deferred entry per key of the category dictionary.
  void ReadList(TdxPDFDictionary* dictionary);
  void AddEntry(const std::string& name, RefPtr<TdxPDFObject> value);
  // The stored value (deferred or not) under the name.
  RefPtr<TdxPDFObject> GetEntry(const std::string& name) const;
  std::vector<std::pair<std::string, RefPtr<TdxPDFObject>>> Snapshot() const;

 private:
  mutable std::shared_mutex FLock;
  TdxPDFStringReferencedObjectDictionary FEntries;
  std::vector<std::string> FOrder;
  std::unique_ptr<TdxPDFNamedObjectDictionary> FNames;
};

class TdxPDFFonts : public TdxPDFNamedObjectList {
 public:
  static constexpr std::string_view ClassTypeName = "Font";
  using TdxPDFNamedObjectList::TdxPDFNamedObjectList;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetResourcePrefix() const override { return "FNT"; }
  TdxPDFCustomFont* GetFont(const std::string& name) const;
};

class TdxPDFXObjects : public TdxPDFNamedObjectList {
 public:
  static constexpr std::string_view ClassTypeName = "XObject";
  using TdxPDFNamedObjectList::TdxPDFNamedObjectList;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetResourcePrefix() const override { return "O"; }
  TdxPDFXObject* GetXObject(const std::string& name) const;

 protected:
  // Only entries given by reference are listed.
  void DoRead(TdxPDFDictionary* dictionary) override;
};

class TdxPDFColorSpaces : public TdxPDFNamedObjectList {
 public:
  static constexpr std::string_view ClassTypeName = "ColorSpace";
  using TdxPDFNamedObjectList::TdxPDFNamedObjectList;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetResourcePrefix() const override { return "CS"; }
  // A name that is not listed but names a registered family gives a colour
  // space of that family (one per family and list).
  TdxPDFCustomColorSpace* GetColorSpace(const std::string& name) const;

 private:
  mutable std::mutex FFamilyLock;
  mutable std::map<std::string, RefPtr<TdxPDFCustomColorSpace>, std::less<>> FFamilies;
};

class TdxPDFShadings : public TdxPDFNamedObjectList {
 public:
  static constexpr std::string_view ClassTypeName = "Shading";
  using TdxPDFNamedObjectList::TdxPDFNamedObjectList;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetResourcePrefix() const override { return "S"; }
  TdxPDFCustomShading* GetShading(const std::string& name) const;
};

class TdxPDFPatterns : public TdxPDFNamedObjectList {
 public:
  static constexpr std::string_view ClassTypeName = "Pattern";
  using TdxPDFNamedObjectList::TdxPDFNamedObjectList;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetResourcePrefix() const override { return "Ptrn"; }
  TdxPDFCustomPattern* GetPattern(const std::string& name) const;
};

class TdxPDFGraphicsStateParametersList : public TdxPDFNamedObjectList {
 public:
  static constexpr std::string_view ClassTypeName = "ExtGState";
  using TdxPDFNamedObjectList::TdxPDFNamedObjectList;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string GetResourcePrefix() const override { return "P"; }
  std::string GetSubtypeKey() const override { return "Type"; }
  TdxPDFGraphicsStateParameters* GetParameters(const std::string& name) const;
  // Stores the parameters under the given name.
  void Add(const std::string& name, TdxPDFGraphicsStateParameters* parameters);
  using TdxPDFNamedObjectList::Add;
};

// A resource dictionary: the names content streams use, by category. Each
// category list is made and read when first asked for, under the resources'
// lock, and published only once it is complete: a renderer on another thread
// never sees a list that is still being filled.
class TdxPDFResources : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Resources";

  enum TCategory { rcColorSpace, rcFont, rcExtGState, rcPattern, rcShading, rcXObject, rcCount };

  explicit TdxPDFResources(TdxPDFObject* parent);
  ~TdxPDFResources() override;

  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // The key that shares these resources in the repository: a GUID text.
  const std::string& ID() const { return FID; }
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }

  // Look-ups: this object's list, then the parent resources; null when none has the name.
  virtual TdxPDFCustomColorSpace* GetColorSpace(const std::string& name);
  virtual TdxPDFCustomFont* GetFont(const std::string& name);
  virtual TdxPDFGraphicsStateParameters* GetGraphicsStateParameters(const std::string& name);
  virtual TdxPDFCustomPattern* GetPattern(const std::string& name);
  virtual TdxPDFCustomShading* GetShading(const std::string& name);
  virtual TdxPDFXObject* GetXObject(const std::string& name);
  // Marked-content property lists are not kept: always null.
  virtual TdxPDFCustomProperties* GetProperties(const std::string& name);
  // The resources a look-up falls back to: none here; pages and page-tree
  // nodes give their ancestors'.
  virtual TdxPDFResources* GetParentResources() { return nullptr; }

  // Additions; each returns the new name.
  std::string AddFont(TdxPDFCustomFont* font);
  std::string AddGraphicsStateParameters(TdxPDFGraphicsStateParameters* parameters);
  std::string AddPattern(TdxPDFCustomPattern* pattern);
  std::string AddXObject(TdxPDFXObject* xobject);
  bool TryGetColorSpaceName(const TdxPDFCustomColorSpace* colorSpace, std::string& name) const;

  TdxPDFColorSpaces* GetColorSpaces() { return GetList<TdxPDFColorSpaces>(rcColorSpace); }
  TdxPDFFonts* GetFonts() { return GetList<TdxPDFFonts>(rcFont); }
  TdxPDFGraphicsStateParametersList* GetGraphicsStateParametersList() {
    return GetList<TdxPDFGraphicsStateParametersList>(rcExtGState);
  }
  TdxPDFPatterns* GetPatterns() { return GetList<TdxPDFPatterns>(rcPattern); }
  TdxPDFShadings* GetShadings() { return GetList<TdxPDFShadings>(rcShading); }
  TdxPDFXObjects* GetXObjects() { return GetList<TdxPDFXObjects>(rcXObject); }

  // Copies the ExtGState, colour space, pattern, shading and XObject lists
  // into the target's (fonts are not copied).
  void FillWidgetAppearanceResources(TdxPDFResources* target);
  // Drops the lists (read again when next asked for) unless someone else
  // holds these resources.
  void Pack();
  // Drops the lists whoever holds the resources.
  void ReleaseLists();

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  template <class T>
  T* GetList(TCategory category) {
    return static_cast<T*>(EnsureList(category));
  }
  TdxPDFNamedObjectList* EnsureList(TCategory category);
  RefPtr<TdxPDFNamedObjectList> CreateList(TCategory category);
  // A look-up in this object's list, then along the parents.
  template <class T>
  T* Find(const std::string& name, T* (TdxPDFResources::*own)(const std::string&));
  TdxPDFCustomColorSpace* OwnColorSpace(const std::string& name);
  TdxPDFCustomFont* OwnFont(const std::string& name);
  TdxPDFGraphicsStateParameters* OwnGraphicsStateParameters(const std::string& name);
  TdxPDFCustomPattern* OwnPattern(const std::string& name);
  TdxPDFCustomShading* OwnShading(const std::string& name);
  TdxPDFXObject* OwnXObject(const std::string& name);

  RefPtr<TdxPDFDictionary> FDictionary;
  std::string FID;
  std::recursive_mutex FLock;
  // Each holds one reference once published.
  std::array<std::atomic<TdxPDFNamedObjectList*>, rcCount> FLists{};
  // The list being read, seen only by the thread that holds the lock.
  std::array<TdxPDFNamedObjectList*, rcCount> FBuilding{};
};

using TdxPDFResourcesPtr = RefPtr<TdxPDFResources>;
