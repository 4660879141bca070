/*
 * Builds each operator in layers: a base converts, sizes and encodes the operands, a wrapper adds
 * the operator code, and the concrete class says which targets take the value. A concrete class
 * can be made from operands read out of a DICT or from data that is to be written. Execute serves
 * reading, while GetOperandsSize and WriteOperands serve writing and must agree to the byte.
 * Entries that point at data outside the DICT also report its length and write it. Their offsets
 * are known only after layout, and setting one can change the size of the entry itself.
 */
#pragma once
// The DICT operators of CFF programs, by the kind of value they carry, and
// the 49 concrete operators.
#include "fontfile/cff_dict_operator.h"

// Declarations are enough for the pointers held below. The source file includes the full types
// where writers are created and destroyed.
class TdxCompactFontFormatPrivateDictIndexWriter;
class TdxCompactFontFormatCIDGlyphGroupDataWriter;

// Gives a typed operator its code: Key is the byte, or 0x0C00 + the byte after the escape.
template <class Base, int Key>
class TdxCompactFontFormatCodedOperator : public Base {
 public:
  using Base::Base;
  // Lets the factories file a type under its code without creating an object.
  static constexpr int OperatorKey = Key;
  // Drops the escape byte: 0x0C07 gives 7, and a one-byte key such as 17 stays 17.
  uint8_t Code() const override { return static_cast<uint8_t>(Key & 0xFF); }
  // Two-byte keys start at 0x0C00, far above 0xFF, so a single comparison tells the two kinds
  // apart. Code() alone can't, since 7 may mean either kind.
  bool IsTwoByte() const override { return Key > 0xFF; }
};

// An entry whose operand is a string number. The text itself is kept, and the number is looked up
// again when the entry is sized or written, so an operator can be written with another index than
// the one it was read with.
class TdxCompactFontFormatDictIndexStringOperator : public TdxCompactFontFormatDictIndexOperator {
 public:
  // The index is used during construction and is not kept. A null index is allowed here, but not
  // later when the entry is sized or written.
  TdxCompactFontFormatDictIndexStringOperator(const TdxCompactFontFormatStringIndex* stringIndex,
                                              const std::vector<double>& operands);
  // For writing. The text must have a number in the string index that is later passed to the
  // methods below.
  explicit TdxCompactFontFormatDictIndexStringOperator(std::string value)
      : FValue(std::move(value)) {}
  const std::string& Value() const { return FValue; }

 protected:
  // Raises when the index is null, as does WriteOperands.
  int GetOperandsSize(const TdxCompactFontFormatStringIndex* stringIndex) const override;
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex* stringIndex) const override;
  std::string FValue;
};

// An entry with one integer operand. The size and the bytes both come from FValue through the
// base's integer helpers, so they stay in step.
class TdxCompactFontFormatDictIndexIntegerOperator : public TdxCompactFontFormatDictIndexOperator {
 public:
  // The string index is part of the signature only because the factories build every operator in
  // the same way.
  TdxCompactFontFormatDictIndexIntegerOperator(const TdxCompactFontFormatStringIndex*,
                                               const std::vector<double>& operands)
      : FValue(GetIntegerOperand(operands)) {}
  // Explicit, so that a bare number isn't turned into an operator by accident.
  explicit TdxCompactFontFormatDictIndexIntegerOperator(int32_t value) : FValue(value) {}
  int32_t Value() const { return FValue; }

 protected:
  // The size varies with the value: in CFF's encoding 107 takes one byte, 108 takes two and 2000
  // takes three.
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override {
    return GetIntegerSize(FValue);
  }
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override {
    WriteInteger(stream, FValue);
  }
  int32_t FValue;
};

// An entry with one number that may have a fraction. It goes through the base's number helpers,
// not the integer ones, so a value such as -12.5 isn't cut to a whole number.
class TdxCompactFontFormatDictIndexDoubleOperator : public TdxCompactFontFormatDictIndexOperator {
 public:
  TdxCompactFontFormatDictIndexDoubleOperator(const TdxCompactFontFormatStringIndex*,
                                              const std::vector<double>& operands)
      : FValue(GetDoubleOperand(operands)) {}
  explicit TdxCompactFontFormatDictIndexDoubleOperator(double value) : FValue(value) {}
  double Value() const { return FValue; }

