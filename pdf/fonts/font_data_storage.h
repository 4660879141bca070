#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "pdf/fonts/font_registrator.h"

class TdxPDFCustomFont;

// A document's registrations of its fonts with the glyph layer, made on
// first use under the storage's lock. A registration is held while a run
// draws with it (its lease) and is dropped least recently used first, only
// when no run holds it, once more than a few are idle.
class TdxPDFFontDataStorage {
  struct TEntry;

 public:
  // Holds a registration (and so its registered face and files) in use.
  class TLease {
   public:
    TLease() = default;
    const TdxPDFFontRegistrationData* Data() const;
    // The registered face; null for substitute data or an empty lease.
    std::shared_ptr<const TdxFTFace> Face() const;
    explicit operator bool() const { return FEntry != nullptr; }

   private:
    friend class TdxPDFFontDataStorage;
    explicit TLease(std::shared_ptr<TEntry> entry) : FEntry(std::move(entry)) {}
    std::shared_ptr<TEntry> FEntry;
  };

  // folderName: the document's private folder for Type 1 files, asked for
  // only when a Type 1 program is registered.
  explicit TdxPDFFontDataStorage(TdxPDFFontCustomRegistrator::TFolderName folderName);
  ~TdxPDFFontDataStorage();
  TdxPDFFontDataStorage(const TdxPDFFontDataStorage&) = delete;
  TdxPDFFontDataStorage& operator=(const TdxPDFFontDataStorage&) = delete;

  // The font's registration, made on first use. A font whose registration
  // fails (its folder cannot be made, its files not written) gets substitute
  // data; the failure is remembered and not tried again.
  TLease Add(const TdxPDFCustomFont& font);
  // Unregisters the font; a run still holding it keeps it until it lets go.
  void Delete(const TdxPDFCustomFont& font);
  // Unregisters everything (document close).
  void Clear();
  size_t Count() const;

 private:
  void EvictIdle();

  TdxPDFFontCustomRegistrator::TFolderName FFolderName;
  mutable std::mutex FLock;
  // By the font's unique name; the list is in order of last use, newest last.
  std::list<std::shared_ptr<TEntry>> FQueue;
  std::unordered_map<std::string, std::list<std::shared_ptr<TEntry>>::iterator> FEntries;
};
