#pragma once
// DICT data of CFF programs read into operator objects, and the Top, Font
// and Private DICTs applied to the program model.
#include <cstdint>
#include <memory>
#include <string>

#include "fontfile/cff_dict_operator.h"

class TdxCompactFontFormatDictIndexParser {
 public:
  explicit TdxCompactFontFormatDictIndexParser(const TBytes& data) : FData(data) {}
  virtual ~TdxCompactFontFormatDictIndexParser() = default;
  // One entry per operator; null where the code has no operator class.
  TdxCompactFontFormatDictIndexOperatorList ParseOperators();
  // The real number in nibbles at the position (after the byte 30).
  static double ReadReal(const TBytes& data, size_t& position);

 protected:
  virtual std::unique_ptr<TdxCompactFontFormatDictIndexOperator> CreateOperator(
      TdxCompactFontFormatDictIndexOperatorClass operatorClass,
      const std::vector<double>& operands) = 0;

 private:
  int NextByte();
  const TBytes& FData;
  size_t FCurrentPosition = 0;
};

class TdxCompactFontFormatTopDictIndexParser : public TdxCompactFontFormatDictIndexParser {
 public:
  TdxCompactFontFormatTopDictIndexParser(const TdxCompactFontFormatStringIndex* stringIndex,
                                         const TBytes& data)
      : TdxCompactFontFormatDictIndexParser(data), FStringIndex(stringIndex) {}

  // The program of a Top DICT; charset and FDSelect apply last, when the glyph count is known.
  static RefPtr<TdxType1FontCompactFontProgram> Parse(
      uint8_t majorVersion, uint8_t minorVersion, const TBytes& objectData,
      TdxCompactFontFormatStream& stream, TdxPDFBytesList globalSubrs,
      std::unique_ptr<TdxCompactFontFormatStringIndex> stringIndex, const std::string& fontName);
  // One Font DICT; a silent abort stops its remaining entries and keeps what was applied.
  static std::unique_ptr<TdxType1FontCIDGlyphGroupData> Parse(
      TdxCompactFontFormatStream& stream, const TdxCompactFontFormatStringIndex* stringIndex,
      const TBytes& objectData);

 protected:
  std::unique_ptr<TdxCompactFontFormatDictIndexOperator> CreateOperator(
      TdxCompactFontFormatDictIndexOperatorClass operatorClass,
      const std::vector<double>& operands) override {
    return operatorClass(FStringIndex, operands);
  }

 private:
  const TdxCompactFontFormatStringIndex* FStringIndex;
};

class TdxCompactFontFormatPrivateDictIndexParser : public TdxCompactFontFormatDictIndexParser {
 public:
  using TdxCompactFontFormatDictIndexParser::TdxCompactFontFormatDictIndexParser;
  // The private data of the DICT bytes; the stream stands at the DICT's first
  // byte, since Subrs offsets count from there.
  static std::unique_ptr<TdxType1FontCompactFontPrivateData> Parse(
      TdxCompactFontFormatStream& stream, const TBytes& data);

 protected:
  std::unique_ptr<TdxCompactFontFormatDictIndexOperator> CreateOperator(
      TdxCompactFontFormatDictIndexOperatorClass operatorClass,
      const std::vector<double>& operands) override {
    return operatorClass(nullptr, operands);
  }
};
