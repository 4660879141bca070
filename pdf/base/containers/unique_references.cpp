/*
 * Maintains three views of the same registered objects: by key, by number, and as a list for
 * identity checks. The key decides whether Add takes an object in, and Remove starts from the key
 * and clears the other views by pointer. A change to one view has to be carried to the others.
 */
#include "pdf/base/containers/unique_references.h"

#include <algorithm>
#include <iterator>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/utils/pdf_utils.h"

void TdxPDFUniqueReferences::Add(const std::string& key, int32_t number, TdxPDFBase* object) {
  std::lock_guard lock(FLock);
  // The first object under a key stays; a repeated key changes none of the views.
  if (FDictionary.count(key)) return;
  FDictionary.emplace(key, object);
  // An object without a valid number is found by key only. A number already in use passes to the
  // newer object.
  if (TdxPDFUtils::IsIntegerValid(number)) FNumbers[number] = object;
  FReferences.push_back(object);
}

void TdxPDFUniqueReferences::Remove(const std::string& key) {
  auto it = FDictionary.find(key);
  if (it == FDictionary.end()) return;
  TdxPDFBase* object = it->second;
  // The object may have been registered under another number than its own;
  // no entry may outlive it.
  for (auto entry = FNumbers.begin(); entry != FNumbers.end();)
    entry = entry->second == object ? FNumbers.erase(entry) : std::next(entry);
  FDictionary.erase(it);
  // Takes out one occurrence, matching the one Add appended for this key; an object registered
  // under two keys remains in the list until both are removed.
  auto item = std::find(FReferences.begin(), FReferences.end(), object);
  if (item != FReferences.end()) FReferences.erase(item);
}

void TdxPDFUniqueReferences::Clear() {
  FDictionary.clear();
  FNumbers.clear();
  FReferences.clear();
}

bool TdxPDFUniqueReferences::ContainsKey(const std::string& key, int32_t number) const {
  return FDictionary.count(key) != 0 || FNumbers.count(number) != 0;
}

bool TdxPDFUniqueReferences::ContainsValue(const TdxPDFBase* object) const {
  return std::find(FReferences.begin(), FReferences.end(), object) != FReferences.end();
}

bool TdxPDFUniqueReferences::TryGetValue(int32_t number, TdxPDFBase*& object) const {
  auto it = FNumbers.find(number);
  object = it == FNumbers.end() ? nullptr : it->second;
  return it != FNumbers.end();
}

bool TdxPDFUniqueReferences::TryGetValue(const std::string& key, TdxPDFBase*& object) const {
  auto it = FDictionary.find(key);
  object = it == FDictionary.end() ? nullptr : it->second;
  return it != FDictionary.end();
}
