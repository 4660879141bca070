/*
 * Checks how a font container is read, written and queried apart from the meaning of its outlines.
 * Directories with one odd record each show which records are kept. A font filled through AddTable
 * is then written and its bytes are compared field by field. The last tests cover advance widths
 * scaled by the em, the kind of subset made when there are no glyphs, and OpenType data with a CFF
 * table.
 */
#include "fontfile/sfnt/font_file.h"

#include <gtest/gtest.h>

#include "fontfile/sfnt/font_file_font_metrics.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/fontfile/support/font_fixtures.h"

namespace {

using FontFixtures::PutU16;
using FontFixtures::PutU32;

// Offset and Length are written as they stand, so a case can describe a table outside the data.
struct TRecord {
  std::string Tag;
  uint32_t Offset, Length;
};

// 1,000 bytes of data with a directory of the given records.
TBytes Directory(const std::vector<TRecord>& records) {
  TBytes data;
  PutU32(data, 0x00010000);
  PutU16(data, static_cast<uint32_t>(records.size()));
  // The three search fields are left 0, which brings the header to 12 bytes; 16-byte records
  // follow.
  data.resize(12, 0);
  for (const auto& r : records) {
    data.insert(data.end(), r.Tag.begin(), r.Tag.end());
    PutU32(data, 0);
    PutU32(data, r.Offset);
    PutU32(data, r.Length);
  }
  // The total must be 1,000 bytes because the cases place their ends against it: 900 + 100 just
  // fits, 900 + 101 does not.
  data.resize(1000, 0x11);
  return data;
}

struct DirectoryCase {
  const char* Name;
  TRecord Record;
  int64_t ReadLength;  // -1: dropped
};

TEST(FontFile, ReadsTheDirectoryDroppingDamagedRecords) {
  // A length of 0 drops a table except for glyf, which then runs to the end of the data: 1000 -
  // 100 = 900 bytes. EBLC is dropped although its range is good. 0xFFFFFFF0 counts as -16 when
  // read as signed.
  const DirectoryCase cases[] = {
      {"inside", {"abcd", 100, 50}, 50},
      {"ending at the end", {"abcd", 900, 100}, 100},
      {"one byte beyond", {"abcd", 900, 101}, -1},
      {"offset 0", {"abcd", 0, 10}, -1},
      {"length 0", {"abcd", 100, 0}, -1},
      {"glyf to the end", {"glyf", 100, 0}, 900},
      {"EBLC", {"EBLC", 100, 50}, -1},
      {"negative length", {"abcd", 100, 0xFFFFFFF0}, -1},
      // Added in 32 bits these would wrap to a small end.
      {"wrapping end", {"abcd", 0x7FFFFFF0, 0x7FFFFFF0}, -1},
  };
  for (const auto& c : cases) {
    TdxFontFile font(Directory({c.Record}));
    auto* table = font.FindTable(c.Record.Tag);
    EXPECT_EQ(table ? table->DataSize() : -1, c.ReadLength) << c.Name;
    EXPECT_EQ(font.InitialFontSize(), 1000) << c.Name;
  }
  EXPECT_TRUE(TdxFontFile(Directory({})).Tables().empty());
  // Two records with the same tag are refused as a whole, even when both ranges are good.
  EXPECT_THROW(TdxFontFile(Directory({{"abcd", 100, 10}, {"abcd", 200, 10}})), EdxPDFException);
}

TEST(FontFile, WritesSortedTablesWithChecksumsAndPadding) {
  TdxFontFile font;
  // Added out of order on purpose; the written directory must be sorted by tag bytes, which puts
  // capitals first.
  for (const char* tag : {"post", "OS/2", "glyf", "cmap", "name", "head"})
    font.AddTable(std::make_unique<TdxFontFileBinaryTable>(TBytes{1, 2, 3, 4, 5}, tag));
  font.AddTable(std::make_unique<TdxFontFileBinaryTable>(TBytes{}, "zero"));
  EXPECT_THROW(font.AddTable(std::make_unique<TdxFontFileBinaryTable>(TBytes{1}, "head")),
               EdxPDFException);
  const TBytes data = font.GetData();
  // Writing twice gives the same bytes, so GetData must not leave changes behind that alter the
  // next result.
  EXPECT_EQ(data, font.GetData());
  auto u16 = [&](size_t at) { return (data[at] << 8) | data[at + 1]; };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) << 16 | u16(at + 2); };
  EXPECT_EQ(u32(0), 0x00010000u);
  EXPECT_EQ(u16(4), 7);
  // The largest power of two within 7 tables is 4, so the fields are 4 * 16 = 64, log2(4) = 2 and
  // 7 * 16 - 64 = 48.
  EXPECT_EQ(u16(6), 64);
  EXPECT_EQ(u16(8), 2);
  EXPECT_EQ(u16(10), 48);
  const char* order[] = {"OS/2", "cmap", "glyf", "head", "name", "post", "zero"};
  uint32_t offset = 12 + 16 * 7;
  for (int i = 0; i < 7; ++i) {
    const size_t record = 12 + 16 * i;
    EXPECT_EQ(std::string(data.begin() + record, data.begin() + record + 4), order[i]);
    EXPECT_EQ(u32(record + 8), offset);
    // The empty table is written as four zero bytes with length 4, while five-byte tables keep
    // length 5 and are padded to 8.
    const uint32_t length = i < 6 ? 5 : 4;
    EXPECT_EQ(u32(record + 12), length) << order[i];
    // The checksum adds big-endian words over the padded data: 01 02 03 04 and 05 00 00 00.
    EXPECT_EQ(u32(record + 4), i < 6 ? 0x01020304u + 0x05000000u : 0u) << order[i];
    offset += 8 - (i < 6 ? 0 : 4);
  }
  EXPECT_EQ(data.size(), offset);
  // No table at all: the search fields are 0.
  TdxFontFile empty;
  EXPECT_EQ(empty.GetData(), (TBytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(FontFile, WidthsFactorAndSubsetKinds) {
  TBytes head(54, 0);
  head[18] = 0x07;
  head[19] = 0xD0;  // unitsPerEm 2000
  TBytes hhea(36, 0);
  hhea[35] = 2;  // two metrics
  TBytes maxp = {0, 0, 0x50, 0, 0, 3};
  TBytes hmtx = {0x03, 0xE8, 0, 0, 0x07, 0xD0, 0, 0};
  TdxFontFile font(
      FontFixtures::AssembleSfnt({{"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"maxp", maxp}}));
  EXPECT_FLOAT_EQ(font.TTFToFontFileFactor(), 0.5f);
  // The factor is 1000 / 2000, so advances 1000 and 2000 become 500 and 1000. Glyph 2 lies past
  // the two metrics and repeats the last one; 3 and -1 are outside the three glyphs and give 0.
  const std::pair<int, float> widths[] = {{0, 500}, {1, 1000}, {2, 1000}, {3, 0}, {-1, 0}};
  for (auto [glyph, width] : widths) EXPECT_FLOAT_EQ(font.GetCharacterWidth(glyph), width) << glyph;
  // The font has no glyf table, so there is nothing to cut down and the result is marked empty.
  EXPECT_EQ(font.CreateSubset({{0, ""}}).DataType, TdxFontFileSubsetType::stEmpty);

  // unitsPerEm 0 counts as no head: no factor, metrics of a 2048 em.
  head[18] = head[19] = 0;
  TdxFontFile zero(
      FontFixtures::AssembleSfnt({{"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"maxp", maxp}}));
  EXPECT_EQ(zero.TTFToFontFileFactor(), 0);
  EXPECT_EQ(zero.GetCharacterWidth(0), 0);
  TdxFontFileFontMetrics metrics(zero);
  EXPECT_EQ(metrics.FEmBBox, TdxRectF());

  // Built empty, a head table added later sets no factor.
  TdxFontFile built;
  built.AddTable(std::make_unique<TdxFontFileHeadTable>(head));
  // The factor is settled when font data is read; AddTable doesn't work it out again.
  EXPECT_EQ(built.TTFToFontFileFactor(), 0);
  EXPECT_FALSE(TdxFontFile::IsEqual(&built, nullptr));
  // Two null fonts don't count as equal, so callers can't use IsEqual to test for both being
  // absent.
  EXPECT_FALSE(TdxFontFile::IsEqual(nullptr, nullptr));
  EXPECT_TRUE(TdxFontFile::IsEqual(&font, &font));
  EXPECT_TRUE(TdxFontFile::GetCFFData({0, 1, 0, 0, 0, 0}).empty());
}

TEST(FontFile, OpenTypeDataKeepTheirCFFTable) {
  const TBytes cff = {1, 0, 4, 1, 0, 1, 1, 1};
  const TBytes data = FontFixtures::AssembleSfnt({{"CFF ", cff}}, true);
  EXPECT_EQ(TdxFontFile::GetCFFData(data), cff);
  // Read as TrueType the version written is 00 01 00 00.
  TdxFontFile font(data);
  // The flag given to the constructor decides the version written, not the OTTO signature found in
  // the data.
  EXPECT_EQ(font.GetData()[0], 0);
  EXPECT_EQ(TdxFontFile(data, true).GetData()[0], 'O');
  EXPECT_FALSE(font.IsTrueTypeFont());
}

}  // namespace
