// Charsets, encodings, FDSelect and INDEXes of CFF programs, with the
// damaged forms the reader must survive.
#include <gtest/gtest.h>

#include "tests/fontfile/cff_test_support.h"

#include <map>

#include "fontfile/cff_font_program.h"
#include "fontfile/cff_stream.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/fontfile/cff_fixture.h"

using namespace CFFFixture;

namespace {
TdxPDFSmallIntegerDictionary Map(std::initializer_list<std::pair<const int16_t, int16_t>> entries) {
  TdxPDFSmallIntegerDictionary result;
  for (const auto& entry : entries) result.insert(entry);
  return result;
}

// A name-keyed program of glyphCount glyphs with a charset and an encoding at the given data.
RefPtr<TdxType1FontCompactFontProgram> ProgramWith(int glyphCount, const TBytes& charset,
                                                   const TBytes& encoding) {
  TBytes charStrings = CharStrings(glyphCount);
  // The data is laid out as charstrings, charset, encoding, and each offset adds the sizes of the
  // parts before it. A change in the order of the joined parts needs the same change here.
  TBytes data = Build(
      [&](int base) {
        int charsetOffset = base + static_cast<int>(charStrings.size());
        int encodingOffset = charsetOffset + static_cast<int>(charset.size());
        TBytes dict = Join({Int(base), Op(17)});
        // Empty data leaves the operator out altogether, so the program falls back to the default
        // table rather than pointing at zero bytes.
        if (!charset.empty()) dict = Join({dict, Int(charsetOffset), Op(15)});
        if (!encoding.empty()) dict = Join({dict, Int(encodingOffset), Op(16)});
        return dict;
      },
      Join({charStrings, charset, encoding}));
  return TdxType1FontCompactFontProgram::Parse(data);
}
}  // namespace

// In the first case, format 1, SID 100 with 3 more gives 100 to 103, and 200 with 200 more is cut
// to five SIDs because only 9 glyphs follow .notdef. The second case has a two-byte count of 65535
// and is cut to 4. The third is a plain list, where repeats are kept.
TEST(CFFCharset, ReadsRangesCutToTheGlyphCount) {
  struct TCase {
    int Glyphs;
    TBytes Data;
    std::vector<uint16_t> SIDs;
  } cases[] = {
      {10, {1, 0, 100, 3, 0, 200, 200}, {100, 101, 102, 103, 200, 201, 202, 203, 204}},
      {5, {2, 0, 7, 0xFF, 0xFF}, {7, 8, 9, 10}},
      {3, {0, 0, 9, 0, 9}, {9, 9}},
  };
  for (const auto& c : cases) {
    auto program = ProgramWith(c.Glyphs, c.Data, {});
    EXPECT_EQ(program->Charset()->GlyphSIDs(), c.SIDs);
  }
  // Of two equal SIDs the later glyph wins.
  EXPECT_EQ(ProgramWith(3, {0, 0, 9, 0, 9}, {})->Charset()->SIDToGIDMapping(), Map({{9, 2}}));
  // SID 204 is the ninth entry of the list, and entries start at glyph 1, so it belongs to glyph
  // 9.
  EXPECT_EQ(ProgramWith(10, {1, 0, 100, 3, 0, 200, 200}, {})->Charset()->SIDToGIDMapping().at(204),
            9);
}

TEST(CFFCharset, UnknownFormatsKeepThePredefinedDefaults) {
  // The first bytes, 7 and 9, are the format numbers. Neither is a known format, and the reader
  // must still leave usable tables in place instead of null or an exception.
  auto program = ProgramWith(4, {7, 0, 0}, {9, 0});
  ASSERT_NE(program->Charset(), nullptr);
  EXPECT_TRUE(program->Charset()->IsDefault());
  ASSERT_NE(program->Encoding(), nullptr);
  EXPECT_TRUE(program->Encoding()->IsDefault());
  // A charset past the end of the data keeps the default as well.
  TBytes charStrings = CharStrings(2);
  TBytes data = Build(
      [&](int base) {
        // The offset 1048576 lies far beyond this small program, so not even the format byte can
        // be read.
        return Join({Int(base), Op(17), Int(1 << 20), Op(15)});
      },
      charStrings);
  EXPECT_TRUE(TdxType1FontCompactFontProgram::Parse(data)->Charset()->IsDefault());
}

