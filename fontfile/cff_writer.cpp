/*
 * Serialises a CFF program model to bytes. Each writer turns the model into a list of DICT
 * operators, mostly leaving out values that equal the format's defaults, then measures the list,
 * settles the offsets and writes. Offsets are themselves DICT operands, so a new offset can change
 * the DICT's length; layout is therefore repeated until the sizes hold still. The FOperators lists
 * own the operators, while the offset list and the Subrs and Private pointers only borrow them.
 * The Top DICT writers keep a reference to the program, which must outlive them. Subsetting parses
 * a program, blanks charstrings in place and hands it to the PDF writer.
 */
#include "fontfile/cff_writer.h"

#include <cmath>

#include "fontfile/fontfile_limits.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {
// The tolerance is absolute up to magnitude 1 and grows with the smaller operand above it: by
// default a comparison with 0 allows a difference of 1e-12, while one around 7 allows 7e-12.
bool IsSameValue(double a, double b, double tolerance = 1e-12) {
  return std::fabs(a - b) <= std::max(tolerance, tolerance * std::min(std::fabs(a), std::fabs(b)));
}

// Looks at the edges, not the area: a box whose four edges are all 5 is empty, yet it counts as
// set and gets written.
bool IsZeroBox(const TdxRectF& box, double tolerance) {
  return std::fabs(box.Left) <= tolerance && std::fabs(box.Bottom) <= tolerance &&
         std::fabs(box.Right) <= tolerance && std::fabs(box.Top) <= tolerance;
}

// Returns the base pointer. Places that need the concrete operator later call make_unique
// themselves and take a raw pointer before giving up ownership.
template <class T, class... Args>
std::unique_ptr<TdxCompactFontFormatDictIndexOperator> Make(Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)...);
}
}  // namespace

// --- Private DICT ------------------------------------------------------------

