/*
 * Checks how glyph names become 16-bit Unicode values, by direct name, by a code looked up through
 * an encoding, and by a caller's own word table. The converter's dictionary and the static search
 * over the sorted glyph list are two routes to the same data, so they are compared name by name. A
 * lookup reports success in its return value and the code in an output argument, which becomes
 * zero on a miss. The Mac glyph order and the Unicode-to-SID map are checked alongside.
 */
#include "fontfile/encoding/font_file_unicode_converter.h"

#include <gtest/gtest.h>

#include "fontfile/encoding/font_file_encodings.h"
#include "fontfile/encoding/glyph_name_tables.h"

namespace {

struct NameCase {
  const char* Name;
  bool Found;
  uint16_t Code;
};

TEST(FontFileUnicodeConverter, FindsCodesOfNames) {
  // Names come from the glyph list or from a uni or u prefix with hexadecimal digits, in either
  // letter case. The result has 16 bits, so uni20AC0 and u1F600 find nothing, and neither does
  // uni00410042, which spells two characters.
  const NameCase cases[] = {
      {"A", true, 0x41},
      {"a1", true, 0x2701},
      {"a89", true, 0x2768},
      {"a12", true, 0x261E},
      {"a162", true, 0x27A3},
      {"radicalex", true, 0x203E},
      {"uni00A0", true, 0xA0},
      {"Delta", true, 0x2206},
      {"increment", true, 0x2206},
      {"uni20AC", true, 0x20AC},
      {"UNI20ac", true, 0x20AC},
      {"u20AC", true, 0x20AC},
      {"U20AC", true, 0x20AC},
      {"uni20AC0", false, 0},
      {"u1F600", false, 0},
      {"uni00410042", false, 0},
      {"dalethatafpatah", false, 0},
      // Tails that are not hexadecimal find nothing instead of failing.
      {"uniform", false, 0},
      {"u_one", false, 0},
      {"uni+123", false, 0},
      {"", false, 0},
      {"a80", false, 0},
  };
  const auto& converter = TdxFontFileUnicodeConverter::Instance();
  for (const auto& c : cases) {
    // Starting from 0xFFFF shows that a miss really stores 0 and does not just leave the variable
    // alone.
    uint16_t code = 0xFFFF;
    EXPECT_EQ(converter.FindCode(c.Name, code), c.Found) << c.Name;
    EXPECT_EQ(code, c.Code) << c.Name;
  }
  EXPECT_EQ(converter.GlyphCodes().size(), 4402u);
}

// The search needs the generated table sorted in byte order; every listed name,
// and names just beside listed ones, must agree with the dictionary.
TEST(FontFileUnicodeConverter, SearchOfTheSortedListAgreesWithTheDictionary) {
  const auto& codes = TdxFontFileUnicodeConverter::Instance().GlyphCodes();
  // Equal counts mean that no name occurs twice in the generated table, as a duplicate would make
  // the dictionary smaller.
  ASSERT_EQ(codes.size(), kGlyphListEntryCount);
  for (size_t i = 0; i < kGlyphListEntryCount; ++i) {
    const std::string name = kGlyphListEntries[i].Name;
    if (i > 0) {
      // Strict order is what a binary search depends on. The comparison treats characters as
      // unsigned bytes, so a high byte sorts after ASCII.
      EXPECT_LT(std::string_view(kGlyphListEntries[i - 1].Name), name) << name;
    }
    uint16_t code = 0;
    ASSERT_TRUE(TdxFontFileUnicodeConverter::FindListedCode(name, code)) << name;
    EXPECT_EQ(code, codes.at(name)) << name;
    // A name with a null or a high byte after it must not match a listed one.
    for (const std::string& near : {name + '\x01', name.substr(0, name.size() - 1),
                                    name + std::string(1, '\0'), name + '\xFF'}) {
      // A shortened name can be a listed name itself, so only neighbours unknown to the dictionary
      // must miss.
      if (!codes.count(near)) {
        EXPECT_FALSE(TdxFontFileUnicodeConverter::FindListedCode(near, code)) << near;
      }
    }
  }
}

TEST(FontFileUnicodeConverter, FindsCodesThroughEncodings) {
  const auto& converter = TdxFontFileUnicodeConverter::Instance();
  uint16_t result = 1;
  // Only the low byte of the code selects the entry, so 0x180 reads as 0x80.
  EXPECT_TRUE(converter.FindCode(TdxFontFileWinAnsiEncoding::Instance(), 0x180, result));
  EXPECT_EQ(result, 0x20AC);  // low byte 0x80: Euro
  EXPECT_FALSE(converter.FindCode(TdxFontFileStandardEncoding::Instance(), 0x80, result));
  EXPECT_EQ(result, 0);

  // The encoding says Zdotaccent while the table lists only Zdot, so the lookup succeeds only if
  // it also tries the shorter name.
  class TZdotEncoding : public TdxFontFileCustomEncoding {
   public:
    TZdotEncoding() { FDictionary[0x41] = "Zdotaccent"; }
  } encoding;
  TdxPDFWordDictionary table{{"Zdot", 0x17B}};
  EXPECT_TRUE(TdxFontFileUnicodeConverter::FindCode(encoding, table, 0x41, result));
  EXPECT_EQ(result, 0x17B);
  // Code 0x42 has no name in this encoding, so the table is of no help.
  EXPECT_FALSE(TdxFontFileUnicodeConverter::FindCode(encoding, table, 0x42, result));
}

TEST(FontFileUnicodeConverter, MacGlyphOrderAndStandardStrings) {
  EXPECT_STREQ(MacStandardGlyphName(0), ".notdef");
  EXPECT_STREQ(MacStandardGlyphName(1), "null");
  EXPECT_STREQ(MacStandardGlyphName(3), "space");
  EXPECT_STREQ(MacStandardGlyphName(168), "increment");
  EXPECT_STREQ(MacStandardGlyphName(257), "dcroat");
  // The order holds 258 names, so 257 is the last valid index and the next one answers null.
  EXPECT_EQ(MacStandardGlyphName(258), nullptr);

  const auto& sids = UnicodeToSIDMap();
  EXPECT_EQ(sids.size(), 149u);
  // SIDs follow the standard encoding, where 0x27 is quoteright. U+2019 therefore gets 0x27 - 0x20
  // + 1 = 8, and the plain grave accent sits further on at 124.
  const std::pair<char16_t, int> expected[] = {{u' ', 1},   {u'\u2019', 8},   {u'\u2018', 65},
                                               {u'`', 124}, {u'\u00DF', 149}, {u'\u00A1', 96}};
  for (auto [unicode, sid] : expected) EXPECT_EQ(sids.at(unicode), sid) << int(unicode);
  // Superscript one is a standard string but has no code in the standard encoding, so the map
  // leaves it out.
  EXPECT_EQ(sids.count(u'\u00B9'), 0u);
}

}  // namespace
