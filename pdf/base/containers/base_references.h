#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "pdf/base/objects/referenced_object.h"

// The object table of a repository: one reference per entry.
class TdxPDFBaseReferences {
 public:
  // std::invalid_argument when the number is present.
  void Add(int32_t number, TdxPDFReferencedObject* object);
  // Adds the object unless the number is present (one look-up); false then.
  bool TryAdd(int32_t number, TdxPDFReferencedObject* object);
  // Room for that many entries: a table read row by row grows once.
  void Reserve(size_t count) { FItems.reserve(count); }
  void Remove(int32_t number);
  // Releases every object; MaxKey keeps its value.
  void Clear() { FItems.clear(); }
  // Releases every object in one pass, each after prepare saw it (which may
  // empty it, so that objects holding each other cannot stay alive). The table
  // is empty from the first call on.
  void ReleaseEach(const std::function<void(TdxPDFReferencedObject*)>& prepare);
  bool ContainsKey(int32_t number) const { return FItems.count(number) != 0; }
  bool TryGetValue(int32_t number, TdxPDFReferencedObject*& object) const;
  TdxPDFReferencedObject* GetItem(int32_t number) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  std::vector<int32_t> Keys() const;
  void TrimExcess() { FItems.rehash(0); }
  int32_t MaxKey() const { return FMaxKey; }

 private:
  std::unordered_map<int32_t, RefPtr<TdxPDFReferencedObject>> FItems;
  int32_t FMaxKey = -1;
};
