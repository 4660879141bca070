/*
 * Checks how the font's dictionaries are read, by parsing small hand-built font programs. The
 * tests write a few operators as raw bytes, let Build wrap them into a complete font, and then
 * look at the parsed fields or expect an EdxPDFException. Offsets are worked out from the base
 * that Build passes in; tests that write no offsets ignore it.
 */
#include "fontfile/cff_dict_parser.h"

#include <gtest/gtest.h>

#include "fontfile/cff_dict_operators.h"
#include "fontfile/cff_stream.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/fontfile/cff_fixture.h"

using namespace CFFFixture;

namespace {
// The operands a BaseFontBlend entry (a delta array) made of the bytes, as absolute values.
std::vector<double> Operands(TBytes bytes) {
  // 12, 23 is the operator that files the operands under FBaseFontBlend. A delta array holds
  // running sums, so a lone operand comes back unchanged.
  bytes.insert(bytes.end(), {12, 23});
  TBytes data = Build([&](int) { return bytes; }, {});
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  return program->FBaseFontBlend;
}
}  // namespace

TEST(CFFDictParser, DecodesOperandEncodings) {
  // Two cases worked through: 0xFE 0xFF is -(254 - 251) * 256 - 255 - 108 = -1131. A real starts
  // with 0x1E and packs two nibbles to a byte, so 0x1B 0x2F reads as 1, E, 2, end, which is 100.
  struct TCase {
    TBytes Bytes;
    double Value;
  } cases[] = {{{0x1C, 0xFF, 0xFE}, -2},
               {{0x1D, 0, 1, 0, 0}, 65536},
               {{0xF7, 0}, 108},
               {{0xFB, 0}, -108},
               {{0xFE, 0xFF}, -1131},
               {{0x20}, -107},
               {{0xF6}, 107},
               {{0x1E, 0x1A, 0x2F}, 1.2},
               {{0x1E, 0xE2, 0xA2, 0x5F}, -2.25},
               {{0x1E, 0x1B, 0x2F}, 100},
               {{0x1E, 0x1C, 0x2F}, 0.01},
               {{0x1E, 0xA5, 0xFF}, 0.5}};
  for (const auto& c : cases) {
    auto values = Operands(c.Bytes);
    // Stops the test here on a wrong count, since values[0] must exist for the next check.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0], c.Value);
  }
  // 1F and FF are no operands.
  EXPECT_EQ(Operands({0x1F, 0xFF, 0x8C}), std::vector<double>{1});
}

TEST(CFFDictParser, RefusesMalformedReals) {
  // In turn: a reserved nibble, no digits at all, a lone minus, and an exponent mark with no
  // digits after it.
  for (TBytes bytes :
       {TBytes{0x1E, 0xDF}, TBytes{0x1E, 0xFF}, TBytes{0x1E, 0xEF}, TBytes{0x1E, 0x1B, 0xFF}}) {
    bytes.insert(bytes.end(), {12, 23});
    TBytes data = Build([&](int) { return bytes; }, {});
    EXPECT_THROW(TdxType1FontCompactFontProgram::Parse(data), EdxPDFException);
  }
}

TEST(CFFDictParser, KeepsUnregisteredAndTruncatedEntriesHarmless) {
  TBytes bytes = {0x8C, 12, 20, 0x8D, 12, 5};  // SyntheticBase 1, PaintType 2
  bytes.push_back(12);                         // an escape at the very end
  TBytes data = Build([&](int) { return bytes; }, {});
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  EXPECT_EQ(program->FPaintType, 2);
  // Parsed again on its own to see the operator list: the unregistered operator and the cut-off
  // escape each keep a place as nullptr, which makes three entries.
  TdxCompactFontFormatTopDictIndexParser parser(program->StringIndex(), bytes);
  auto operators = parser.ParseOperators();
  ASSERT_EQ(operators.size(), 3u);
  EXPECT_EQ(operators[0], nullptr);
  EXPECT_NE(operators[1], nullptr);
  EXPECT_EQ(operators[2], nullptr);
}

TEST(CFFDictParser, AppliesCharsetAndFDSelectAfterCharStrings) {
  // charset (format 0) before CharStrings: it needs the glyph count the CharStrings give.
  TBytes charset = {0, 0, 5, 0, 6};
  TBytes charStrings = CharStrings(3);
  TBytes data = Build(
      [&](int base) {
        // The charset lies at base and the CharStrings directly behind it, 5 bytes on.
        return Join({Int(base), Op(15), Int(base + static_cast<int>(charset.size())), Op(17)});
      },
      Join({charset, charStrings}));
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  EXPECT_EQ(program->GlyphCount(), 3);
  // Three glyphs but two SIDs, because a charset does not list glyph 0.
  EXPECT_EQ(program->Charset()->GlyphSIDs(), (std::vector<uint16_t>{5, 6}));
}

TEST(CFFDictParser, ReadsTheOperandRules) {
  // BlueValues -15 0 500 15, StemSnapH 10 5 3, FontBBox with three operands, FontMatrix with five.
  TBytes privateDict = Join({{0x7C, 0x8B, 0xF8, 0x88, 0x9A, 6}, {0x95, 0x90, 0x8E, 12, 12}});
  TBytes data = Build(
      [&](int base) {
        return Join({{0x8C, 0x8C, 0x8C, 5},
                     {0x8C, 0x8C, 0x8C, 0x8C, 0x8C, 12, 7},
                     Int(static_cast<int>(privateDict.size())),
                     Int(base),
                     Op(18)});
      },
      privateDict);
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  // A wrong operand count does not throw for these two: the box stays empty and the matrix is the
  // identity.
  EXPECT_EQ(program->FFontBBox, TdxRectF());
  EXPECT_EQ(program->FontInfo()->FontMatrix, (TdxFontProgramMatrix{1, 0, 0, 1, 0, 0}));
  auto* data1 = program->PrivateData();
  ASSERT_NE(data1, nullptr);
  EXPECT_EQ(data1->FBlueValues, (TdxType1FontGlyphZones{{-15, -15}, {485, 500}}));
  EXPECT_EQ(data1->FStemSnapH, (std::vector<double>{10, 15, 18}));
  // The private dictionary above does not set this one, so 1 is the default.
  EXPECT_EQ(data1->FBlueFuzz, 1);
}

TEST(CFFDictParser, ReadsOperatorsWithWrongOperandCountsAsTheRulesSay) {
  struct TCase {
    TBytes Entry;
    bool Throws;
  } cases[] = {
      {{0x8C, 0x8C, 13}, true},  // UniqueID with two operands
      {{13}, true},              // UniqueID with none
      {{0x8C, 0x8C, 0}, true},   // a string with two operands
      {{0x8C, 0x8C, 12, 30},
       false},             // ROS with two operands: empty strings (and no CID program: not first)
      {{0x8C, 18}, true},  // Private with one operand
  };
  for (const auto& c : cases) {
    // A FontBBox of four zeros goes first, so that the entry under test is never the first
    // operator, which matters for ROS.
    TBytes data = Build([&](int) { return Join({{0x8B, 0x8B, 0x8B, 0x8B, 5}, c.Entry}); }, {});
    if (c.Throws)
      EXPECT_THROW(TdxType1FontCompactFontProgram::Parse(data), EdxPDFException);
    else
      EXPECT_NO_THROW(TdxType1FontCompactFontProgram::Parse(data));
  }
}
