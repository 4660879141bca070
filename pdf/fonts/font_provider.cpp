/*
 * Finds the fonts for generated text by family name and style. A set-font command is turned into a
 * TFontInfo, which is looked up in the cache of editable fonts, then under a related family, and
 * for a given text also under a family that covers its characters. The cache is shared by these
 * lookups and made by the first of them unless one was passed in.
 */
#include "pdf/fonts/font_provider.h"

#include "pdf/document/resources/font_base.h"
#include "pdf/fonts/font_substitution_helper.h"
#include "platform/installed_font_file.h"

namespace {

constexpr const char* kDefaultFamily = "Times New Roman";

// The family searched when the named one has no editable font.
std::string FallbackFamily(const std::string& name, int32_t pitchAndFamily) {
  // The name is tested before the pitch, so a Courier name with a pitch value of 16 still gives
  // Courier. The pitch value must match as a whole: 16 gives Times New Roman, but 18 falls through
  // to Arial.
  if (name.find("Times New Roman") != std::string::npos) return "TimesNewRoman";
  if (name.find("TimesNewRoman") != std::string::npos) return "TimesNewRoman";
  if (name.find("Courier") != std::string::npos) return "Courier";
  if (name.find("Arial") != std::string::npos) return "Arial";
  if (pitchAndFamily == 16) return "Times New Roman";
  if (pitchAndFamily == 1) return "Courier New";
  return "Arial";
}

}  // namespace

TdxPDFFontProvider::TdxPDFFontProvider(TFolderName folderName,
                                       const TdxPDFGDIFontSubstitutionHelper* helper,
                                       std::unique_ptr<TdxPDFGDIEditableFontDataCache> cache)
    : FFolderName(std::move(folderName)), FHelper(helper), FCache(std::move(cache)) {}

TdxPDFFontProvider::~TdxPDFFontProvider() = default;

const TdxFontFamilyInfos& TdxPDFFontProvider::FontFamilyInfos() const {
  return (FHelper ? *FHelper : TdxPDFGDIFontSubstitutionHelper::Instance()).FontFamilyInfos();
}

TdxPDFGDIEditableFontDataCache& TdxPDFFontProvider::Cache() {
  // Made on first use: most documents generate no text, and listing the
  // installed families costs time.
  std::lock_guard lock(FCacheLock);
  if (!FCache) FCache = std::make_unique<TdxPDFGDIEditableFontDataCache>(FontFamilyInfos());
  return *FCache;
}

void TdxPDFFontProvider::Clear() {
  std::lock_guard lock(FCacheLock);
  // Empties the cache but keeps the object, so a reference returned by Cache stays valid; font
  // pointers handed out before must not be used afterwards.
  if (FCache) FCache->Clear();
}

TdxPDFFontRegistrationData TdxPDFFontProvider::CreateSubstituteFontData(
    const TdxPDFCustomFont& font) const {
  // The registrator is only asked for its substitute and dies on return; Register is not called,
  // so no face is registered.
  std::unique_ptr<TdxPDFFontCustomRegistrator> registrator =
      TdxPDFFontCustomRegistrator::CreateRegistrator(font, FFolderName);
  return registrator->CreateSubstituteFontData();
}

TdxPDFEditableFontData* TdxPDFFontProvider::SearchFontData(const std::string& family,
                                                           TdxPDFFontStyles style) {
  // Other style bits are dropped, so styles that differ only in those lead to the same lookup.
  return Cache().SearchFontData(family, style & (pfsBold | pfsItalic));
}

TdxPDFFontProvider::TFontInfo TdxPDFFontProvider::GetFontInfo(
    const IdxPDFFontSelection* command) const {
  TFontInfo info;
  if (command && command->Font()) {
    TdxPDFFontRegistrationData data = CreateSubstituteFontData(*command->Font());
    info.FamilyName = data.Name;
    info.PitchAndFamily = data.PitchAndFamily;
    // The limit is exclusive: 400 is regular, 500 already counts as bold.
    if (data.Weight > 400) info.Style |= pfsBold;
    if (data.Italic) info.Style |= pfsItalic;
  } else if (command) {
    info.FamilyName = command->FontName();
  }
  if (info.FamilyName.empty()) {
    info.FamilyName = kDefaultFamily;
    info.IsDefault = true;
  }
  return info;
}

TdxPDFEditableFontData* TdxPDFFontProvider::GetFontData(const IdxPDFFontSelection* command) {
  if (!command) return SearchFontData(kDefaultFamily, 0);
  TFontInfo info = GetFontInfo(command);
  // A miss on the default family is final: the related families are tried only for a name that
  // came from the command.
  if (TdxPDFEditableFontData* data = SearchFontData(info.FamilyName, info.Style);
      data || info.IsDefault)
    return data;
  return SearchFontData(FallbackFamily(info.FamilyName, info.PitchAndFamily), info.Style);
}

TdxPDFEditableFontData* TdxPDFFontProvider::GetFontData(const IdxPDFFontSelection* command,
                                                        const std::u16string& text) {
  TdxPDFEditableFontData* data = GetFontData(command);
  if (!data) return nullptr;
  const std::u32string missing = data->GetMissingCharacters(text);
  if (missing.empty()) return data;
  // The style comes from the font that was found, not from the command, so a covering family is
  // searched to match what would be drawn otherwise.
  const TdxPDFFontStyles style = data->FontDataFacade().FontStyle();
  const std::string family = InstalledFonts::FindFamilyForCharacters(
      missing, (style & pfsBold) != 0, (style & pfsItalic) != 0);
  TdxPDFEditableFontData* covering = family.empty() ? nullptr : SearchFontData(family, style);
  // The suggested family is checked against the whole text, because its editable font may still
  // lack characters; the first font is then kept, gaps included.
  return covering && covering->GetMissingCharacters(text).empty() ? covering : data;
}
