/*
 * Checks the tables that hold font-wide numbers: head, hhea, hmtx and maxp. The first three follow
 * one path: Validate compares the table with the glyphs or the font and marks it, NeedWrite
 * reports the mark, and ApplyChanges rebuilds the bytes that Data returns. Setting the glyph count
 * in maxp changes its bytes at once and leaves no mark. Whole tables are compared where possible,
 * so that a field lost in rewriting shows up.
 */
#include <gtest/gtest.h>

#include "fontfile/sfnt/font_file.h"
#include "tests/fontfile/support/font_fixtures.h"

namespace {

using FontFixtures::PutU16;
using FontFixtures::PutU32;

TBytes HeadBytes() {
  TBytes head;
  for (uint32_t v : {0x00010000u, 0x00028000u, 0x12345678u, 0x5F0F3CF5u}) PutU32(head, v);
  PutU16(head, 0x000B);
  PutU16(head, 1000);
  // Two 64-bit dates whose low halves have the top bit set, which would show up if they were
  // widened as signed 32-bit numbers.
  for (uint32_t v : {0x00000000u, 0xD1234567u, 0x00000000u, 0xD7654321u}) PutU32(head, v);
  for (int v : {-10, -20, 500, 700}) PutU16(head, static_cast<uint16_t>(v));
  PutU16(head, 0x0103);
  PutU16(head, 9);
  // The direction hint is negative and the index format below is 2, neither 0 nor 1, to see how
  // unusual values are read and written back.
  PutU16(head, static_cast<uint16_t>(-2));
  PutU16(head, 2);
  PutU16(head, 0);
  return head;
}

TEST(MetricTables, HeadIsRewrittenFromItsFields) {
  const TBytes data = HeadBytes();
  TdxFontFileHeadTable head(data);
  EXPECT_EQ(head.FIndexToLocFormat, TdxFontFileIndexToLocFormat::Long);
  EXPECT_EQ(head.FFontDirectionHint, -2);
  // A box that covers every glyph stays as it is.
  auto glyph = [](int x0, int y0, int x1, int y1) {
    TBytes record;
    PutU16(record, 1);
    for (int v : {x0, y0, x1, y1}) PutU16(record, static_cast<uint16_t>(v));
    return std::make_shared<TdxFontFileGlyphDescription>(record.data(), record.size());
  };
  // The box in head is -10, -20, 500, 700, and 0, 0, 400, 600 lies within it.
  TdxFontFileGlyphDescriptions inside = {{1, glyph(0, 0, 400, 600)}};
  head.Validate(inside);
  EXPECT_FALSE(head.NeedWrite());
  TdxFontFileGlyphDescriptions outside = {{1, glyph(-30, 0, 400, 800)}};
  head.Validate(outside);
  EXPECT_TRUE(head.NeedWrite());
  head.ApplyChanges();
  // The box grows to the union and doesn't shrink: xMin goes from -10 to -30 and yMax from 700 to
  // 800, while yMin -20 and xMax 500 stay.
  TBytes expected = data;
  expected[36] = 0xFF;  // xMin -30
  expected[37] = 0xE2;
  expected[42] = 0x03;  // yMax 800
  expected[43] = 0x20;
  expected[44] = 0x00;  // macStyle keeps its low byte
  expected[51] = 1;     // indexToLocFormat 2 is written as 1
  EXPECT_EQ(head.Data(), expected);
}

TEST(MetricTables, HheaValidateRepairsOnlyAZeroPair) {
  // A single zero is accepted as a real value; the repair needs both to be 0.
  const std::pair<int, int> cases[] = {{0, -200}, {0, 0}, {700, 0}};
  for (auto [ascender, descender] : cases) {
    TBytes data;
    PutU32(data, 0x00010000);
    PutU16(data, static_cast<uint16_t>(ascender));
    PutU16(data, static_cast<uint16_t>(descender));
    data.resize(22, 0);
    PutU16(data, 7);  // caretOffset
    data.resize(34, 0);
    PutU16(data, 3);
    TdxFontFileHheaTable hhea(data);
    hhea.Validate();
    const bool repaired = ascender == 0 && descender == 0;
    EXPECT_EQ(hhea.NeedWrite(), repaired) << ascender << " " << descender;
    if (!repaired) continue;
    hhea.ApplyChanges();
    TBytes written = hhea.Data();
    ASSERT_EQ(written.size(), 36u);
    // The repaired pair is ascender 1 and descender -1, the latter stored as FF FF.
    EXPECT_EQ(written[5], 1);
    EXPECT_EQ(written[6], 0xFF);
    EXPECT_EQ(written[7], 0xFF);
    EXPECT_EQ(written[23], 0);  // caretOffset is written as 0
    EXPECT_EQ(written[35], 3);
  }
}

TEST(MetricTables, HmtxIsExtendedAndMaxpChangedInPlace) {
  TBytes hmtx;
  for (int advance : {100, 200, 300}) {
    PutU16(hmtx, advance);
    PutU16(hmtx, 0);
  }
  // Glyphs 3 and 4 have a side bearing but no advance, so the table is 3 * 4 + 2 * 2 = 16 bytes.
  PutU16(hmtx, 5);
  PutU16(hmtx, 6);
  TBytes hhea(36, 0);
  hhea[35] = 3;
  TBytes maxp(32, 0);
  maxp[1] = 1;
  maxp[5] = 5;
  maxp[31] = 0x77;
  TdxFontFile font(FontFixtures::AssembleSfnt({{"hhea", hhea}, {"hmtx", hmtx}, {"maxp", maxp}}));
  auto* table = font.HmtxTable();
  // The arguments are the metric count and the glyph count. Glyphs past the metrics repeat the
  // last advance, and the result is as long as the larger count. Nine metrics would need 36 bytes
  // where 16 are present, hence nine zeros.
  EXPECT_EQ(table->FillAdvanceWidths(3, 5), (std::vector<int16_t>{100, 200, 300, 300, 300}));
  EXPECT_EQ(table->FillAdvanceWidths(0, 2), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(table->FillAdvanceWidths(9, 2), std::vector<int16_t>(9, 0));  // too short: zeros
  table->Validate(font);
  EXPECT_TRUE(table->NeedWrite());
  TBytes written = hmtx;
  // Validate asks for four bytes for each of the 5 glyphs, so 16 bytes grow to 20 with zeros.
  written.resize(20, 0);
  table->ApplyChanges();
  EXPECT_EQ(table->Data(), written);
  // Applied again, the table must not grow a second time.
  table->ApplyChanges();
  EXPECT_EQ(table->Data(), written);

  font.MaxpTable()->SetNumGlyphs(3);
  TBytes changed = maxp;
  // Just the count changes; the marker 0x77 in the last byte shows that the rest of the table is
  // kept.
  changed[5] = 3;
  EXPECT_EQ(font.MaxpTable()->Data(), changed);
  EXPECT_FALSE(font.MaxpTable()->NeedWrite());
  // 258 is 0x0102, which shows that the count is written high byte first.
  EXPECT_EQ(TdxFontFileMaxpTable::CreateForGlyphCount(258)->Data(), (TBytes{0, 0, 0x50, 0, 1, 2}));
  EXPECT_EQ(TdxFontFileHmtxTable::CreateForGlyphCount(2)->DataSize(), 8);
}

}  // namespace
