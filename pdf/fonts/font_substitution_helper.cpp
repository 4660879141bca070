/*
 * Finds the installed family, weight and italic that stand in for a PDF font, judging by its names
 * and its descriptor's flags and weight. A name is split into a family key and a style string by
 * taking out style words. Installed names and queried names go through the same split, so both
 * meet in one map. That table is filled from the installed names first and the aliases after them,
 * and is only read from then on. A query looks up the key, tries for a face with a style of its
 * own, and then settles weight and italic.
 */
#include "pdf/fonts/font_substitution_helper.h"

#include <algorithm>
#include <cctype>

#include "pdf/document/resources/font_base.h"
#include "platform/installed_fonts.h"

namespace {

// Order matters, because each token is removed before the next is sought: "semibold" stands before
// "bold" and "italic" before "it", or the shorter token would leave "semi" or "alic" behind in the
// family name. "demibold" needs no entry, as "demi" and "bold" take it out between them.
const std::vector<std::string> kStylePattern = {
    "semibold", "semilight", "demi", "light", "black", "bold", "italic",
    "oblique",  "md",        "sb",   "bd",    "it",    "scn",  "mt"};
// Words that can select a separate face of a family. "bold" and "oblique" are not among them, so
// they act only through weight and italic.
const std::vector<std::string> kAdditionalStylePattern = {
    "semibold", "semilight", "demibold", "demi", "light", "black",
    "md",       "bd",        "italic",   "sb",   "scn"};
const std::vector<std::string> kBoldPattern = {"demibold", "demi", "black", "bold", "bd"};
const std::vector<std::string> kItalicPattern = {"italic", "oblique", "it"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The part must not be empty: an empty one is found again at the same place and the loop would not
// end.
void RemoveAll(std::string& text, const std::string& part) {
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
}

// The tokens found in the lowered text, each removed before the next is sought.
std::vector<std::string> ExtractTokens(const std::string& text,
                                       const std::vector<std::string>& tokens) {
  std::string s = Lower(text);
  std::vector<std::string> result;
  for (const std::string& token : tokens)
    if (s.find(token) != std::string::npos) {
      RemoveAll(s, token);
      result.push_back(token);
    }
  return result;
}

std::string Normalize(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](char c) { return c == ' ' || c == '-' || c == ','; }),
             text.end());
  return Lower(std::move(text));
}

bool ContainsAny(const std::string& style, const std::vector<std::string>& tokens) {
  for (const std::string& token : tokens)
    if (style.find(token) != std::string::npos) return true;
  return false;
}

}  // namespace

// The first name met for a family becomes its system name, and later ones only add styles. After
// "Segoe UI", the name "Segoe UI Black" has the same key "segoeui" and is stored under "black".
TdxFontFamilyInfos::TdxFontFamilyInfos(const std::vector<std::string>* familyNames)
    : FFamilyNames(familyNames ? *familyNames : InstalledFonts::FamilyNames()) {
  bool segoe = false, arialUnicode = false;
  for (const std::string& name : FFamilyNames) {
    std::string family = GetNormalizedFontFamily(name), style = GetNormalizedFontStyle(name);
    auto [it, added] = FInfos.try_emplace(family);
    if (added) it->second.FSystemFontName = name;
    if (!style.empty()) it->second.FAdditionalStyles[style] = name;
    if (name.find("Segoe UI") != std::string::npos) segoe = true;
    if (name == "Arial Unicode MS") arialUnicode = true;
  }
  for (const char* alias : {"Courier", "CourierNew", "CourierNewPS", "CourierNewPSMT"})
    AddAlias(alias, "Courier New");
  for (const char* alias : {"Times-Roman", "Times", "TimesNewRomanPS", "TimesNewRomanPSMT"})
    AddAlias(alias, "Times New Roman");
  AddAlias("ArialMT", "Arial");
  AddAlias("TallPaul", "Gabriola");
  AddAlias("CenturyGothic", "Century Gothic");
  AddAlias("GothicText", "MS Gothic");
  AddAlias("Flama", "Tahoma");
  AddAlias("FlamaBook", "Tahoma");
  AddAlias("Helvetica", "Arial");
  // Symbol goes to a Unicode face with the symbols where one is installed;
  // elsewhere the installed Symbol face (fontconfig's) stays.
  if (segoe || arialUnicode)
    FInfos["symbol"] = TdxFontFamilyInfo{segoe ? "Segoe UI" : "Arial Unicode MS", {}};
  AddAlias("ZapfDingbats", "MS Gothic");
}

// A key already in the table wins, so "ArialMT", whose key is "arial", changes nothing where Arial
// is installed. The target family itself is not checked for being installed.
void TdxFontFamilyInfos::AddAlias(const std::string& alias, const std::string& family) {
  FInfos.try_emplace(GetNormalizedFontFamily(alias), TdxFontFamilyInfo{family, {}});
}

// Ignores case but not spaces or hyphens: "courier new" matches "Courier New", "couriernew" does
// not. Aliases do not count.
bool TdxFontFamilyInfos::Contains(const std::string& family) const {
  std::string lowered = Lower(family);
  for (const std::string& name : FFamilyNames)
    if (Lower(name) == lowered) return true;
  return false;
}

// "Arial-BoldMT" loses "Bold", then "MT", then the hyphen left at the end, giving "Arial".
// Lowering keeps the length, so a position found in the lowered copy holds for the name as well;
// both are cut alike to stay in step.
std::string TdxFontFamilyInfos::GetFontFamily(const std::string& fontName) {
  std::string result = fontName;
  for (const std::string& token : kStylePattern) {
    std::string lowered = Lower(result);
    for (size_t at = lowered.find(token); at != std::string::npos; at = lowered.find(token, at)) {
      result.erase(at, token.size());
      lowered.erase(at, token.size());
    }
  }
  size_t end = result.find_last_not_of(" ,-");
  if (end != std::string::npos) result.resize(end + 1);
  result.erase(std::remove(result.begin(), result.end(), ','), result.end());
  return result;
}

