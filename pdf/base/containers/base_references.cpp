#include "pdf/base/containers/base_references.h"

#include <stdexcept>

void TdxPDFBaseReferences::Add(int32_t number, TdxPDFReferencedObject* object) {
  if (!FItems.emplace(number, RefPtr<TdxPDFReferencedObject>(object)).second)
    throw std::invalid_argument("Duplicates not allowed");
  if (number > FMaxKey) FMaxKey = number;
}

bool TdxPDFBaseReferences::TryAdd(int32_t number, TdxPDFReferencedObject* object) {
  auto [entry, added] = FItems.try_emplace(number);
  if (!added) return false;
  entry->second.reset(object);
  if (number > FMaxKey) FMaxKey = number;
  return true;
}

void TdxPDFBaseReferences::ReleaseEach(
    const std::function<void(TdxPDFReferencedObject*)>& prepare) {
  // Taken out first: an object's destructor that looks the table up finds it empty.
  std::unordered_map<int32_t, RefPtr<TdxPDFReferencedObject>> items;
  items.swap(FItems);
  for (auto& entry : items) {
    prepare(entry.second.get());
    entry.second = nullptr;
  }
}

void TdxPDFBaseReferences::Remove(int32_t number) {
  FItems.erase(number);
}

bool TdxPDFBaseReferences::TryGetValue(int32_t number, TdxPDFReferencedObject*& object) const {
  object = GetItem(number);
  return object != nullptr || ContainsKey(number);
}

TdxPDFReferencedObject* TdxPDFBaseReferences::GetItem(int32_t number) const {
  auto it = FItems.find(number);
  return it == FItems.end() ? nullptr : it->second.get();
}

std::vector<int32_t> TdxPDFBaseReferences::Keys() const {
  std::vector<int32_t> keys;
  keys.reserve(FItems.size());
  for (const auto& entry : FItems) keys.push_back(entry.first);
  return keys;
}
