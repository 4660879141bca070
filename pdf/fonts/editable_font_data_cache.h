#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "pdf/fonts/editable_font_data.h"
#include "pdf/fonts/font_data_facade.h"

class TdxFontFamilyInfos;

// The editable fonts of one document, at most one per system family and
// style, kept until cleared. All access runs under the cache's lock.
class TdxPDFEditableFontDataCache {
 public:
  // Entries are keyed by the family and style themselves: the hash only
  // picks the bucket, so families whose hashes are equal (two non-Latin
  // names of one length once were) keep entries of their own.
  struct TCacheKey {
    std::string FontFamily;
    TdxPDFFontStyles Style = 0;
    // Jenkins' hash of the family's UTF-8 bytes, then of the style byte.
    uint32_t GetHash() const;
    bool operator==(const TCacheKey& other) const = default;
  };
  struct TCacheKeyHash {
    size_t operator()(const TCacheKey& key) const { return key.GetHash(); }
  };

  // The infos are not owned and must outlive the cache.
  explicit TdxPDFEditableFontDataCache(const TdxFontFamilyInfos& fontFamilyInfos);
  virtual ~TdxPDFEditableFontDataCache();
  TdxPDFEditableFontDataCache(const TdxPDFEditableFontDataCache&) = delete;
  TdxPDFEditableFontDataCache& operator=(const TdxPDFEditableFontDataCache&) = delete;

  // Frees every font data; pointers handed out before are invalid afterwards.
  void Clear();
  // UpdateFont of every font data.
  void UpdateFonts();
  size_t Count() const;

 protected:
  const TdxFontFamilyInfos& FFontFamilyInfos;
  mutable std::mutex FLock;
  std::unordered_map<TCacheKey, std::unique_ptr<TdxPDFEditableFontData>, TCacheKeyHash> FFontCache;
};

// Captures installed fonts: the file of the face of a family and style,
// read through fontconfig.
class TdxPDFGDIEditableFontDataCache : public TdxPDFEditableFontDataCache {
 public:
  using TdxPDFEditableFontDataCache::TdxPDFEditableFontDataCache;

  // GetFontData for a family the system has: one of the installed families,
  // or a family fontconfig gives a metric-compatible installed one for
  // (Times New Roman: Liberation Serif). Null for any other name.
  virtual TdxPDFEditableFontData* SearchFontData(const std::string& family, TdxPDFFontStyles style);
  // The font data of the family and style, made on first request; null when
  // the family is not installed or the system gives no file for it. The
  // cache keeps ownership. Errors reading the file pass on; nothing is stored.
  TdxPDFEditableFontData* GetFontData(const std::string& family, TdxPDFFontStyles style,
                                      bool isInstalled);

 protected:
  // The font data over the installed face's file; null when there is none.
  virtual std::unique_ptr<TdxPDFEditableFontData> CreateFontData(const std::string& family,
                                                                 TdxPDFFontStyles style);
};
