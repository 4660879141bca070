#pragma once
// Font information of Type 1 and CFF programs: version, notice, names,
// italic angle and underline metrics.
#include <array>
#include <cstdint>
#include <string>

#include "pdf/base/objects/pdf_base.h"

// m11, m12, m21, m22, dx, dy.
using TdxFontProgramMatrix = std::array<float, 6>;

class TdxType1FontInfo {
 public:
  TdxType1FontInfo() = default;
  virtual ~TdxType1FontInfo() = default;

  static constexpr int DefaultItalicAngle() { return 0; }
  static constexpr int DefaultStrokeWidth() { return 0; }
  static constexpr int DefaultUnderlinePosition() { return -100; }
  static constexpr int DefaultUnderlineThickness() { return 50; }
  static constexpr int DefaultUniqueID() { return 0; }

  double Ascent = 0;
  std::string BaseFontName;
  std::string Copyright;
  double Descent = 0;
  double Em = 0;
  std::string FamilyName;
  TdxFontProgramMatrix FontMatrix{};
  int32_t FSType = 0;
  std::string FullName;
  bool IsFixedPitch = false;
  double ItalicAngle = DefaultItalicAngle();
  std::string Notice;
  double UnderlinePosition = DefaultUnderlinePosition();
  double UnderlineThickness = DefaultUnderlineThickness();
  std::string Version;
  std::string Weight;
};

class TdxPDFType1FontClassicFontInfo : public TdxType1FontInfo {
 public:
  // The FontInfo dictionary as PostScript text, ending in "end" without a line feed.
  std::string Serialize() const;
};

namespace TdxPostScriptText {
// The text of a PostScript string literal body: "\", "(" and ")" escaped.
std::string EscapeString(const std::string& value);
// A name every reader takes as one name token: printable ASCII without
// white space and delimiters.
bool IsRegularName(const std::string& name);
}  // namespace TdxPostScriptText
