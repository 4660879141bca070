/*
 * Turns the entries of CFF DICTs into changes to a font program, and encodes the same entries
 * again when a font is written. When reading, a factory makes an operator from an operator code
 * and its operands, and Execute stores the value in a target or follows an offset into the stream.
 * When writing, the operator is built from font data, and GetOperandsSize has to predict exactly
 * the bytes that WriteOperands puts out. The stream position is shared state: the entries that
 * follow an offset move it, and the Subrs entry relies on where it stands on entry.
 */
#include "fontfile/cff_dict_operators.h"

#include <algorithm>

#include "fontfile/cff_dict_parser.h"
#include "fontfile/cff_stream.h"
#include "fontfile/cff_writer.h"
#include "fontfile/fontfile_limits.h"
#include "pdf/base/utils/pdf_utils.h"

// --- Typed bases -------------------------------------------------------------

TdxCompactFontFormatDictIndexStringOperator::TdxCompactFontFormatDictIndexStringOperator(
    const TdxCompactFontFormatStringIndex* stringIndex, const std::vector<double>& operands) {
  // A string entry in a Private DICT has no strings to look at and yields the empty text.
  if (stringIndex) FValue = stringIndex->GetString(operands);
}

// The entry holds text, but the DICT holds a string number (SID), so the size depends on the
// number the index gives for the text. Sizing and writing must therefore use the same index with
// the same contents.
int TdxCompactFontFormatDictIndexStringOperator::GetOperandsSize(
    const TdxCompactFontFormatStringIndex* stringIndex) const {
  // Without an index there is no number to write for the text, so this raises instead of guessing
  // a size.
  if (!stringIndex) TdxPDFUtils::RaiseException();
  // SIDs are unsigned 16-bit numbers, and the cast keeps the operand between 0 and 65535.
  // WriteOperands applies the same cast, which keeps the two results in step.
  return GetIntegerSize(static_cast<uint16_t>(stringIndex->GetSID(FValue)));
}

void TdxCompactFontFormatDictIndexStringOperator::WriteOperands(
    TdxPDFCustomStream& stream, const TdxCompactFontFormatStringIndex* stringIndex) const {
  if (!stringIndex) TdxPDFUtils::RaiseException();
  WriteInteger(stream, static_cast<uint16_t>(stringIndex->GetSID(FValue)));
}

// Takes as many operands as the entry has, in their order. No operands give an empty list, which
// also sizes to 0 and writes no operand bytes.
TdxCompactFontFormatDictIndexXUIDOperator::TdxCompactFontFormatDictIndexXUIDOperator(
    const TdxCompactFontFormatStringIndex*, const std::vector<double>& operands) {
  // GetIntegerOperand expects an operand list, so each number is wrapped in a list of one to get
  // the same conversion as a single integer entry.
  for (double operand : operands) FXUID.push_back(GetIntegerOperand({operand}));
}

// Sums the encoded sizes, which differ by value. In CFF's integer encoding 5 takes one byte and
// 1000 takes two, so the list 5, 1000 needs three bytes.
int TdxCompactFontFormatDictIndexXUIDOperator::GetOperandsSize(
    const TdxCompactFontFormatStringIndex*) const {
  int result = 0;
  for (int32_t value : FXUID) result += GetIntegerSize(value);
  return result;
}

void TdxCompactFontFormatDictIndexXUIDOperator::WriteOperands(
    TdxPDFCustomStream& stream, const TdxCompactFontFormatStringIndex*) const {
  for (int32_t value : FXUID) WriteInteger(stream, value);
}

// The operands come in the order left, bottom, right, top. They are narrowed from double to float,
// so the box written back carries float precision.
TdxCompactFontFormatDictIndexFontBBoxOperator::TdxCompactFontFormatDictIndexFontBBoxOperator(
    const TdxCompactFontFormatStringIndex*, const std::vector<double>& operands) {
  // A count other than four leaves the box as its default constructor made it. The operator still
  // exists, and its Execute still assigns that box to the program.
  if (operands.size() != 4) return;
  FFontBBox.Left = static_cast<float>(operands[0]);
  FFontBBox.Bottom = static_cast<float>(operands[1]);
  FFontBBox.Right = static_cast<float>(operands[2]);
  FFontBBox.Top = static_cast<float>(operands[3]);
}

