/*
 * Runs short CMap programs through the stream parser and checks the character mapping that comes
 * out. One lookup gives the text of a code, another also tells how many bytes it took, and a third
 * splits a string into codes with their offsets. Two case tables cover the mapping rules. Single
 * tests cover rejected programs, the caps on range size and record count, the write mode, and the
 * writer, whose output goes back through the same parser.
 */
#include "pdf/document/resources/character_mapping.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pdf/document/objects/document_limits.h"
#include "pdf/document/resources/cmap_stream_parser.h"

namespace {

// No terminating zero is added, so the data ends exactly at the last character; the cases where a
// block or a code runs into the end of the data depend on that.
TBytes B(std::string_view text) {
  return TBytes(text.begin(), text.end());
}

// A null result means the whole CMap was refused. The programs can be bare blocks, with no
// begincmap frame and no code space range around them.
std::unique_ptr<TdxPDFCharacterMapping> Parse(std::string_view program) {
  return TdxPDFCMapStreamParser::TryRead(nullptr, B(program));
}

struct TMapCase {
  const char* Name;
  const char* Program;
  TBytes Code;
  std::u16string Expected;
};

class CharacterMappingMapCodeTest : public testing::TestWithParam<TMapCase> {};

// MapCode returns text alone, so an empty expected value does not tell an unmapped code from one
// mapped to empty text. The tests that use FindCode check the length too.
TEST_P(CharacterMappingMapCodeTest, MapsCode) {
  const TMapCase& c = GetParam();
  auto mapping = Parse(c.Program);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->MapCode(c.Code), c.Expected);
}

// A bfrange adds the code's distance from the range start to the destination: code 0002 in a range
// from 0000 to <0041> gives 0x41 + 2 = 0x43, "C". With surrogates it is the low one that counts,
// DC00 to DC01. An unmapped code is read as big-endian UTF-16, so 4E 2D gives U+4E2D, but the
// unmapped codes with a zero first byte, and the single bytes, give empty text. The block count
// limits the entries read, and a count that is too large stops at the end keyword.
const TMapCase kMapCases[] = {
    {"BfChar", "2 beginbfchar <01> <0041> <02> <0042> endbfchar endcmap", {0x02}, u"B"},
    {"BfCharMissing", "2 beginbfchar <01> <0041> <02> <0042> endbfchar", {0x03}, u""},
    {"BfRangeCounts", "1 beginbfrange <0000> <0002> <0041> endbfrange", {0x00, 0x02}, u"C"},
    {"BfRangeEnds", "1 beginbfrange <0000> <0002> <0041> endbfrange", {0x00, 0x03}, u""},
    {"BfRangeArray",
     "1 beginbfrange <0000> <0001> [<0041> <0066 0069>] endbfrange",
     {0x00, 0x01},
     u"fi"},
    // The last unit counts up and the units before it stay.
    {"BfRangeLigature", "1 beginbfrange <0000> <0001> <00660069> endbfrange", {0x00, 0x01}, u"fj"},
    {"BfRangeSurrogates",
     "1 beginbfrange <10> <11> <D835DC00> endbfrange",
     {0x11},
     u"\xD835\xDC01"},
    {"BfCharSurrogates",
     "1 beginbfchar <0003> <D83DDE00> endbfchar",
     {0x00, 0x03},
     u"\xD83D\xDE00"},
    {"SpaceReplaced", "2 beginbfchar <20> <0020> <20> <0041> endbfchar", {0x20}, u"A"},
    {"FirstWins", "2 beginbfchar <20> <0041> <20> <0042> endbfchar", {0x20}, u"A"},
    {"CountTooLarge", "3 beginbfchar <01> <0041> <02> <0042> endbfchar", {0x01}, u"A"},
    {"CountTooSmall", "1 beginbfchar <01> <0041> <02> <0042> endbfchar", {0x02}, u""},
    {"UnmappedZeroFirst", "1 beginbfchar <01> <0041> endbfchar", {0x00, 0x41}, u""},
    {"UnmappedAsUtf16", "1 beginbfchar <01> <0041> endbfchar", {0x4E, 0x2D}, u"\x4E2D"},
    {"UnmappedFourBytes",
     "1 beginbfchar <01> <0041> endbfchar",
     {0x4E, 0x2D, 0x65, 0x87},
     u"\x4E2D\x6587"},
    {"BackwardRangeIsEmpty", "1 beginbfrange <0005> <0001> <0041> endbfrange", {0x00, 0x03}, u""},
    // A huge count at the end of the data ends the block there.
    {"HugeCountAtEnd", "1 beginbfchar <01> <0041> endbfchar 2147483647 beginbfchar", {0x01}, u"A"},
    // Five-byte codes are no codes; the entries around them stay.
    {"FiveByteCodeRefused",
     "2 beginbfchar <0102030405> <0041> <07> <0042> endbfchar",
     {0x07},
     u"B"},
    {"WriteModeIgnored", "/WMode 1 def 1 begincidchar <20> 1 endcidchar", {0x20}, u"1"},
};

