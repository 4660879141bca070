// Writing CFF programs: the number encodings, the layout of offsets, and the
// matrices that must survive a rewrite.
#include "fontfile/cff_writer.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/fontfile/cff_fixture.h"

using namespace CFFFixture;

namespace {
// Runs one value through WriteNumber into a fresh stream, so the returned bytes are that operand's
// encoding and nothing else.
TBytes Encoded(double value) {
  TdxPDFMemoryStream stream;
  TdxCompactFontFormatDictIndexOperator::WriteNumber(stream, value);
  return stream.Data();
}

// The units per em FreeType takes from a bare CFF program's matrix; 0 when it refuses the program.
int UnitsPerEm(const TBytes& program) {
  // The face reads straight from the caller's bytes, because FT_New_Memory_Face does not copy
  // them. The program must therefore outlive the face, which is released before the library that
  // owns it.
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  int result = 0;
  if (FT_New_Memory_Face(library, program.data(), static_cast<FT_Long>(program.size()), 0, &face) ==
      0) {
    result = face->units_per_EM;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return result;
}

// 1/2048 is exact in a float, but a written real carries seven significant digits, here
// 0.0004882813. The value read back can differ in its last bit, so the tests compare such matrices
// with IsSameMatrix.
const TdxFontProgramMatrix k2048 = {0.00048828125f, 0, 0, 0.00048828125f, 0, 0};

// Emits the six operands without an operator. Callers append 0x0C07, the two-byte FontMatrix
// operator, themselves.
TBytes MatrixOperands(const TdxFontProgramMatrix& m) {
  TdxPDFMemoryStream stream;
  for (float value : m) TdxCompactFontFormatDictIndexOperator::WriteNumber(stream, value);
  return stream.Data();
}
}  // namespace

// Each integer pair sits on both sides of a size boundary: one byte reaches 107, two bytes reach
// 1131, three bytes reach 32767 or -32768, and five bytes take the rest.
TEST(CFFNumberEncoding, WritesIntegersAndRealsInTheirShortestForm) {
  struct TCase {
    int Value;
    int Size;
  } integers[] = {{107, 1},  {108, 2},  {1131, 2},  {1132, 3},  {32767, 3},  {32768, 5},
                  {-107, 1}, {-108, 2}, {-1131, 2}, {-1132, 3}, {-32768, 3}, {-32769, 5}};
  // The predicted size must equal the bytes written. Offsets are operands of the Top DICT, which
  // precedes the data they point to, so a wrong size would shift that data.
  for (const auto& c : integers) {
    TdxPDFMemoryStream stream;
    TdxCompactFontFormatDictIndexOperator::WriteInteger(stream, c.Value);
    EXPECT_EQ(static_cast<int>(stream.Data().size()), c.Size) << c.Value;
    EXPECT_EQ(TdxCompactFontFormatDictIndexOperator::GetIntegerSize(c.Value), c.Size) << c.Value;
  }
  // Whole values go out as integers: 1000 is (0xFA - 247) * 256 + 0x7C + 108. Other values follow
  // 0x1E as nibbles, where A is the point, B is E, C is E-, E is minus and F ends the number and
  // pads the last byte. So -2.25 becomes E2 A2 5F, and 12345678.5 is rounded to 1.234568E7.
  struct TRealCase {
    double Value;
    TBytes Bytes;
  } reals[] = {
      {1000.0, {0xFA, 0x7C}},
      {3.0, {0x8E}},
      {0.5, {0x1E, 0x0A, 0x5F}},
      {-2.25, {0x1E, 0xE2, 0xA2, 0x5F}},
      {0.00001, {0x1E, 0x1C, 0x5F}},
      {0.001, {0x1E, 0x0A, 0x00, 0x1F}},
      {0.01234567, {0x1E, 0x0A, 0x01, 0x23, 0x45, 0x67, 0xFF}},
      {1.5E-7, {0x1E, 0x1A, 0x5C, 0x7F}},
      {0.00048828125, {0x1E, 0x0A, 0x00, 0x04, 0x88, 0x28, 0x13, 0xFF}},
      {12345678.5, {0x1E, 0x1A, 0x23, 0x45, 0x68, 0xB7, 0xFF}},
  };
  for (const auto& c : reals) {
    EXPECT_EQ(Encoded(c.Value), c.Bytes) << c.Value;
    EXPECT_EQ(TdxCompactFontFormatDictIndexOperator::GetNumberSize(c.Value),
              static_cast<int>(c.Bytes.size()))
        << c.Value;
  }
}

// An offset's value decides how many bytes it takes, and those bytes move the data the offset
// points to. An offset growing from 32767 to 32768 goes from three bytes to five and pushes all
// later data by two, so the layout has to settle on sizes and offsets that agree.
TEST(CFFWriter, LaysOutOffsetsAcrossTheIntegerSizeThresholds) {
  // A custom string of growing length moves every data block across 108, 1132 and 32768.
  TBytes privateDict = {0x8C, 12, 11};
  // Format 0 leaves out glyph 0, so two SIDs serve three charstrings. The standard strings end at
  // SID 390, which makes "a" 391 and the long string 392.
  TBytes charset = {0, 0x01, 0x87, 0x01, 0x88};  // custom SIDs 391 and 392
  for (int length : {20, 40, 60, 80, 1000, 1040, 1080, 1100, 32650, 32700, 32750}) {
    std::string big(static_cast<size_t>(length), 'x');
    // The glyphs push 0, 1 and 2 before endchar, so a shifted or swapped charstring shows up in
    // the comparison.
    TBytes charStrings = Index({{0x8B, 14}, {0x8C, 14}, {0x8D, 14}});
    TBytes data = Build(
        [&](int base) {
          // The blocks lie in the order charstrings, charset, Private DICT, so each offset is the
          // previous one plus the size of the block before it.
          int charsetOffset = base + static_cast<int>(charStrings.size());
          int privateOffset = charsetOffset + static_cast<int>(charset.size());
          // The operators are 17 for CharStrings, 15 for charset and 18 for Private, which takes a
          // size and then an offset.
          return Join({Int(base), Op(17), Int(charsetOffset), Op(15),
                       Int(static_cast<int>(privateDict.size())), Int(privateOffset), Op(18)});
        },
        Join({charStrings, charset, privateDict}), {"a", big});
    auto program = TdxType1FontCompactFontProgram::Parse(data);
    // Both writers have to pass the same reread, since they place the blocks in different orders.
    for (auto write : {&TdxCompactFontFormatTopDictIndexWriter::Write,
                       &TdxPDFCompactFontFormatTopDictIndexWriter::Write}) {
      auto reread = TdxType1FontCompactFontProgram::Parse(write(*program));
      EXPECT_EQ(reread->CharStrings(), program->CharStrings()) << length;
      EXPECT_EQ(reread->Charset()->GlyphSIDs(), (std::vector<uint16_t>{391, 392})) << length;
      ASSERT_NE(reread->PrivateData(), nullptr);
      EXPECT_EQ(reread->PrivateData()->FBlueFuzz, 1);
    }
  }
}

TEST(CFFWriter, KeepsAFontMatrixOtherThanTheDefault) {
  TBytes charStrings = Index({{14}, {0x8B, 0x8B, 21, 0xF8, 0x88, 5, 14}});
  TBytes data = Build(
      [&](int base) {
        // The matrix precedes the CharStrings offset, so its reals are part of the Top DICT length
        // that determines the base.
        return Join({MatrixOperands(k2048), Op(0x0C07), Int(base), Op(17)});
      },
      charStrings);
  // FreeType serves as an independent reader. Checking the input first shows that 2048 comes from
  // the fixture, so a later mismatch points to the writer.
  ASSERT_EQ(UnitsPerEm(data), 2048);
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  EXPECT_TRUE(TdxType1CustomFontProgram::IsSameMatrix(program->FFontMatrix, k2048));
  EXPECT_EQ(program->FontInfo()->FontMatrix, program->FFontMatrix);
  for (auto write : {&TdxCompactFontFormatTopDictIndexWriter::Write,
                     &TdxPDFCompactFontFormatTopDictIndexWriter::Write}) {
    TBytes written = write(*program);
    EXPECT_TRUE(TdxType1CustomFontProgram::IsSameMatrix(
        TdxType1FontCompactFontProgram::Parse(written)->FFontMatrix, k2048));
    EXPECT_EQ(UnitsPerEm(written), 2048);
  }
  // Create starts from the raw bytes, not from the parsed program, so the matrix also has to
  // survive the subset's own path.
  TdxPDFIntegerStringDictionary keep{{1, ""}};
  EXPECT_EQ(UnitsPerEm(TdxCompactFontFormatSubset::Create(data, keep)), 2048);
}

// A glyph is scaled by its Font DICT matrix combined with the Top DICT matrix. Stating 0.001 in
// both gives 0.000001, a thousandth of the default. Whatever the input, the effective matrix must
// be the default after Validate, whose result tells whether anything was changed.
TEST(CFFWriter, RepairsFontDictMatricesByTheirProductWithTheTopMatrix) {
  const TdxFontProgramMatrix identity = {1, 0, 0, 1, 0, 0};
  const TdxFontProgramMatrix standard = TdxType1CustomFontProgram::DefaultFontMatrix();
  struct TCase {
    const TdxFontProgramMatrix* Top;
    const TdxFontProgramMatrix* FontDict;
    bool Changed;
  } cases[] = {
      {nullptr, nullptr, false},      // both default
      {nullptr, &standard, false},    // Font DICT states the default
      {&identity, &standard, false},  // identity after the default: the default
      {nullptr, &identity, true},     // 1000 times too large
      {&k2048, nullptr, true},        // the Font DICT takes the Top DICT's 2048 units
      {&standard, &standard, true},   // 1/1000 of the default
  };
  for (const auto& c : cases) {
    TBytes charStrings = CharStrings(2);
    // Without a matrix the Font DICT is zero bytes long but still occupies an entry of the FDArray
    // index.
    TBytes fontDict = c.FontDict ? Join({MatrixOperands(*c.FontDict), Op(0x0C07)}) : TBytes{};
    TBytes fdArray = Index({fontDict});
    TBytes data = Build(
        [&](int base) {
          // Three zero operands and 12 30 form the ROS operator, which marks the program as
          // CID-keyed and has to open the Top DICT. The matrix is therefore appended after it.
          TBytes dict = {0x8B, 0x8B, 0x8B, 12, 30};
          if (c.Top) dict = Join({dict, MatrixOperands(*c.Top), Op(0x0C07)});
          return Join({dict, Int(base), Op(17), Int(base + static_cast<int>(charStrings.size())),
                       Op(0x0C24)});
        },
        Join({charStrings, fdArray}));
    auto program = TdxType1FontCompactFontProgram::Parse(data);
    auto* cid = dynamic_cast<TdxType1FontCompactCIDFontProgram*>(program.get());
    ASSERT_NE(cid, nullptr);
    // Validate has to run before the effective matrix is checked, because it makes the repair.
    EXPECT_EQ(cid->Validate(), c.Changed);
    EXPECT_TRUE(TdxType1CustomFontProgram::IsSameMatrix(
        cid->GetEffectiveMatrix(*cid->GlyphGroupData()[0]), standard));
    // What is written reads back with the same effective matrix.
    auto reread = TdxType1FontCompactFontProgram::Parse(
        TdxCompactFontFormatTopDictIndexWriter::Write(*program));
    auto* rereadCID = dynamic_cast<TdxType1FontCompactCIDFontProgram*>(reread.get());
    EXPECT_TRUE(TdxType1CustomFontProgram::IsSameMatrix(
        rereadCID->GetEffectiveMatrix(*rereadCID->GlyphGroupData()[0]), standard));
  }
}

// The input lists its operators as 17, 15, 18, while the writer is expected to hold them as 15,
// 17, 18, so the order comes from the writer and not from the source.
TEST(CFFWriter, WritesBothTopDictsInTheirOrder) {
  TBytes charset = {0, 0, 1, 0, 2};
  TBytes charStrings = CharStrings(3);
  TBytes data = Build(
      [&](int base) {
        // The Private DICT has size 0, so its offset can point at the charstrings without any of
        // them being read as DICT data.
        return Join({Int(base), Op(17), Int(base + static_cast<int>(charStrings.size())), Op(15),
                     Int(0), Int(base), Op(18)});
      },
      Join({charStrings, charset}));
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  TdxCompactFontFormatTopDictIndexWriter first(*program);
  std::vector<int> codes;
  for (const auto& entry : first.Operators()) codes.push_back(entry->Code());
  EXPECT_EQ(codes, (std::vector<int>{15, 17, 18}));
  // An empty Private DICT: size 0 at the offset where it would start.
  auto* privateEntry = first.OffsetOperators().back();
  EXPECT_EQ(privateEntry->DataLength(), 0);
  TBytes written = TdxCompactFontFormatTopDictIndexWriter::Write(*program);
  // The last block is empty, so it starts exactly where the written program ends.
  EXPECT_EQ(privateEntry->GetOffset(), static_cast<int32_t>(written.size()));
  // The subset writer puts Private before CharStrings.
  TBytes subset = TdxPDFCompactFontFormatTopDictIndexWriter::Write(*program);
  auto reread = TdxType1FontCompactFontProgram::Parse(subset);
  EXPECT_EQ(reread->CharStrings(), program->CharStrings());
  EXPECT_EQ(reread->Charset()->GlyphSIDs(), (std::vector<uint16_t>{1, 2}));
}

TEST(CFFWriter, RefusesTextsMissingFromTheStringIndex) {
  // The program has no data blocks, so the only obstacle to writing it is the text set below.
  TBytes data = Build([](int) { return TBytes{}; }, {});
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  // A DICT refers to a text by its SID. A notice found in neither the standard strings nor the
  // program's own has no number to write, so both writers must throw.
  program->FontInfo()->Notice = "not a string of this program";
  EXPECT_THROW(TdxCompactFontFormatTopDictIndexWriter::Write(*program), EdxPDFException);
  EXPECT_THROW(TdxPDFCompactFontFormatTopDictIndexWriter::Write(*program), EdxPDFException);
}

TEST(CFFWriter, SubsetsKeepGlyphOrderAndEmptyTheOthers) {
  std::vector<TBytes> glyphs;
  // Glyph i pushes the value i, since 0x8B encodes 0, so a glyph that lands in another slot is
  // noticed.
  for (int i = 0; i < 10; ++i) glyphs.push_back({static_cast<uint8_t>(0x8B + i), 14});
  TBytes charStrings = Index(glyphs);
  TBytes data = Build([&](int base) { return Join({Int(base), Op(17)}); }, charStrings);
  // Glyphs outside the set shrink to a lone endchar (14) instead of being removed. The count stays
  // 10 and glyph 5 keeps index 5, so existing glyph references remain valid.
  TdxPDFIntegerStringDictionary keep{{0, ""}, {5, ""}};
  auto subset =
      TdxType1FontCompactFontProgram::Parse(TdxCompactFontFormatSubset::Create(data, keep));
  ASSERT_EQ(subset->GlyphCount(), 10);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(subset->CharStrings()[static_cast<size_t>(i)],
              (i == 0 || i == 5) ? glyphs[static_cast<size_t>(i)] : TBytes{14});
}
