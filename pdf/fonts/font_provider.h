#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "pdf/fonts/editable_font_data_cache.h"
#include "pdf/fonts/font_registrator.h"
#include "pdf/fonts/font_selection.h"

class TdxPDFCustomFont;
class TdxPDFGDIFontSubstitutionHelper;

// A document's answers to the font questions of the text it generates: the
// installed font that stands in for a PDF font, and the editable fonts (one
// per installed family and style) that generated appearances draw with.
class TdxPDFFontProvider {
 public:
  using TFolderName = TdxPDFFontCustomRegistrator::TFolderName;

  // The family, style and pitch the text of a set-font command is drawn in.
  struct TFontInfo {
    std::string FamilyName;
    // No name was found: the default family stands in.
    bool IsDefault = false;
    int32_t PitchAndFamily = 0;
    TdxPDFFontStyles Style = 0;
  };

  // helper: the substitution helper (the process-wide one when null);
  // cache: the editable-font cache (one over the helper's families, made on
  // first use, when null). The folder is the document's private one.
  explicit TdxPDFFontProvider(TFolderName folderName,
                              const TdxPDFGDIFontSubstitutionHelper* helper = nullptr,
                              std::unique_ptr<TdxPDFGDIEditableFontDataCache> cache = nullptr);
  ~TdxPDFFontProvider();
  TdxPDFFontProvider(const TdxPDFFontProvider&) = delete;
  TdxPDFFontProvider& operator=(const TdxPDFFontProvider&) = delete;

  const TdxFontFamilyInfos& FontFamilyInfos() const;
  // Frees the editable fonts (the repository is cleared).
  void Clear();

  // The installed font a font is drawn with when its program is not used.
  TdxPDFFontRegistrationData CreateSubstituteFontData(const TdxPDFCustomFont& font) const;
  // The editable font of an installed family; null when there is none.
  TdxPDFEditableFontData* SearchFontData(const std::string& family, TdxPDFFontStyles style);
  // The editable font for a field's set-font command (null for none), with
  // fallbacks to related families; null when none is installed.
  TdxPDFEditableFontData* GetFontData(const IdxPDFFontSelection* command);
  // The same for a text to show: when that font lacks characters of the
  // text, an installed family (fontconfig's choice) that has them all, in
  // the same style; the first font when none has them.
  TdxPDFEditableFontData* GetFontData(const IdxPDFFontSelection* command,
                                      const std::u16string& text);
  TFontInfo GetFontInfo(const IdxPDFFontSelection* command) const;

 private:
  TdxPDFGDIEditableFontDataCache& Cache();

  TFolderName FFolderName;
  const TdxPDFGDIFontSubstitutionHelper* FHelper;
  // Guards the making of the cache, which is never replaced once made.
  std::mutex FCacheLock;
  std::unique_ptr<TdxPDFGDIEditableFontDataCache> FCache;
};