// Name becomes part of the test's name, so it has to be unique within the table and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Programs, CharacterMappingMapCodeTest, testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CharacterMappingTest, StringDataOfCidRangesAndChars) {
  // CIDs count up from the range start as texts do: 8141 is one past 8140, hence 633 + 1 = 634.
  auto ranges = Parse("1 begincidrange <8140> <817E> 633 endcidrange");
  ASSERT_NE(ranges, nullptr);
  TdxPDFStringCommandData data = ranges->GetStringData({0x81, 0x41}, {});
  ASSERT_EQ(data.FCharCodes.size(), 1u);
  EXPECT_EQ(data.FCharCodes[0].ToBytes(), (TBytes{0x81, 0x41}));
  EXPECT_EQ(data.FStr, std::vector<uint16_t>{634});
  // There is one offset per code and one more for the end of the string; with no offsets passed
  // in, all of them are zero.
  EXPECT_EQ(data.FOffsets, (std::vector<double>{0, 0}));

  auto chars = Parse("1 begincidchar <20> 1 endcidchar");
  ASSERT_NE(chars, nullptr);
  EXPECT_EQ(chars->GetStringData({0x20}, {}).FStr, std::vector<uint16_t>{1});

  // A byte that starts no code is one code of value 32; the trailing
  // adjustment of a TJ array stays after the last code.
  auto twoByte = Parse("1 beginbfrange <0100> <01FF> <0041> endbfrange");
  ASSERT_NE(twoByte, nullptr);
  // The offsets passed in have a slot for each byte and one for the end. The codes start at bytes
  // 0 and 1 and the string ends at 3, so slots 0, 1 and 3 give 10, 0 and -20; slot 2 lies inside
  // the code 0102 and has no entry of its own. That code gives 0x41 + 2 = 0x43.
  data = twoByte->GetStringData({0x05, 0x01, 0x02}, {10, 0, 0, -20});
  ASSERT_EQ(data.FCharCodes.size(), 2u);
  EXPECT_EQ(data.FCharCodes[0].ToBytes(), TBytes{0x05});
  EXPECT_EQ(data.FStr, (std::vector<uint16_t>{32, 0x43}));
  EXPECT_EQ(data.FOffsets, (std::vector<double>{10, 0, -20}));
}

// Each of these gives null even where another entry could be read, unlike a five-byte code, which
// is dropped alone. Order matters in the last program: <0102> has already made 01 a branch when
// <01> tries to end there. The other way round is accepted, as
// ShorterCodeTakesLongerRangeThroughIt shows.
TEST(CharacterMappingTest, FailuresRejectTheWholeCMap) {
  for (const char* program : {
           "1 beginbfchar <0G> <0041> endbfchar",                  // no digit in a code
           "1 beginbfchar <01",                                    // data ends inside a code
           "1 beginbfrange <00> <02> [<0041> <0042>] endbfrange",  // array too short
           "1 beginbfrange <00> <01> [<0041> /B] endbfrange",      // not a string
           "2 beginbfchar <0102> <0041> <01> <0042> endbfchar",    // code ends at a branch
       })
    EXPECT_EQ(Parse(program), nullptr) << program;
}