TdxCompactFontFormatPrivateDictIndexWriter::TdxCompactFontFormatPrivateDictIndexWriter(
    const TdxType1FontPrivateData& data) {
  auto add = [this](std::unique_ptr<TdxCompactFontFormatDictIndexOperator> entry) {
    FOperators.push_back(std::move(entry));
  };
  // Entries are added only when they differ from what a reader assumes in their absence, so
  // private data holding nothing but defaults gives no operators and a length of 0.
  if (!data.FBlueValues.empty())
    add(Make<TdxCompactFontFormatPrivateDictIndexBlueValuesOperator>(data.FBlueValues));
  if (!data.FOtherBlues.empty())
    add(Make<TdxCompactFontFormatPrivateDictIndexOtherBluesOperator>(data.FOtherBlues));
  if (!data.FFamilyBlues.empty())
    add(Make<TdxCompactFontFormatPrivateDictIndexFamilyBluesOperator>(data.FFamilyBlues));
  if (!data.FFamilyOtherBlues.empty())
    add(Make<TdxCompactFontFormatPrivateDictIndexFamilyOtherBluesOperator>(data.FFamilyOtherBlues));
  // The tight tolerance suits a small default: doubles near 0.04 lie about 7e-18 apart, so 1e-16
  // absorbs rounding noise only. A value of 0.0396 differs by 0.000025 and is written.
  if (!IsSameValue(data.FBlueScale, 0.039625, 1e-16))
    add(Make<TdxCompactFontFormatPrivateDictIndexBlueScaleOperator>(data.FBlueScale));
  if (!IsSameValue(data.FBlueShift, 7))
    add(Make<TdxCompactFontFormatPrivateDictIndexBlueShiftOperator>(data.FBlueShift));
  if (data.FBlueFuzz != 1)
    add(Make<TdxCompactFontFormatPrivateDictIndexBlueFuzzOperator>(data.FBlueFuzz));
  // dxPDFUndefinedNumber marks a value the font did not give; writing it would turn the marker
  // into a real stem width.
  if (!IsSameValue(data.FStdHW, dxPDFUndefinedNumber))
    add(Make<TdxCompactFontFormatPrivateDictIndexStdHWOperator>(data.FStdHW));
  if (!IsSameValue(data.FStdVW, dxPDFUndefinedNumber))
    add(Make<TdxCompactFontFormatPrivateDictIndexStdVWOperator>(data.FStdVW));
  if (!data.FStemSnapH.empty())
    add(Make<TdxCompactFontFormatPrivateDictIndexStemSnapHOperator>(data.FStemSnapH));
  if (!data.FStemSnapV.empty())
    add(Make<TdxCompactFontFormatPrivateDictIndexStemSnapVOperator>(data.FStemSnapV));
  if (data.FForceBold) add(Make<TdxCompactFontFormatPrivateDictIndexForceBoldOperator>(true));
  if (!IsSameValue(data.FForceBoldThreshold, dxPDFUndefinedNumber))
    add(Make<TdxCompactFontFormatPrivateDictIndexForceBoldThresholdOperator>(
        data.FForceBoldThreshold));
  // The remaining entries exist only in the compact-font kind of private data. For any other kind
  // the cast gives null, FSubrsOperator stays null and no Subrs INDEX follows the DICT.
  if (auto* compact = dynamic_cast<const TdxType1FontCompactFontPrivateData*>(&data)) {
    if (compact->FLanguageGroup != 0)
      add(Make<TdxCompactFontFormatPrivateDictIndexLanguageGroupOperator>(compact->FLanguageGroup));
    if (!IsSameValue(compact->FExpansionFactor, 0.06, 1e-16))
      add(Make<TdxCompactFontFormatPrivateDictIndexExpansionFactorOperator>(
          compact->FExpansionFactor));
    if (!compact->FSubrs.empty()) {
      auto subrs =
          std::make_unique<TdxCompactFontFormatPrivateDictIndexSubrsOperator>(compact->FSubrs);
      // The pointer is taken before the move below; it stays valid because FOperators owns the
      // same object for the writer's lifetime.
      FSubrsOperator = subrs.get();
      add(std::move(subrs));
    }
    if (!IsSameValue(compact->FDefaultWidthX, 0))
      add(Make<TdxCompactFontFormatPrivateDictIndexDefaultWidthXOperator>(compact->FDefaultWidthX));
    if (!IsSameValue(compact->FNominalWidthX, 0))
      add(Make<TdxCompactFontFormatPrivateDictIndexNominalWidthXOperator>(compact->FNominalWidthX));
  }
  // First length, measured with the Subrs offset the operator starts with; the loop below corrects
  // it.
  FDataLength = CalculateDataLength();
  // The Subrs INDEX follows the DICT: its offset is the DICT's own length.
  for (int pass = 0; FSubrsOperator && pass < TdxFontFileLimits::MaxCFFLayoutPasses; ++pass) {
    // A longer offset operand lengthens the DICT it measures. With CFF's shortest integer forms,
    // 107 takes one byte and 108 two: a DICT of 108 bytes holding a one-byte offset grows to 109,
    // the next pass stores 109 in the same two bytes, and the length then holds.
    if (!FSubrsOperator->UpdateOffset(static_cast<int32_t>(FDataLength))) break;
    FDataLength = CalculateDataLength();
  }
}

// Covers the DICT alone; the Subrs INDEX is reported apart by SubrsLength. Private DICT operands
// hold no strings, hence the null string index.
int64_t TdxCompactFontFormatPrivateDictIndexWriter::CalculateDataLength() const {
  int64_t result = 0;
  for (const auto& entry : FOperators) result += entry->GetSize(nullptr);
  return result;
}

// The INDEX has to follow the DICT without a gap, since its offset counts from the start of the
// Private DICT and was set to the DICT's length. That makes the pair independent of its place in
// the file.
void TdxCompactFontFormatPrivateDictIndexWriter::Write(TdxPDFCustomStream& stream) const {
  for (const auto& entry : FOperators) entry->Write(stream, nullptr);
  if (FSubrsOperator) FSubrsOperator->WriteData(stream);
}

// --- Font DICT ---------------------------------------------------------------