 protected:
  // Sizing and writing must use the same pair of helpers. Mixing GetNumberSize with WriteInteger
  // would shift the data that follows the entry.
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override {
    return GetNumberSize(FValue);
  }
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override {
    WriteNumber(stream, FValue);
  }
  double FValue;
};

// An entry with a truth value, used in Private DICTs and also for IsFixedPitch in the Top DICT.
// CFF has no boolean type of its own and uses the integers 0 and 1.
class TdxCompactFontFormatPrivateDictIndexBooleanOperator
    : public TdxCompactFontFormatDictIndexOperator {
 public:
  TdxCompactFontFormatPrivateDictIndexBooleanOperator(const TdxCompactFontFormatStringIndex*,
                                                      const std::vector<double>& operands)
      : FValue(GetBooleanOperand(operands)) {}
  explicit TdxCompactFontFormatPrivateDictIndexBooleanOperator(bool value) : FValue(value) {}

 protected:
  // Both possible values are small integers that take a single byte, so the size is fixed.
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override { return 1; }
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override {
    // In CFF a byte from 32 to 246 stands for the integer that is 139 less. So 139 encodes 0 for
    // false, and 140 encodes 1 for true.
    stream.WriteByte(FValue ? 140 : 139);
  }
  bool FValue;
};

// An entry with a list of numbers in CFF's delta form, where each number after the first is stored
// as its difference from the one before. The values 10, 25, 40 are stored as 10, 15, 15. The
// base's helpers convert in both directions.
class TdxCompactFontFormatDictIndexDoubleDynArrayOperator
    : public TdxCompactFontFormatDictIndexOperator {
 public:
  TdxCompactFontFormatDictIndexDoubleDynArrayOperator(const TdxCompactFontFormatStringIndex*,
                                                      const std::vector<double>& operands)
      : FValue(GetDeltaArray(operands)) {}
  explicit TdxCompactFontFormatDictIndexDoubleDynArrayOperator(std::vector<double> value)
      : FValue(std::move(value)) {}

 protected:
  // The size depends on the differences and not just on the values, so it is left to the helper
  // that matches WriteDeltaArray.
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override {
    return GetDeltaArraySize(FValue);
  }
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override {
    WriteDeltaArray(stream, FValue);
  }
  std::vector<double> FValue;
};

// An entry with alignment zones, used by the four Blues operators. The operands are converted to
// zones when read and back to a flat list when written, so the rest of the code can deal with
// whole zones.
class TdxCompactFontFormatDictIndexGlyphZonesOperator
    : public TdxCompactFontFormatDictIndexOperator {
 public:
  TdxCompactFontFormatDictIndexGlyphZonesOperator(const TdxCompactFontFormatStringIndex*,
                                                  const std::vector<double>& operands)
      : FValue(GetGlyphZones(operands)) {}
  explicit TdxCompactFontFormatDictIndexGlyphZonesOperator(TdxType1FontGlyphZones value)
      : FValue(std::move(value)) {}

 protected:
  // Must count what WriteGlyphZones puts out for the same zones.
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override {
    return GetGlyphZonesSize(FValue);
  }
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override {
    WriteGlyphZones(stream, FValue);
  }
  TdxType1FontGlyphZones FValue;
};

