/*
 * Checks how glyf and loca are read together, repaired and cut down to subsets. Helpers build
 * records whose xMin serves as a marker, so that a test can tell which bytes ended up under which
 * glyph. Font joins them with head, loca and maxp tables that may disagree with one another. Most
 * results are checked twice: on the font as read, then on a second font read from the written
 * bytes, since a repair is of use only if glyf, loca, head and maxp still agree after writing.
 */
#include "fontfile/sfnt/font_file_glyph_table.h"

#include <gtest/gtest.h>

#include "fontfile/sfnt/font_file.h"
#include "tests/fontfile/support/font_fixtures.h"
#include "tests/fontfile/support/freetype_face.h"

namespace {

using FontFixtures::PutU16;
using FontFixtures::PutU32;

// The index format at byte 50 must match how LocaBytes wrote the offsets, or the reader would take
// them at the wrong width. Font passes the same flag to both.
TBytes HeadBytes(bool shortLoca, int unitsPerEm = 1000) {
  TBytes head;
  PutU32(head, 0x00010000);
  PutU32(head, 0);
  PutU32(head, 0);
  PutU32(head, 0x5F0F3CF5);
  PutU16(head, 0);
  PutU16(head, unitsPerEm);
  head.resize(head.size() + 16, 0);
  for (int v : {0, 0, 100, 100}) PutU16(head, v);
  PutU16(head, 0);
  PutU16(head, 8);
  PutU16(head, 2);
  PutU16(head, shortLoca ? 0 : 1);
  PutU16(head, 0);
  return head;
}

// The six-byte form of the table: a version and the glyph count at byte 4.
TBytes MaxpBytes(int glyphs) {
  TBytes maxp;
  PutU32(maxp, 0x00005000);
  PutU16(maxp, glyphs);
  return maxp;
}

// A record of the given size: numberOfContours, a box, zero bytes.
TBytes Record(size_t size, int contours = 1, int marker = 0) {
  TBytes record;
  PutU16(record, contours);
  for (int v : {marker, 0, 10, 10}) PutU16(record, v);
  record.resize(size, 0);
  return record;
}

// A composite record of components (glyph index, more-components flag set
// on all but the last).
TBytes Composite(std::vector<int> components) {
  TBytes record;
  PutU16(record, 0xFFFF);
  for (int v : {0, 0, 10, 10}) PutU16(record, v);
  // Each component takes six bytes: flags, glyph index and two one-byte arguments. The 0x0020 flag
  // tells the reader that another follows; without it the rest of the list would be ignored.
  for (size_t i = 0; i < components.size(); ++i) {
    PutU16(record, i + 1 < components.size() ? 0x0020 : 0);
    PutU16(record, components[i]);
    PutU16(record, 0);
  }
  // Padded to four bytes so that offsets taken from the running size stay aligned: two components
  // make 10 + 12 = 22 bytes, stored as 24.
  record.resize((record.size() + 3) / 4 * 4, 0);
  return record;
}

TBytes LocaBytes(const std::vector<uint32_t>& offsets, bool shortFormat) {
  TBytes loca;
  // The short format stores half the offset, so offsets must be even and at most 131,070.
  for (uint32_t offset : offsets) shortFormat ? PutU16(loca, offset / 2) : PutU32(loca, offset);
  return loca;
}

// Offsets hold one entry more than there are glyphs when the font is sound. maxpGlyphs is separate
// so that tests can make the two counts disagree.
TBytes Font(const TBytes& glyf, const std::vector<uint32_t>& offsets, int maxpGlyphs,
            bool shortLoca = false) {
  return FontFixtures::AssembleSfnt({{"glyf", glyf},
                                     {"head", HeadBytes(shortLoca)},
                                     {"loca", LocaBytes(offsets, shortLoca)},
                                     {"maxp", MaxpBytes(maxpGlyphs)}});
}

struct LayoutCase {
  const char* Name;
  std::vector<uint32_t> Offsets;
  // Record size of each glyph after reading (0: no record).
  std::vector<int64_t> Sizes;
  // Whether both glyf and loca must be marked for writing after the read.
  bool Rewritten;
};

TEST(GlyphTable, ReadsAndRepairsTheLayout) {
  TBytes glyf = Record(20, 1, 1);
  TBytes second = Record(20, 1, 2), third = Record(20, 1, 3);
  glyf.insert(glyf.end(), second.begin(), second.end());
  glyf.insert(glyf.end(), third.begin(), third.end());
  // Offsets 20 and 24 leave glyph 1 four bytes, less than a record header, so it takes everything
  // up to 60 and glyph 2 is left without a record. Unsorted offsets end at the next larger offset:
  // glyph 1 covers 40 to 60 and glyph 2 covers 20 to 40. A last offset of 90 is cut to the 60
  // bytes present.
  const LayoutCase cases[] = {
      {"shared offset", {0, 20, 20, 60}, {20, 0, 40}, false},
      {"short record joins the next", {0, 20, 24, 60}, {20, 40, 0}, true},
      {"unsorted", {0, 40, 20, 60}, {20, 20, 20}, true},
      {"last offset beyond the data", {0, 20, 40, 90}, {20, 20, 20}, true},
  };
  for (const auto& c : cases) {
    TdxFontFile font(Font(glyf, c.Offsets, 3));
    auto* table = font.GlyphTable();
    ASSERT_NE(table, nullptr) << c.Name;
    for (size_t i = 0; i < c.Sizes.size(); ++i) {
      auto it = table->Glyphs().find(static_cast<int32_t>(i));
      EXPECT_EQ(it == table->Glyphs().end() ? 0 : it->second->Size(), c.Sizes[i])
          << c.Name << " glyph " << i;
    }
    EXPECT_EQ(table->NeedWrite(), c.Rewritten) << c.Name;
    EXPECT_EQ(font.LocaTable()->NeedWrite(), c.Rewritten) << c.Name;
  }
  // Unsorted offsets: each glyph keeps its own bytes, re-laid in index order.
  TdxFontFile font(Font(glyf, {0, 40, 20, 60}, 3));
  EXPECT_EQ(font.GlyphTable()->Glyphs().at(1)->XMin(), 3);
  EXPECT_EQ(font.GlyphTable()->Glyphs().at(2)->XMin(), 2);
  TdxFontFile reread(font.GetData());
  // The records are written again in glyph order, so the offsets rise once more while glyph 1
  // still has marker 3.
  EXPECT_EQ(reread.LocaTable()->GlyphOffsets(), (std::vector<int64_t>{0, 20, 40, 60}));
  EXPECT_EQ(reread.GlyphTable()->Glyphs().at(1)->XMin(), 3);
}

TEST(GlyphTable, ReconcilesLocaWithMaxpAndDropsEmptyRecords) {
  TBytes glyf = Record(20);
  TBytes empty = Record(12, 0);
  glyf.insert(glyf.end(), empty.begin(), empty.end());
  // Entries beyond numGlyphs + 1 are ignored.
  TdxFontFile longer(Font(glyf, {0, 20, 32, 32, 32}, 2));
  // Two glyphs need three offsets, so the last two of the five are left out.
  EXPECT_EQ(longer.LocaTable()->GlyphOffsets().size(), 3u);
  // Fewer entries lower numGlyphs; the empty 12-byte record is dropped.
  TdxFontFile shorter(Font(glyf, {0, 20, 32}, 5));
  // Three offsets describe two glyphs, whatever maxp says, and maxp is lowered from 5 to match.
  EXPECT_EQ(shorter.MaxpTable()->NumGlyphs(), 2);
  EXPECT_EQ(shorter.GlyphTable()->Glyphs().count(1), 0u);
  EXPECT_TRUE(shorter.GlyphTable()->NeedWrite());
  TdxFontFile reread(shorter.GetData());
  // Glyph 1 keeps its index but has no bytes, which loca expresses by two equal offsets.
  EXPECT_EQ(reread.LocaTable()->GlyphOffsets(), (std::vector<int64_t>{0, 20, 20}));
}

// One offset has no end to pair with, so it can't delimit a glyph. Asking for a subset must still
// give a font that can be read again.
TEST(GlyphTable, LocaOfOneEntryGivesNoGlyphs) {
  TdxFontFile font(Font(Record(20), {0}, 1));
  EXPECT_TRUE(font.LocaTable()->GlyphOffsets().empty());
  EXPECT_TRUE(font.GlyphTable()->Glyphs().empty());
  TdxFontFileSubset subset = font.CreateSubset({{0, ""}});
  EXPECT_EQ(subset.DataType, TdxFontFileSubsetType::stTrueType);
  EXPECT_NO_THROW(TdxFontFile{subset.Data});
}

TEST(GlyphTable, ReLaidOffsetsBeyondTheShortFormatSwitchToLong) {
  // Three records of 43,690 bytes fill the short format exactly; padded to
  // four bytes each they no longer fit it.
  TBytes glyf;
  for (int marker : {1, 2, 3}) {
    TBytes record = Record(43690, 1, marker);
    glyf.insert(glyf.end(), record.begin(), record.end());
  }
  // The last offset, 3 * 43,690 = 131,070, is stored as 65,535, the largest 16-bit value.
  TdxFontFile font(Font(glyf, {0, 43690, 87380, 131070}, 3, true));
  ASSERT_EQ(font.GlyphTable()->Glyphs().size(), 3u);
  TdxFontFileSubset subset = font.CreateSubset({{0, ""}, {1, ""}, {2, ""}});
  // CreateSubset changes the head table of the source font itself, not just that of the subset.
  // Each padded record takes 43,692 bytes, and 3 * 43,692 = 131,076 is past the short limit.
  EXPECT_EQ(font.HeadTable()->FIndexToLocFormat, TdxFontFileIndexToLocFormat::Long);
  TdxFontFile reread(subset.Data);
  EXPECT_EQ(reread.LocaTable()->GlyphOffsets(), (std::vector<int64_t>{0, 43692, 87384, 131076}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reread.GlyphTable()->Glyphs().at(i)->XMin(), i + 1);
}

struct SubsetCase {
  const char* Name;
  std::vector<int> Asked;
  std::vector<int> Kept;
};

TEST(GlyphTable, SubsetsFollowComponentsToAnyDepthAndEndCycles) {
  // 1 -> 2 -> 3 (two levels), 4 <-> 5 (a cycle), 6 -> 6 (itself), 7 simple.
  std::vector<TBytes> records = {Record(20),     Composite({2}), Composite({3}), Record(20),
                                 Composite({5}), Composite({4}), Composite({6}), Record(20)};
  TBytes glyf;
  // Starts with 0 and gains the end of each record, which gives the 9 entries that 8 glyphs need.
  std::vector<uint32_t> offsets = {0};
  for (const auto& r : records) {
    glyf.insert(glyf.end(), r.begin(), r.end());
    offsets.push_back(static_cast<uint32_t>(glyf.size()));
  }
  const SubsetCase cases[] = {
      {"two levels", {1}, {1, 2, 3}},  {"component asked too", {1, 3}, {1, 2, 3}},
      {"cycle", {4}, {4, 5}},          {"itself", {6}, {6}},
      {"simple glyph only", {7}, {7}}, {"beyond the glyphs", {99}, {}},
  };
  for (const auto& c : cases) {
    // A new font for each case, because CreateSubset may alter the font it is called on.
    TdxFontFile font(Font(glyf, offsets, 8));
    TdxPDFIntegerStringDictionary mapping;
    for (int g : c.Asked) mapping.emplace(g, "");
    TdxFontFile subset(font.CreateSubset(mapping).Data);
    // Glyphs without a record are absent from the map, so its keys are the glyphs kept. Asking for
    // 1 pulls in 2 and, through it, 3; asking for 4 pulls in 5, whose reference back to 4 must not
    // start the walk again.
    std::vector<int> kept;
    for (const auto& entry : subset.GlyphTable()->Glyphs()) kept.push_back(entry.first);
    EXPECT_EQ(kept, c.Kept) << c.Name;
    // Glyph indices don't move in a subset: loca keeps 8 + 1 entries even when a single glyph or
    // none is kept.
    EXPECT_EQ(subset.LocaTable()->GlyphOffsets().size(), 9u) << c.Name;
  }
}

TEST(GlyphTable, SubsetOfAnAccentedCompositeKeepsItsOutline) {
  TBytes data = FontFixtures::Build("glyphs");
  ASSERT_FALSE(data.empty());
  TdxFontFile font(data);
  // Glyph 5 ("Adeep") is a composite of the composite 4 ("Aacute").
  TdxFontFileSubset subset = font.CreateSubset({{5, ""}});
  TFreeTypeFace source(data), reduced(subset.Data);
  ASSERT_TRUE(reduced.Loaded());
  // Guards the comparison below, which would also hold if both outlines were empty.
  EXPECT_FALSE(source.Outline(5).empty());
  EXPECT_EQ(reduced.Outline(5), source.Outline(5));
  EXPECT_EQ(reduced.Outline(6), "c p");  // B is not kept
}

}  // namespace
