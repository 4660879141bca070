/*
 * Turns a parsed Type 1 program into a code-to-glyph table and into fresh clear text for the front
 * of its encrypted part. Both work from fields that Read fills, so they belong after parsing.
 * Validate sits between the two: it replaces the font name and may replace the box, and
 * ToPostScript writes whatever it finds there.
 */
#include "fontfile/type1_font_program.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

#include "fontfile/font_number_format.h"

// A program that defines no /FontMatrix keeps the default thousandths of an
// em, as FreeType reads it: the identity would write every glyph a thousand
// times too large into the rewritten clear text.
TdxPDFType1FontClassicFontProgram::TdxPDFType1FontClassicFontProgram() {
  FFontMatrix = DefaultFontMatrix();
}

TdxFontProgramGlyphMapping TdxPDFType1FontClassicFontProgram::GetSimpleMapping(
    const IdxFontProgramEncoding& encoding) const {
  // Glyph 0 is reserved for .notdef wherever the program defines it, and the other names count
  // from 1 in definition order. With "A", ".notdef", "B", A is 1 and B is 2.
  std::unordered_map<std::string, uint16_t> index{{".notdef", 0}};
  uint16_t counter = 1;
  for (const std::string& name : FCharStringNames) {
    if (name == ".notdef") continue;
    // A repeated name keeps its first number, but the counter still advances, so later names keep
    // their positions.
    index.emplace(name, counter);
    ++counter;
  }
  auto find = [&](const std::string& name, uint16_t& glyph) {
    auto it = index.find(name);
    if (it == index.end()) return false;
    glyph = it->second;
    return true;
  };
  TdxFontProgramGlyphMapping result{};
  uint16_t glyph = 0;
  if (encoding.ShouldUseEmbeddedFontEncoding()) {
    // A name without a charstring leaves its code at 0, and entries past 255 wrap round, 256
    // landing on code 0.
    for (size_t i = 0; i < FEncoding.size(); ++i)
      if (FEncoding[i] != ".notdef" && find(FEncoding[i], glyph)) result[i % 256] = glyph;
    // Differences come second so that they override the program's own encoding. A .notdef here is
    // found in the index and resets its code to glyph 0.
    for (const auto& [code, name] : encoding.GetDifferences())
      if (find(name, glyph)) result[static_cast<size_t>(code) % 256] = glyph;
  } else {
    for (int code = 0; code < 256; ++code) {
      std::string name = encoding.GetGlyphName(static_cast<uint8_t>(code));
      if (name != ".notdef" && find(name, glyph)) result[static_cast<size_t>(code)] = glyph;
    }
  }
  return result;
}

void TdxPDFType1FontClassicFontProgram::Validate(const TdxRectF& fontBBox,
                                                 const std::string& uniqueName) {
  const TdxRectF& box = FFontBBox;
  // The tolerance treats a box of rounding residue as zero; one side beyond it keeps the program's
  // box.
  if (std::fabs(box.Left) < 0.0001 && std::fabs(box.Bottom) < 0.0001 &&
      std::fabs(box.Right) < 0.0001 && std::fabs(box.Top) < 0.0001)
    FFontBBox = fontBBox;
  FFontName = uniqueName;
}

namespace {
std::string FixedTwoDecimals(double value) {
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  // A value too long for the buffer in fixed notation yields "0.00"; 1.5 gives "1.50".
  return error == std::errc() ? std::string(buffer, end) : std::string("0.00");
}
}  // namespace

std::string TdxPDFType1FontClassicFontProgram::ToPostScript() const {
  auto n = [](double value, int digits) {
    return TdxFontNumberFormat::FloatToStrWithPoint(value, digits);
  };
  auto* info = dynamic_cast<const TdxPDFType1FontClassicFontInfo*>(FFontInfo.get());
  std::string result = "%!FontType1-1.0: " + FFontName + " " +
                       (info ? info->Version : std::string("001.001")) + "\n";
  result += "11 dict begin\n";
  if (info) result += "/FontInfo " + info->Serialize() + " readonly def\n";
  for (const auto& [key, value] : FBlendEntries) result += "/" + key + " " + value + " def\n";
  result += "/FontName /" + FFontName + " def\n";
  // The loop presets all 256 slots, so only names other than .notdef need a line below.
  result += "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\n";
  for (size_t i = 0; i < FEncoding.size(); ++i) {
    // A name a reader would not take as one name token is left out.
    if (FEncoding[i] == ".notdef" || !TdxPostScriptText::IsRegularName(FEncoding[i])) continue;
    result += "dup " + std::to_string(i) + " /" + FEncoding[i] + " put\n";
  }
  result += "readonly def\n";
  result += "/PaintType " + std::to_string(FPaintType) + " def\n";
  result += "/FontType " + std::to_string(FontType()) + " def\n";
  result += "/FontMatrix [" + n(FFontMatrix[0], 3) + " " + n(FFontMatrix[1], 3) + " " +
            n(FFontMatrix[2], 3) + " " + n(FFontMatrix[3], 3) + " " + n(FFontMatrix[4], 3) + " " +
            n(FFontMatrix[5], 3) + "] readonly def\n";
  result += "/FontBBox {" + n(FFontBBox.Left, 5) + " " + n(FFontBBox.Bottom, 5) + " " +
            n(FFontBBox.Right, 5) + " " + n(FFontBBox.Top, 5) + "} readonly def\n";
  if (FUniqueID != 0) result += "/UniqueID " + std::to_string(FUniqueID) + " def\n";
  // Only the presence of Metrics was recorded, so an empty dictionary is written.
  if (FHasMetrics) result += "/Metrics 1 dict dup begin\nend def\n";
  if (FStrokeWidth != 0) result += "/StrokeWidth " + FixedTwoDecimals(FStrokeWidth) + " def\n";
  if (FWMode != wmHorizontal)
    result += "/WMode " + std::to_string(static_cast<int>(FWMode)) + " def\n";
  // The dictionary leaves the dictionary stack but stays on the operand stack for the encrypted
  // part to use.
  result += "currentdict end\n";
  result += "currentfile eexec\n";
  return result;
}