// Defines a concrete operator: its typed base, its key and what it sets.
#define QV_CFF_OPERATOR(Name, Base, Key)                                                   \
  class Name : public TdxCompactFontFormatCodedOperator<Base, Key> {                       \
   public:                                                                                 \
    using TdxCompactFontFormatCodedOperator<Base, Key>::TdxCompactFontFormatCodedOperator; \
    QV_CFF_OPERATOR_TARGETS
// Each concrete operator names the targets it applies to.
#define QV_CFF_PROGRAM                                                                      \
  void Execute(TdxCompactFontFormatStream& stream, TdxType1FontCompactFontProgram& program) \
      override;
// For entries that belong to a Private DICT. An Execute overload that a class doesn't override
// keeps the behaviour of the base class.
#define QV_CFF_PRIVATE                                                                       \
  void Execute(TdxCompactFontFormatStream& stream, TdxType1FontCompactFontPrivateData& data) \
      override;
// For entries that may also stand in a Font DICT of a CID font, where they describe one group of
// glyphs and not the whole program.
#define QV_CFF_FONT_DICT \
  void Execute(TdxCompactFontFormatStream& stream, TdxType1FontCIDGlyphGroupData& data) override;

// Besides naming the targets, this macro closes the class that QV_CFF_OPERATOR opens. Macros are
// expanded where they are used, so the definition in force at that point decides the targets. It
// is redefined twice below, which makes three groups: program, program with Font DICT, and Private
// DICT. An operator placed in the wrong group gets other Execute overloads than the source file
// defines for it.
#define QV_CFF_OPERATOR_TARGETS \
  QV_CFF_PROGRAM                \
  }                             \
  ;
// The third argument is the key. Values up to 0xFF are one-byte codes; those written as 0x0C..
// follow the escape byte. A class needs its Execute in the source file and its place in the
// factory lists as well.
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexVersionOperator,
                TdxCompactFontFormatDictIndexStringOperator, 0)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexNoticeOperator,
                TdxCompactFontFormatDictIndexStringOperator, 1)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexFullNameOperator,
                TdxCompactFontFormatDictIndexStringOperator, 2)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexFamilyNameOperator,
                TdxCompactFontFormatDictIndexStringOperator, 3)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexWeightOperator,
                TdxCompactFontFormatDictIndexStringOperator, 4)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexCopyrightOperator,
                TdxCompactFontFormatDictIndexStringOperator, 0x0C00)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexPostScriptOperator,
                TdxCompactFontFormatDictIndexStringOperator, 0x0C15)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexBaseFontNameOperator,
                TdxCompactFontFormatDictIndexStringOperator, 0x0C16)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexIsFixedPitchOperator,
                TdxCompactFontFormatPrivateDictIndexBooleanOperator, 0x0C01)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexItalicAngleOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 0x0C02)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexStrokeWidthOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 0x0C08)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexBaseFontBlendOperator,
                TdxCompactFontFormatDictIndexDoubleDynArrayOperator, 0x0C17)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexCIDFontVersionOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 0x0C1F)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexUIDBaseOperator,
                TdxCompactFontFormatDictIndexIntegerOperator, 0x0C23)
#undef QV_CFF_OPERATOR_TARGETS
#define QV_CFF_OPERATOR_TARGETS   \
  QV_CFF_PROGRAM QV_CFF_FONT_DICT \
  }                               \
  ;
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexUniqueIDOperator,
                TdxCompactFontFormatDictIndexIntegerOperator, 13)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexUnderlinePositionOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 0x0C03)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexUnderlineThicknessOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 0x0C04)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexCIDCountOperator,
                TdxCompactFontFormatDictIndexIntegerOperator, 0x0C22)
QV_CFF_OPERATOR(TdxCompactFontFormatDictIndexFontNameOperator,
                TdxCompactFontFormatDictIndexStringOperator, 0x0C26)
#undef QV_CFF_OPERATOR_TARGETS
#define QV_CFF_OPERATOR_TARGETS \
  QV_CFF_PRIVATE                \
  }                             \
  ;
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexBlueValuesOperator,
                TdxCompactFontFormatDictIndexGlyphZonesOperator, 6)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexOtherBluesOperator,
                TdxCompactFontFormatDictIndexGlyphZonesOperator, 7)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexFamilyBluesOperator,
                TdxCompactFontFormatDictIndexGlyphZonesOperator, 8)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexFamilyOtherBluesOperator,
                TdxCompactFontFormatDictIndexGlyphZonesOperator, 9)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexStdHWOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 10)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexStdVWOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 11)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexDefaultWidthXOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 20)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexNominalWidthXOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 21)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexBlueScaleOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 0x0C09)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexBlueShiftOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 0x0C0A)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexBlueFuzzOperator,
                TdxCompactFontFormatDictIndexIntegerOperator, 0x0C0B)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexStemSnapHOperator,
                TdxCompactFontFormatDictIndexDoubleDynArrayOperator, 0x0C0C)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexStemSnapVOperator,
                TdxCompactFontFormatDictIndexDoubleDynArrayOperator, 0x0C0D)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexForceBoldOperator,
                TdxCompactFontFormatPrivateDictIndexBooleanOperator, 0x0C0E)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexForceBoldThresholdOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 0x0C0F)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexLanguageGroupOperator,
                TdxCompactFontFormatDictIndexIntegerOperator, 0x0C11)
