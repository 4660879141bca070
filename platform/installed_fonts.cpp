#include "platform/installed_fonts.h"

#include "platform/installed_fonts_loader.h"

#include <fontconfig/fontconfig.h>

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

}  // namespace

std::vector<std::string> InstalledFonts::FamilyNames() {
  std::vector<std::string> result;
  std::set<std::string> seen;
  ForEachFace([&](FcPattern* face) {
    std::string family = StringOf(face, FC_FAMILY);
    if (!family.empty() && seen.insert(family).second) result.push_back(family);
  });
  return result;
}

std::vector<std::pair<std::string, std::string>> InstalledFonts::PostScriptNames() {
  std::vector<std::pair<std::string, std::string>> result;
  ForEachFace([&](FcPattern* face) {
    std::string name = StringOf(face, FC_POSTSCRIPT_NAME), family = StringOf(face, FC_FAMILY);
    if (!name.empty() && !family.empty()) result.emplace_back(name, family);
  });
  return result;
}
