#pragma once

#include <array>
#include <string_view>

// The 256 glyph names that the StandardEncoding operator pushes, by code.
const std::array<std::string_view, 256>& PostScriptStandardEncoding();
