/*
 * Lists the family and PostScript names of the installed scalable faces. Each list is first sought
 * through Remembered as one text; if there is none, or it does not split cleanly, fontconfig is
 * asked and the new answer is handed to Remember. Join and Split are the two halves of that text
 * format and must change together.
 */
#include "platform/installed_fonts.h"

#include "platform/installed_fonts_loader.h"

#include <fontconfig/fontconfig.h>

#include <optional>
#include <set>

namespace {

// Calls the function with every scalable face's pattern.
template <class F>
void ForEachFace(F&& function) {
  InstalledFonts::AwaitLoading();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    // The patterns belong to the set, so the function must copy what it wants to keep.
    for (int i = 0; i < set->nfont; ++i) function(set->fonts[i]);
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
}

std::string StringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

// Names as one answer to keep: each as its length, ':' and its bytes.
std::string Join(const std::vector<std::string>& names) {
  // "Arial" and "A:B" become "5:Arial3:A:B"; the length lets a name contain colons.
  std::string text;
  for (const std::string& name : names) text += std::to_string(name.size()) + ":" + name;
  return text;
}

std::optional<std::vector<std::string>> Split(const std::string& text) {
  std::vector<std::string> names;
  for (size_t at = 0; at < text.size();) {
    size_t colon = text.find(':', at);
    // At most nine digits are accepted, so the length cannot overflow while it is built up.
    if (colon == std::string::npos || colon == at || colon - at > 9) return std::nullopt;
    size_t length = 0;
    for (size_t i = at; i < colon; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      length = length * 10 + static_cast<size_t>(text[i] - '0');
    }
    // Compared by subtraction, which cannot wrap because the colon lies inside the text.
    if (length > text.size() - colon - 1) return std::nullopt;
    names.push_back(text.substr(colon + 1, length));
    at = colon + 1 + length;
  }
  return names;
}

}  // namespace

std::vector<std::string> InstalledFonts::FamilyNames() {
  if (auto kept = Remembered("families"))
    if (auto names = Split(*kept)) return std::move(*names);
  std::vector<std::string> result;
  std::set<std::string> seen;
  ForEachFace([&](FcPattern* face) {
    std::string family = StringOf(face, FC_FAMILY);
    // A family comes up once for each of its faces; the set drops the repeats while the result
    // keeps the order of first sight.
    if (!family.empty() && seen.insert(family).second) result.push_back(family);
  });
  Remember("families", Join(result));
  return result;
}

std::vector<std::pair<std::string, std::string>> InstalledFonts::PostScriptNames() {
  std::vector<std::pair<std::string, std::string>> result;
  // Kept as name, family, name, family, ...
  if (auto kept = Remembered("postscript names"))
    if (auto names = Split(*kept); names && names->size() % 2 == 0) {
      // An odd number of names cannot form pairs and is treated as no answer, so the list is built
      // anew.
      for (size_t i = 0; i < names->size(); i += 2)
        result.emplace_back((*names)[i], (*names)[i + 1]);
      return result;
    }
  std::vector<std::string> flat;
  ForEachFace([&](FcPattern* face) {
    std::string name = StringOf(face, FC_POSTSCRIPT_NAME), family = StringOf(face, FC_FAMILY);
    if (!name.empty() && !family.empty()) {
      result.emplace_back(name, family);
      flat.push_back(name);
      flat.push_back(family);
    }
  });
  Remember("postscript names", Join(flat));
  return result;
}