// Adds up the same four numbers that WriteOperands puts out. A number added to one of the two must
// be added to the other.
int TdxCompactFontFormatDictIndexFontBBoxOperator::GetOperandsSize(
    const TdxCompactFontFormatStringIndex*) const {
  return GetNumberSize(FFontBBox.Left) + GetNumberSize(FFontBBox.Bottom) +
         GetNumberSize(FFontBBox.Right) + GetNumberSize(FFontBBox.Top);
}

void TdxCompactFontFormatDictIndexFontBBoxOperator::WriteOperands(
    TdxPDFCustomStream& stream, const TdxCompactFontFormatStringIndex*) const {
  // The order of this list is the order in the file and has to match the one the constructor
  // reads: left, bottom, right, top.
  for (float value : {FFontBBox.Left, FFontBBox.Bottom, FFontBBox.Right, FFontBBox.Top})
    WriteNumber(stream, value);
}

// Starts from the identity matrix, so a wrong count of operands gives a usable matrix instead of
// unset numbers. With six operands each element is replaced, for example by 0.001, 0, 0, 0.001, 0,
// 0 for a font drawn on a grid of 1000 units.
TdxCompactFontFormatDictIndexFontMatrixOperator::TdxCompactFontFormatDictIndexFontMatrixOperator(
    const TdxCompactFontFormatStringIndex*, const std::vector<double>& operands)
    : FFontMatrix{1, 0, 0, 1, 0, 0} {
  if (operands.size() != 6) return;
  for (size_t i = 0; i < 6; ++i) FFontMatrix[i] = static_cast<float>(operands[i]);
}

// Stores the matrix twice and raises a flag beside it. The flag tells a program whose DICT had
// this entry from one that merely holds some matrix, which the six numbers alone can't show.
void TdxCompactFontFormatDictIndexFontMatrixOperator::Execute(
    TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram& program) {
  program.FontInfo()->FontMatrix = FFontMatrix;
  program.FFontMatrix = FFontMatrix;
  program.FHasFontMatrix = true;
}

// A Font DICT of a CID font can carry its own matrix, so the value goes to that group's data and
// leaves the program's matrix alone.
void TdxCompactFontFormatDictIndexFontMatrixOperator::Execute(TdxCompactFontFormatStream&,
                                                              TdxType1FontCIDGlyphGroupData& data) {
  data.FontMatrix = FFontMatrix;
  data.HasFontMatrix = true;
}

// Adds the sizes of the six elements one by one, because the encoded size of a number depends on
// its value.
int TdxCompactFontFormatDictIndexFontMatrixOperator::GetOperandsSize(
    const TdxCompactFontFormatStringIndex*) const {
  int result = 0;
  for (float value : FFontMatrix) result += GetNumberSize(value);
  return result;
}

void TdxCompactFontFormatDictIndexFontMatrixOperator::WriteOperands(
    TdxPDFCustomStream& stream, const TdxCompactFontFormatStringIndex*) const {
  for (float value : FFontMatrix) WriteNumber(stream, value);
}

// Expects exactly three operands: the SID of the registry, the SID of the ordering and the
// supplement as a plain number. Both names are turned into text here, so the operator no longer
// needs the index it was read with.
TdxCompactFontFormatDictIndexROSOperator::TdxCompactFontFormatDictIndexROSOperator(
    const TdxCompactFontFormatStringIndex* stringIndex, const std::vector<double>& operands) {
  // With another count, or with no string index, both names stay empty and the supplement stays 0.
  if (operands.size() != 3 || !stringIndex) return;
  FRegistry = stringIndex->GetItem(GetIntegerOperand({operands[0]}));
  FOrdering = stringIndex->GetItem(GetIntegerOperand({operands[1]}));
  FSupplement = operands[2];
}

// These three values exist only in CID font programs. For another kind of program the cast gives
// null and the entry has no effect.
void TdxCompactFontFormatDictIndexROSOperator::Execute(TdxCompactFontFormatStream&,
                                                       TdxType1FontCompactFontProgram& program) {
  if (auto* cid = AsCIDFontProgram(program)) {
    cid->FRegistry = FRegistry;
    cid->FOrdering = FOrdering;
    cid->FSupplement = FSupplement;
  }
}

