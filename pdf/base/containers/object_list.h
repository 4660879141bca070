/*
 * Wraps a vector of counted references, so an object stays alive at least as long as it is in the
 * list. Searches go through IndexOf, which compares pointers and finds the first match; Remove and
 * Extract build on it and differ in whether the list's reference is dropped or passed on.
 */
#pragma once

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "pdf/base/objects/referenced_object.h"

// A list that holds a reference on each item; lookups compare identity.
template <class T>
class TdxPDFObjectList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  // A negative index becomes a huge size_t in the cast, so at() throws std::out_of_range for it as
  // for one past the end.
  T* operator[](int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  T* Items(int index) const { return (*this)[index]; }
  void SetItem(int index, RefPtr<T> item) {
    FItems.at(static_cast<size_t>(index)) = std::move(item);
  }

  int Add(RefPtr<T> item) {
    FItems.push_back(std::move(item));
    return Count() - 1;
  }
  void Insert(int index, RefPtr<T> item) {
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count()) throw std::out_of_range("List index out of bounds");
    FItems.insert(FItems.begin() + index, std::move(item));
  }
  void Delete(int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
    FItems.erase(FItems.begin() + index);
  }
  int IndexOf(const T* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == item) return static_cast<int>(i);
    return -1;
  }
  bool Contains(const T* item) const { return IndexOf(item) >= 0; }
  // Removes (and releases) the item; -1 when absent.
  int Remove(const T* item) {
    int index = IndexOf(item);
    // If the list held the last reference, this destroys the object and the caller's pointer must
    // not be used afterwards.
    if (index >= 0) Delete(index);
    return index;
  }
  // Removes the item and hands the list's reference to the caller.
  RefPtr<T> Extract(const T* item) {
    int index = IndexOf(item);
    if (index < 0) return nullptr;
    // The reference is moved out before the erase, so the object survives the removal of its slot.
    RefPtr<T> result = std::move(FItems[static_cast<size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    return result;
  }
  void Clear() { FItems.clear(); }

  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  const std::vector<RefPtr<T>>& Items() const { return FItems; }

 private:
  std::vector<RefPtr<T>> FItems;
};

class TdxPDFBase;
using TdxPDFBaseList = TdxPDFObjectList<TdxPDFBase>;
using TdxPDFReferencedObjects = TdxPDFObjectList<TdxPDFReferencedObject>;
