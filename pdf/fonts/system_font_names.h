#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// Maps the font names PDF files use (face names without their spaces, or
// PostScript names) to installed family names. One per process, its two
// tables built once on first use; safe from any thread.
class TdxPdfSystemFontNamesHolder {
 public:
  // The installed family the name stands for; the name unchanged when none.
  static std::string GetActualFontName(const std::string& name);

  // Over the given tables: family names, and (PostScript name, family) pairs.
  TdxPdfSystemFontNamesHolder(const std::vector<std::string>& families,
                              const std::vector<std::pair<std::string, std::string>>& postScript);
  std::string Find(const std::string& name) const;

 private:
  static const TdxPdfSystemFontNamesHolder& Instance();

  // Face name without spaces to face name.
  std::map<std::string, std::string> FFontList;
  // PostScript name (or family without spaces) to family.
  std::map<std::string, std::string> FFontDictionary;
};
