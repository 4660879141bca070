/*
 * Decodes the bytes of a CFF DICT into operator objects, then runs those objects against a font
 * program, a glyph group or private data. Operands come before their operator, so ParseOperators
 * gathers numbers until an operator byte takes them all. The static Parse methods decode the whole
 * DICT first and execute afterwards, which lets them look at the list and change the order. The
 * parser holds only a reference to the bytes, so these must outlive it.
 */
#include "fontfile/cff_dict_parser.h"

#include <charconv>

#include "fontfile/cff_dict_operators.h"
#include "fontfile/cff_stream.h"
#include "fontfile/fontfile_limits.h"
#include "pdf/base/utils/pdf_utils.h"

// Past the end this yields 0 but still advances, so a truncated number is padded with zero bytes.
// The position can therefore exceed the size, and callers must compare with < rather than test for
// equality.
int TdxCompactFontFormatDictIndexParser::NextByte() {
  return FCurrentPosition < FData.size() ? FData[FCurrentPosition++] : (++FCurrentPosition, 0);
}

// Turns nibbles into text, high nibble first, and converts that text at the end. Bytes 1A 5F give
// "1.5". The position is left just after the byte that holds the F terminator.
double TdxCompactFontFormatDictIndexParser::ReadReal(const TBytes& data, size_t& position) {
  std::string text;
  bool ended = false;
  while (!ended && position < data.size()) {
    uint8_t b = data[position++];
    for (int nibble : {b >> 4, b & 0x0F}) {
      if (nibble <= 9) {
        text += static_cast<char>('0' + nibble);
      } else if (nibble == 0xA) {
        text += '.';
      } else if (nibble == 0xB) {
        text += 'E';
      } else if (nibble == 0xC) {
        // One nibble stands for two characters: 5C 3F gives "5E-3", which is 0.005.
        text += "E-";
      } else if (nibble == 0xE) {
        text += '-';
      } else if (nibble == 0xF) {
        ended = true;
        // Leaves the nibble loop too, so a low nibble that follows F in the same byte is ignored.
        break;
      } else {
        // Only nibble 0xD gets here.
        TdxPDFUtils::RaiseException();
      }
    }
  }
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must convert: "1.2.3" stops at the second point and is rejected.
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    TdxPDFUtils::RaiseException("Invalid real number in a font program");
  return value;
}

TdxCompactFontFormatDictIndexOperatorList TdxCompactFontFormatDictIndexParser::ParseOperators() {
  TdxCompactFontFormatDictIndexOperatorList result;
  std::vector<double> operands;
  while (FCurrentPosition < FData.size()) {
    // Checked before each token, which bounds the memory that a long run of numbers without an
    // operator can take.
    if (operands.size() > static_cast<size_t>(TdxFontFileLimits::MaxCFFDictOperands))
      TdxPDFUtils::Abort();
    int b = NextByte();
    if (b <= 27) {
      TdxCompactFontFormatDictIndexOperatorClass operatorClass = nullptr;
      if (b == 12) {
        // Without this test NextByte would supply 0 and a lone escape byte would pass for the
        // operator 12 0.
        if (FCurrentPosition >= FData.size()) {
          result.push_back(nullptr);
          break;
        }
        operatorClass = TdxCompactFontFormatDictIndexOperatorFactory::GetTwoByteOperatorFactory()
                            .GetOperatorClass(static_cast<uint8_t>(NextByte()));
      } else {
        operatorClass = TdxCompactFontFormatDictIndexOperatorFactory::GetOneByteOperatorFactory()
                            .GetOperatorClass(static_cast<uint8_t>(b));
      }
      // An unknown operator keeps its place as null, so entry 0 is always the first operator of
      // the DICT.
      result.push_back(operatorClass ? CreateOperator(operatorClass, operands) : nullptr);
      // Cleared for unknown operators as well, or their operands would leak into the next one.
      operands.clear();
    } else if (b == 28) {
      int b1 = NextByte(), b2 = NextByte();
      // The narrowing restores the sign: FF FE becomes -2.
      operands.push_back(static_cast<int16_t>(static_cast<uint16_t>(b1 << 8 | b2)));
    } else if (b == 29) {
      uint32_t value = 0;
      for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uint32_t>(NextByte());
      operands.push_back(static_cast<int32_t>(value));
    } else if (b == 30) {
      operands.push_back(ReadReal(FData, FCurrentPosition));
    } else if (b >= 32 && b <= 246) {
      // One byte covers -107 to 107; byte 139 is 0.
      operands.push_back(b - 139);
    } else if (b >= 247 && b <= 250) {
      // Covers 108 (247, 0) to 1131 (250, 255).
      operands.push_back((b - 247) * 256 + NextByte() + 108);
    } else if (b >= 251 && b <= 254) {
      // The negative mirror: 251, 0 is -108 and 254, 255 is -1131.
      operands.push_back(-(b - 251) * 256 - NextByte() - 108);
    }
  }
  return result;
}