QV_CFF_OPERATOR(TdxCompactFontFormatPrivateDictIndexExpansionFactorOperator,
                TdxCompactFontFormatDictIndexDoubleOperator, 0x0C12)
#undef QV_CFF_OPERATOR_TARGETS
#undef QV_CFF_OPERATOR

class TdxCompactFontFormatDictIndexXUIDOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOperator, 14> {
 public:
  // Accepts a list of any length, including an empty one.
  TdxCompactFontFormatDictIndexXUIDOperator(const TdxCompactFontFormatStringIndex*,
                                            const std::vector<double>& operands);
  explicit TdxCompactFontFormatDictIndexXUIDOperator(std::vector<int32_t> xuid)
      : FXUID(std::move(xuid)) {}
  // Replaces the program's list as a whole and does not add to it.
  void Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram& program) override {
    program.FXUID = FXUID;
  }

 protected:
  // Each number is encoded on its own, so the size is the sum over the list.
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override;
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override;

 private:
  // Kept in the order of the operands, which is also the order of writing.
  std::vector<int32_t> FXUID;
};

// An entry with the four edges of the font's bounding box. It applies to the program alone.
class TdxCompactFontFormatDictIndexFontBBoxOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOperator, 5> {
 public:
  // Needs exactly four operands; with another count the box keeps its default state.
  TdxCompactFontFormatDictIndexFontBBoxOperator(const TdxCompactFontFormatStringIndex*,
                                                const std::vector<double>& operands);
  explicit TdxCompactFontFormatDictIndexFontBBoxOperator(TdxRectF box) : FFontBBox(box) {}
  // Assigns the box even when the operand count was wrong, so the program's former box is replaced
  // in that case too.
  void Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram& program) override {
    program.FFontBBox = FFontBBox;
  }

 protected:
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override;
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override;

 private:
  // Holds floats, while operands are read as doubles. A value with more digits than a float can
  // hold is rounded when it is read.
  TdxRectF FFontBBox;
};

// An entry with the six numbers that map glyph units to text space. It can stand in the Top DICT
// or in a Font DICT, so it has an Execute for both.
class TdxCompactFontFormatDictIndexFontMatrixOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOperator, 0x0C07> {
 public:
  // With a count other than six the matrix is the identity.
  TdxCompactFontFormatDictIndexFontMatrixOperator(const TdxCompactFontFormatStringIndex*,
                                                  const std::vector<double>& operands);
  explicit TdxCompactFontFormatDictIndexFontMatrixOperator(const TdxFontProgramMatrix& matrix)
      : FFontMatrix(matrix) {}
  // The program's own matrix takes it too, so that it is written back.
  void Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram& program) override;
  // Sets the group's matrix together with its flag, so that a group without this entry can be told
  // apart.
  void Execute(TdxCompactFontFormatStream&, TdxType1FontCIDGlyphGroupData& data) override;

 protected:
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override;
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override;

 private:
  TdxFontProgramMatrix FFontMatrix;
};

