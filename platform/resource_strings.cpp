/*
 * Keeps built-in texts, the identifiers each product added and the overrides in three maps under
 * one lock. Registration fills the first two together, so that removal can undo exactly what a
 * product added. Overrides live apart from both: they outlast Unregister and may name an
 * identifier nobody registered.
 */
#include "platform/resource_strings.h"

TdxResourceStringsRepository& TdxResourceStringsRepository::Instance() {
  static TdxResourceStringsRepository instance;
  return instance;
}

void TdxResourceStringsRepository::Register(const std::string& product, const TTexts& texts) {
  std::lock_guard lock(FLock);
  // Creates the entry even for an empty table, so IsRegistered then answers true.
  auto& ids = FProducts[product];
  for (const auto& [id, text] : texts)
    if (FTexts.emplace(id, TText{product, text}).second) ids.push_back(id);
}

void TdxResourceStringsRepository::Unregister(const std::string& product) {
  std::lock_guard lock(FLock);
  auto it = FProducts.find(product);
  if (it == FProducts.end()) return;
  for (const auto& id : it->second) FTexts.erase(id);
  FProducts.erase(it);
}

bool TdxResourceStringsRepository::IsRegistered(const std::string& product) const {
  std::lock_guard lock(FLock);
  return FProducts.count(product) != 0;
}

// Returns a copy, which stays valid when another thread changes the maps after the lock is
// released.
std::string TdxResourceStringsRepository::GetText(const std::string& id) const {
  std::lock_guard lock(FLock);
  if (auto it = FOverrides.find(id); it != FOverrides.end()) return it->second;
  if (auto it = FTexts.find(id); it != FTexts.end()) return it->second.Text;
  return id;
}

void TdxResourceStringsRepository::SetOverride(const std::string& id, const std::string& text) {
  std::lock_guard lock(FLock);
  FOverrides[id] = text;
}

void TdxResourceStringsRepository::ClearOverrides() {
  std::lock_guard lock(FLock);
  FOverrides.clear();
}
