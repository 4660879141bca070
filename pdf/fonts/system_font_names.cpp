/*
 * Turns a font name taken from a document into an installed family name through two exact-match
 * tables, face names first, and hands back the name itself when both miss.
 */
#include "pdf/fonts/system_font_names.h"

#include <algorithm>

#include "platform/installed_fonts.h"

namespace {

std::string WithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

}  // namespace

TdxPdfSystemFontNamesHolder::TdxPdfSystemFontNamesHolder(
    const std::vector<std::string>& families,
    const std::vector<std::pair<std::string, std::string>>& postScript) {
  // A later equal key replaces the earlier face.
  for (const std::string& family : families) FFontList[WithoutSpaces(family)] = family;
  // Unlike the loop above, emplace keeps the first family given for a name.
  for (const auto& [name, family] : postScript)
    FFontDictionary.emplace(name.empty() ? WithoutSpaces(family) : name, family);
}

const TdxPdfSystemFontNamesHolder& TdxPdfSystemFontNamesHolder::Instance() {
  // Allocated and not deleted, so lookups made while static objects are destroyed at exit still
  // find the tables.
  static const TdxPdfSystemFontNamesHolder* instance = new TdxPdfSystemFontNamesHolder(
      InstalledFonts::FamilyNames(), InstalledFonts::PostScriptNames());
  return *instance;
}

std::string TdxPdfSystemFontNamesHolder::GetActualFontName(const std::string& name) {
  return Instance().Find(name);
}

std::string TdxPdfSystemFontNamesHolder::Find(const std::string& name) const {
  if (auto it = FFontList.find(name); it != FFontList.end() && !it->second.empty())
    return it->second;
  if (auto it = FFontDictionary.find(name); it != FFontDictionary.end()) return it->second;
  return name;
}
