/*
 * Finds or makes the font data of a system family and style, and keeps it for later requests. A
 * search checks the name, then the cache, then whether the system has the family; a miss reads the
 * font file and stores the result. The map is touched under FLock, a mutex one thread cannot lock
 * twice, so a method holding it must not call another that takes it.
 */
#include "pdf/fonts/editable_font_data_cache.h"

#include "fontfile/sfnt/font_file.h"
#include "pdf/base/crypto/lookup3.h"
#include "pdf/fonts/font_limits.h"
#include "pdf/fonts/font_substitution_helper.h"
#include "platform/installed_font_file.h"

uint32_t TdxPDFEditableFontDataCache::TCacheKey::GetHash() const {
  uint32_t hash = HashBytesJenkins(FontFamily.data(), FontFamily.size(), 0);
  // The family's hash seeds the style's, so both choose the bucket. One byte is read because
  // TdxPDFFontStyles is a uint8_t; a wider type needs its own size here.
  return HashBytesJenkins(&Style, 1, hash);
}

TdxPDFEditableFontDataCache::TdxPDFEditableFontDataCache(const TdxFontFamilyInfos& fontFamilyInfos)
    : FFontFamilyInfos(fontFamilyInfos) {}

TdxPDFEditableFontDataCache::~TdxPDFEditableFontDataCache() = default;

void TdxPDFEditableFontDataCache::Clear() {
  std::lock_guard lock(FLock);
  FFontCache.clear();
}

void TdxPDFEditableFontDataCache::UpdateFonts() {
  std::lock_guard lock(FLock);
  // UpdateFont runs with the lock held, so it must not come back into this cache.
  for (auto& entry : FFontCache) entry.second->UpdateFont();
}

size_t TdxPDFEditableFontDataCache::Count() const {
  std::lock_guard lock(FLock);
  return FFontCache.size();
}

TdxPDFEditableFontData* TdxPDFGDIEditableFontDataCache::SearchFontData(const std::string& family,
                                                                       TdxPDFFontStyles style) {
  // A name from a file is data only, and a short one.
  if (family.empty() || family.size() > TdxPDFFontLimits::MaxSystemFontFamilyNameLength)
    return nullptr;
  // Every field drawn asks again: a face made already needs no new question to fontconfig.
  {
    // The block ends before GetFontData locks again. Another thread may add the key in between,
    // which is why GetFontData repeats the lookup.
    std::lock_guard lock(FLock);
    if (auto it = FFontCache.find(TCacheKey{family, style}); it != FFontCache.end())
      return it->second.get();
  }
  bool installed =
      FFontFamilyInfos.Contains(family) || !InstalledFonts::ResolveFamily(family).empty();
  return GetFontData(family, style, installed);
}

TdxPDFEditableFontData* TdxPDFGDIEditableFontDataCache::GetFontData(const std::string& family,
                                                                    TdxPDFFontStyles style,
                                                                    bool isInstalled) {
  if (!isInstalled) return nullptr;
  TCacheKey key{family, style};
  std::lock_guard lock(FLock);
  if (auto it = FFontCache.find(key); it != FFontCache.end()) return it->second.get();
  // The file is read under the lock: other callers wait, but no key is made twice.
  std::unique_ptr<TdxPDFEditableFontData> data = CreateFontData(family, style);
  // A failure is not remembered, so the next request tries the file again.
  if (!data) return nullptr;
  return FFontCache.emplace(std::move(key), std::move(data)).first->second.get();
}

std::unique_ptr<TdxPDFEditableFontData> TdxPDFGDIEditableFontDataCache::CreateFontData(
    const std::string& family, TdxPDFFontStyles style) {
  const bool bold = (style & pfsBold) != 0, italic = (style & pfsItalic) != 0;
  std::optional<TInstalledFontFile> face = InstalledFonts::FindFontFile(family, bold, italic);
  if (!face) return nullptr;
  TBytes data = InstalledFonts::ReadFontFile(*face, TdxPDFFontLimits::MaxSystemFontFileSize);
  if (data.empty()) return nullptr;
  auto fontFile = std::make_unique<TdxFontFile>(data);
  // The family has no bold face when the closest one to bold is not bold.
  const bool emulateBold = bold && !face->Bold;
  // The data carries the face's own family name, while the cache key keeps the name asked for.
  return TdxPDFEditableFontData::Create(face->FamilyName, emulateBold, std::move(fontFile), style);
}
