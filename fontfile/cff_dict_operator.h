#pragma once
// One entry of a CFF DICT (Top DICT, Font DICT or Private DICT): made from
// its operands when a DICT is read, or from a model value when a program is
// written; it applies itself to the model and writes itself back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontfile/cff_font_program.h"
#include "pdf/base/writer/custom_stream.h"

class TdxCompactFontFormatStream;
class TdxCompactFontFormatStringIndex;

class TdxCompactFontFormatDictIndexOperator {
 public:
  virtual ~TdxCompactFontFormatDictIndexOperator() = default;
  // The operator byte; for two-byte operators the byte after the escape 12.
  virtual uint8_t Code() const = 0;
  virtual bool IsTwoByte() const { return false; }
  // The exact length of the entry as Write emits it.
  virtual int GetSize(const TdxCompactFontFormatStringIndex* stringIndex) const {
    return GetOperandsSize(stringIndex) + (IsTwoByte() ? 2 : 1);
  }
  virtual void Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram&) {}
  virtual void Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontPrivateData&) {}
  virtual void Execute(TdxCompactFontFormatStream&, TdxType1FontCIDGlyphGroupData&) {}
  void Write(TdxPDFCustomStream& stream, const TdxCompactFontFormatStringIndex* stringIndex) const;

  // Operand rules; integers, Booleans and offsets take exactly one operand.
  static int32_t GetIntegerOperand(const std::vector<double>& operands);
  static double GetDoubleOperand(const std::vector<double>& operands);
  static bool GetBooleanOperand(const std::vector<double>& operands) {
    return GetIntegerOperand(operands) == 1;
  }
  static std::vector<double> GetDeltaArray(const std::vector<double>& operands);
  static TdxType1FontGlyphZones GetGlyphZones(const std::vector<double>& operands);

  // The number encodings of DICT data.
  static int GetIntegerSize(int32_t value);
  static void WriteInteger(TdxPDFCustomStream& stream, int32_t value);
  static int GetNumberSize(double value);
  static void WriteNumber(TdxPDFCustomStream& stream, double value);
  static int GetDeltaArraySize(const std::vector<double>& values);
  static void WriteDeltaArray(TdxPDFCustomStream& stream, const std::vector<double>& values);
  static int GetGlyphZonesSize(const TdxType1FontGlyphZones& zones);
  static void WriteGlyphZones(TdxPDFCustomStream& stream, const TdxType1FontGlyphZones& zones);

 protected:
  virtual int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const { return 0; }
  virtual void WriteOperands(TdxPDFCustomStream&, const TdxCompactFontFormatStringIndex*) const {}
  static TdxType1FontCompactCIDFontProgram* AsCIDFontProgram(
      TdxType1FontCompactFontProgram& program);
};

using TdxCompactFontFormatDictIndexOperatorList =
    std::vector<std::unique_ptr<TdxCompactFontFormatDictIndexOperator>>;

// Entries that point at a data block elsewhere in the program: the writer
// learns the block's length, sets the offset the entry holds and writes the block.
class IdxCompactFontFormatDictIndexOffsetOperator {
 public:
  virtual ~IdxCompactFontFormatDictIndexOffsetOperator() = default;
  virtual int64_t DataLength() = 0;
  virtual int32_t GetOffset() const = 0;
  virtual int GetSize(const TdxCompactFontFormatStringIndex* stringIndex) const = 0;
  virtual void SetOffset(int32_t value) = 0;
  virtual void WriteData(TdxPDFCustomStream& stream) = 0;
};
using TdxCompactFontFormatDictIndexOffsetOperatorList =
    std::vector<IdxCompactFontFormatDictIndexOffsetOperator*>;

// Made from the operands of a DICT entry; stringIndex is null in a Private DICT.
using TdxCompactFontFormatDictIndexOperatorClass =
    std::unique_ptr<TdxCompactFontFormatDictIndexOperator> (*)(
        const TdxCompactFontFormatStringIndex* stringIndex, const std::vector<double>& operands);

// Operator classes by code; one instance for one-byte codes and one for the
// byte after the escape 12, both filled on first use and read-only afterwards.
class TdxCompactFontFormatDictIndexOperatorFactory {
 public:
  TdxCompactFontFormatDictIndexOperatorClass GetOperatorClass(uint8_t code) const {
    return FClasses[code];
  }
  void RegisterOperator(uint8_t code, TdxCompactFontFormatDictIndexOperatorClass value) {
    if (!FClasses[code]) FClasses[code] = value;
  }
  static const TdxCompactFontFormatDictIndexOperatorFactory& GetOneByteOperatorFactory();
  static const TdxCompactFontFormatDictIndexOperatorFactory& GetTwoByteOperatorFactory();

 private:
  TdxCompactFontFormatDictIndexOperatorClass FClasses[256] = {};
};
