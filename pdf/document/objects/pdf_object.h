#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/document/objects/document_change.h"

class TdxPDFDictionary;
class TdxPDFDocumentRepository;
class TdxPDFObject;
class TdxPDFWriterDictionary;
class TdxPDFWriterHelper;

// What the object-class registry knows of a model class: the PDF type name it
// is registered under by default and how to make one with a parent.
struct TdxPDFObjectClass {
  std::string_view TypeName;
  RefPtr<TdxPDFObject> (*Create)(TdxPDFObject* parent);
};

// Base of every object of the document model. Objects are made through
// Create<T>(parent) (never plain new: that skips CreateSubObjects and
// Initialize), read once from a parsed dictionary, and report their changes up
// the parent chain to the repository. The parent is not held: owners outlive
// what they own.
//
// A class that can be made by type name declares
//   static constexpr std::string_view ClassTypeName = "Page";
//   std::string GetTypeName() const override { return std::string(ClassTypeName); }
// and has a constructor taking the parent; PDFObjectClassOf<T>() is its record.
class TdxPDFObject : public TdxPDFBase {
 public:
  static constexpr std::string_view ClassTypeName = {};

  explicit TdxPDFObject(TdxPDFObject* parent) : FParent(parent) {}

  // The object and its sub-objects, its defaults set without change notifications.
  template <class T, class... Args>
  static RefPtr<T> Create(TdxPDFObject* parent, Args&&... args) {
    RefPtr<T> result(new T(parent, std::forward<Args>(args)...));
    static_cast<TdxPDFObject*>(result.get())->AfterConstruction();
    return result;
  }
  // The same with the repository's root object as parent (none without a
  // repository). A template on the repository, which is known only to callers.
  template <class T, class TRepository, class... Args>
  static RefPtr<T> CreateEx(TRepository* repository, Args&&... args) {
    return Create<T>(repository ? repository->Parent() : nullptr, std::forward<Args>(args)...);
  }
  template <class T, class... Args>
  static RefPtr<T> CreateEx(std::nullptr_t, Args&&... args) {
    return Create<T>(nullptr, std::forward<Args>(args)...);
  }

  using TdxPDFBase::Write;

  TdxPDFObject* Parent() const { return FParent; }
  // The repository at the root of the parent chain; null without one.
  virtual TdxPDFDocumentRepository* GetRepository() const;
  // The PDF type name written as /Type; empty for classes without one.
  virtual std::string GetTypeName() const { return std::string(ClassTypeName); }

  // A new writer dictionary filled by Write (colour spaces give an array).
  virtual RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper);
  // Writes /Type; descendants add their entries.
  virtual void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary);

  // Nothing for null; takes the dictionary's number, then DoRead without notifications.
  virtual void Read(TdxPDFDictionary* dictionary);

  // Change notification.
  virtual void Changed(TdxPDFDocumentChanges changes);
  virtual void NotifyInteractiveLayerChanged();
  virtual void NotifyLayoutChanged();
  void NotifyDataChanged();
  virtual void LockChangeNotifications();
  // Unlocks and reports a layout change.
  virtual void UnlockChangeNotificationsAndNotify();
  // Unlocks without reporting anything.
  void UnlockChangeNotifications();
  bool IsChangeNotificationLocked() const { return FLockCount > 0; }
  void RunWithoutNotifications(const std::function<void()>& proc);
  // Inside the document's update when there is a repository, else with this
  // object's notifications locked and one layout change at the end.
  void BatchUpdate(const std::function<void()>& proc);

  // The value under the key; when it carries an object number, the repository's
  // object of that number instead. False when there is nothing.
  bool TryGetReferencedObject(std::string_view key, const TdxPDFDictionary* dictionary,
                              TdxPDFBase*& object) const;
  // For classes that must be written through another overload of Write.
  [[noreturn]] void RaiseWriteNotSupported() const;

 protected:
  virtual void CreateSubObjects() {}
  virtual void Initialize() {}
  virtual void DoRead(TdxPDFDictionary*) {}

  // Moves the object under another parent; refused (false) when the new parent
  // is this object or lies below it, so parent chains never loop.
  bool SetParent(TdxPDFObject* parent);

  // What the root of the parent chain does for its objects: the repository's
  // root object runs a batch as the document's update and finds objects by
  // number. False at a root without a repository.
  virtual bool RunBatch(const std::function<void()>& proc);
  virtual bool FindRepositoryObject(int32_t number, TdxPDFBase*& object) const;

 private:
  void AfterConstruction();

  int32_t FLockCount = 0;
  TdxPDFObject* FParent;
};

using TdxPDFObjectPtr = RefPtr<TdxPDFObject>;

// The registry record of a model class.
template <class T>
const TdxPDFObjectClass* PDFObjectClassOf() {
  static const TdxPDFObjectClass record{
      T::ClassTypeName,
      [](TdxPDFObject* parent) -> RefPtr<TdxPDFObject> { return TdxPDFObject::Create<T>(parent); }};
  return &record;
}

// Any value written as an indirect object: its writer object is the value itself.
class TdxPDFWriterDataObject : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  TdxPDFBase* Data() const { return FData.get(); }
  void SetData(RefPtr<TdxPDFBase> data) { FData = std::move(data); }
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 private:
  RefPtr<TdxPDFBase> FData;
};