// The entry that marks a CID font and names its character collection by registry, ordering and
// supplement. Both names are kept as text, as in the string entries, and become SIDs when written.
class TdxCompactFontFormatDictIndexROSOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOperator, 0x0C1E> {
 public:
  // Needs three operands and an index; otherwise the fields keep their empty or zero state.
  TdxCompactFontFormatDictIndexROSOperator(const TdxCompactFontFormatStringIndex* stringIndex,
                                           const std::vector<double>& operands);
  // Takes the names in file order. The fields are initialized in the order of their declaration,
  // which makes no difference here because each comes from its own parameter.
  TdxCompactFontFormatDictIndexROSOperator(std::string registry, std::string ordering,
                                           double supplement)
      : FOrdering(std::move(ordering)), FRegistry(std::move(registry)), FSupplement(supplement) {}
  void Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram& program) override;

 protected:
  // Raises without an index, since neither name can be given a number.
  int GetOperandsSize(const TdxCompactFontFormatStringIndex* stringIndex) const override;
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex* stringIndex) const override;

 private:
  // Declared before the registry, although the registry comes first in the file. The methods name
  // the fields one by one, so the layout of the class has no effect on the bytes written.
  std::string FOrdering;
  std::string FRegistry;
  // Kept as the double that was read, and sized and written with the number helpers.
  double FSupplement = 0;
};

// An entry with the format number of the glyph descriptions. It isn't built with the macro because
// its value is narrowed to a byte and its targets are set in different ways.
class TdxCompactFontFormatDictIndexCharstringTypeOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexIntegerOperator,
                                               0x0C06> {
 public:
  // The cast comes before the value is stored, so FValue lies between 0 and 255 and the later
  // casts in Execute lose nothing.
  TdxCompactFontFormatDictIndexCharstringTypeOperator(const TdxCompactFontFormatStringIndex*,
                                                      const std::vector<double>& operands)
      : TdxCompactFontFormatCodedOperator(static_cast<uint8_t>(GetIntegerOperand(operands))) {}
  explicit TdxCompactFontFormatDictIndexCharstringTypeOperator(uint8_t fontType)
      : TdxCompactFontFormatCodedOperator(fontType) {}
  // Goes through the program's setter, while the Font DICT overload below assigns the field
  // directly.
  void Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram& program) override {
    program.SetFontType(static_cast<uint8_t>(FValue));
  }
  void Execute(TdxCompactFontFormatStream&, TdxType1FontCIDGlyphGroupData& data) override {
    data.FontType = static_cast<uint8_t>(FValue);
  }
};

// Narrows its operand to a byte in the same way as the charstring type. It has no overload for
// Font DICTs, so there the base class decides what happens.
class TdxCompactFontFormatDictIndexPaintTypeOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexIntegerOperator,
                                               0x0C05> {
 public:
  TdxCompactFontFormatDictIndexPaintTypeOperator(const TdxCompactFontFormatStringIndex*,
                                                 const std::vector<double>& operands)
      : TdxCompactFontFormatCodedOperator(static_cast<uint8_t>(GetIntegerOperand(operands))) {}
  explicit TdxCompactFontFormatDictIndexPaintTypeOperator(uint8_t paintType)
      : TdxCompactFontFormatCodedOperator(paintType) {}
  void Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram& program) override {
    program.FPaintType = static_cast<uint8_t>(FValue);
  }
};

// The common part of the entries that point at data: an offset operand.
class TdxCompactFontFormatDictIndexOffsetOperatorBase
    : public TdxCompactFontFormatDictIndexOperator,
      public IdxCompactFontFormatDictIndexOffsetOperator {
 public:
  // The meaning of the number depends on the entry. For a charset or an encoding, small values
  // name a predefined table instead of a place.
  int32_t GetOffset() const override { return FOffset; }
  // The offset is encoded at its present size, so a new value can make the DICT longer: 100 takes
  // one byte, 1000 takes two. After setting offsets, sizes have to be asked for again before
  // positions are final.
  void SetOffset(int32_t value) override { FOffset = value; }
  // Both base classes ask for this method, and this single override answers for both. The
  // qualified name is needed, as a plain call to GetSize would come back here without end.
  int GetSize(const TdxCompactFontFormatStringIndex* stringIndex) const override {
    return TdxCompactFontFormatDictIndexOperator::GetSize(stringIndex);
  }

 protected:
  // Protected, because an offset alone makes no complete entry; a derived class adds the code and
  // the data.
  explicit TdxCompactFontFormatDictIndexOffsetOperatorBase(int32_t offset) : FOffset(offset) {}
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override {
    return GetIntegerSize(FOffset);
  }
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override {
    WriteInteger(stream, FOffset);
  }
  // A signed 32-bit value that may be negative when it comes from a file, so the Execute methods
  // check its range before seeking.
  int32_t FOffset = 0;
};

