#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "pdf/document/objects/pdf_object.h"

// What a deferred entry was made from: the resource category (or the
// subtype key of XObjects), the entry's name, the object number of its value
// (undefined for a direct value) and the raw object it is read from.
struct TdxPDFDeferredObjectInfo {
  std::string Key;
  std::string Name;
  int32_t Number = dxPDFUndefinedNumber;
  RefPtr<TdxPDFBase> RawObject;
};

// Stands for a model object until it is first used: resource lists keep
// these and resolve an entry when it is looked up. The resolved object is
// published with one atomic store once it is complete, so threads that look
// the entry up at the same time all get one finished object.
class TdxPDFDeferredObject : public TdxPDFObject {
 public:
  TdxPDFDeferredObject(TdxPDFObject* parent, TdxPDFDeferredObjectInfo info);
  // A proxy that is resolved already.
  TdxPDFDeferredObject(TdxPDFObject* parent, TdxPDFObject* resolvedObject);
  ~TdxPDFDeferredObject() override;

  const TdxPDFDeferredObjectInfo& Info() const { return FInfo; }
  // Resolves on first use; null when the entry cannot be resolved (tried
  // again next time). Errors of reading pass on as the engine's exception.
  TdxPDFObject* ResolvedObject();
  void SetResolvedObject(TdxPDFObject* object);
  bool IsResolved() const { return FResolvedObject.load(std::memory_order_acquire) != nullptr; }

 private:
  RefPtr<TdxPDFObject> Resolve();

  TdxPDFDeferredObjectInfo FInfo;
  // Holds one reference.
  std::atomic<TdxPDFObject*> FResolvedObject{nullptr};
};
