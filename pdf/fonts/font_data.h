#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_font_metrics_metadata.h"
#include "pdf/base/geometry/pdf_string_command_data.h"
#include "platform/bytes.h"

class TdxPDFBase;
class TdxPDFCharacterMapping;
class TdxPDFCustomFont;

// What the recognition of page text needs of a font: its first code, widths,
// missing width (at least 1), metrics and character mapping. Does not keep
// the font alive: the repository does.
class TdxPDFFontData {
 public:
  // For a simple or a Type 0 font; the silent abort for anything else.
  static std::unique_ptr<TdxPDFFontData> CreateFontData(TdxPDFBase* font);
  TdxPDFFontData(TdxPDFCustomFont* font, int64_t firstChar, std::vector<double> widths,
                 float missingWidth);

  TdxPDFCustomFont* Font() const { return FFont; }
  int64_t FirstChar() const { return FFirstChar; }
  const std::vector<double>& Widths() const { return FWidths; }
  float MissingWidth() const { return FMissingWidth; }
  const TdxPDFFontMetricsMetadata& Metrics() const { return FMetrics; }
  // The font's ToUnicode mapping; null without one.
  std::shared_ptr<const TdxPDFCharacterMapping> CMap() const;

  // Widths[code - FirstChar] inside the array, else MissingWidth.
  double GetWidth(int32_t code) const;
  // The text of a shown code (its bytes, and its value from the string
  // data): the ToUnicode mapping, else for simple fonts the glyph name of
  // the encoding (the code itself where the names number the codes), else
  // a predefined Unicode CMap's own code, else the bytes of a code of two
  // or more as big-endian UTF-16 (a control character is no text). Empty
  // when nothing gives text.
  std::u16string GetText(const TdxPDFCharCode& code, uint16_t value) const {
    return GetText(code, value, CMap().get());
  }
  // The same with the mapping CMap gave, which the caller holds: one for
  // the codes of a string.
  std::u16string GetText(const TdxPDFCharCode& code, uint16_t value,
                         const TdxPDFCharacterMapping* mapping) const;

 private:
  // The glyph name a Type 1 or compact program embedded in a simple font
  // gives a code through its own encoding, where the font draws the code so
  // (no encoding, or StandardEncoding, and no Differences entry); empty
  // otherwise. TeX fonts keep ligatures and letters there that
  // StandardEncoding names otherwise or not at all.
  const std::string& ProgramGlyphName(int32_t code) const;
  // Whether the Differences name codes by number, a letter or two and the
  // code (a65 for 65, as TeX's bitmap fonts do): there the names say nothing
  // of the glyphs (a65 is no dingbat), and the code is read as the text.
  bool NamesNumberCodes() const;

  mutable std::once_flag FProgramNamesOnce;
  mutable std::vector<std::string> FProgramNames;
  mutable std::once_flag FNamesNumberCodesOnce;
  mutable bool FNamesNumberCodes = false;
  TdxPDFFontMetricsMetadata FMetrics;
  int64_t FFirstChar;
  TdxPDFCustomFont* FFont;
  float FMissingWidth;
  std::vector<double> FWidths;
};