// Points at the table that gives glyphs their names or CIDs. The same class serves reading, where
// it has just an offset, and writing, where it has a charset and no stream.
class TdxCompactFontFormatDictIndexCharsetOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOffsetOperatorBase,
                                               15> {
 public:
  TdxCompactFontFormatDictIndexCharsetOperator(const TdxCompactFontFormatStringIndex*,
                                               const std::vector<double>& operands)
      : TdxCompactFontFormatCodedOperator(GetIntegerOperand(operands)) {}
  // Keeps a pointer to the charset, which must not be null and must outlive the operator. The
  // first offset comes from the charset and can be replaced through SetOffset.
  explicit TdxCompactFontFormatDictIndexCharsetOperator(const TdxType1FontCustomCharset* charset)
      : TdxCompactFontFormatCodedOperator(charset->Offset()), FCharset(charset) {}
  // A charset of unknown format leaves the program's charset in place.
  void Execute(TdxCompactFontFormatStream& stream,
               TdxType1FontCompactFontProgram& program) override;
  // Zero for an operator that was read from a DICT. WriteData writes nothing in the same case, so
  // length and output agree.
  int64_t DataLength() override { return FCharset ? FCharset->DataLength() : 0; }
  void WriteData(TdxPDFCustomStream& stream) override {
    if (FCharset) FCharset->Write(stream);
  }

 private:
  // Not owned. Null marks an operator made from operands.
  const TdxType1FontCustomCharset* FCharset = nullptr;
};

// Points at the table that maps character codes to glyphs. It follows the pattern of the charset
// entry: reading uses the offset, writing uses the attached encoding.
class TdxCompactFontFormatDictIndexEncodingOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOffsetOperatorBase,
                                               16> {
 public:
  TdxCompactFontFormatDictIndexEncodingOperator(const TdxCompactFontFormatStringIndex*,
                                                const std::vector<double>& operands)
      : TdxCompactFontFormatCodedOperator(GetIntegerOperand(operands)) {}
  // The encoding must not be null, as its offset is read at once, and it must stay alive until the
  // data has been written.
  explicit TdxCompactFontFormatDictIndexEncodingOperator(const TdxType1FontEncoding* encoding)
      : TdxCompactFontFormatCodedOperator(encoding->GetOffset()), FEncoding(encoding) {}
  // An encoding of unknown format leaves the program's encoding in place.
  void Execute(TdxCompactFontFormatStream& stream,
               TdxType1FontCompactFontProgram& program) override;
  // A null pointer means there is nothing to place, so the length is zero.
  int64_t DataLength() override { return FEncoding ? FEncoding->GetDataLength() : 0; }
  void WriteData(TdxPDFCustomStream& stream) override {
    if (FEncoding) FEncoding->Write(stream);
  }

 private:
  const TdxType1FontEncoding* FEncoding = nullptr;
};

// Points at the INDEX with the glyph descriptions. The index is a member here and not a pointer,
// so length and output need no null check.
class TdxCompactFontFormatDictIndexCharStringsOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOffsetOperatorBase,
                                               17> {
 public:
  TdxCompactFontFormatDictIndexCharStringsOperator(const TdxCompactFontFormatStringIndex*,
                                                   const std::vector<double>& operands)
      : TdxCompactFontFormatCodedOperator(GetIntegerOperand(operands)) {}
  // The offset starts at 0 as a placeholder. It must be set before the entry is written, or the
  // DICT would point at the start of the file.
  explicit TdxCompactFontFormatDictIndexCharStringsOperator(const TdxPDFBytesList& charStrings)
      : TdxCompactFontFormatCodedOperator(0), FCharStrings(charStrings) {}
  void Execute(TdxCompactFontFormatStream& stream,
               TdxType1FontCompactFontProgram& program) override;
  // The length of the whole INDEX, not just of the glyph bytes, since WriteData writes the
  // complete INDEX.
  int64_t DataLength() override { return FCharStrings.DataLength(); }
  void WriteData(TdxPDFCustomStream& stream) override { FCharStrings.Write(stream); }

 private:
  // Filled by the writing constructor alone. Execute reads into a local index and hands the result
  // to the program.
  TdxCompactFontFormatBinaryIndex FCharStrings;
};

