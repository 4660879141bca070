#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// Base of the engine's shared objects. Holders take a reference with
// Reference and give it back with Release; RefPtr does both, so no code
// outside it calls Release by hand.
class TdxPDFReferencedObject {
 public:
  TdxPDFReferencedObject() = default;
  TdxPDFReferencedObject(const TdxPDFReferencedObject&) = delete;
  TdxPDFReferencedObject& operator=(const TdxPDFReferencedObject&) = delete;
  virtual ~TdxPDFReferencedObject() = default;

  void Reference() const noexcept { FReferenceCount.fetch_add(1, std::memory_order_relaxed); }
  // Destroys the object when the count was 1 or less before the decrement.
  void Release() const noexcept {
    if (FReferenceCount.fetch_sub(1, std::memory_order_acq_rel) <= 1) delete this;
  }
  int32_t GetReferenceCount() const noexcept {
    return FReferenceCount.load(std::memory_order_acquire);
  }

 private:
  mutable std::atomic<int32_t> FReferenceCount{0};
};

// The one intrusive smart pointer of the engine's shared objects.
template <class T>
class RefPtr {
 public:
  RefPtr() noexcept = default;
  RefPtr(std::nullptr_t) noexcept {}
  // Takes a reference on a raw object (new or already held elsewhere).
  RefPtr(T* object) noexcept : FObject(object) {
    if (FObject) FObject->Reference();
  }
  RefPtr(const RefPtr& other) noexcept : RefPtr(other.FObject) {}
  RefPtr(RefPtr&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  // Only towards a base class: a downcast must be explicit and checked.
  template <class U>
  requires std::is_convertible_v<U*, T*> RefPtr(const RefPtr<U>& other)
  noexcept : RefPtr(static_cast<T*>(other.get())) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> RefPtr(RefPtr<U>&& other)
  noexcept : FObject(other.detach()) {}
  ~RefPtr() {
    if (FObject) FObject->Release();
  }

  RefPtr& operator=(const RefPtr& other) noexcept {
    reset(other.FObject);
    return *this;
  }
  RefPtr& operator=(RefPtr&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(FObject, std::exchange(other.FObject, nullptr));
      if (old) old->Release();
    }
    return *this;
  }
  RefPtr& operator=(T* object) noexcept {
    reset(object);
    return *this;
  }

  void reset(T* object = nullptr) noexcept {
    if (object == FObject) return;
    if (object) object->Reference();
    T* old = std::exchange(FObject, object);
    if (old) old->Release();
  }
  // Gives up the pointer without releasing it: the caller owns that reference.
  T* detach() noexcept { return std::exchange(FObject, nullptr); }

  T* get() const noexcept { return FObject; }
  T* operator->() const noexcept { return FObject; }
  T& operator*() const noexcept { return *FObject; }
  explicit operator bool() const noexcept { return FObject != nullptr; }
  bool operator==(const RefPtr& other) const noexcept { return FObject == other.FObject; }
  bool operator==(const T* other) const noexcept { return FObject == other; }
  bool operator==(std::nullptr_t) const noexcept { return FObject == nullptr; }

 private:
  T* FObject = nullptr;
};

template <class T, class... Args>
RefPtr<T> MakeRef(Args&&... args) {
  return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// Sets the field to the object; false when it already held that very object.
template <class T, class U>
bool ReplaceReferencedObject(RefPtr<T>& field, U* object) {
  if (field.get() == object) return false;
  field.reset(object);
  return true;
}