// The two names count as SIDs and the supplement as a number, in line with WriteOperands. The
// texts are looked up at each call, so an index that changed between sizing and writing could give
// another size.
int TdxCompactFontFormatDictIndexROSOperator::GetOperandsSize(
    const TdxCompactFontFormatStringIndex* stringIndex) const {
  if (!stringIndex) TdxPDFUtils::RaiseException();
  return GetIntegerSize(static_cast<uint16_t>(stringIndex->GetSID(FRegistry))) +
         GetIntegerSize(static_cast<uint16_t>(stringIndex->GetSID(FOrdering))) +
         GetNumberSize(FSupplement);
}

// Writes registry, ordering and supplement in the order in which the reading constructor takes
// them. The order of the fields in the class is different and plays no part here.
void TdxCompactFontFormatDictIndexROSOperator::WriteOperands(
    TdxPDFCustomStream& stream, const TdxCompactFontFormatStringIndex* stringIndex) const {
  // Checked before the first byte goes out, so a missing index doesn't leave half an entry in the
  // stream.
  if (!stringIndex) TdxPDFUtils::RaiseException();
  WriteInteger(stream, static_cast<uint16_t>(stringIndex->GetSID(FRegistry)));
  WriteInteger(stream, static_cast<uint16_t>(stringIndex->GetSID(FOrdering)));
  WriteNumber(stream, FSupplement);
}

// --- Entries that set one value ----------------------------------------------

#define QV_CFF_EXECUTE_PROGRAM(Name, Statement)                                              \
  void Name::Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram& program) { \
    Statement;                                                                               \
  }
// For values that only a CID font program can hold. The statement may use the name cid, which this
// macro declares, and is skipped for other programs.
#define QV_CFF_EXECUTE_CID(Name, Statement)                                                  \
  void Name::Execute(TdxCompactFontFormatStream&, TdxType1FontCompactFontProgram& program) { \
    if (auto* cid = AsCIDFontProgram(program)) Statement;                                    \
  }
// Defines Execute for a target other than the program. The statement sees that target as data. A
// comma outside parentheses in a statement would split it into two macro arguments, so each
// statement here is a single assignment.
#define QV_CFF_EXECUTE_DATA(Name, Target, Statement)              \
  void Name::Execute(TdxCompactFontFormatStream&, Target& data) { \
    Statement;                                                    \
  }

// Each line below defines one Execute overload that copies FValue from the typed base into its
// target, so the operator keeps its own value. An operator declared with two targets needs two
// definitions: UniqueID, for example, has one for the program and one for a Font DICT. The
// overloads here must match the target macros in the header, or the program won't compile or link.
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexVersionOperator,
                       program.FontInfo()->Version = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexNoticeOperator,
                       program.FontInfo()->Notice = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexFullNameOperator,
                       program.FontInfo()->FullName = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexFamilyNameOperator,
                       program.FontInfo()->FamilyName = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexWeightOperator,
                       program.FontInfo()->Weight = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexCopyrightOperator,
                       program.FontInfo()->Copyright = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexPostScriptOperator,
                       program.FPostScript = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexBaseFontNameOperator,
                       program.FontInfo()->BaseFontName = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexIsFixedPitchOperator,
                       program.FontInfo()->IsFixedPitch = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexItalicAngleOperator,
                       program.FontInfo()->ItalicAngle = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexStrokeWidthOperator,
                       program.FStrokeWidth = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexBaseFontBlendOperator,
                       program.FBaseFontBlend = FValue)
QV_CFF_EXECUTE_CID(TdxCompactFontFormatDictIndexCIDFontVersionOperator,
                   cid->FCIDFontVersion = FValue)
QV_CFF_EXECUTE_CID(TdxCompactFontFormatDictIndexUIDBaseOperator, cid->FUIDBase = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexUniqueIDOperator, program.FUniqueID = FValue)
QV_CFF_EXECUTE_DATA(TdxCompactFontFormatDictIndexUniqueIDOperator, TdxType1FontCIDGlyphGroupData,
                    data.UniqueID = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexUnderlinePositionOperator,
                       program.FontInfo()->UnderlinePosition = FValue)
QV_CFF_EXECUTE_DATA(TdxCompactFontFormatDictIndexUnderlinePositionOperator,
                    TdxType1FontCIDGlyphGroupData, data.UnderlinePosition = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexUnderlineThicknessOperator,
                       program.FontInfo()->UnderlineThickness = FValue)
QV_CFF_EXECUTE_DATA(TdxCompactFontFormatDictIndexUnderlineThicknessOperator,
                    TdxType1FontCIDGlyphGroupData, data.UnderlineThickness = FValue)