// The writer gives codes mapped to no text an empty range destination; the
// reader skips that range instead of losing the whole CMap.
TEST(CharacterMappingTest, EmptyRangeDestinationIsSkipped) {
  auto mapping = Parse("2 beginbfrange <00> <01> <> <02> <02> <0041> endbfrange");
  ASSERT_NE(mapping, nullptr);
  // Length 0 shows that the skipped range left nothing in the tree. An empty bfchar destination is
  // different: its code is kept and found with its full length and no text.
  EXPECT_EQ(mapping->FindCode(TBytes{0x00}, 0).CodeLength, 0);
  EXPECT_EQ(mapping->MapCode({0x02}), u"A");
}

TEST(CharacterMappingTest, VastRangesAreCapped) {
  // A range is cut after 65536 codes, here 00000000 to 0000FFFF. The code 00010000 then matches
  // only its first byte, which still leads to the kept codes, so its length is 1.
  auto mapping = Parse("1 beginbfrange <00000000> <FFFFFFFF> <0041> endbfrange");
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->MapCode({0, 0, 0, 1}), u"B");
  EXPECT_EQ(mapping->FindCode(TBytes{0, 0, 0xFF, 0xFF}, 0).CodeLength, 4);
  EXPECT_EQ(mapping->FindCode(TBytes{0, 1, 0, 0}, 0).CodeLength, 1);  // beyond the cap
}

// The tree keeps each branch's children ordered whatever order the codes come
// in, and a leaf keeps texts of any length.
TEST(CharacterMappingTest, CodesInAnyOrderAndLongTextsAreFound) {
  // The first bytes come as 03, 01, 03, 01, 00, 01, 02, so children are inserted before, between
  // and after those already there, and a one-byte leaf stands beside two-byte branches.
  std::string program =
      "9 beginbfchar <0305> <0041> <0102> <0042> <0301> <0043> <0101> <0044>"
      " <00> <0045> <0103> <0020> <0103> <0046>"
      " <0200> <0061 0062 0063 0064 0065 0066 0067 0068 0069 006A>"
      " <0201> <> endbfchar";
  auto mapping = Parse(program);
  ASSERT_NE(mapping, nullptr);
  struct TCase {
    TBytes Code;
    // The bytes taken from the start of the code. It is 0 when the first byte starts no code, and
    // 1 with empty text when that byte leads into longer codes but no full code follows.
    int CodeLength;
    std::u16string Value;
  };
  const TCase cases[] = {
      {{0x03, 0x05}, 2, u"A"},
      {{0x01, 0x02}, 2, u"B"},
      {{0x03, 0x01}, 2, u"C"},
      {{0x01, 0x01}, 2, u"D"},
      {{0x00}, 1, u"E"},
      {{0x01, 0x03}, 2, u"F"},  // a space is replaced by the next mapping of the code
      {{0x02, 0x00}, 2, u"abcdefghij"},
      {{0x02, 0x01}, 2, u""},
      {{0x03, 0x02}, 1, u""},  // the first byte starts codes, the second none
      {{0x03}, 1, u""},        // the string ends inside a code
      {{0x04, 0x00}, 0, u""},
  };
  for (const TCase& c : cases) {
    TdxPDFCharacterMappingSearchResult result = mapping->FindCode(c.Code, 0);
    EXPECT_EQ(result.CodeLength, c.CodeLength) << int(c.Code[0]);
    EXPECT_EQ(result.Value, c.Value) << int(c.Code[0]);
  }

  // A whole two-byte code space backwards, block by block.
  std::string blocks;
  // Each block maps 256 codes to themselves and the highest comes first, so every new first byte
  // belongs before the ones already in the tree.
  for (int high = 255; high >= 0; --high) {
    char range[64];
    std::snprintf(range, sizeof(range), "1 beginbfrange <%02X00> <%02XFF> <%02X00> endbfrange ",
                  high, high, high);
    blocks += range;
  }
  auto full = Parse(blocks);
  ASSERT_NE(full, nullptr);
  // The step 257 is 0x0101, so the codes tried are 0000, 0101, 0202 and so on up to FFFF: one in
  // every block, each with another low byte.
  for (int code = 0; code < 65536; code += 257)
    EXPECT_EQ(full->MapCode({uint8_t(code >> 8), uint8_t(code)}),
              std::u16string(1, char16_t(code)));
}

