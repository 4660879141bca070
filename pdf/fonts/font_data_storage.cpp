/*
 * Caches font registrations in a list ordered by last use, with a map from each unique name to its
 * place in that list, both guarded by FLock. Add finds or makes the entry and returns a lease,
 * which is a second reference to it, so the reference count alone tells held entries from idle
 * ones. Eviction, Delete and Clear give up just the queue's reference; an entry still leased lives
 * until its last lease goes.
 */
#include "pdf/fonts/font_data_storage.h"

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/font_limits.h"

struct TdxPDFFontDataStorage::TEntry {
  std::string Key;
  TdxPDFFontRegistrationData Data;
  std::unique_ptr<TdxPDFFontCustomRegistrator> Registrator;
};

const TdxPDFFontRegistrationData* TdxPDFFontDataStorage::TLease::Data() const {
  return FEntry ? &FEntry->Data : nullptr;
}

std::shared_ptr<const TdxFTFace> TdxPDFFontDataStorage::TLease::Face() const {
  return FEntry ? FEntry->Data.Face : nullptr;
}

TdxPDFFontDataStorage::TdxPDFFontDataStorage(TdxPDFFontCustomRegistrator::TFolderName folderName)
    : FFolderName(std::move(folderName)) {}

TdxPDFFontDataStorage::~TdxPDFFontDataStorage() {
  Clear();
}

TdxPDFFontDataStorage::TLease TdxPDFFontDataStorage::Add(const TdxPDFCustomFont& font) {
  std::lock_guard lock(FLock);
  const std::string& key = font.UniqueName();
  if (auto it = FEntries.find(key); it != FEntries.end()) {
    // The newest use goes last.
    FQueue.splice(FQueue.end(), FQueue, it->second);
    // Taken before EvictIdle so that the count is already 2 and this entry cannot be evicted by
    // its own call.
    TLease lease(*it->second);
    EvictIdle();
    return lease;
  }
  auto entry = std::make_shared<TEntry>();
  entry->Key = key;
  if (!TdxPDFUtils::RunOptional([&] {
        entry->Registrator = TdxPDFFontCustomRegistrator::CreateRegistrator(font, FFolderName);
        entry->Data = entry->Registrator->Register();
        if (!entry->Data.Registrator) entry->Registrator.reset();
      })) {
    entry->Registrator.reset();
    entry->Data = TdxPDFFontRegistrationData();
    entry->Data.Name = font.Name();
    entry->Data.Weight = font.Weight();
    entry->Data.Italic = font.Italic();
    entry->Data.PitchAndFamily = font.PitchAndFamily();
  }
  FQueue.push_back(entry);
  // List iterators survive splicing and the erasure of other elements, so the map can keep them.
  FEntries[key] = std::prev(FQueue.end());
  TLease lease(std::move(entry));
  EvictIdle();
  return lease;
}

// Runs with FLock held by Add; taking it here would lock a non-recursive mutex twice.
void TdxPDFFontDataStorage::EvictIdle() {
  if (FQueue.size() <= TdxPDFFontLimits::MaxIdleFontRegistrations) return;
  // Counted from the oldest: registrations held by a run (a lease besides
  // the queue's reference) stay whatever their age.
  size_t idle = 0;
  for (const auto& entry : FQueue)
    if (entry.use_count() == 1) ++idle;
  for (auto it = FQueue.begin();
       it != FQueue.end() && idle > TdxPDFFontLimits::MaxIdleFontRegistrations;) {
    if (it->use_count() != 1) {
      ++it;
      continue;
    }
    // The key lives in the entry, which the queue's erase may destroy, so the map goes first.
    FEntries.erase((*it)->Key);
    it = FQueue.erase(it);
    --idle;
  }
}

void TdxPDFFontDataStorage::Delete(const TdxPDFCustomFont& font) {
  // Declared before the lock and so destroyed after it: the last reference is dropped with FLock
  // released.
  std::shared_ptr<TEntry> entry;
  std::lock_guard lock(FLock);
  auto it = FEntries.find(font.UniqueName());
  if (it == FEntries.end()) return;
  entry = std::move(*it->second);
  FQueue.erase(it->second);
  FEntries.erase(it);
}

void TdxPDFFontDataStorage::Clear() {
  std::list<std::shared_ptr<TEntry>> entries;
  {
    std::lock_guard lock(FLock);
    entries.swap(FQueue);
    FEntries.clear();
  }
}

size_t TdxPDFFontDataStorage::Count() const {
  std::lock_guard lock(FLock);
  return FQueue.size();
}
