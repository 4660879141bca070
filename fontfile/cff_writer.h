#pragma once
// CFF programs written anew from their model: header, Name, Top DICT, String
// and Global Subr INDEXes, then the data blocks the Top DICT points at, with
// offsets laid out until their encodings settle.
#include <cstdint>
#include <memory>

#include "fontfile/cff_dict_operators.h"

class TdxCompactFontFormatPrivateDictIndexWriter {
 public:
  explicit TdxCompactFontFormatPrivateDictIndexWriter(const TdxType1FontPrivateData& privateData);
  int64_t DataLength() const { return FDataLength; }
  int64_t SubrsLength() const { return FSubrsOperator ? FSubrsOperator->DataLength() : 0; }
  // The Private DICT, then its Subrs INDEX.
  void Write(TdxPDFCustomStream& stream) const;

 private:
  int64_t CalculateDataLength() const;
  int64_t FDataLength = 0;
  TdxCompactFontFormatDictIndexOperatorList FOperators;
  TdxCompactFontFormatPrivateDictIndexSubrsOperator* FSubrsOperator = nullptr;
};

class TdxCompactFontFormatCIDGlyphGroupDataWriter {
 public:
  TdxCompactFontFormatCIDGlyphGroupDataWriter(const TdxType1FontCIDGlyphGroupData& data,
                                              const TdxCompactFontFormatStringIndex* stringIndex);
  TdxCompactFontFormatDictIndexPrivateOperator* PrivateOperator() const { return FPrivateOperator; }
  int64_t DataSize() const;
  void Write(TdxPDFCustomStream& stream) const;

 private:
  TdxCompactFontFormatDictIndexOperatorList FOperators;
  TdxCompactFontFormatDictIndexPrivateOperator* FPrivateOperator = nullptr;
  const TdxCompactFontFormatStringIndex* FStringIndex;
};

// The parts both Top DICT writers share: the layout and the writing.
class TdxCompactFontFormatCustomTopDictIndexWriter {
 public:
  explicit TdxCompactFontFormatCustomTopDictIndexWriter(
      const TdxType1FontCompactFontProgram& program);
  virtual ~TdxCompactFontFormatCustomTopDictIndexWriter();

  const std::string& Name() const { return FName; }
  const TdxCompactFontFormatDictIndexOperatorList& Operators() const { return FOperators; }
  const TdxCompactFontFormatDictIndexOffsetOperatorList& OffsetOperators() const {
    return FOffsetOperators;
  }

 protected:
  // Adds an entry; an offset entry also joins the data blocks.
  void AddOperator(std::unique_ptr<TdxCompactFontFormatDictIndexOperator> entry,
                   bool isOffset = false);
  void AddFontInfoOperators();
  void AddCIDFontOperators(bool alwaysFDArray);
  void AddEncodingOperator();
  void AddCharsetOperator();
  void AddPrivateOperator();
  void AddFontMatrixOperator();
  void AddTrailingOperators();
  void CalculateOffsets();
  TBytes WriteFontProgram() const;

  const TdxType1FontCompactFontProgram& FProgram;
  TdxCompactFontFormatBinaryIndex FGlobalSubrs;
  uint8_t FMajorVersion;
  uint8_t FMinorVersion;
  std::string FName;
  TdxCompactFontFormatDictIndexOffsetOperatorList FOffsetOperators;
  TdxCompactFontFormatDictIndexOperatorList FOperators;
  const TdxCompactFontFormatStringIndex* FStringIndex;
};

// Writes a repaired program.
class TdxCompactFontFormatTopDictIndexWriter : public TdxCompactFontFormatCustomTopDictIndexWriter {
 public:
  explicit TdxCompactFontFormatTopDictIndexWriter(const TdxType1FontCompactFontProgram& program);
  static TBytes Write(const TdxType1FontCompactFontProgram& program);
};

// Writes subsets and programs met in TrueType descriptors.
class TdxPDFCompactFontFormatTopDictIndexWriter
    : public TdxCompactFontFormatCustomTopDictIndexWriter {
 public:
  using TdxCompactFontFormatCustomTopDictIndexWriter::TdxCompactFontFormatCustomTopDictIndexWriter;
  static TBytes Write(const TdxType1FontCompactFontProgram& program);

 private:
  void PopulateOperators();
};

namespace TdxCompactFontFormatSubset {
// The program written with every charstring outside the kept glyphs replaced
// by endchar; glyph count and order, charset, encoding and FDSelect stay.
TBytes Create(const TBytes& data, const TdxPDFIntegerStringDictionary& mapping);
}  // namespace TdxCompactFontFormatSubset