// Ranges are kept as runs of leaves, one per branch a range crosses; each
// code still reads as if it had been added alone, in order.
struct TRangeCase {
  const char* Name;
  const char* Program;
  TBytes Code;
  // Can be less than the size of Code: with <01> mapped before the longer range, the bytes 01 05
  // match after one byte.
  int CodeLength;
  std::u16string Value;
};

class CharacterMappingRangeTest : public testing::TestWithParam<TRangeCase> {};

TEST_P(CharacterMappingRangeTest, FindsTheCode) {
  const TRangeCase& c = GetParam();
  auto mapping = Parse(c.Program);
  ASSERT_NE(mapping, nullptr);
  TdxPDFCharacterMappingSearchResult result = mapping->FindCode(c.Code, 0);
  EXPECT_EQ(result.CodeLength, c.CodeLength);
  EXPECT_EQ(result.Value, c.Value);
}

// The expected text is the destination plus the distance from the start of the range that wins.
// For the overlapping ranges, 0015 belongs to the first: 0x41 + 5 = 0x46, "F"; 000F is only in the
// second: 0x61 + 0x0F = 0x70, "p". A leaf holding one space stays open until a mapping brings
// something else: in ShorterCodeSkipsALongerSpace, 0100 brings another space and 0101 brings 0x21,
// so <01> ends as "!". A short start code is padded with zeros in front, so <41> to <0043> covers
// 0041 to 0043.
const TRangeCase kRangeCases[] = {
    // The first mapping of a code wins (pdftotext and mutool take the last).
    {"LaterRangeInsideLoses",
     "2 beginbfrange <0000> <00FF> <0041> <0010> <0010> <0058> endbfrange",
     {0x00, 0x10},
     2,
     u"Q"},
    {"LaterCharInsideLoses",
     "1 beginbfrange <0000> <00FF> <0041> endbfrange 1 beginbfchar <0010> <0058> endbfchar",
     {0x00, 0x10},
     2,
     u"Q"},
    {"LaterRangeFillsAroundEarlierChars",
     "2 beginbfchar <0003> <0058> <0005> <0059> endbfchar 1 beginbfrange <0000> <0009> <0061> "
     "endbfrange",
     {0x00, 0x04},
     2,
     u"e"},
    {"EarlierCharsStayInsideLaterRange",
     "2 beginbfchar <0003> <0058> <0005> <0059> endbfchar 1 beginbfrange <0000> <0009> <0061> "
     "endbfrange",
     {0x00, 0x05},
     2,
     u"Y"},
    {"OverlappingRangesFirstWins",
     "2 beginbfrange <0010> <0030> <0041> <0000> <0020> <0061> endbfrange",
     {0x00, 0x15},
     2,
     u"F"},
    {"OverlappingRangesSecondFillsBelow",
     "2 beginbfrange <0010> <0030> <0041> <0000> <0020> <0061> endbfrange",
     {0x00, 0x0F},
     2,
     u"p"},
    // A code mapped to one space takes the next mapping of it, inside a range too.
    {"SpaceCharTakesLaterRange",
     "1 beginbfchar <0003> <0020> endbfchar 1 beginbfrange <0000> <00FF> <0061> endbfrange",
     {0x00, 0x03},
     2,
     u"d"},
    {"SpaceInsideRangeTakesLaterChar",
     "1 beginbfrange <0000> <00FF> <0000> endbfrange 1 beginbfchar <0020> <0058> endbfchar",
     {0x00, 0x20},
     2,
     u"X"},
    {"RunAroundReplacedSpaceStays",
     "1 beginbfrange <0000> <00FF> <0000> endbfrange 1 beginbfchar <0020> <0058> endbfchar",
     {0x00, 0x21},
     2,
     u"!"},
    {"SpaceInsideCidRangeTakesLaterRange",
     "1 begincidrange <0010> <0030> 16 endcidrange 1 beginbfrange <0000> <00FF> <0061> "
     "endbfrange",
     {0x00, 0x20},
     2,
     u"\x81"},
    // A one-byte code is a prefix of the longer codes through it: they merge into it.
    {"ShorterCodeTakesLongerRangeThroughIt",
     "1 beginbfchar <01> <0020> endbfchar 1 beginbfrange <0100> <01FF> <0041> endbfrange",
     {0x01, 0x05},
     1,
     u"A"},
    {"ShorterCodeSkipsALongerSpace",
     "1 beginbfchar <01> <0020> endbfchar 1 beginbfrange <0100> <01FF> <0020> endbfrange",
     {0x01},
     1,
     u"!"},
    // One to four bytes; ranges crossing branches.
    {"OneByte", "1 beginbfrange <41> <43> <0061> endbfrange", {0x43}, 1, u"c"},
    {"ThreeBytes", "1 beginbfrange <000041> <000043> <0061> endbfrange", {0, 0, 0x42}, 3, u"b"},
    {"CrossesABranch", "1 beginbfrange <00FE> <0102> <0041> endbfrange", {0x01, 0x01}, 2, u"D"},
    {"CrossesManyBranches",
     "1 beginbfrange <00000000> <0000FFFF> <4E00> endbfrange",
     {0, 0, 0x12, 0x34},
     4,
     u"\x6034"},
    {"FourByteCodesFromTheCidCut",
     "1 begincidrange <00000000> <FFFFFFFF> 1 endcidrange",
     {0, 0, 0xFF, 0xFE},
     4,
     u"\xFFFF"},
    {"HugeRangeCutAfter65536Codes",
     "1 beginbfrange <00000000> <FFFFFFFF> <0041> endbfrange",
     {0, 1, 0, 0},
     1,
     u""},
    {"MixedLengthsPadTheStart", "1 beginbfrange <41> <0043> <0061> endbfrange", {0, 0x42}, 2, u"b"},
    {"LastUnitWrapsAt16Bits",
     "1 beginbfrange <0000> <0001> <FFFF> endbfrange",
     {0x00, 0x01},
     2,
     std::u16string(1, u'\0')},
    {"LigatureCountsItsLastUnit",
     "1 beginbfrange <0001> <0002> <00660069> endbfrange",
     {0x00, 0x02},
     2,
     u"fj"},
    {"ArrayElements",
     "1 beginbfrange <0001> <0003> [<0041> <00660069> <0043>] endbfrange",
     {0x00, 0x02},
     2,
     u"fi"},
    {"UsecmapIsNotRead",
     "/Identity-H usecmap 1 beginbfchar <0041> <0058> endbfchar",
     {0x00, 0x41},
     2,
     u"X"},
};

