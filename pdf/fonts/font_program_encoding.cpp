/*
 * Passes the font programs' questions on to a simple font's encoding; with a null pointer the
 * answers are the program's own encoding, no differences, and ".notdef" for a code's name.
 */
#include "pdf/fonts/font_program_encoding.h"

#include "pdf/fonts/simple_font_encoding.h"

bool TdxPDFFontProgramEncoding::ShouldUseEmbeddedFontEncoding() const {
  return !FEncoding || FEncoding->ShouldUseEmbeddedFontEncoding();
}

std::vector<std::pair<int, std::string>> TdxPDFFontProgramEncoding::GetDifferences() const {
  std::vector<std::pair<int, std::string>> result;
  if (FEncoding)
    for (const auto& [code, name] : FEncoding->Differences())
      result.emplace_back(static_cast<int>(code), name);
  return result;
}

std::string TdxPDFFontProgramEncoding::GetGlyphName(uint8_t code) const {
  return FEncoding ? FEncoding->GetGlyphName(code) : ".notdef";
}