// In the range case, code 254 with 3 more runs over the end of the byte and continues as 0 and 1,
// for glyphs 1 to 4. In the supplement case, the high bit of 0x80 announces extra pairs of code
// and SID after the normal list. Code 65 keeps glyph 1, although its pair names SID 36.
TEST(CFFEncoding, MapsCodesRangesAndSupplements) {
  TBytes charset = {0, 0, 1, 0, 34, 0, 35, 0, 36};  // space A B C
  struct TCase {
    TBytes Encoding;
    std::vector<std::pair<int, int>> CodeGlyphs;
    int64_t DataLength;
  } cases[] = {
      // A code listed twice gives the later glyph.
      {{0, 3, 65, 66, 65}, {{65, 3}, {66, 2}}, 5},
      {{1, 1, 254, 3}, {{254, 1}, {255, 2}, {0, 3}, {1, 4}}, 4},
      // Supplement: code 32 for "space" (SID 1), code 65 already has a glyph.
      {{0x80, 1, 65, 2, 32, 0, 1, 65, 0, 36}, {{65, 1}, {32, 1}}, 10},
      {{0, 0}, {}, 2},
  };
  for (const auto& c : cases) {
    // Five glyphs are one more than the charset's list of four SIDs after .notdef needs for the
    // codes under test, except in the wrapping range, which uses glyphs 1 to 4.
    auto program = ProgramWith(5, charset, c.Encoding);
    auto mapping = program->Encoding()->GetCodeToGIDMapping(*program->Charset());
    std::vector<std::pair<int, int>> found;
    // Glyph 0 stands for a code without a glyph, so only nonzero entries are collected.
    for (int code = 0; code < 256; ++code)
      if (mapping[static_cast<size_t>(code)])
        found.emplace_back(code, mapping[static_cast<size_t>(code)]);
    std::sort(found.begin(), found.end());
    auto expected = c.CodeGlyphs;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // The length covers the whole structure: the supplement case has 2 bytes of head, 1 code, 1
    // supplement count and two entries of 3 bytes, 10 in all.
    EXPECT_EQ(program->Encoding()->GetDataLength(), c.DataLength);
  }
}

TEST(CFFEncoding, PredefinedExpertEncodingWithTheExpertCharset) {
  TBytes charStrings = CharStrings(166);
  TBytes data = Build(
      [&](int base) {
        // 0x8C is the one-byte form of the integer 1 (140 - 139), so both operators select their
        // predefined expert table.
        return Join({Int(base), Op(17), {0x8C, 15, 0x8C, 16}});
      },
      charStrings);
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  auto mapping = program->Encoding()->GetCodeToGIDMapping(*program->Charset());
  EXPECT_EQ(mapping[33], 2);  // exclamsmall
  EXPECT_EQ(mapping[32], 1);  // space
  // For a predefined table the offset holds its number, not a position in the data.
  EXPECT_EQ(program->Encoding()->GetOffset(), 1);
  EXPECT_EQ(program->Charset()->Offset(), 1);
}

