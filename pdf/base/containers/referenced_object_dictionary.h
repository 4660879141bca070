#pragma once

#include <string>
#include <unordered_map>

#include "pdf/base/objects/referenced_object.h"

// A map whose values are referenced while they are in it.
template <class K, class V>
class TdxPDFCustomReferencedObjectDictionary {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  bool ContainsKey(const K& key) const { return FItems.count(key) != 0; }
  // Adds or replaces; a replaced value is released.
  void Add(const K& key, RefPtr<V> value) { FItems[key] = std::move(value); }
  void AddOrSetValue(const K& key, RefPtr<V> value) { Add(key, std::move(value)); }
  bool TryGetValue(const K& key, V*& value) const {
    auto it = FItems.find(key);
    value = it == FItems.end() ? nullptr : it->second.get();
    return it != FItems.end();
  }
  V* GetValue(const K& key) const {
    auto it = FItems.find(key);
    return it == FItems.end() ? nullptr : it->second.get();
  }
  void Remove(const K& key) { FItems.erase(key); }
  // Removes the entry and hands its reference to the caller.
  RefPtr<V> Extract(const K& key) {
    auto it = FItems.find(key);
    if (it == FItems.end()) return nullptr;
    RefPtr<V> result = std::move(it->second);
    FItems.erase(it);
    return result;
  }
  // Removes every entry holding that very object.
  void ExtractValue(const V* value) {
    for (auto it = FItems.begin(); it != FItems.end();)
      it = it->second.get() == value ? FItems.erase(it) : std::next(it);
  }
  // Removes the first entry holding that very object.
  void DeleteValue(const V* value) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
      if (it->second.get() == value) {
        FItems.erase(it);
        return;
      }
  }
  void Clear() { FItems.clear(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::unordered_map<K, RefPtr<V>> FItems;
};

using TdxPDFStringReferencedObjectDictionary =
    TdxPDFCustomReferencedObjectDictionary<std::string, TdxPDFReferencedObject>;