TdxCompactFontFormatCIDGlyphGroupDataWriter::TdxCompactFontFormatCIDGlyphGroupDataWriter(
    const TdxType1FontCIDGlyphGroupData& data, const TdxCompactFontFormatStringIndex* stringIndex)
    : FStringIndex(stringIndex) {
  // Same scheme as the Private DICT: only values that differ from the defaults become operators.
  // The string index is kept for measuring and writing, as CFF stores names such as FontName by
  // string number.
  if (!IsSameValue(data.UnderlinePosition, TdxType1FontInfo::DefaultUnderlinePosition()))
    FOperators.push_back(
        Make<TdxCompactFontFormatDictIndexUnderlinePositionOperator>(data.UnderlinePosition));
  if (!IsSameValue(data.UnderlineThickness, TdxType1FontInfo::DefaultUnderlineThickness()))
    FOperators.push_back(
        Make<TdxCompactFontFormatDictIndexUnderlineThicknessOperator>(data.UnderlineThickness));
  if (!IsZeroBox(data.FontBBox, 1e-4))
    FOperators.push_back(Make<TdxCompactFontFormatDictIndexFontBBoxOperator>(data.FontBBox));
  if (data.FontType != 2)
    FOperators.push_back(Make<TdxCompactFontFormatDictIndexCharstringTypeOperator>(data.FontType));
  // A matrix the font stated itself is written even when it equals the default; otherwise only a
  // differing one is.
  if (data.HasFontMatrix || !TdxType1CustomFontProgram::IsSameMatrix(
                                data.FontMatrix, TdxType1CustomFontProgram::DefaultFontMatrix()))
    FOperators.push_back(Make<TdxCompactFontFormatDictIndexFontMatrixOperator>(data.FontMatrix));
  if (data.UniqueID != 0)
    FOperators.push_back(Make<TdxCompactFontFormatDictIndexUniqueIDOperator>(data.UniqueID));
  if (data.PrivateData) {
    auto entry =
        std::make_unique<TdxCompactFontFormatDictIndexPrivateOperator>(data.PrivateData.get());
    // Kept so that the owner of this Font DICT can reach the Private operator, whose offset is
    // known only once the whole file is laid out.
    FPrivateOperator = entry.get();
    FOperators.push_back(std::move(entry));
  }
  // 8720 is the CIDCount a CFF reader assumes when the operator is absent.
  if (data.CIDCount != 8720)
    FOperators.push_back(Make<TdxCompactFontFormatDictIndexCIDCountOperator>(data.CIDCount));
  if (!data.CIDFontName.empty())
    FOperators.push_back(Make<TdxCompactFontFormatDictIndexFontNameOperator>(data.CIDFontName));
}

// The result depends on the current Private offset, because the operand's encoded size follows its
// value; measure again after changing it.
int64_t TdxCompactFontFormatCIDGlyphGroupDataWriter::DataSize() const {
  int64_t result = 0;
  for (const auto& entry : FOperators) result += entry->GetSize(FStringIndex);
  return result;
}

void TdxCompactFontFormatCIDGlyphGroupDataWriter::Write(TdxPDFCustomStream& stream) const {
  for (const auto& entry : FOperators) entry->Write(stream, FStringIndex);
}

// --- Top DICT ----------------------------------------------------------------

TdxCompactFontFormatCustomTopDictIndexWriter::TdxCompactFontFormatCustomTopDictIndexWriter(
    const TdxType1FontCompactFontProgram& program)
    : FProgram(program),
      FGlobalSubrs(program.GlobalSubrs()),
      FMajorVersion(program.MajorVersion()),
      FMinorVersion(program.MinorVersion()),
      FName(program.FFontName),
      FStringIndex(program.StringIndex()) {}

TdxCompactFontFormatCustomTopDictIndexWriter::~TdxCompactFontFormatCustomTopDictIndexWriter() =
    default;

// With isOffset the entry must implement the offset interface, since the cast result goes into the
// list as it is. The order of these calls fixes the order of the data blocks, both in
// CalculateOffsets and in WriteFontProgram.
void TdxCompactFontFormatCustomTopDictIndexWriter::AddOperator(
    std::unique_ptr<TdxCompactFontFormatDictIndexOperator> entry, bool isOffset) {
  if (isOffset)
    FOffsetOperators.push_back(
        dynamic_cast<IdxCompactFontFormatDictIndexOffsetOperator*>(entry.get()));
  FOperators.push_back(std::move(entry));
}

