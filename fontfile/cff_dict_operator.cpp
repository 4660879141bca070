/*
 * Converts between DICT operands and model values, and encodes numbers as DICT bytes. On reading,
 * the array and zone helpers add up differences into absolute values; on writing, their
 * counterparts take the differences again. Each size function must follow the same branches as its
 * writer, because GetSize promises the exact length that Write emits.
 */
#include "fontfile/cff_dict_operator.h"

#include <cmath>

#include "fontfile/font_number_format.h"
#include "pdf/base/utils/pdf_utils.h"

void TdxCompactFontFormatDictIndexOperator::Write(
    TdxPDFCustomStream& stream, const TdxCompactFontFormatStringIndex* stringIndex) const {
  WriteOperands(stream, stringIndex);
  // Operands come first and the operator last; 12 is the escape that announces a second operator
  // byte.
  if (IsTwoByte()) stream.WriteByte(12);
  stream.WriteByte(Code());
}

int32_t TdxCompactFontFormatDictIndexOperator::GetIntegerOperand(
    const std::vector<double>& operands) {
  // An empty list raises here too, unlike in GetDoubleOperand, which falls back to 0.
  if (operands.size() != 1) TdxPDFUtils::RaiseException();
  double value = std::trunc(operands[0]);
  // The low 32 bits of the 64-bit truncation.
  int64_t wide = std::fabs(value) < 9.2e18 ? static_cast<int64_t>(value) : 0;
  // Wraps instead of saturating: 4294967295 becomes -1. NaN and magnitudes from 9.2e18 on fail the
  // check above and give 0, as casting them could be undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

double TdxCompactFontFormatDictIndexOperator::GetDoubleOperand(
    const std::vector<double>& operands) {
  return operands.empty() ? 0 : operands[0];
}

std::vector<double> TdxCompactFontFormatDictIndexOperator::GetDeltaArray(
    const std::vector<double>& operands) {
  std::vector<double> result;
  double sum = 0;
  // A running sum: 10, 5, 3 becomes 10, 15, 18.
  for (double operand : operands) result.push_back(sum += operand);
  return result;
}

TdxType1FontGlyphZones TdxCompactFontFormatDictIndexOperator::GetGlyphZones(
    const std::vector<double>& operands) {
  TdxType1FontGlyphZones result;
  double top = 0;
  // Each bottom is relative to the previous top: -15, 15, 400, 10 gives the zones (-15, 0) and
  // (400, 410). An odd operand at the end is ignored.
  for (size_t i = 0; i + 1 < operands.size(); i += 2) {
    double bottom = top + operands[i];
    top = bottom + operands[i + 1];
    result.emplace_back(bottom, top);
  }
  return result;
}

// The limits must stay in step with the branches of WriteInteger.
int TdxCompactFontFormatDictIndexOperator::GetIntegerSize(int32_t v) {
  if (v >= -107 && v <= 107) return 1;
  if (v >= -1131 && v <= 1131) return 2;
  if (v >= -32768 && v <= 32767) return 3;
  return 5;
}

void TdxCompactFontFormatDictIndexOperator::WriteInteger(TdxPDFCustomStream& stream, int32_t v) {
  if (v >= -107 && v <= 107) {
    stream.WriteByte(v + 139);
  } else if (v >= 108 && v <= 1131) {
    // For 1000, 892 remains after subtracting 108, so the bytes are 250 and 124; -1000 gives 254
    // and 124 in the branch below.
    stream.WriteByte(247 + (v - 108) / 256);
    stream.WriteByte((v - 108) % 256);
  } else if (v >= -1131 && v <= -108) {
    stream.WriteByte(251 + (-v - 108) / 256);
    stream.WriteByte((-v - 108) % 256);
  } else if (v >= -32768 && v <= 32767) {
    stream.WriteByte(28);
    stream.WriteShort(v);
  } else {
    stream.WriteByte(29);
    stream.WriteInt(v);
  }
}

namespace {
bool IsIntegral(double value) {
  // The range test protects the casts to int32_t in the callers; NaN fails it and is treated as a
  // real.
  return value >= -2147483648.0 && value <= 2147483647.0 && value == std::trunc(value);
}

// The nibbles of a real, ending in one or two 0xF.
std::vector<uint8_t> RealNibbles(double value) {
  std::string text = TdxFontNumberFormat::FloatToStrWithPoint(value, 7);
  std::vector<uint8_t> nibbles;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      nibbles.push_back(static_cast<uint8_t>(c - '0'));
    else if (c == '.' || c == ',')
      nibbles.push_back(0xA);
    else if (c == 'E')
      nibbles.push_back(0xB);
    else if (c == '-') {
      // A minus at the start is its own nibble. A later one belongs to the exponent and replaces
      // the E just pushed, so the text 1E-5 gives 1, C, 5.
      if (nibbles.empty())
        nibbles.push_back(0xE);
      else
        nibbles.back() = 0xC;
    }
  }
  nibbles.push_back(0xF);
  // Pads to whole bytes: the text -0.5 gives E, 0, A, 5, F and a second F, three bytes in all.
  if (nibbles.size() % 2) nibbles.push_back(0xF);
  return nibbles;
}
}  // namespace