// Subrs counts its offset from the first byte of its Private DICT; the
// Private DICT writer places its data.
class TdxCompactFontFormatPrivateDictIndexSubrsOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOperator, 19> {
 public:
  // The base is left out of the initializer list and default-constructed, as this class has no
  // shared offset base and keeps its own FOffset.
  TdxCompactFontFormatPrivateDictIndexSubrsOperator(const TdxCompactFontFormatStringIndex*,
                                                    const std::vector<double>& operands)
      : FOffset(GetIntegerOperand(operands)) {}
  // The offset is 0 until UpdateOffset is called.
  explicit TdxCompactFontFormatPrivateDictIndexSubrsOperator(const TdxPDFBytesList& subrs)
      : FSubrs(subrs) {}
  // The stream must stand at the first byte of the Private DICT. It is back there when the method
  // returns.
  void Execute(TdxCompactFontFormatStream& stream,
               TdxType1FontCompactFontPrivateData& data) override;
  // This class does not implement the offset interface, so this method and WriteData override
  // nothing. Code that places the subroutines has to hold the concrete type.
  int64_t DataLength() const { return FSubrs.DataLength(); }
  // Sets the offset; true when the entry's size changed by it.
  bool UpdateOffset(int32_t offset);
  void WriteData(TdxPDFCustomStream& stream) const { FSubrs.Write(stream); }

 protected:
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override {
    return GetIntegerSize(FOffset);
  }
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override {
    WriteInteger(stream, FOffset);
  }

 private:
  // Relative to the Private DICT, so it stays valid when the DICT moves within the file together
  // with its subroutines.
  int32_t FOffset = 0;
  TdxCompactFontFormatBinaryIndex FSubrs;
};

// Points at a Private DICT by length and offset, the one entry here with two operands. Its data is
// the DICT together with its subroutines, which are placed with it.
class TdxCompactFontFormatDictIndexPrivateOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOffsetOperatorBase,
                                               18> {
 public:
  // Raises when there are fewer than two operands.
  TdxCompactFontFormatDictIndexPrivateOperator(const TdxCompactFontFormatStringIndex*,
                                               const std::vector<double>& operands);
  // Lays out the Private DICT of the data to learn its lengths.
  explicit TdxCompactFontFormatDictIndexPrivateOperator(const TdxType1FontPrivateData* privateData);
  ~TdxCompactFontFormatDictIndexPrivateOperator() override;
  // The length is bounded by the bytes that remain after the offset.
  void Execute(TdxCompactFontFormatStream& stream,
               TdxType1FontCompactFontProgram& program) override;
  void Execute(TdxCompactFontFormatStream& stream, TdxType1FontCIDGlyphGroupData& data) override;
  // The sum of both parts, because both take up room in the file, while the DICT entry states
  // FLength alone.
  int64_t DataLength() override { return static_cast<int64_t>(FLength) + FSubrsLength; }
  void WriteData(TdxPDFCustomStream& stream) override;

 protected:
  // Covers both operands. SetOffset changes just the second, so the length part stays the same
  // during layout.
  int GetOperandsSize(const TdxCompactFontFormatStringIndex*) const override {
    return GetIntegerSize(FLength) + GetIntegerSize(FOffset);
  }
  void WriteOperands(TdxPDFCustomStream& stream,
                     const TdxCompactFontFormatStringIndex*) const override {
    // The length goes first and the offset second, as the reading constructor expects.
    WriteInteger(stream, FLength);
    WriteInteger(stream, FOffset);
  }

 private:
  // Shared by both Execute overloads, so a Private DICT is read by the same rules for a program
  // and for a Font DICT.
  std::unique_ptr<TdxType1FontCompactFontPrivateData> ReadPrivateData(
      TdxCompactFontFormatStream& stream) const;
  // The length of the DICT without its subroutines. It may be negative when it comes from a file,
  // which aborts reading.
  int32_t FLength = 0;
  // Not owned, and null for an operator made from operands.
  const TdxType1FontPrivateData* FPrivateData = nullptr;
  int64_t FSubrsLength = 0;
};

