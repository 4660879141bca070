#pragma once

#include <string>
#include <string_view>

// The built-in note icons by name: content that continues an open save
// clipped to the icon square (0..7.68 by 0.32..8) with the body colour set.
// It fills the body, closes the save, then draws the details in gray 1/255
// under the graphics state named "%s". Made once, only read afterwards.
class TdxPDFAnnotationIcons {
 public:
  static constexpr std::string_view DefaultIconName = "DXTextMarkupDefaultIcon";
  // Null for a name not in the table.
  static const std::string* Find(std::string_view name);
};