QV_CFF_EXECUTE_CID(TdxCompactFontFormatDictIndexCIDCountOperator, cid->FCIDCount = FValue)
QV_CFF_EXECUTE_DATA(TdxCompactFontFormatDictIndexCIDCountOperator, TdxType1FontCIDGlyphGroupData,
                    data.CIDCount = FValue)
QV_CFF_EXECUTE_PROGRAM(TdxCompactFontFormatDictIndexFontNameOperator, program.FCIDFontName = FValue)
QV_CFF_EXECUTE_DATA(TdxCompactFontFormatDictIndexFontNameOperator, TdxType1FontCIDGlyphGroupData,
                    data.CIDFontName = FValue)

#define QV_CFF_EXECUTE_PRIVATE(Name, Statement) \
  QV_CFF_EXECUTE_DATA(Name, TdxType1FontCompactFontPrivateData, Statement)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexBlueValuesOperator,
                       data.FBlueValues = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexOtherBluesOperator,
                       data.FOtherBlues = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexFamilyBluesOperator,
                       data.FFamilyBlues = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexFamilyOtherBluesOperator,
                       data.FFamilyOtherBlues = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexStdHWOperator, data.FStdHW = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexStdVWOperator, data.FStdVW = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexDefaultWidthXOperator,
                       data.FDefaultWidthX = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexNominalWidthXOperator,
                       data.FNominalWidthX = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexBlueScaleOperator,
                       data.FBlueScale = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexBlueShiftOperator,
                       data.FBlueShift = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexBlueFuzzOperator,
                       data.FBlueFuzz = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexStemSnapHOperator,
                       data.FStemSnapH = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexStemSnapVOperator,
                       data.FStemSnapV = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexForceBoldOperator,
                       data.FForceBold = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexForceBoldThresholdOperator,
                       data.FForceBoldThreshold = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexLanguageGroupOperator,
                       data.FLanguageGroup = FValue)
QV_CFF_EXECUTE_PRIVATE(TdxCompactFontFormatPrivateDictIndexExpansionFactorOperator,
                       data.FExpansionFactor = FValue)

// --- Entries that point at data ----------------------------------------------

namespace {
// Tells whether at least one byte can be read at the offset. In a stream of 100 bytes 0 and 99
// pass, while -1 and 100 fail. The parameter is 64 bits wide so that a sum of a position and an
// operand can be passed without being cut.
bool IsWithinData(const TdxCompactFontFormatStream& stream, int64_t offset) {
  return offset >= 0 && offset < stream.Size();
}
}  // namespace

// An offset of 0, 1 or 2 is not a place in the file but the number of a predefined charset. Larger
// values lead to a charset table in the stream. An offset outside the stream leaves the program's
// charset as it is.
void TdxCompactFontFormatDictIndexCharsetOperator::Execute(
    TdxCompactFontFormatStream& stream, TdxType1FontCompactFontProgram& program) {
  // The unsigned cast lets one comparison cover both ends: -1 becomes 4294967295 and so is not
  // taken for a predefined charset. The range check further down uses the signed offset and
  // rejects it.
  uint32_t offset = static_cast<uint32_t>(FOffset);
  if (offset <= 2) {
    program.SetCharset(std::make_unique<TdxType1FontPredefinedCharset>(
        static_cast<TdxType1FontPredefinedCharsetID>(offset)));
    // Nothing is read for a predefined charset, so the stream position stays unchanged on this
    // path.
    return;
  }
  if (!IsWithinData(stream, FOffset)) return;
  stream.SetPosition(FOffset);
  // Glyph 0 is .notdef, which a CFF charset leaves out, so a font with 100 glyphs has 99 entries
  // to read. The count is taken from the program at this moment, so it has to be known before this
  // entry is executed.
  if (auto charset = TdxType1FontCustomCharset::Parse(stream, program.GlyphCount() - 1))
    program.SetCharset(std::move(charset));
}

// Works like the charset entry, but with two predefined numbers, 0 and 1. An offset of 2 is
// already taken as a place in the stream here.
void TdxCompactFontFormatDictIndexEncodingOperator::Execute(
    TdxCompactFontFormatStream& stream, TdxType1FontCompactFontProgram& program) {
  if (FOffset == 0 || FOffset == 1) {
    program.SetEncoding(std::make_unique<TdxType1FontPredefinedEncoding>(
        static_cast<TdxType1FontPredefinedEncodingID>(FOffset)));
    return;
  }
  // A bad offset isn't treated as an error: the program keeps the encoding it had.
  if (!IsWithinData(stream, FOffset)) return;
  stream.SetPosition(FOffset);
  if (auto encoding = TdxType1FontCustomEncoding::Parse(stream))
    program.SetEncoding(std::move(encoding));
}

