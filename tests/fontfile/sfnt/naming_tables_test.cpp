/*
 * Checks the post, OS/2, name and kern tables, each read straight from bytes built here without a
 * whole font around them. The builders can also write counts or lengths that go past the data, to
 * show what the readers fall back to. Tables that can be changed are altered in memory, given
 * their new bytes by ApplyChanges and compared through Data. The name table is also built from a
 * cmap table, whose subtables decide the platforms its records are written for.
 */
#include <gtest/gtest.h>

#include "fontfile/sfnt/font_file.h"
#include "tests/fontfile/support/font_fixtures.h"

namespace {

using FontFixtures::PutU16;
using FontFixtures::PutU32;

// The header alone is 32 bytes; what follows it depends on the version.
TBytes PostHeader(uint32_t version, uint32_t italicAngle = 0) {
  TBytes post;
  PutU32(post, version);
  PutU32(post, italicAngle);
  post.resize(32, 0);
  return post;
}

TEST(NamingTables, PostGlyphNames) {
  TdxFontFilePostTable version1(PostHeader(0x00010000));
  ASSERT_EQ(version1.GlyphNames().size(), 258u);
  EXPECT_EQ(version1.GlyphNames()[1], "null");

  TBytes version2 = PostHeader(0x00020000);
  PutU16(version2, 4);
  // Indices below 258 pick a standard name and the rest count into the strings that follow. So 258
  // is the first string, abc, while 259 and 40000 have no string and fall back to .notdef.
  for (int index : {0, 258, 259, 40000}) PutU16(version2, static_cast<uint16_t>(index));
  version2.push_back(3);
  for (char c : std::string("abc")) version2.push_back(static_cast<uint8_t>(c));
  TdxFontFilePostTable post2(version2);
  EXPECT_EQ(post2.GlyphNames(), (std::vector<std::string>{".notdef", "abc", ".notdef", ".notdef"}));
  // Look-up by name ignores case.
  EXPECT_EQ(post2.FindGlyphIndex("ABC"), 1);

  // The angle is 16.16 fixed point and signed: 0xFFF48000 is -0x000B8000, that is -11.5.
  TdxFontFilePostTable version3(PostHeader(0x00030000, 0xFFF48000));
  EXPECT_TRUE(version3.GlyphNames().empty());
  EXPECT_FLOAT_EQ(version3.ItalicAngle(), -11.5f);
  // Version 2 with nothing after the header has no glyph count to read, and gives no names instead
  // of failing.
  EXPECT_TRUE(TdxFontFilePostTable(PostHeader(0x00020000)).GlyphNames().empty());
}

TBytes OS2Bytes(int version, size_t size) {
  TBytes os2;
  PutU16(os2, version);
  // Since 7 is odd, i * 7 + 1 gives a different byte at each position of these sizes, so a field
  // written to the wrong place is noticed.
  for (size_t i = 2; i < size; ++i) os2.push_back(static_cast<uint8_t>(i * 7 + 1));
  os2[6] = 0;  // usWidthClass is held in one byte
  return os2;
}

TEST(NamingTables, OS2IsRewrittenWithEveryFieldAndItsTail) {
  struct TCase {
    int Version;
    size_t Size;
  } cases[] = {{0, 78}, {1, 86}, {4, 96}, {5, 100}};
  for (auto c : cases) {
    const TBytes data = OS2Bytes(c.Version, c.Size);
    TdxFontFileOS2Table os2(data);
    if (c.Version == 0) {
      // A 78-byte table ends before the code page ranges, so they read as 0.
      EXPECT_EQ(os2.FCodePageRange1, 0u);
    }
    // Setting the ascent to its present value must leave its bytes alone; the descent at bytes 76
    // and 77 is the one real change.
    os2.SetWinAscent(os2.WinAscent());
    os2.SetWinDescent(0x1234);
    os2.ApplyChanges();
    TBytes expected = data;
    expected[76] = 0x12;
    expected[77] = 0x34;
    const TBytes written = os2.Data();
    ASSERT_EQ(written.size(), expected.size()) << "version " << c.Version;
    for (size_t i = 0; i < written.size(); ++i)
      EXPECT_EQ(written[i], expected[i]) << "version " << c.Version << " byte " << i;
  }
  TBytes selection = OS2Bytes(4, 96);
  selection[62] = 0;
  // Bit 7 of the selection flags, in the low byte at 63, is the one that counts; bit 6 alone must
  // not be taken for it.
  selection[63] = 0x80;
  EXPECT_TRUE(TdxFontFileOS2Table(selection).UseTypoMetrics());
  selection[63] = 0x40;
  EXPECT_FALSE(TdxFontFileOS2Table(selection).UseTypoMetrics());
}

// Each record is a platform, its string bytes and an extra amount added to the stored length,
// which makes a string seem longer than it is. Strings start after the 6-byte header and 12 bytes
// for each record.
TBytes NameTable(const std::vector<std::tuple<int, TBytes, int>>& records) {
  TBytes table, strings;
  PutU16(table, 0);
  PutU16(table, static_cast<uint32_t>(records.size()));
  PutU16(table, 6 + 12 * static_cast<uint32_t>(records.size()));
  for (const auto& [platform, bytes, extra] : records) {
    PutU16(table, platform);
    PutU16(table, platform == 3 ? 1 : 0);
    PutU16(table, platform == 3 ? 0x409 : 0);
    PutU16(table, 1);
    PutU16(table, static_cast<uint32_t>(bytes.size() + extra));
    PutU16(table, static_cast<uint32_t>(strings.size()));
    strings.insert(strings.end(), bytes.begin(), bytes.end());
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return table;
}

TEST(NamingTables, NameRecordsAndRenaming) {
  // A header with count 0 is a valid table without names.
  EXPECT_TRUE(TdxFontFileNameTable(TBytes(6, 0)).NamingTable().empty());
  // A count beyond the records present reads the records present.
  TBytes overcounted = NameTable({{3, {0, 'A'}, 0}});
  overcounted[2] = overcounted[3] = 0xFF;
  EXPECT_EQ(TdxFontFileNameTable(overcounted).NamingTable().size(), 1u);
  TdxFontFileNameTable name(
      NameTable({{3, {0, 'A', 0, 'r', 0, 'i', 0, 'a', 0, 'l'}, 0}, {1, {'M', 'a', 'c'}, 1}}));
  ASSERT_EQ(name.NamingTable().size(), 2u);
  EXPECT_EQ(name.FamilyName(), "Arial");
  EXPECT_EQ(name.NamingTable()[1].FName, "");  // its string reaches one byte past the end
  EXPECT_TRUE(name.NamingTable()[1].FNameBytes.empty());

  TdxFontFileCMapTable cmap(TdxFontFileCMapSegmentMappingRecord::CreateDefault(1));
  // The family name was already asked for above, so it is remembered and the added records don't
  // change the answer.
  name.AddName(cmap, "New");
  EXPECT_EQ(name.FamilyName(), "Arial");  // the first answer is kept

  // (1,0) then (3,1): six records each; a 40-character name is cut to 31.
  TBytes cmapData;
  PutU16(cmapData, 0);
  PutU16(cmapData, 2);
  for (int p : {1, 3}) {
    PutU16(cmapData, p);
    PutU16(cmapData, p == 3 ? 1 : 0);
    // Both subtable records point to offset 20, that is 4 + 2 * 8, and so share the single format
    // 6 subtable with no entries.
    PutU32(cmapData, 20);
  }
  PutU16(cmapData, 6);
  PutU16(cmapData, 10);
  PutU16(cmapData, 0);
  PutU16(cmapData, 0);
  PutU16(cmapData, 0);
  TdxFontFileCMapTable twoSubtables(cmapData);
  ASSERT_EQ(twoSubtables.CMapTables().size(), 2u);
  TdxFontFileNameTable renamed(twoSubtables, std::string(40, 'x'));
  ASSERT_EQ(renamed.NamingTable().size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    const auto& record = renamed.NamingTable()[i];
    EXPECT_EQ(record.FPlatformID, i < 6 ? 1 : 3);
    // Each subtable gives name IDs 1 to 6 in order, and i % 6 + 1 starts over at the seventh
    // record.
    EXPECT_EQ(record.FNameID, i % 6 + 1);
    EXPECT_EQ(record.FLanguageID, i < 6 ? 0 : 0x409);
    // IDs 2 and 5 don't carry the given name. The others hold 31 characters at two bytes each, 62
    // bytes, on the Macintosh platform too.
    if (record.FNameID != 2 && record.FNameID != 5) {
      EXPECT_EQ(record.FNameBytes.size(), 62u);
    }
  }
  renamed.ApplyChanges();
  const TBytes written = renamed.Data();
  EXPECT_EQ(written[3], 12);
  // The strings start at 6 + 12 * 12 = 150.
  EXPECT_EQ(written[5], 150);
  EXPECT_EQ(TdxFontFileNameTable(written).PostScriptName().size(),
            62u);  // Macintosh records read as ASCII

  // A cmap without subtables names no platform, so no records are made and the table is a bare
  // header whose strings would start at 6.
  TdxFontFileCMapTable none(TBytes{0, 0, 0, 0});
  TdxFontFileNameTable empty(none, "Name");
  empty.ApplyChanges();
  EXPECT_EQ(empty.Data(), (TBytes{0, 0, 0, 0, 0, 6}));
}

TEST(NamingTables, KerningPairs) {
  TBytes kern;
  PutU16(kern, 0);
  // The count must equal the number of subtables added below, or the last ones would not be
  // reached.
  PutU16(kern, 8);
  auto subtable = [&](int coverage, std::vector<std::tuple<int, int, int>> pairs) {
    PutU16(kern, 0);
    // The length covers the 14-byte subtable header and 6 bytes for each pair. The reader relies
    // on it to step over subtables it doesn't use.
    PutU16(kern, 14 + 6 * static_cast<uint32_t>(pairs.size()));
    PutU16(kern, coverage);
    PutU16(kern, static_cast<uint32_t>(pairs.size()));
    PutU16(kern, 0);
    PutU16(kern, 0);
    PutU16(kern, 0);
    for (auto [left, right, value] : pairs) {
      PutU16(kern, left);
      PutU16(kern, right);
      PutU16(kern, static_cast<uint16_t>(value));
    }
  };
  subtable(0x0102, {{1, 1, -1}});  // format 1: passed over through its length
  // For a repeated pair the first value wins: 5, 7 gives -50, not -80. Order within the pair
  // matters, so 7, 5 gives 0.
  subtable(0x0001, {{5, 7, -50}, {5, 7, -80}, {2, 3, 10}});
  subtable(0x0009, {{8, 9, 20}});
  // Pairs are taken from format 0 subtables with the horizontal bit and without the minimum or
  // cross-stream bits. This one and the next three each break one of these conditions, so their
  // pairs read as 0.
  subtable(0x0002, {{10, 11, 1}});
  subtable(0x0003, {{10, 12, 1}});
  subtable(0x0005, {{10, 13, 1}});
  subtable(0x0201, {{10, 14, 1}});
  // Placed last: its pair is found only if the subtables passed over were stepped across by the
  // right length.
  subtable(0x0001, {{20, 21, 0x7FFF}});
  TdxFontFileKernTable table(kern);
  const std::tuple<int, int, int> expected[] = {
      {5, 7, -50}, {7, 5, 0},   {2, 3, 10},  {8, 9, 20},  {1, 1, 0},
      {10, 11, 0}, {10, 12, 0}, {10, 13, 0}, {10, 14, 0}, {20, 21, 0x7FFF}};
  for (auto [left, right, value] : expected)
    EXPECT_EQ(table.GetKerning(left, right), value) << left << " " << right;
  // A 32-bit header (version 1.0) gives no pairs.
  TBytes newer = {0, 1, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(TdxFontFileKernTable(newer).GetKerning(0, 0), 0);
}

}  // namespace
