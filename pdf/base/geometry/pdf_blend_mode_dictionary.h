#pragma once

#include <string>
#include <string_view>

#include "pdf/base/geometry/pdf_graphics_types.h"

// The names of blend modes in files.
class TdxPDFBlendModeDictionary {
 public:
  static std::string ToString(TdxPDFBlendMode mode);
  // Exact, case-sensitive comparison.
  static bool TryGetValue(std::string_view name, TdxPDFBlendMode& mode);
  // bmNormal for an unknown name.
  static TdxPDFBlendMode ToValue(std::string_view name);
};
