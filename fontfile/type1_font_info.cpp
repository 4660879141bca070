/*
 * Writes font information as the text of a PostScript dictionary, with helpers for string literals
 * and names. Serialize passes its text values through EscapeString, so parentheses and backslashes
 * in them cannot end or alter the literal.
 */
#include "fontfile/type1_font_info.h"

#include <cstring>

#include "fontfile/font_number_format.h"

std::string TdxPostScriptText::EscapeString(const std::string& value) {
  std::string result;
  result.reserve(value.size());
  for (char c : value) {
    // For example, a(b) becomes a\(b\).
    if (c == '\\' || c == '(' || c == ')') result += '\\';
    result += c;
  }
  return result;
}

bool TdxPostScriptText::IsRegularName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c <= 32 || c >= 127 || std::strchr("()<>[]{}/%", c)) return false;
  return true;
}

std::string TdxPDFType1FontClassicFontInfo::Serialize() const {
  auto n = [](double value) { return TdxFontNumberFormat::FloatToStrWithPoint(value, 3); };
  std::string result = "11 dict dup begin\n";
  const std::pair<const char*, const std::string*> texts[] = {
      {"version", &Version},   {"Notice", &Notice},         {"Copyright", &Copyright},
      {"FullName", &FullName}, {"FamilyName", &FamilyName}, {"BaseFontName", &BaseFontName},
      {"Weight", &Weight}};
  // Empty texts are left out instead of being written as empty strings.
  for (const auto& [key, value] : texts)
    if (!value->empty())
      (result += '/') +=
          std::string(key) + " (" + TdxPostScriptText::EscapeString(*value) + ") readonly def\n";
  result += "/ItalicAngle " + n(ItalicAngle) + " def\n";
  result += std::string("/isFixedPitch ") + (IsFixedPitch ? "true" : "false") + " def\n";
  result += "/UnderlinePosition " + n(UnderlinePosition) + " def\n";
  result += "/UnderlineThickness " + n(UnderlineThickness) + " def\n";
  // Zero counts as not set for these three, so their keys are omitted.
  const std::pair<const char*, double> numbers[] = {
      {"em", Em}, {"ascent", Ascent}, {"descent", Descent}};
  for (const auto& [key, value] : numbers)
    if (value != 0) (result += '/') += std::string(key) + " " + n(value) + " def\n";
  // Zero is written here; only the undefined marker suppresses the key.
  if (FSType != dxPDFUndefinedNumber) result += "/FSType " + std::to_string(FSType) + " def\n";
  result += "end";
  return result;
}
