/*
 * Checks reading, lookup, repair and writing of cmap tables whose bytes are assembled by hand.
 * Small builders produce single subtables, CMap wraps them with encoding records, and the table
 * object parses the result into records that answer MapCode. Other tests damage the counts, call
 * Validate to select or build the subtable to use, or compare written bytes with the input.
 * Segment records are also built directly from byte encodings, trimmed mappings and charsets.
 */
#include "fontfile/sfnt/font_file_cmap_table.h"

#include <gtest/gtest.h>

#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/fontfile/support/font_fixtures.h"

namespace {

using FontFixtures::PutU16;
using FontFixtures::PutU32;

// One format 4 segment. With RangeOffset 0 the glyph is the code plus Delta modulo 65536;
// otherwise the offset leads to an entry of the glyph array.
struct TSegment {
  uint16_t Start, End;
  int Delta;
  uint16_t RangeOffset;
};

TBytes Format4(const std::vector<TSegment>& segments, const std::vector<uint16_t>& glyphs = {}) {
  TBytes t;
  const uint32_t n = static_cast<uint32_t>(segments.size());
  PutU16(t, 4);
  // The length is 14 header bytes and 2 padding bytes, then four 16-bit values per segment and 2
  // bytes per glyph entry.
  PutU16(t, 16 + 8 * n + 2 * static_cast<uint32_t>(glyphs.size()));
  PutU16(t, 0);
  PutU16(t, 2 * n);
  // The three search fields stay zero, so lookups on these subtables must work without them.
  PutU16(t, 0);
  PutU16(t, 0);
  PutU16(t, 0);
  for (const auto& s : segments) PutU16(t, s.End);
  PutU16(t, 0);
  for (const auto& s : segments) PutU16(t, s.Start);
  // A negative delta wraps to 16 bits: -29 is stored as 0xFFE3, and 0x41 plus that gives 36 modulo
  // 65536.
  for (const auto& s : segments) PutU16(t, static_cast<uint16_t>(s.Delta));
  for (const auto& s : segments) PutU16(t, s.RangeOffset);
  for (uint16_t g : glyphs) PutU16(t, g);
  return t;
}

// A cmap table of the subtables, each under (platform, encoding).
TBytes CMap(const std::vector<std::tuple<int, int, TBytes>>& subtables) {
  TBytes t;
  PutU16(t, 0);
  PutU16(t, static_cast<uint32_t>(subtables.size()));
  // The first subtable follows the 4-byte header and the 8-byte records. The data is appended in
  // record order below, which is what makes the running offsets right.
  uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.size());
  for (const auto& [platform, encoding, data] : subtables) {
    PutU16(t, platform);
    PutU16(t, encoding);
    PutU32(t, offset);
    offset += static_cast<uint32_t>(data.size());
  }
  for (const auto& entry : subtables)
    t.insert(t.end(), std::get<2>(entry).begin(), std::get<2>(entry).end());
  return t;
}

// The 12 bytes shared by formats 8, 10, 12 and 13: format, a reserved word, length and language.
TBytes LongHeader(int format, uint32_t language = 0) {
  TBytes t;
  PutU16(t, format);
  PutU16(t, 0);
  PutU32(t, 0);  // length, recomputed on writing
  PutU32(t, language);
  return t;
}

// A nonzero count replaces the real number of groups, so a subtable can claim more than it holds.
TBytes Groups(int format, const std::vector<std::array<uint32_t, 3>>& groups, uint32_t count = 0) {
  TBytes t = LongHeader(format);
  // Format 8 keeps an 8192-byte bitmap of 32-bit code flags between the header and the group
  // count.
  if (format == 8) t.resize(t.size() + 8192, 0);
  PutU32(t, count ? count : static_cast<uint32_t>(groups.size()));
  for (const auto& g : groups)
    for (uint32_t v : g) PutU32(t, v);
  return t;
}

// As with Groups, a nonzero count overstates the glyphs that really follow.
TBytes Format10(uint32_t start, const std::vector<uint16_t>& glyphs, uint32_t count = 0) {
  TBytes t = LongHeader(10);
  PutU32(t, start);
  PutU32(t, count ? count : static_cast<uint32_t>(glyphs.size()));
  for (uint16_t g : glyphs) PutU16(t, g);
  return t;
}