int TdxCompactFontFormatDictIndexOperator::GetNumberSize(double value) {
  if (IsIntegral(value)) return GetIntegerSize(static_cast<int32_t>(value));
  // The extra 1 is the prefix byte 30 that WriteNumber puts before the nibbles.
  return 1 + static_cast<int>(RealNibbles(value).size() / 2);
}

void TdxCompactFontFormatDictIndexOperator::WriteNumber(TdxPDFCustomStream& stream, double value) {
  if (IsIntegral(value)) return WriteInteger(stream, static_cast<int32_t>(value));
  auto nibbles = RealNibbles(value);
  stream.WriteByte(30);
  for (size_t i = 0; i < nibbles.size(); i += 2) stream.WriteByte(nibbles[i] << 4 | nibbles[i + 1]);
}

// Measures the differences, not the values, since those are what WriteDeltaArray encodes.
int TdxCompactFontFormatDictIndexOperator::GetDeltaArraySize(const std::vector<double>& values) {
  int result = 0;
  for (size_t i = 0; i < values.size(); ++i)
    result += GetNumberSize(i == 0 ? values[0] : values[i] - values[i - 1]);
  return result;
}

void TdxCompactFontFormatDictIndexOperator::WriteDeltaArray(TdxPDFCustomStream& stream,
                                                            const std::vector<double>& values) {
  for (size_t i = 0; i < values.size(); ++i)
    WriteNumber(stream, i == 0 ? values[0] : values[i] - values[i - 1]);
}

int TdxCompactFontFormatDictIndexOperator::GetGlyphZonesSize(const TdxType1FontGlyphZones& zones) {
  int result = 0;
  double top = 0;
  for (const auto& zone : zones) {
    result += GetNumberSize(zone.Bottom - top) + GetNumberSize(zone.Top - zone.Bottom);
    top = zone.Top;
  }
  return result;
}

void TdxCompactFontFormatDictIndexOperator::WriteGlyphZones(TdxPDFCustomStream& stream,
                                                            const TdxType1FontGlyphZones& zones) {
  // Carries the previous zone's top, starting from 0, so that GetGlyphZones restores the same
  // edges.
  double top = 0;
  for (const auto& zone : zones) {
    WriteNumber(stream, zone.Bottom - top);
    WriteNumber(stream, zone.Top - zone.Bottom);
    top = zone.Top;
  }
}

TdxType1FontCompactCIDFontProgram* TdxCompactFontFormatDictIndexOperator::AsCIDFontProgram(
    TdxType1FontCompactFontProgram& program) {
  // Null when the program is not CID-keyed, so callers have to test the result.
  return dynamic_cast<TdxType1FontCompactCIDFontProgram*>(&program);
}