// Reads the INDEX of glyph descriptions. The offset must be within the stream, since a font
// without glyph descriptions can't be drawn. That is why a bad offset aborts here, while the
// charset and encoding entries just return.
void TdxCompactFontFormatDictIndexCharStringsOperator::Execute(
    TdxCompactFontFormatStream& stream, TdxType1FontCompactFontProgram& program) {
  if (!IsWithinData(stream, FOffset)) TdxPDFUtils::Abort();
  stream.SetPosition(FOffset);
  // The index reads itself from the current position, so the seek has to come first.
  TdxCompactFontFormatBinaryIndex index(stream);
  program.SetCharStrings(index.Data());
}

// Finds the subroutines relative to the stream position at the time of the call, which must be the
// first byte of the Private DICT. With that DICT at 1000 and an operand of 50, the INDEX is read
// at 1050. A position outside the stream leaves the data without new subroutines.
void TdxCompactFontFormatPrivateDictIndexSubrsOperator::Execute(
    TdxCompactFontFormatStream& stream, TdxType1FontCompactFontPrivateData& data) {
  int64_t start = stream.Position();
  // The start is a 64-bit value, so adding the 32-bit operand can't overflow for positions of
  // ordinary files.
  int64_t position = start + FOffset;
  if (!IsWithinData(stream, position)) return;
  stream.SetPosition(position);
  TdxCompactFontFormatBinaryIndex index(stream);
  data.SetSubrs(index.Data());
  // Goes back to the first byte of the DICT, because the position serves as the base for the
  // offset and reading the INDEX has moved it.
  stream.SetPosition(start);
}

// Compares the encoded size of the offset before and after the change. In CFF's integer encoding
// 100 takes one byte and 200 takes two, so going from 100 to 200 returns true, and lengths worked
// out earlier no longer hold. Going from 50 to 100 returns false.
bool TdxCompactFontFormatPrivateDictIndexSubrsOperator::UpdateOffset(int32_t offset) {
  int size = GetIntegerSize(FOffset);
  FOffset = offset;
  return size != GetIntegerSize(FOffset);
}

// Takes the length first and the offset second. The base starts with offset 0 because the operand
// count has to be checked before the second operand is read.
TdxCompactFontFormatDictIndexPrivateOperator::TdxCompactFontFormatDictIndexPrivateOperator(
    const TdxCompactFontFormatStringIndex*, const std::vector<double>& operands)
    : TdxCompactFontFormatCodedOperator(0) {
  // Both numbers are needed to find the data, so a shorter list raises. Operands after the second
  // are ignored.
  if (operands.size() < 2) TdxPDFUtils::RaiseException();
  FLength = GetIntegerOperand({operands[0]});
  FOffset = GetIntegerOperand({operands[1]});
}

// Keeps the pointer for WriteData, so the data must outlive this operator and must not be null.
// The offset stays 0 until the layout sets it.
TdxCompactFontFormatDictIndexPrivateOperator::TdxCompactFontFormatDictIndexPrivateOperator(
    const TdxType1FontPrivateData* privateData)
    : TdxCompactFontFormatCodedOperator(0), FPrivateData(privateData) {
  // This writer serves only to measure and is dropped at the end of the constructor. The DICT and
  // its subroutines are measured apart, because the length operand covers the DICT alone.
  TdxCompactFontFormatPrivateDictIndexWriter writer(*privateData);
  FLength = static_cast<int32_t>(writer.DataLength());
  FSubrsLength = writer.SubrsLength();
}

TdxCompactFontFormatDictIndexPrivateOperator::~TdxCompactFontFormatDictIndexPrivateOperator() =
    default;