// The first selector has two ranges, from glyph 0 with Font DICT 0 and from glyph 5 with Font DICT
// 1, closed by sentinel 8. In the second the later range starts at 12, past the 8 glyphs, so it
// covers none of them. The fourth is format 0, with one byte for each glyph.
TEST(CFFFDSelect, CoversEveryGlyphAndShortSelectorsGiveFontDict0) {
  struct TCase {
    int Glyphs;
    TBytes Data;
    std::vector<uint8_t> Indexes;
  } cases[] = {
      {8, {3, 0, 2, 0, 0, 0, 0, 5, 1, 0, 8}, {0, 0, 0, 0, 0, 1, 1, 1}},
      {8, {3, 0, 2, 0, 0, 0, 0, 12, 1, 0, 8}, {0, 0, 0, 0, 0, 0, 0, 0}},
      // The sentinel ends the selector after 4 glyphs of 6: the rest take Font DICT 0.
      {6, {3, 0, 1, 0, 0, 1, 0, 4}, {1, 1, 1, 1, 0, 0}},
      {3, {0, 1, 1, 1}, {1, 1, 1}},
      // Format 2 is no selector: every glyph in Font DICT 0.
      {3, {2, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    TBytes charStrings = CharStrings(c.Glyphs);
    // Two empty Font DICTs are enough to make index 1 valid, so a result of 0 comes from the
    // selector and not from a missing Font DICT.
    TBytes fdArray = Index({{}, {}});
    TBytes data = Build(
        [&](int base) {
          int fdArrayOffset = base + static_cast<int>(charStrings.size());
          int selectOffset = fdArrayOffset + static_cast<int>(fdArray.size());
          // The three zero operands and 12 30 form the ROS operator, which has to come first for
          // the program to be read as CID-keyed. 0x0C24 places the Font DICT array and 0x0C25 the
          // selector.
          return Join({{0x8B, 0x8B, 0x8B, 12, 30},
                       Int(base),
                       Op(17),
                       Int(fdArrayOffset),
                       Op(0x0C24),
                       Int(selectOffset),
                       Op(0x0C25)});
        },
        Join({charStrings, fdArray, c.Data}));
    auto program = TdxType1FontCompactFontProgram::Parse(data);
    auto* cid = dynamic_cast<TdxType1FontCompactCIDFontProgram*>(program.get());
    ASSERT_NE(cid, nullptr);
    EXPECT_EQ(cid->GlyphGroupData().size(), 2u);
    std::vector<uint8_t> indexes;
    // A program may end up without a selector object, which means the same as Font DICT 0 for
    // every glyph.
    for (int glyph = 0; glyph < c.Glyphs; ++glyph)
      indexes.push_back(
          cid->GlyphGroupSelector() ? cid->GlyphGroupSelector()->GetGlyphGroupIndex(glyph) : 0);
    EXPECT_EQ(indexes, c.Indexes);
  }
}

// In the first case the count is 2, the offset size 1 and the offsets 1, 1, 4, so the objects have
// 0 and 3 bytes. In the second, offsets 5 and 7 give a length of 2, and the object is still taken
// right after the offsets. The fourth claims 32767 objects, whose 32768 offsets of 4 bytes would
// need 131072 bytes where 4 are left.
TEST(CFFIndex, ReadsOffsetsAndRefusesWhatTheDataCannotHold) {
  struct TCase {
    TBytes Bytes;
    std::vector<TBytes> Objects;
    bool Aborts;
  } cases[] = {
      {{0, 2, 1, 1, 1, 4, 'a', 'b', 'c'}, {{}, {'a', 'b', 'c'}}, false},
      {{0, 1, 1, 5, 7, 'a', 'b'}, {{'a', 'b'}}, false},    // the first offset need not be 1
      {{0, 2, 1, 1, 5, 3, 'a', 'b', 'c', 'd'}, {}, true},  // decreasing offsets
      {{0x7F, 0xFF, 4, 0, 0, 0, 1}, {}, true},             // more offsets than bytes
      {{0, 1, 4, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 'x'},
       {{'x'}},
       false},                    // an object past the end keeps what is there
      {{0xFF, 0xFF}, {}, false},  // a negative count: empty
  };
  for (const auto& c : cases) {
    TdxCompactFontFormatStream stream(c.Bytes);
    if (c.Aborts) {
      // The braces matter: with parentheses the statement would declare a new variable named
      // stream instead of reading from the existing one.
      EXPECT_THROW(TdxCompactFontFormatBinaryIndex{stream}, EdxPDFAbortException);
      continue;
    }
    TdxCompactFontFormatBinaryIndex index(stream);
    EXPECT_EQ(index.Data(), c.Objects);
  }
}

// The standard strings take SIDs 0 to 390, so the custom ones start at 391. Here "space" exists in
// both sets: lookup by name gives the standard SID 1, while SID 391 still returns the custom copy.
TEST(CFFStringIndex, LooksUpStandardAndCustomStrings) {
  TBytes bytes = Index({{'s', 'p', 'a', 'c', 'e'}, {'M', 'y'}});
  TdxCompactFontFormatStream stream(bytes);
  TdxCompactFontFormatStringIndex strings(stream);
  EXPECT_EQ(strings.GetSID("space"), 1);
  EXPECT_EQ(strings.GetSID("My"), 392);
  // The result 0 is also the SID of .notdef, so a caller of TryGetSID cannot tell the two apart,
  // whereas GetSID throws.
  EXPECT_EQ(strings.TryGetSID("missing"), 0);
  EXPECT_THROW(strings.GetSID("missing"), EdxPDFException);
  struct TCase {
    int SID;
    const char* Text;
  } cases[] = {{0, ".notdef"}, {390, "Semibold"}, {391, "space"}, {392, "My"},
               {393, ""},      {-1, ""},          {40000, ""}};
  for (const auto& c : cases) EXPECT_EQ(strings.GetItem(c.SID), c.Text) << c.SID;
}

TEST(CFFProgram, RefusesTwoFontsAndDetectsCIDKeyedPrograms) {
  // The header is followed by two names but a single Top DICT.
  TBytes twoNames = Join({{1, 0, 4, 4}, Index({{'A'}, {'B'}}), Index({{}}), Index({}), Index({})});
  EXPECT_THROW(TdxType1FontCompactFontProgram::Parse(twoNames), EdxPDFException);
  TBytes rosFirst = Build([](int) { return TBytes{0x8B, 0x8B, 0x8B, 12, 30}; }, {});
  EXPECT_NE(dynamic_cast<TdxType1FontCompactCIDFontProgram*>(
                TdxType1FontCompactFontProgram::Parse(rosFirst).get()),
            nullptr);
  // Another operator comes before ROS here, so the program counts as name-keyed even though ROS is
  // present.
  TBytes rosSecond = Build([](int) { return TBytes{0x8D, 12, 5, 0x8B, 0x8B, 0x8B, 12, 30}; }, {});
  auto program = TdxType1FontCompactFontProgram::Parse(rosSecond);
  EXPECT_EQ(dynamic_cast<TdxType1FontCompactCIDFontProgram*>(program.get()), nullptr);
  EXPECT_TRUE(program->Charset()->IsDefault());
  EXPECT_TRUE(program->Encoding()->IsDefault());
  EXPECT_EQ(program->FFontMatrix, TdxType1CustomFontProgram::DefaultFontMatrix());
}

TEST(CFFProgram, BoundsThePrivateDictByTheData) {
  // A Private DICT length far beyond the data reads the bytes that are there.
  TBytes privateDict = {0x8C, 12, 11};  // BlueFuzz 1... as 12 11 with operand 1
  TBytes data = Build(
      [&](int base) {
        // The length is close to the largest int, so adding the offset to it exceeds 32 bits. The
        // bound has to hold without relying on that sum.
        return Join({Int(0x7FFFFFF0), Int(base), Op(18)});
      },
      privateDict);
  auto program = TdxType1FontCompactFontProgram::Parse(data);
  ASSERT_NE(program->PrivateData(), nullptr);
  EXPECT_EQ(program->PrivateData()->FBlueFuzz, 1);
}

TEST(CFFProgram, MapsSimpleFontCodesThroughCharsetAndEncoding) {
  // Glyphs: .notdef space A B (SIDs 1, 34, 35); the program encodes them as 32, 65, 66.
  auto program = ProgramWith(4, {0, 0, 1, 0, 34, 0, 35}, {0, 3, 32, 65, 66});
  TestFontFiles::TEncoding encoding;
  encoding.Embedded = true;
  // Code 66 moves from glyph 3 to glyph 2 by its new name. Code 300 is outside the 256 codes of a
  // simple font and must not disturb the others.
  encoding.Differences = {{66, "A"}, {65, "missing"}, {300, "B"}, {32, "space"}};
  auto glyphs = program->GetSimpleMapping(encoding);
  EXPECT_EQ(glyphs[65], 2);  // a Differences name the program lacks keeps the program's glyph
  EXPECT_EQ(glyphs[66], 2);
  EXPECT_EQ(glyphs[32], 1);
  // Without the embedded encoding each code goes through GetGlyphName alone. Code 65 then has no
  // name and gives 0, although the program itself encodes it.
  encoding.Embedded = false;
  encoding.Names = {{10, "B"}, {11, ".notdef"}, {12, "missing"}};
  glyphs = program->GetSimpleMapping(encoding);
  EXPECT_EQ(glyphs[10], 3);
  EXPECT_EQ(glyphs[11], 0);
  EXPECT_EQ(glyphs[12], 0);
  EXPECT_EQ(glyphs[65], 0);
  EXPECT_FALSE(program->GetCompositeMapping());
}

TEST(CFFProgram, BoundsWhatHostileDictsCost) {
  // 600 zero operands are piled up before one operator, and the reader must stop with an abort
  // instead of collecting them.
  TBytes many(600, 0x8B);
  many.insert(many.end(), {12, 23});
  TBytes data = Build([&](int) { return many; }, {});
  EXPECT_THROW(TdxType1FontCompactFontProgram::Parse(data), EdxPDFAbortException);
  // Font DICTs sharing one large Private DICT stop reading it at the copy
  // budget; each Font DICT keeps what it read before.
  TBytes privateDict;
  // Each round adds 3 bytes, 510000 in all. Read in full by 200 Font DICTs, that would be 102
  // million bytes.
  for (int i = 0; i < 170000; ++i) privateDict.insert(privateDict.end(), {0x8C, 12, 11});
  TBytes charStrings = CharStrings(1);
  TBytes data2 = Build(
      [&](int base) {
        int privateOffset = base + static_cast<int>(charStrings.size());
        return Join({{0x8B, 0x8B, 0x8B, 12, 30},
                     Int(base),
                     Op(17),
                     Int(privateOffset + static_cast<int>(privateDict.size())),
                     Op(0x0C24)});
      },
      {});
  // Build ran with empty data, so the size of its result is the offset at which data starts. The
  // Font DICTs need that absolute offset, which is why the data is appended afterwards.
  int base = static_cast<int>(data2.size());
  TBytes fontDict = Join({Int(static_cast<int>(privateDict.size())),
                          Int(base + static_cast<int>(charStrings.size())), Op(18)});
  // The order must match the offsets written above: charstrings, then the Private DICT, then the
  // Font DICT array.
  data2 = Join({data2, charStrings, privateDict, Index(std::vector<TBytes>(200, fontDict))});
  auto program = TdxType1FontCompactFontProgram::Parse(data2);
  auto* cid = dynamic_cast<TdxType1FontCompactCIDFontProgram*>(program.get());
  ASSERT_NE(cid, nullptr);
  ASSERT_EQ(cid->GlyphGroupData().size(), 200u);
  size_t withPrivate = 0;
  for (const auto& fontDict : cid->GlyphGroupData()) withPrivate += fontDict->PrivateData ? 1 : 0;
  // At least one Font DICT must get its Private DICT, which shows the budget is not simply zero.
  // Fewer than 20 may, which keeps the total under 10.2 million bytes.
  EXPECT_GT(withPrivate, 0u);
  EXPECT_LT(withPrivate, 20u);
}