std::string TdxFontFamilyInfos::GetNormalizedFontFamily(const std::string& fontName) {
  return Normalize(GetFontFamily(fontName));
}

// The words come in the order of the pattern, not of the name: "Arial BoldItalic" and "Arial
// ItalicBold" both give "bolditalic".
std::string TdxFontFamilyInfos::GetNormalizedFontStyle(const std::string& fontName) {
  std::string result;
  for (const std::string& token : ExtractTokens(fontName, kStylePattern)) result += token;
  return Normalize(result);
}

bool TdxFontFamilyInfos::ContainsBoldStyle(const std::string& style) {
  return !style.empty() && ContainsAny(style, kBoldPattern);
}

bool TdxFontFamilyInfos::ContainsItalicStyle(const std::string& style) {
  return !style.empty() && ContainsAny(style, kItalicPattern);
}

std::vector<std::string> TdxFontFamilyInfos::ExtractAdditionalStyles(const std::string& style) {
  std::vector<std::string> tokens = ExtractTokens(style, kAdditionalStylePattern);
  if (!tokens.empty()) tokens.insert(tokens.begin(), std::string());
  return tokens;
}

const TdxFontFamilyInfo* TdxFontFamilyInfos::TryGetValue(const std::string& family) const {
  auto it = FInfos.find(family);
  return it == FInfos.end() ? nullptr : &it->second;
}

// Helper

TdxPDFGDIFontSubstitutionHelper& TdxPDFGDIFontSubstitutionHelper::Instance() {
  // Never deleted, so the reference stays valid even while other static objects are destroyed at
  // exit.
  static TdxPDFGDIFontSubstitutionHelper* instance =
      new TdxPDFGDIFontSubstitutionHelper(std::make_unique<TdxFontFamilyInfos>());
  return *instance;
}

TdxPDFGDIFontSubstitutionHelper::TdxPDFGDIFontSubstitutionHelper(
    std::unique_ptr<TdxFontFamilyInfos> infos)
    : FInfos(std::move(infos)) {}

TdxPDFFontSubstituteQuery TdxPDFFontSubstituteQuery::Of(const TdxPDFCustomFont& font) {
  TdxPDFFontSubstituteQuery query;
  query.FName = font.Name();
  query.FBaseFont = font.BaseFont();
  if (const TdxPDFCustomFontDescriptor* descriptor = font.FontDescriptor()) {
    query.FHasDescriptor = true;
    query.FDescriptorFontName = descriptor->FontName();
    query.FFlags = descriptor->Flags();
    query.FFontWeight = descriptor->FontWeight();
  }
  return query;
}

TdxPDFFontRegistratorParameters TdxPDFGDIFontSubstitutionHelper::GetSubstituteFontParameters(
    const TdxPDFCustomFont& font, const std::function<bool(const std::string&)>& filter) const {
  return GetSubstituteFontParameters(TdxPDFFontSubstituteQuery::Of(font), filter);
}

// Without Helvetica installed, "Helvetica-Bold" has the key "helvetica" and the style "bold"; the
// alias gives Arial, no separate face is sought, and the weight becomes 700.
TdxPDFFontRegistratorParameters TdxPDFGDIFontSubstitutionHelper::GetSubstituteFontParameters(
    const TdxPDFFontSubstituteQuery& font,
    const std::function<bool(const std::string&)>& filter) const {
  const std::string family = TdxFontFamilyInfos::GetNormalizedFontFamily(font.FName);
  std::string style;
  // The first name with a style word decides, and styles of several names are not merged. The
  // family comes from FName alone.
  for (const std::string* name :
       {&font.FName, &font.FBaseFont, font.FHasDescriptor ? &font.FDescriptorFontName : nullptr}) {
    if (name) style = TdxFontFamilyInfos::GetNormalizedFontStyle(*name);
    if (!style.empty()) break;
  }
  std::string name = font.FName;
  bool specific = false;
  const TdxFontFamilyInfo* info = FInfos->TryGetValue(family);
  // The filter is asked only about families in the table. On refusal the font's own name, without
  // its style words, is used.
  if (info && (!filter || filter(family))) {
    name = info->FSystemFontName;
    for (const std::string& element : TdxFontFamilyInfos::ExtractAdditionalStyles(style))
      if (auto it = info->FAdditionalStyles.find(element); it != info->FAdditionalStyles.end()) {
        name = it->second;
        specific = true;
        break;
      }
  } else {
    name = TdxFontFamilyInfos::GetFontFamily(font.FName);
  }
  bool forceBold = font.FHasDescriptor && (font.FFlags & 0x40000) != 0;
  // A face found by its own style, such as "Arial Black", already has its look from the program,
  // so the style words add no bold or italic to it. The descriptor's flag 0x40000 still gives 700,
  // but only together with some style word; otherwise the descriptor's weight holds.
  int32_t weight =
      (!specific && TdxFontFamilyInfos::ContainsBoldStyle(style)) || (!style.empty() && forceBold)
          ? 700
      : font.FHasDescriptor ? font.FFontWeight
                            : 400;
  bool italic = !specific && TdxFontFamilyInfos::ContainsItalicStyle(style);
  return TdxPDFFontRegistratorParameters::Create(name, weight, italic);
}
