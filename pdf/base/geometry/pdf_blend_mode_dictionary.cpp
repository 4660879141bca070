/*
 * Translates blend modes to and from their names through one table indexed by the enum value. The
 * table must therefore keep the order of TdxPDFBlendMode.
 */
#include "pdf/base/geometry/pdf_blend_mode_dictionary.h"

#include <iterator>

namespace {

constexpr std::string_view BlendModeNames[] = {
    "Normal",    "Compatible", "Multiply",   "Screen",    "Overlay",   "Darken",
    "Lighten",   "ColorDodge", "ColorBurn",  "HardLight", "SoftLight", "Difference",
    "Exclusion", "Hue",        "Saturation", "Color",     "Luminosity"};

constexpr int BlendModeCount = static_cast<int>(std::size(BlendModeNames));
// Fails the build when a name is added without its enum value; two swapped names would go
// unnoticed.
static_assert(BlendModeCount == bmLuminosity + 1);

}  // namespace

std::string TdxPDFBlendModeDictionary::ToString(TdxPDFBlendMode mode) {
  int index = static_cast<int>(mode);
  // A value outside the table, such as -1 or 17, is written as Normal.
  return std::string(BlendModeNames[index >= 0 && index < BlendModeCount ? index : 0]);
}

bool TdxPDFBlendModeDictionary::TryGetValue(std::string_view name, TdxPDFBlendMode& mode) {
  for (int i = 0; i < BlendModeCount; ++i)
    if (BlendModeNames[i] == name) {
      mode = static_cast<TdxPDFBlendMode>(i);
      return true;
    }
  // The caller's mode stays untouched on failure.
  return false;
}

TdxPDFBlendMode TdxPDFBlendModeDictionary::ToValue(std::string_view name) {
  TdxPDFBlendMode mode = bmNormal;
  return TryGetValue(name, mode) ? mode : bmNormal;
}