RefPtr<TdxType1FontCompactFontProgram> TdxCompactFontFormatTopDictIndexParser::Parse(
    uint8_t majorVersion, uint8_t minorVersion, const TBytes& objectData,
    TdxCompactFontFormatStream& stream, TdxPDFBytesList globalSubrs,
    std::unique_ptr<TdxCompactFontFormatStringIndex> stringIndex, const std::string& fontName) {
  const TdxCompactFontFormatStringIndex* strings = stringIndex.get();
  // The operators are built while stringIndex still owns the index; the program's constructor
  // receives it by move below.
  TdxCompactFontFormatTopDictIndexParser parser(strings, objectData);
  auto operators = parser.ParseOperators();
  RefPtr<TdxType1FontCompactFontProgram> program;
  // The program type depends on the first operator alone. An empty list or a null first entry
  // gives the plain program.
  if (!operators.empty() &&
      dynamic_cast<TdxCompactFontFormatDictIndexROSOperator*>(operators[0].get()))
    program = MakeRef<TdxType1FontCompactCIDFontProgram>(
        majorVersion, minorVersion, std::move(globalSubrs), std::move(stringIndex), fontName);
  else
    program = MakeRef<TdxType1FontCompactFontProgram>(
        majorVersion, minorVersion, std::move(globalSubrs), std::move(stringIndex), fontName);
  TdxCompactFontFormatDictIndexOperator* charset = nullptr;
  TdxCompactFontFormatDictIndexOperator* fdSelect = nullptr;
  for (auto& entry : operators) {
    if (!entry) continue;
    // Held back rather than run in DICT order; if one is repeated, only the last is executed.
    if (dynamic_cast<TdxCompactFontFormatDictIndexCharsetOperator*>(entry.get()))
      charset = entry.get();
    else if (dynamic_cast<TdxCompactFontFormatDictIndexFDSelectOperator*>(entry.get()))
      fdSelect = entry.get();
    else
      entry->Execute(stream, *program);
  }
  if (charset) charset->Execute(stream, *program);
  if (fdSelect) fdSelect->Execute(stream, *program);
  return program;
}

std::unique_ptr<TdxType1FontCIDGlyphGroupData> TdxCompactFontFormatTopDictIndexParser::Parse(
    TdxCompactFontFormatStream& stream, const TdxCompactFontFormatStringIndex* stringIndex,
    const TBytes& objectData) {
  auto result = std::make_unique<TdxType1FontCIDGlyphGroupData>();
  TdxCompactFontFormatTopDictIndexParser parser(stringIndex, objectData);
  auto operators = parser.ParseOperators();
  // Parsing stays outside the try, so an abort raised while decoding reaches the caller; only one
  // raised by an entry is absorbed.
  try {
    for (auto& entry : operators)
      if (entry) entry->Execute(stream, *result);
  } catch (const EdxPDFAbortException&) {
  }
  return result;
}

std::unique_ptr<TdxType1FontCompactFontPrivateData>
TdxCompactFontFormatPrivateDictIndexParser::Parse(TdxCompactFontFormatStream& stream,
                                                  const TBytes& data) {
  auto result = std::make_unique<TdxType1FontCompactFontPrivateData>();
  TdxCompactFontFormatPrivateDictIndexParser parser(data);
  auto operators = parser.ParseOperators();
  // Entries run in DICT order and nothing is caught, so an error in one discards the whole result.
  for (auto& entry : operators)
    if (entry) entry->Execute(stream, *result);
  return result;
}
