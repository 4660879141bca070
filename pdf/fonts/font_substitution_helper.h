#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TdxPDFCustomFont;

// The installed family, weight and italic a font without a usable program
// is drawn with.
struct TdxPDFFontRegistratorParameters {
  std::string FName;
  int32_t FWeight = 400;
  bool FIsItalic = false;
  static TdxPDFFontRegistratorParameters Create(std::string name, int32_t weight, bool italic) {
    return {std::move(name), weight, italic};
  }
};

// What the substitution reads of a font, kept by value: the answer needs
// the installed families (fontconfig), which a font whose program registers
// never asks for.
struct TdxPDFFontSubstituteQuery {
  std::string FName;
  std::string FBaseFont;
  std::string FDescriptorFontName;
  bool FHasDescriptor = false;
  int32_t FFlags = 0;
  int32_t FFontWeight = 400;
  static TdxPDFFontSubstituteQuery Of(const TdxPDFCustomFont& font);
};

// An installed family and its faces with a style of their own ("black" to
// the family's Black face).
struct TdxFontFamilyInfo {
  std::string FSystemFontName;
  std::map<std::string, std::string> FAdditionalStyles;
};

// The installed families keyed by their normalised name (spaces, hyphens
// and commas dropped, lower case, style words removed), with aliases for
// the names PDF files use. Built once; read-only afterwards.
class TdxFontFamilyInfos {
 public:
  // From the given installed family names (fontconfig's when none are given).
  explicit TdxFontFamilyInfos(const std::vector<std::string>* familyNames = nullptr);

  bool Contains(const std::string& family) const;
  // The name without its style words and trailing spaces, commas and hyphens.
  static std::string GetFontFamily(const std::string& fontName);
  static std::string GetNormalizedFontFamily(const std::string& fontName);
  static std::string GetNormalizedFontStyle(const std::string& fontName);
  static bool ContainsBoldStyle(const std::string& style);
  static bool ContainsItalicStyle(const std::string& style);
  // The additional-style words of the style, after one empty element; none
  // when the style has none.
  static std::vector<std::string> ExtractAdditionalStyles(const std::string& style);
  const TdxFontFamilyInfo* TryGetValue(const std::string& normalizedFamily) const;

 private:
  void AddAlias(const std::string& alias, const std::string& family);

  std::vector<std::string> FFamilyNames;
  std::map<std::string, TdxFontFamilyInfo> FInfos;
};

// Answers which installed family, weight and italic stand in for a font.
class TdxPDFGDIFontSubstitutionHelper {
 public:
  // Over fontconfig's families, built on first use.
  static TdxPDFGDIFontSubstitutionHelper& Instance();
  explicit TdxPDFGDIFontSubstitutionHelper(std::unique_ptr<TdxFontFamilyInfos> infos);

  // The filter, given the normalised family, may refuse the family table's entry.
  TdxPDFFontRegistratorParameters GetSubstituteFontParameters(
      const TdxPDFCustomFont& font,
      const std::function<bool(const std::string&)>& filter = nullptr) const;
  TdxPDFFontRegistratorParameters GetSubstituteFontParameters(
      const TdxPDFFontSubstituteQuery& query,
      const std::function<bool(const std::string&)>& filter = nullptr) const;
  const TdxFontFamilyInfos& FontFamilyInfos() const { return *FInfos; }

 private:
  std::unique_ptr<TdxFontFamilyInfos> FInfos;
};