INSTANTIATE_TEST_SUITE_P(Programs, CharacterMappingRangeTest, testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The record cap counts every code of a range; what is past it is not read.
TEST(CharacterMappingTest, RangesCountTowardsTheRecordCap) {
  // Each range asks for 16777216 codes and is cut to 65536. Four of them come to 262144 records,
  // which fills the cap, so the fifth adds nothing.
  std::string program = "5 beginbfrange";
  for (int i = 0; i < 5; ++i) {
    char range[64];
    std::snprintf(range, sizeof(range), " <%02X000000> <%02XFFFFFF> <0041>", i, i);
    program += range;
  }
  program += " endbfrange";
  auto mapping = Parse(program);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->RecordCount(), static_cast<size_t>(TdxPDFDocumentLimits::MaxCMapRecords));
  // The last code kept of the fourth range: 0x41 + 0xFFFF = 0x10040, which wraps at 16 bits to
  // 0x0040.
  EXPECT_EQ(mapping->MapCode({3, 0, 0xFF, 0xFF}), u"\x0040");
  // Length 0, not 1: not even the first byte of the fifth range got into the tree.
  EXPECT_EQ(mapping->FindCode(TBytes{4, 0, 0, 0}, 0).CodeLength, 0);
}

TEST(CharacterMappingTest, WriteModeIsRead) {
  auto vertical = Parse("/CMapName /X def /WMode 1 def 1 begincidchar <20> 1 endcidchar");
  ASSERT_NE(vertical, nullptr);
  EXPECT_EQ(vertical->WMode, 1);
  // A program without a single mapping still gives an object, so the write mode can be read from
  // it.
  EXPECT_EQ(Parse("/WMode 0 def")->WMode, 0);
}