// Copies the bytes of the DICT and parses the copy, while the stream itself is passed along for
// entries that point further into the file.
std::unique_ptr<TdxType1FontCompactFontPrivateData>
TdxCompactFontFormatDictIndexPrivateOperator::ReadPrivateData(
    TdxCompactFontFormatStream& stream) const {
  // An offset equal to the stream size is accepted, unlike in IsWithinData. It leaves no bytes to
  // read and so gives an empty DICT. Negative values and offsets past the end abort.
  if (FLength < 0 || FOffset < 0 || FOffset > stream.Size()) TdxPDFUtils::Abort();
  stream.SetPosition(FOffset);
  // A length that runs past the end is cut: with 1000 bytes in the stream, an offset of 900 and a
  // length of 300, 100 bytes are read.
  int64_t length = std::min<int64_t>(FLength, stream.Remaining());
  // The charge is for the shortened length and is made before the copy.
  stream.ChargeCopy(length);
  TBytes data = stream.ReadArray(static_cast<int>(length));
  // Reading moved the position past the DICT. Subrs measures its offset from the first byte, so
  // the position must be put back before parsing.
  stream.SetPosition(FOffset);
  return TdxCompactFontFormatPrivateDictIndexParser::Parse(stream, data);
}

void TdxCompactFontFormatDictIndexPrivateOperator::Execute(
    TdxCompactFontFormatStream& stream, TdxType1FontCompactFontProgram& program) {
  program.SetPrivateData(ReadPrivateData(stream));
}

// A CID font has a Private DICT for a group of glyphs, so the parsed data goes to the Font DICT
// that holds this entry.
void TdxCompactFontFormatDictIndexPrivateOperator::Execute(TdxCompactFontFormatStream& stream,
                                                           TdxType1FontCIDGlyphGroupData& data) {
  data.PrivateData = ReadPrivateData(stream);
}

// An operator that was read from a file has no data attached and writes nothing. Otherwise a new
// writer lays the data out again, so the data must not have changed since the constructor measured
// it.
void TdxCompactFontFormatDictIndexPrivateOperator::WriteData(TdxPDFCustomStream& stream) {
  if (!FPrivateData) return;
  TdxCompactFontFormatPrivateDictIndexWriter writer(*FPrivateData);
  writer.Write(stream);
}

TdxCompactFontFormatDictIndexFDArrayOperator::TdxCompactFontFormatDictIndexFDArrayOperator(
    const TdxCompactFontFormatStringIndex*, const std::vector<double>& operands)
    : TdxCompactFontFormatCodedOperator(GetIntegerOperand(operands)) {}

// Both pointers are only stored. The writers are made from them on first use, so the list and the
// string index must live at least until then.
TdxCompactFontFormatDictIndexFDArrayOperator::TdxCompactFontFormatDictIndexFDArrayOperator(
    const TdxType1FontCIDGlyphGroupDataList* dataArray,
    const TdxCompactFontFormatStringIndex* stringIndex)
    : TdxCompactFontFormatCodedOperator(0), FGlyphGroupData(dataArray), FStringIndex(stringIndex) {}

TdxCompactFontFormatDictIndexFDArrayOperator::~TdxCompactFontFormatDictIndexFDArrayOperator() =
    default;

// Reads an INDEX whose objects are Font DICTs and gives the resulting list to a CID font program.
// Other programs ignore the entry before the offset is even checked.
void TdxCompactFontFormatDictIndexFDArrayOperator::Execute(
    TdxCompactFontFormatStream& stream, TdxType1FontCompactFontProgram& program) {
  auto* cid = AsCIDFontProgram(program);
  if (!cid) return;
  if (!IsWithinData(stream, FOffset)) TdxPDFUtils::Abort();
  stream.SetPosition(FOffset);
  TdxCompactFontFormatBinaryIndex index(stream);
  // The count comes from the file, so it is held to a limit before the first DICT is parsed. A
  // count equal to the limit still passes.
  if (index.ObjectCount() > TdxFontFileLimits::MaxCFFFontDicts) TdxPDFUtils::Abort();
  // The list is built aside and moved into the program at the end, so an exception while parsing
  // leaves the program's former list untouched.
  TdxType1FontCIDGlyphGroupDataList list;
  // The order of the INDEX is kept, since FDSelect refers to Font DICTs by their place in it.
  // Names in these DICTs are resolved with the string index of the whole program.
  for (const TBytes& object : index.Data())
    list.push_back(
        TdxCompactFontFormatTopDictIndexParser::Parse(stream, program.StringIndex(), object));
  cid->GlyphGroupData() = std::move(list);
}