uint32_t Map(const TBytes& subtable, uint32_t code, int platform = 3, int encoding = 10) {
  TdxFontFileCMapTable table(CMap({{platform, encoding, subtable}}));
  // 0xDEAD means that the subtable was dropped while reading, which a plain 0 could not tell apart
  // from a code without a glyph.
  return table.CMapTables().empty() ? 0xDEAD : table.CMapTables()[0]->MapCode(code);
}

struct LookupCase {
  const char* Name;
  TBytes Subtable;
  int Encoding;
  uint32_t Code, Glyph;
};

TEST(CMapRecords, LookUpCodes) {
  const TBytes ascii = Format4({{0x20, 0x7E, -29, 0}, {0xFFFF, 0xFFFF, 1, 0}});
  const TBytes symbol = Format4({{0xF020, 0xF0FF, 5, 0}, {0xFFFF, 0xFFFF, 1, 0}});
  // The first segment reads the glyph array from its start: offset 4 = 2 slots.
  const TBytes indirect = Format4({{0xF041, 0xF042, 7, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {0, 9});
  // Format 12 counts up from the first glyph, so 0x1F605 gives 40 + 5 = 45. Format 13 gives glyph
  // 40 to the whole range.
  const std::array<uint32_t, 3> plane1 = {0x1F600, 0x1F60F, 40};
  // Under encoding 0 a code such as 0x41 is also tried at 0xF041, giving 0xF041 + 5 = 0xF046;
  // under encoding 1 it is not. One format 12 case lists its groups out of order, and 0x42 must
  // still be found.
  const LookupCase cases[] = {
      {"format 4", ascii, 1, 0x41, 36},
      {"format 4 outside", ascii, 1, 0x7F, 0},
      {"format 4 code 0", ascii, 1, 0, 0},
      {"symbol", symbol, 0, 0xF041, 0xF046},
      {"symbol without F000", symbol, 0, 0x41, 0xF046},
      {"symbol beyond", symbol, 0, 0xF141, 0},
      {"not symbol without F000", symbol, 1, 0x41, 0},
      {"glyph array zero entry", indirect, 0, 0xF041, 0},
      {"glyph array entry", indirect, 0, 0xF042, 16},
      // 32-bit formats answer glyphs, not the code itself.
      {"format 12", Groups(12, {{0x41, 0x43, 3}, plane1}), 10, 0x1F605, 45},
      {"format 12 gap", Groups(12, {{0x41, 0x43, 3}, plane1}), 10, 0x1F610, 0},
      {"format 12 BMP", Groups(12, {plane1, {0x41, 0x43, 3}}), 10, 0x42, 4},
      {"format 13", Groups(13, {{0x41, 0x43, 3}, plane1}), 10, 0x1F605, 40},
      {"format 8", Groups(8, {plane1}), 10, 0x1F601, 41},
      {"format 8 outside", Groups(8, {plane1}), 10, 0x41, 0},
      {"format 10", Format10(0x10000, {5, 6, 7}), 10, 0x10002, 7},
      {"format 10 below", Format10(0x10000, {5, 6, 7}), 10, 0xFFFF, 0},
      {"format 10 above", Format10(0x10000, {5, 6, 7}), 10, 0x10003, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Map(c.Subtable, c.Code, 3, c.Encoding), c.Glyph) << c.Name;
}

TEST(CMapRecords, CountsBeyondTheDataDropTheSubtable) {
  const TBytes good = Format4({{0x20, 0x7E, -29, 0}, {0xFFFF, 0xFFFF, 1, 0}});
  // Some counts overflow 32-bit arithmetic: 0x15555556 groups of 12 bytes wrap to 8, which would
  // seem to fit. The size check has to hold before any group is read or memory reserved.
  const TBytes hostile[] = {Groups(12, {}, 0x7FFFFFFF), Groups(13, {{1, 2, 3}}, 1000),
                            Groups(8, {}, 0x15555556), Format10(0, {}, 0xFFFFFFFF)};
  for (const auto& subtable : hostile) {
    // The bad subtable comes first, which shows that dropping it does not stop the reading of the
    // good one.
    TdxFontFileCMapTable table(CMap({{3, 10, subtable}, {3, 1, good}}));
    ASSERT_EQ(table.CMapTables().size(), 1u);
    EXPECT_EQ(table.MapCode(0x41), 36u);
  }
  TBytes variations;
  PutU16(variations, 14);
  PutU32(variations, 0);
  // The header claims 0x10000000 selector records and none follow, so the table ends up without
  // subtables.
  PutU32(variations, 0x10000000);
  EXPECT_TRUE(TdxFontFileCMapTable(CMap({{0, 5, variations}})).CMapTables().empty());
  // Thousands of encoding records sharing one large subtable: read up to a
  // multiple of the table's size, not once per record.
  std::vector<std::tuple<int, int, TBytes>> shared(
      1, {3, 1,
          Format4({{0x20, 0x7E, -29, 0}, {0xFFFF, 0xFFFF, 1, 0}}, std::vector<uint16_t>(4000, 1))});
  TBytes sharing = CMap(shared);
  // One subtable takes 16 + 16 + 8000 = 8032 bytes. Reading it for each of 4000 records would
  // expand a table of 40036 bytes to about 32 MB.
  const uint32_t count = 4000;
  TBytes records;
  PutU16(records, 0);
  PutU16(records, count);
  for (uint32_t i = 0; i < count; ++i) {
    PutU16(records, 3);
    PutU16(records, 1);
    // Every record carries the same offset, just past the last record.
    PutU32(records, 4 + 8 * count);
  }
  // The first 12 bytes of the small table, its header and single record, are skipped so that only
  // the subtable is copied.
  records.insert(records.end(), sharing.begin() + 12, sharing.end());
  TdxFontFileCMapTable bounded(records);
  EXPECT_GT(bounded.CMapTables().size(), 1u);
  // The exact limit is left open. More than one copy shows that sharing is accepted, and fewer
  // than 100 shows that it is bounded.
  EXPECT_LT(bounded.CMapTables().size(), 100u);
  EXPECT_EQ(bounded.MapCode(0x41), 36u);
  // The header announces 0x8000 records and then ends. Unlike a bad subtable count, this makes the
  // whole table unreadable, so the constructor throws.
  TBytes tooMany = {0, 0, 0x80, 0};
  EXPECT_THROW(TdxFontFileCMapTable{tooMany}, EdxPDFException);
}

TEST(CMapRecords, LongFormatsAreWrittenBackAsRead) {
  const TBytes subtables[] = {Groups(12, {{0x41, 0x43, 3}, {0x1F600, 0x1F60F, 40}}),
                              Groups(13, {{0x41, 0x43, 3}}), Groups(8, {{0x1F600, 0x1F60F, 40}}),
                              Format10(0x10000, {5, 6, 7})};
  for (const auto& subtable : subtables) {
    TdxFontFileCMapTable table(CMap({{3, 10, subtable}}));
    ASSERT_EQ(table.CMapTables().size(), 1u);
    TdxPDFMemoryStream out;
    table.CMapTables()[0]->Write(out);
    // The builders leave the length at zero, so the expected bytes are the input with its real
    // size put into bytes 4 to 7, high byte first.
    TBytes expected = subtable;
    const uint32_t size = static_cast<uint32_t>(subtable.size());
    expected[4] = size >> 24;
    expected[5] = (size >> 16) & 0xFF;
    expected[6] = (size >> 8) & 0xFF;
    expected[7] = size & 0xFF;
    EXPECT_EQ(out.Data(), expected) << table.CMapTables()[0]->GetFormat();
    EXPECT_EQ(table.CMapTables()[0]->Size(), size);
  }
}

TEST(CMapRecords, VariationSequencesAreWrittenWithFreshOffsets) {
  TBytes t;
  PutU16(t, 14);
  // The size is a 10-byte header, two 11-byte selector records and two 8-byte range tables: 10 +
  // 22 + 16 = 48. The range tables therefore start at 32 and 40.
  PutU32(t, 48);
  PutU32(t, 2);
  for (uint32_t selector : {0xFE00u, 0xFE01u}) {
    // Selectors and range starts are 24-bit values, written as a zero byte and a 16-bit word.
    t.push_back(0);
    PutU16(t, selector);
    PutU32(t, selector == 0xFE00 ? 32 : 40);
    // A zero offset means that the selector has no table of explicit glyphs.
    PutU32(t, 0);
  }
  for (uint32_t start : {0x41u, 0x4E00u}) {
    PutU32(t, 1);
    t.push_back(0);
    PutU16(t, start);
    // The last byte counts the characters after the start, so 0x41 with 2 covers 0x41 to 0x43.
    t.push_back(2);
  }
  TdxFontFileCMapTable table(CMap({{0, 5, t}}));
  ASSERT_EQ(table.CMapTables().size(), 1u);
  const auto& record = *table.CMapTables()[0];
  EXPECT_EQ(record.Size(), 48);
  // Variation data needs a selector as well as a character, so a lookup by code alone finds
  // nothing.
  EXPECT_EQ(record.MapCode(0x41), 0u);
  TdxPDFMemoryStream out;
  record.Write(out);
  // The input already has the layout the writer computes, so the recalculated offsets must
  // reproduce it byte for byte.
  EXPECT_EQ(out.Data(), t);
}

TEST(CMapRecords, SegmentValidationAndWriting) {
  // The second segment ends below the first; the first reads glyph entries.
  const TBytes data =
      Format4({{0x61, 0x62, 0, 10}, {0x41, 0x42, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {0, 0, 7, 8});
  TdxFontFileCMapTable table(CMap({{3, 1, data}}));
  // Validate sorts the segments by code. A range offset counts from the segment's own slot, so
  // moving 0x61 from slot 0 to slot 1 with its old offset of 10 would reach the entry 8 instead of
  // 7.
  auto* record = table.Validate(false, false);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(table.NeedWrite());
  EXPECT_EQ(record->StartCode(), (std::vector<uint16_t>{0x41, 0x61, 0xFFFF}));
  // The moved segment keeps its glyphs.
  const std::pair<uint32_t, uint32_t> lookups[] = {{0x41, 0x42}, {0x61, 7}, {0x62, 8}, {0x63, 0}};
  for (auto [code, glyph] : lookups) EXPECT_EQ(record->MapCode(code), glyph) << code;
  // A second pass finds nothing left to repair, so Validate answers false.
  EXPECT_FALSE(record->Validate());

  // No segment: zero search fields, not a logarithm of zero.
  TdxFontFileCMapSegmentMappingRecord empty(1);
  TdxPDFMemoryStream out;
  empty.Write(out);
  EXPECT_EQ(out.Data(), (TBytes{0, 4, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  TdxPDFMemoryStream five;
  TdxFontFileCMapTable(CMap({{3, 1,
                              Format4({{1, 1, 0, 0},
                                       {2, 2, 0, 0},
                                       {3, 3, 0, 0},
                                       {4, 4, 0, 0},
                                       {0xFFFF, 0xFFFF, 1, 0}})}}))
      .CMapTables()[0]
      ->Write(five);
  const TBytes written = five.Data();
  // For five segments the largest power of two is 4. The fields are doubled count 10, search range
  // 2 * 4 = 8, entry selector 2 and range shift 10 - 8 = 2.
  EXPECT_EQ(TBytes(written.begin() + 6, written.begin() + 14), (TBytes{0, 10, 0, 8, 0, 2, 0, 2}));
}

TEST(CMapRecords, BuildsSegmentSubtables) {
  // Format 0 of a Macintosh subtable for encoding 1: codes through MacRoman.
  TBytes glyphs(256, 0);
  glyphs[0x41] = 3;
  // Mac Roman 0xDE is the fi ligature, U+FB01. Encoding 1 therefore lists it there, while encoding
  // 0 adds 0xF000 to the raw byte and gets 0xF0DE.
  glyphs[0xDE] = 9;
  TdxFontFileCMapByteEncodingRecord mac(TdxFontFilePlatformID::Macintosh, 0, glyphs);
  auto unicode = TdxFontFileCMapSegmentMappingRecord::CreateFromByteEncoding(1, mac);
  EXPECT_EQ(unicode->StartCode(), (std::vector<uint16_t>{0x41, 0xFB01, 0xFFFF}));
  EXPECT_EQ(unicode->MapCode(0xFB01), 9u);
  auto symbol = TdxFontFileCMapSegmentMappingRecord::CreateFromByteEncoding(0, mac);
  EXPECT_EQ(symbol->StartCode(), (std::vector<uint16_t>{0xF041, 0xF0DE, 0xFFFF}));

  TdxFontFileCMapTrimmedMappingRecord high(TdxFontFilePlatformID::Macintosh, 0, 0xF020, {4, 5, 6});
  TdxFontFileByteGlyphMap none(256, 0);
  // The byte map covers codes 0 to 255, so a mapping starting at 0xF020 must leave it untouched
  // and not wrap into it.
  high.FillByteGlyphMap(none);
  EXPECT_EQ(none, TdxFontFileByteGlyphMap(256, 0));
  // Codes already in the 0xF000 range are not shifted again, while the low mapping below moves
  // from 0x20 to 0xF020.
  EXPECT_EQ(TdxFontFileCMapSegmentMappingRecord::CreateFromTrimmedMapping(0, high)->StartCode()[0],
            0xF020);
  TdxFontFileCMapTrimmedMappingRecord low(TdxFontFilePlatformID::Macintosh, 0, 0x20, {4, 5, 6});
  auto fromLow = TdxFontFileCMapSegmentMappingRecord::CreateFromTrimmedMapping(0, low);
  EXPECT_EQ(fromLow->StartCode()[0], 0xF020);
  EXPECT_EQ(fromLow->MapCode(0xF022), 6u);

  // An empty charset still yields a segment for code 0 before the 0xFFFF terminator, so the
  // subtable has something besides its end marker.
  auto fromNothing = TdxFontFileCMapSegmentMappingRecord::CreateFromCharset({});
  EXPECT_EQ(fromNothing->StartCode(), (std::vector<uint16_t>{0, 0xFFFF}));
  EXPECT_EQ(fromNothing->EndCode(), (std::vector<uint16_t>{0, 0xFFFF}));
  // Keys are SIDs and values are glyphs. SID 34 is A and SID 1 is space, so the segments start at
  // 0x41 and 0x20 and have to come out in code order.
  TdxPDFSmallIntegerDictionary charset;
  charset[34] = 1;  // A
  charset[1] = 2;   // space
  auto fromCharset = TdxFontFileCMapSegmentMappingRecord::CreateFromCharset(charset);
  EXPECT_EQ(fromCharset->StartCode(), (std::vector<uint16_t>{0x20, 0x41, 0xFFFF}));
  EXPECT_EQ(fromCharset->MapCode(0x41), 1u);
  EXPECT_EQ(fromCharset->PlatformId(), TdxFontFilePlatformID::Microsoft);
  EXPECT_EQ(fromCharset->EncodingId(), 1);
}

TEST(CMapRecords, GlyphNamesToCodes) {
  const std::vector<std::string> names = {".notdef", "A", "B", "C"};
  // The delta of -0x40 sends 0x41 to 0x43 to glyphs 1 to 3, which are the indices of A, B and C in
  // the name list.
  TdxFontFileCMapTable table(
      CMap({{3, 1, Format4({{0x41, 0x43, -0x40, 0}, {0xFFFF, 0xFFFF, 1, 0}})}}));
  auto* record = dynamic_cast<TdxFontFileCMapSegmentMappingRecord*>(table.CMapTables()[0].get());
  auto mapping = record->CreateGlyphMapping(names);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(mapping->at("C"), 0x43);
  EXPECT_EQ(record->CreateGlyphMapping({".notdef", "A"}), nullptr);  // glyph 3 has no name
  // A segment across 0x7FFF..0x8000 runs backwards as signed codes: nothing,
  // and the loop ends; one ending at 0x7FFF ends too.
  TdxFontFileCMapTable wide(CMap(
      {{3, 1,
        Format4({{0x7FFE, 0x8001, 0, 0}, {0x7FFF, 0x7FFF, -0x7FFE, 0}, {0xFFFF, 0xFFFF, 1, 0}})}}));
  auto* wideRecord = dynamic_cast<TdxFontFileCMapSegmentMappingRecord*>(wide.CMapTables()[0].get());
  auto wideMapping = wideRecord->CreateGlyphMapping(names);
  ASSERT_NE(wideMapping, nullptr);
  EXPECT_EQ(*wideMapping, (TdxPDFWordDictionary{{"A", 0x7FFF}}));
  EXPECT_EQ(wideRecord->GlyphRanges().size(), 2u);
}

TEST(CMapTable, ChoosesOrBuildsTheSubtableToUse) {
  const TBytes unicode = Format4({{0x41, 0x42, -0x40, 0}, {0xFFFF, 0xFFFF, 1, 0}});
  TBytes byteEncoding;
  PutU16(byteEncoding, 0);
  // A format 0 subtable is a fixed 262 bytes, 6 of header and one glyph byte for each of 256
  // codes.
  PutU16(byteEncoding, 262);
  PutU16(byteEncoding, 0);
  byteEncoding.resize(262, 0);
  // Code 0x41 gets glyph 5 here but glyph 1 in the format 4 subtable, so a lookup shows which of
  // them was the source.
  byteEncoding[6 + 0x41] = 5;
  const TBytes three = CMap({{0, 3, unicode}, {1, 0, byteEncoding}, {3, 1, unicode}});

  TdxFontFileCMapTable table(three);
  // A fitting (3, 1) subtable exists, so it is returned as it stands. The others stay, and nothing
  // needs writing.
  auto* chosen = table.Validate(false, false);
  EXPECT_EQ(chosen, table.CMapTables()[2].get());
  EXPECT_EQ(table.CMapTables().size(), 3u);
  EXPECT_FALSE(table.NeedWrite());

  TdxFontFileCMapTable symbolic(three);
  // There is no (3, 0) subtable to choose, so one is built from the Macintosh bytes and replaces
  // all three.
  auto* built = symbolic.Validate(false, true);
  ASSERT_EQ(symbolic.CMapTables().size(), 1u);
  EXPECT_EQ(built->EncodingId(), 0);
  EXPECT_EQ(built->MapCode(0xF041), 5u);  // from the format 0 subtable
  // The rebuilt subtable has to be put into the table's bytes before Data is read. The expected
  // start is one record for platform 3, encoding 0, with its data at offset 12.
  symbolic.ApplyChanges();
  const TBytes written = symbolic.Data();
  EXPECT_EQ(TBytes(written.begin(), written.begin() + 12),
            (TBytes{0, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0, 12}));

  TdxFontFileCMapTable skip(CMap({{3, 0, unicode}}));
  // With the first argument true the symbol subtable is accepted, so no Unicode one is built
  // beside it.
  EXPECT_EQ(skip.Validate(true, false), skip.CMapTables()[0].get());
  TdxFontFileCMapTable emptyTable(TBytes{0, 0, 0, 0});
  // With nothing to convert, Validate still returns a usable subtable: one segment for code 0 and
  // the terminator.
  auto* fallback = emptyTable.Validate(false, false);
  EXPECT_EQ(fallback->SegCount(), 2);
  EXPECT_EQ(fallback->MapCode(0), 0u);
  EXPECT_EQ(fallback->EncodingId(), 1);
}

TEST(CMapTable, MapsThroughACacheAndFillsOneByteCodes) {
  // The two subtables cover different codes, so each lookup has to go on to the second when the
  // first has no glyph.
  TdxFontFileCMapTable table(
      CMap({{3, 0, Format4({{0xF020, 0xF07E, 0x10, 0}, {0xFFFF, 0xFFFF, 1, 0}})},
            {3, 10, Groups(12, {{0x1F600, 0x1F600, 7}})}}));
  EXPECT_EQ(table.MapCode(0x1F600), 7u);
  EXPECT_EQ(table.MapCode(0xF021), 0xF031u);
  // The exclamation mark is 0x21 and is found through the symbol range at 0xF021, which gives
  // 0xF021 + 0x10 = 0xF031.
  EXPECT_EQ(table.MapCodes(u"\uF020!"), (std::vector<uint32_t>{0xF030, 0xF031}));
  EXPECT_EQ(table.MapCode(0x7F), 0u);
  // The map starts with a single entry and must grow to 256. The 9 stays because the table has no
  // glyph for code 0, while other codes without a glyph are filled with 0.
  TdxFontFileByteGlyphMap encoding = {9};
  table.PopulateEncoding(encoding);
  ASSERT_EQ(encoding.size(), 256u);
  EXPECT_EQ(encoding[0], 9);
  EXPECT_EQ(encoding[0x1F], 0);
  EXPECT_EQ(encoding[0x20], 0xF030);
  EXPECT_EQ(encoding[0x7E], 0xF08E);
  EXPECT_EQ(encoding[0x7F], 0);
}

}  // namespace