// Adds nothing for a program that is not CID-keyed. Otherwise ROS goes first, because CFF requires
// it to open the Top DICT of a CIDFont; callers therefore run this method before the other Add
// methods.
void TdxCompactFontFormatCustomTopDictIndexWriter::AddCIDFontOperators(bool alwaysFDArray) {
  auto* cid = dynamic_cast<const TdxType1FontCompactCIDFontProgram*>(&FProgram);
  if (!cid) return;
  AddOperator(Make<TdxCompactFontFormatDictIndexROSOperator>(cid->FRegistry, cid->FOrdering,
                                                             cid->FSupplement));
  if (cid->FCIDFontVersion != 0)
    AddOperator(Make<TdxCompactFontFormatDictIndexCIDFontVersionOperator>(cid->FCIDFontVersion));
  if (cid->FCIDCount != 8720)
    AddOperator(Make<TdxCompactFontFormatDictIndexCIDCountOperator>(cid->FCIDCount));
  // Here an invalid double, not 0, stands for an absent value, so a UIDBase of 0 is still written.
  if (TdxPDFUtils::IsDoubleValid(cid->FUIDBase))
    AddOperator(Make<TdxCompactFontFormatDictIndexUIDBaseOperator>(cid->FUIDBase));
  if (cid->GlyphGroupSelector())
    AddOperator(Make<TdxCompactFontFormatDictIndexFDSelectOperator>(cid->GlyphGroupSelector()),
                true);
  // With alwaysFDArray even an empty group list gets its FDArray entry; without it, an empty list
  // leaves the entry out.
  if (alwaysFDArray || !cid->GlyphGroupData().empty()) {
    auto fdArray = std::make_unique<TdxCompactFontFormatDictIndexFDArrayOperator>(
        &cid->GlyphGroupData(), FStringIndex);
    auto* entry = fdArray.get();
    AddOperator(std::move(fdArray), true);
    // Private operators belong to the Font DICTs inside the FDArray, so they join the offset list
    // but not FOperators, which would write them into the Top DICT as well. Their blocks come
    // after the FDArray in the order given here.
    for (auto* privateOperator : entry->OffsetOperators())
      FOffsetOperators.push_back(privateOperator);
  }
}

// A program without font info adds nothing. BaseFontName comes from the same object but is left to
// AddTrailingOperators.
void TdxCompactFontFormatCustomTopDictIndexWriter::AddFontInfoOperators() {
  const TdxType1FontInfo* info = FProgram.FontInfo();
  if (!info) return;
  if (!info->Version.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexVersionOperator>(info->Version));
  if (!info->Notice.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexNoticeOperator>(info->Notice));
  if (!info->Copyright.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexCopyrightOperator>(info->Copyright));
  if (!info->FullName.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexFullNameOperator>(info->FullName));
  if (!info->FamilyName.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexFamilyNameOperator>(info->FamilyName));
  if (!info->Weight.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexWeightOperator>(info->Weight));
  if (info->IsFixedPitch)
    AddOperator(Make<TdxCompactFontFormatDictIndexIsFixedPitchOperator>(true));
  if (info->ItalicAngle != 0)
    AddOperator(Make<TdxCompactFontFormatDictIndexItalicAngleOperator>(info->ItalicAngle));
  // Compared exactly, unlike the Font DICT's underline values, so the slightest difference from
  // the default is written.
  if (info->UnderlinePosition != TdxType1FontInfo::DefaultUnderlinePosition())
    AddOperator(
        Make<TdxCompactFontFormatDictIndexUnderlinePositionOperator>(info->UnderlinePosition));
  if (info->UnderlineThickness != TdxType1FontInfo::DefaultUnderlineThickness())
    AddOperator(
        Make<TdxCompactFontFormatDictIndexUnderlineThicknessOperator>(info->UnderlineThickness));
}

// Follows the Font DICT's rule for the matrix: stated by the font, or different from the default.
void TdxCompactFontFormatCustomTopDictIndexWriter::AddFontMatrixOperator() {
  if (FProgram.FHasFontMatrix ||
      !TdxType1CustomFontProgram::IsSameMatrix(FProgram.FFontMatrix,
                                               TdxType1CustomFontProgram::DefaultFontMatrix()))
    AddOperator(Make<TdxCompactFontFormatDictIndexFontMatrixOperator>(FProgram.FFontMatrix));
}

// An offset of 0 makes the encoding a data block to be placed and written here. Any other offset
// goes out unchanged and without data, as with CFF's predefined Expert encoding, which is named by
// the value 1.
void TdxCompactFontFormatCustomTopDictIndexWriter::AddEncodingOperator() {
  const TdxType1FontEncoding* encoding = FProgram.Encoding();
  if (encoding && !encoding->IsDefault())
    AddOperator(Make<TdxCompactFontFormatDictIndexEncodingOperator>(encoding),
                encoding->GetOffset() == 0);
}

// Works like AddEncodingOperator: only a charset with offset 0 gets a block of its own, while
// predefined ones are named by their number.
void TdxCompactFontFormatCustomTopDictIndexWriter::AddCharsetOperator() {
  const TdxType1FontCustomCharset* charset = FProgram.Charset();
  if (charset && !charset->IsDefault())
    AddOperator(Make<TdxCompactFontFormatDictIndexCharsetOperator>(charset),
                charset->Offset() == 0);
}