// Builds one writer for each Font DICT, once. The three public methods for writing call this first
// and so share the same writers; an offset set through OffsetOperators() is therefore seen by
// DataLength() and WriteData().
void TdxCompactFontFormatDictIndexFDArrayOperator::CreateWriters() {
  if (FWritersCreated) return;
  // A flag is used instead of testing for an empty list, because a missing or empty FDArray also
  // counts as done.
  FWritersCreated = true;
  if (!FGlyphGroupData) return;
  for (const auto& data : *FGlyphGroupData) {
    FWriters.push_back(
        std::make_unique<TdxCompactFontFormatCIDGlyphGroupDataWriter>(*data, FStringIndex));
    // A Font DICT may have no Private entry, so this list can be shorter than FWriters. It holds
    // plain pointers to operators reached through those writers and is valid as long as they are.
    if (auto* privateOperator = FWriters.back()->PrivateOperator())
      FOffsetOperators.push_back(privateOperator);
  }
}

const TdxCompactFontFormatDictIndexOffsetOperatorList&
TdxCompactFontFormatDictIndexFDArrayOperator::OffsetOperators() {
  CreateWriters();
  return FOffsetOperators;
}

// Asks the writers for their sizes at each call and keeps no total, because a new Private offset
// can make a Font DICT longer. The lengths are then turned into the length of the INDEX that wraps
// them.
int64_t TdxCompactFontFormatDictIndexFDArrayOperator::DataLength() {
  CreateWriters();
  std::vector<int64_t> lengths;
  for (const auto& writer : FWriters) lengths.push_back(writer->DataSize());
  return TdxCompactFontFormatIndex::DataLength(lengths);
}

// Offsets of the Private entries must be set before this call, as the Font DICTs are encoded here
// with the values they have now.
void TdxCompactFontFormatDictIndexFDArrayOperator::WriteData(TdxPDFCustomStream& stream) {
  CreateWriters();
  TdxPDFBytesList objects;
  for (const auto& writer : FWriters) {
    // An INDEX states where its objects lie before the objects themselves, so each DICT is first
    // written to memory to get its bytes and length.
    TdxPDFMemoryStream memory;
    writer->Write(memory);
    objects.push_back(memory.Data());
  }
  TdxCompactFontFormatBinaryIndex(objects).Write(stream);
}

// Reads the table that assigns glyphs to Font DICTs. It covers glyph 0 too, so the full glyph
// count is passed, unlike for the charset. A bad offset or a table that can't be parsed leaves the
// selector as it was.
void TdxCompactFontFormatDictIndexFDSelectOperator::Execute(
    TdxCompactFontFormatStream& stream, TdxType1FontCompactFontProgram& program) {
  auto* cid = AsCIDFontProgram(program);
  if (!cid || !IsWithinData(stream, FOffset)) return;
  stream.SetPosition(FOffset);
  if (auto selector = TdxType1FontCIDGlyphGroupSelector::Parse(stream, program.GlyphCount()))
    cid->SetGlyphGroupSelector(std::move(selector));
}

// --- Factories ---------------------------------------------------------------

namespace {
// A constructor has no address, so this function stands in for it in the factory tables. An
// operator type fits if it can be built from a string index and an operand list.
template <class T>
std::unique_ptr<TdxCompactFontFormatDictIndexOperator> CreateOperator(
    const TdxCompactFontFormatStringIndex* stringIndex, const std::vector<double>& operands) {
  return std::make_unique<T>(stringIndex, operands);
}

// Keeps one-byte and two-byte codes in separate tables because their low bytes overlap: 7 is
// OtherBlues, while 0x0C07 is FontMatrix and has the low byte 7 as well.
struct TdxCompactFontFormatOperatorFactories {
  TdxCompactFontFormatDictIndexOperatorFactory OneByte;
  TdxCompactFontFormatDictIndexOperatorFactory TwoByte;

  // Registers the listed types one after another. The key picks the table and its low byte is the
  // code: 0x0C24 goes to TwoByte under 0x24, and 15 goes to OneByte under 15.
  template <class... T>
  void Register() {
    (((T::OperatorKey > 0xFF ? TwoByte : OneByte)
          .RegisterOperator(T::OperatorKey & 0xFF, &CreateOperator<T>)),
     ...);
  }