// Points at an INDEX of Font DICTs. Layout has two levels here: the INDEX has a place of its own,
// and the Font DICTs inside it hold Private entries whose offsets must be set too.
class TdxCompactFontFormatDictIndexFDArrayOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOffsetOperatorBase,
                                               0x0C24> {
 public:
  TdxCompactFontFormatDictIndexFDArrayOperator(const TdxCompactFontFormatStringIndex*,
                                               const std::vector<double>& operands);
  // Stores both pointers without using them yet. The string index is needed later to turn names in
  // the Font DICTs into SIDs.
  TdxCompactFontFormatDictIndexFDArrayOperator(const TdxType1FontCIDGlyphGroupDataList* dataArray,
                                               const TdxCompactFontFormatStringIndex* stringIndex);
  // Defined in the source file, because destroying the writers needs their full type and this
  // header just declares it.
  ~TdxCompactFontFormatDictIndexFDArrayOperator() override;
  void Execute(TdxCompactFontFormatStream& stream,
               TdxType1FontCompactFontProgram& program) override;
  // Not const, since the first call may create the writers. The result can grow after offsets have
  // been set through OffsetOperators().
  int64_t DataLength() override;
  void WriteData(TdxPDFCustomStream& stream) override;
  // The Private entries of the Font DICTs, in Font DICT order.
  const TdxCompactFontFormatDictIndexOffsetOperatorList& OffsetOperators();

 private:
  // Safe to call repeatedly: after the first call it returns at once.
  void CreateWriters();
  // Not owned. Null gives no writers and so an INDEX without objects.
  const TdxType1FontCIDGlyphGroupDataList* FGlyphGroupData = nullptr;
  const TdxCompactFontFormatStringIndex* FStringIndex = nullptr;
  // Points at operators reached through FWriters, so the writers must not be replaced while this
  // list is in use.
  TdxCompactFontFormatDictIndexOffsetOperatorList FOffsetOperators;
  // Owned here and kept between the calls, because the Private offsets set during layout live in
  // these writers.
  std::vector<std::unique_ptr<TdxCompactFontFormatCIDGlyphGroupDataWriter>> FWriters;
  // Set even when there was nothing to create, so an empty result isn't worked out again.
  bool FWritersCreated = false;
};

// Points at the table that assigns a Font DICT to each glyph of a CID font. The reading side
// ignores it for other programs.
class TdxCompactFontFormatDictIndexFDSelectOperator
    : public TdxCompactFontFormatCodedOperator<TdxCompactFontFormatDictIndexOffsetOperatorBase,
                                               0x0C25> {
 public:
  TdxCompactFontFormatDictIndexFDSelectOperator(const TdxCompactFontFormatStringIndex*,
                                                const std::vector<double>& operands)
      : TdxCompactFontFormatCodedOperator(GetIntegerOperand(operands)) {}
  // Starts with offset 0 and keeps the pointer, so the selector must live until WriteData has run.
  // A null selector is allowed and gives no data.
  explicit TdxCompactFontFormatDictIndexFDSelectOperator(
      const TdxType1FontCIDGlyphGroupSelector* selector)
      : TdxCompactFontFormatCodedOperator(0), FSelector(selector) {}
  void Execute(TdxCompactFontFormatStream& stream,
               TdxType1FontCompactFontProgram& program) override;
  // Agrees with WriteData: without a selector the length is zero and nothing is written.
  int64_t DataLength() override { return FSelector ? FSelector->DataLength() : 0; }
  void WriteData(TdxPDFCustomStream& stream) override {
    if (FSelector) FSelector->Write(stream);
  }

 private:
  const TdxType1FontCIDGlyphGroupSelector* FSelector = nullptr;
};