TEST(CharacterMappingTest, WrittenToUnicodeIsAscendingInBlocksAndReadsBack) {
  std::map<int64_t, std::u16string> map;
  // Codes 0 to 250 get one UTF-16 unit each. Code 17 is then overwritten with two units, which
  // leaves 250 single-unit texts for bfchar blocks of 100, 100 and 50.
  for (int code = 250; code >= 0; --code) map[code] = std::u16string(1, char16_t(0x100 + code));
  map[17] = u"fi";
  map[300] = u"";
  map[301] = u"\xD83D\xDE00";
  TBytes data = TdxPDFCharacterMapping::CreateCharacterMappingData(map, "VEDIZA");
  std::string text(data.begin(), data.end());
  EXPECT_NE(text.find("/Ordering (VEDIZA)\r\n"), std::string::npos);
  EXPECT_NE(text.find("100 beginbfchar\r\n<0000> <0100>\r\n"), std::string::npos);
  EXPECT_NE(text.find("50 beginbfchar\r\n"), std::string::npos);
  // Texts that are not exactly one unit go into ranges of a single code: 17 is 0011, 300 is 012C
  // with an empty destination, and 301, a surrogate pair, makes the third.
  EXPECT_NE(text.find("3 beginbfrange\r\n<0011><0011><00660069>\r\n<012C><012C><>\r\n"),
            std::string::npos);
  // Code 0011 has moved to the ranges, so 0010 and 0012 are neighbours among the bfchar entries.
  EXPECT_LT(text.find("<0010> <0110>"), text.find("<0012> <0112>"));
  EXPECT_EQ(text.find("101 begin"), std::string::npos);

  auto mapping = Parse(text);
  ASSERT_NE(mapping, nullptr);
  for (const auto& [code, value] : map) {
    // The reader skips the empty destination of code 300, so there is no text to compare.
    if (value.empty()) continue;
    // The writer gives codes as four hex digits, so they are looked up as two bytes, high byte
    // first: 301 is 01 2D.
    TBytes bytes{static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
    EXPECT_EQ(mapping->MapCode(bytes), value) << code;
  }
}

TEST(CharacterMappingTest, EmptyMapWritesTheFrameOnly) {
  TBytes data = TdxPDFCharacterMapping::CreateCharacterMappingData({}, "F");
  std::string text(data.begin(), data.end());
  EXPECT_EQ(text.find("begin bf"), std::string::npos);
  // The two keywords stand on adjoining lines only when no mapping block was written between them.
  EXPECT_NE(text.find("endcodespacerange\r\nendcmap\r\n"), std::string::npos);
}

}  // namespace