void TdxCompactFontFormatCustomTopDictIndexWriter::AddPrivateOperator() {
  if (FProgram.PrivateData())
    AddOperator(Make<TdxCompactFontFormatDictIndexPrivateOperator>(FProgram.PrivateData()), true);
}

// Both writers call this last. These entries have no data blocks, so their place affects the Top
// DICT's bytes but not the order of the blocks.
void TdxCompactFontFormatCustomTopDictIndexWriter::AddTrailingOperators() {
  const TdxType1FontInfo* info = FProgram.FontInfo();
  if (!FProgram.FPostScript.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexPostScriptOperator>(FProgram.FPostScript));
  if (info && !info->BaseFontName.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexBaseFontNameOperator>(info->BaseFontName));
  if (!FProgram.FBaseFontBlend.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexBaseFontBlendOperator>(FProgram.FBaseFontBlend));
  if (!FProgram.FCIDFontName.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexFontNameOperator>(FProgram.FCIDFontName));
}

// Run after the last AddOperator and before WriteFontProgram. Each pass lays the file out from the
// start with the current operand sizes and ends the work if no size changed; a layout that does
// not settle raises an exception instead of giving a file with wrong offsets.
void TdxCompactFontFormatCustomTopDictIndexWriter::CalculateOffsets() {
  for (int pass = 0; pass < TdxFontFileLimits::MaxCFFLayoutPasses; ++pass) {
    // Start of the first data block: the fixed 26 bytes, the name, both INDEXes and, from the loop
    // below, the Top DICT's operators.
    int64_t position = 26 + static_cast<int64_t>(FName.size()) + FStringIndex->DataLength() +
                       FGlobalSubrs.DataLength();
    for (const auto& entry : FOperators) position += entry->GetSize(FStringIndex);
    bool changed = false;
    for (auto* entry : FOffsetOperators) {
      int size = entry->GetSize(FStringIndex);
      // Checked before the cast, since DICT offsets are 32-bit signed and a larger position would
      // be cut.
      if (position > INT32_MAX) TdxPDFUtils::RaiseException();
      entry->SetOffset(static_cast<int32_t>(position));
      // A changed size makes the positions already handed out wrong, so the pass is dropped. In
      // CFF's shortest forms 1131 takes two bytes and 1132 three: an offset crossing that line
      // adds a byte, and the blocks behind it move by one.
      if (entry->GetSize(FStringIndex) != size) {
        changed = true;
        break;
      }
      position += entry->DataLength();
    }
    if (!changed) return;
  }
  TdxPDFUtils::RaiseException();
}

// Needs the offsets settled by CalculateOffsets. It writes the parts in the order that method
// measured them, so adding or moving a part here means changing the position sum there too.
TBytes TdxCompactFontFormatCustomTopDictIndexWriter::WriteFontProgram() const {
  TdxPDFMemoryStream stream;
  stream.WriteByte(FMajorVersion);
  stream.WriteByte(FMinorVersion);
  // Size of the CFF header, which tells a reader where the Name INDEX starts.
  stream.WriteByte(4);
  stream.WriteByte(1);
  TdxCompactFontFormatNameIndex names;
  names.AddString(FName);
  names.Write(stream);
  // The Top DICT goes to its own stream first, because an INDEX records the length of its data
  // ahead of the data.
  TdxPDFMemoryStream topDict;
  for (const auto& entry : FOperators) entry->Write(topDict, FStringIndex);
  TdxCompactFontFormatTopDictIndex(topDict.Data()).Write(stream);
  FStringIndex->Write(stream);
  FGlobalSubrs.Write(stream);
  // Same list and order as in CalculateOffsets; each block lands on its stored offset only because
  // the lengths were summed in this sequence.
  for (auto* entry : FOffsetOperators) entry->WriteData(stream);
  return stream.Data();
}

