/*
 * Keeps name-to-form pairs in a vector that is searched from the front, so insertion order is kept
 * and a lookup costs linear time. Names stay unique because Add refuses a repeat, but one form may
 * stand under several names. A search by name therefore meets one pair at most, while a search by
 * form can meet several.
 */
#include "pdf/document/resources/string_form_dictionary.h"

#include <algorithm>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/resources/xobject.h"

void TdxPDFStringFormDictionary::Add(const std::string& name, RefPtr<TdxPDFXForm> form) {
  if (std::any_of(FEntries.begin(), FEntries.end(),
                  [&](const TEntry& entry) { return entry.first == name; }))
    throw EdxPDFException("Duplicate appearance state name: " + name);
  // Reached only for a new name, so a refused one leaves the entries as they were.
  FEntries.emplace_back(name, std::move(form));
}

TdxPDFXForm* TdxPDFStringFormDictionary::Find(std::string_view name) const {
  for (const TEntry& entry : FEntries)
    if (entry.first == name) return entry.second.get();
  return nullptr;
}

std::vector<std::string> TdxPDFStringFormDictionary::Names() const {
  std::vector<std::string> names;
  for (const TEntry& entry : FEntries) names.push_back(entry.first);
  return names;
}

RefPtr<TdxPDFXForm> TdxPDFStringFormDictionary::Extract(std::string_view name) {
  auto found = std::find_if(FEntries.begin(), FEntries.end(),
                            [&](const TEntry& entry) { return entry.first == name; });
  if (found == FEntries.end()) return nullptr;
  // Moved out before the erase, which destroys the pair and invalidates the iterator.
  RefPtr<TdxPDFXForm> form = std::move(found->second);
  FEntries.erase(found);
  return form;
}

std::vector<TdxPDFStringFormDictionary::TEntry> TdxPDFStringFormDictionary::Extract(
    const TdxPDFXForm* form) {
  std::vector<TEntry> extracted;
  for (auto it = FEntries.begin(); it != FEntries.end();) {
    if (it->second.get() == form) {
      extracted.push_back(std::move(*it));
      // erase gives the position after the removed pair, so the loop must not advance here; of two
      // neighbouring matches the second would be skipped.
      it = FEntries.erase(it);
    } else {
      ++it;
    }
  }
  return extracted;
}

bool TdxPDFStringFormDictionary::Delete(const TdxPDFXForm* form) {
  auto found = std::find_if(FEntries.begin(), FEntries.end(),
                            [&](const TEntry& entry) { return entry.second.get() == form; });
  if (found == FEntries.end()) return false;
  FEntries.erase(found);
  return true;
}
