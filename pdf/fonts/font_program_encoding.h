#pragma once

#include "fontfile/cff_font_program.h"

class TdxPDFSimpleFontEncoding;

// A simple font's encoding as the font programs read it; a font without an
// encoding leaves the program's own encoding standing.
class TdxPDFFontProgramEncoding : public IdxFontProgramEncoding {
 public:
  explicit TdxPDFFontProgramEncoding(const TdxPDFSimpleFontEncoding* encoding)
      : FEncoding(encoding) {}
  bool ShouldUseEmbeddedFontEncoding() const override;
  std::vector<std::pair<int, std::string>> GetDifferences() const override;
  std::string GetGlyphName(uint8_t code) const override;

 private:
  const TdxPDFSimpleFontEncoding* FEncoding;
};