TdxCompactFontFormatTopDictIndexWriter::TdxCompactFontFormatTopDictIndexWriter(
    const TdxType1FontCompactFontProgram& program)
    : TdxCompactFontFormatCustomTopDictIndexWriter(program) {
  // CID entries come first to put ROS at the head of the DICT; a CID program without groups gets
  // no FDArray here.
  AddCIDFontOperators(false);
  AddFontInfoOperators();
  if (program.FontType() != 2)
    AddOperator(Make<TdxCompactFontFormatDictIndexCharstringTypeOperator>(program.FontType()));
  AddFontMatrixOperator();
  if (program.FUniqueID != 0)
    AddOperator(Make<TdxCompactFontFormatDictIndexUniqueIDOperator>(program.FUniqueID));
  if (program.FPaintType != 0)
    AddOperator(Make<TdxCompactFontFormatDictIndexPaintTypeOperator>(program.FPaintType));
  // This tolerance is ten times that of the PDF writer: a box whose only nonzero edge is 0.0005 is
  // dropped here but written there.
  if (!IsZeroBox(program.FFontBBox, 0.001))
    AddOperator(Make<TdxCompactFontFormatDictIndexFontBBoxOperator>(program.FFontBBox));
  if (program.FStrokeWidth != 0)
    AddOperator(Make<TdxCompactFontFormatDictIndexStrokeWidthOperator>(program.FStrokeWidth));
  if (!program.FXUID.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexXUIDOperator>(program.FXUID));
  AddEncodingOperator();
  AddCharsetOperator();
  // Without charstrings both the operator and its block are left out.
  if (!program.CharStrings().empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexCharStringsOperator>(program.CharStrings()),
                true);
  AddPrivateOperator();
  AddTrailingOperators();
  // Last step of the constructor, so a finished object can be written at once and should gain no
  // more operators.
  CalculateOffsets();
}

TBytes TdxCompactFontFormatTopDictIndexWriter::Write(
    const TdxType1FontCompactFontProgram& program) {
  TdxCompactFontFormatTopDictIndexWriter writer(program);
  return writer.WriteFontProgram();
}

// Differs from the other writer in forcing the FDArray for CID programs, leaving out PaintType,
// and placing the CharStrings block after the Private data, even when there are no charstrings.
void TdxPDFCompactFontFormatTopDictIndexWriter::PopulateOperators() {
  AddCIDFontOperators(true);
  AddFontInfoOperators();
  if (FProgram.FontType() != 2)
    AddOperator(Make<TdxCompactFontFormatDictIndexCharstringTypeOperator>(FProgram.FontType()));
  // A program of another unit size must keep its matrix, or it draws at the wrong size.
  AddFontMatrixOperator();
  if (FProgram.FUniqueID != 0)
    AddOperator(Make<TdxCompactFontFormatDictIndexUniqueIDOperator>(FProgram.FUniqueID));
  if (!IsZeroBox(FProgram.FFontBBox, 1e-4))
    AddOperator(Make<TdxCompactFontFormatDictIndexFontBBoxOperator>(FProgram.FFontBBox));
  if (FProgram.FStrokeWidth != 0)
    AddOperator(Make<TdxCompactFontFormatDictIndexStrokeWidthOperator>(FProgram.FStrokeWidth));
  if (!FProgram.FXUID.empty())
    AddOperator(Make<TdxCompactFontFormatDictIndexXUIDOperator>(FProgram.FXUID));
  AddEncodingOperator();
  AddCharsetOperator();
  AddPrivateOperator();
  AddOperator(Make<TdxCompactFontFormatDictIndexCharStringsOperator>(FProgram.CharStrings()), true);
  AddTrailingOperators();
}

// The inherited constructor adds no operators, so the three steps must run in this order: fill,
// lay out, write.
TBytes TdxPDFCompactFontFormatTopDictIndexWriter::Write(
    const TdxType1FontCompactFontProgram& program) {
  TdxPDFCompactFontFormatTopDictIndexWriter writer(program);
  writer.PopulateOperators();
  writer.CalculateOffsets();
  return writer.WriteFontProgram();
}

// Only the mapping's keys matter: they are glyph indexes, and keys beyond the last glyph have no
// effect. Subroutines are carried over whole, even those that only blanked glyphs used.
TBytes TdxCompactFontFormatSubset::Create(const TBytes& data,
                                          const TdxPDFIntegerStringDictionary& mapping) {
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  TdxPDFBytesList& charStrings = program->CharStrings();
  // 14 is the endchar operator, so a blanked glyph shrinks to one byte but keeps its index. With 8
  // glyphs and keys 0 and 5, glyphs 1 to 4, 6 and 7 are blanked and the count stays 8.
  for (size_t i = 0; i < charStrings.size(); ++i)
    if (!mapping.count(static_cast<int32_t>(i))) charStrings[i] = TBytes{14};
  return TdxPDFCompactFontFormatTopDictIndexWriter::Write(*program);
}