  // A new operator class has to be added to one of these lists, or the factories can't create it.
  // The keys are all different, so no registration here competes with another.
  TdxCompactFontFormatOperatorFactories() {
    Register<
        TdxCompactFontFormatDictIndexVersionOperator, TdxCompactFontFormatDictIndexNoticeOperator,
        TdxCompactFontFormatDictIndexFullNameOperator,
        TdxCompactFontFormatDictIndexFamilyNameOperator,
        TdxCompactFontFormatDictIndexWeightOperator, TdxCompactFontFormatDictIndexFontBBoxOperator,
        TdxCompactFontFormatPrivateDictIndexBlueValuesOperator,
        TdxCompactFontFormatPrivateDictIndexOtherBluesOperator,
        TdxCompactFontFormatPrivateDictIndexFamilyBluesOperator,
        TdxCompactFontFormatPrivateDictIndexFamilyOtherBluesOperator,
        TdxCompactFontFormatPrivateDictIndexStdHWOperator,
        TdxCompactFontFormatPrivateDictIndexStdVWOperator,
        TdxCompactFontFormatDictIndexUniqueIDOperator, TdxCompactFontFormatDictIndexXUIDOperator,
        TdxCompactFontFormatDictIndexCharsetOperator, TdxCompactFontFormatDictIndexEncodingOperator,
        TdxCompactFontFormatDictIndexCharStringsOperator,
        TdxCompactFontFormatDictIndexPrivateOperator,
        TdxCompactFontFormatPrivateDictIndexSubrsOperator,
        TdxCompactFontFormatPrivateDictIndexDefaultWidthXOperator,
        TdxCompactFontFormatPrivateDictIndexNominalWidthXOperator>();
    // The two-byte operators. The split into two calls is for reading only, since Register looks
    // at the key and not at the list a type stands in.
    Register<
        TdxCompactFontFormatDictIndexCopyrightOperator,
        TdxCompactFontFormatDictIndexIsFixedPitchOperator,
        TdxCompactFontFormatDictIndexItalicAngleOperator,
        TdxCompactFontFormatDictIndexUnderlinePositionOperator,
        TdxCompactFontFormatDictIndexUnderlineThicknessOperator,
        TdxCompactFontFormatDictIndexPaintTypeOperator,
        TdxCompactFontFormatDictIndexCharstringTypeOperator,
        TdxCompactFontFormatDictIndexFontMatrixOperator,
        TdxCompactFontFormatDictIndexStrokeWidthOperator,
        TdxCompactFontFormatPrivateDictIndexBlueScaleOperator,
        TdxCompactFontFormatPrivateDictIndexBlueShiftOperator,
        TdxCompactFontFormatPrivateDictIndexBlueFuzzOperator,
        TdxCompactFontFormatPrivateDictIndexStemSnapHOperator,
        TdxCompactFontFormatPrivateDictIndexStemSnapVOperator,
        TdxCompactFontFormatPrivateDictIndexForceBoldOperator,
        TdxCompactFontFormatPrivateDictIndexForceBoldThresholdOperator,
        TdxCompactFontFormatPrivateDictIndexLanguageGroupOperator,
        TdxCompactFontFormatPrivateDictIndexExpansionFactorOperator,
        TdxCompactFontFormatDictIndexPostScriptOperator,
        TdxCompactFontFormatDictIndexBaseFontNameOperator,
        TdxCompactFontFormatDictIndexBaseFontBlendOperator,
        TdxCompactFontFormatDictIndexROSOperator,
        TdxCompactFontFormatDictIndexCIDFontVersionOperator,
        TdxCompactFontFormatDictIndexCIDCountOperator, TdxCompactFontFormatDictIndexUIDBaseOperator,
        TdxCompactFontFormatDictIndexFDArrayOperator, TdxCompactFontFormatDictIndexFDSelectOperator,
        TdxCompactFontFormatDictIndexFontNameOperator>();
  }
};

// The tables are built on the first call and then shared unchanged. Initialization of a local
// static is thread-safe in C++, and it doesn't depend on the order in which other globals are set
// up.
const TdxCompactFontFormatOperatorFactories& Factories() {
  static const TdxCompactFontFormatOperatorFactories factories;
  return factories;
}
}  // namespace

// The reference points into the shared static tables, so callers may keep it while the program
// runs.
const TdxCompactFontFormatDictIndexOperatorFactory&
TdxCompactFontFormatDictIndexOperatorFactory::GetOneByteOperatorFactory() {
  return Factories().OneByte;
}

// Codes are looked up here by the byte after the escape, without the 0x0C in front.
const TdxCompactFontFormatDictIndexOperatorFactory&
TdxCompactFontFormatDictIndexOperatorFactory::GetTwoByteOperatorFactory() {
  return Factories().TwoByte;
}
