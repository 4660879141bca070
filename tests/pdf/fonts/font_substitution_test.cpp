// Substitutes for fonts without a program, the installed names PDF names
// stand for, and the glyph mapper of the fonts the system embeds.
#include <gtest/gtest.h>

#include "fontfile/sfnt/font_file.h"
#include "pdf/fonts/font_substitution_helper.h"
#include "pdf/fonts/glyph_mapper.h"
#include "pdf/fonts/system_font_names.h"
#include "platform/stream.h"
#include "tests/pdf/fonts/font_test_support.h"

namespace {

struct TSubstituteCase {
  const char* Font;  // the font dictionary's entries
  const char* Name;
  int32_t Weight;
  bool Italic;
};

const TSubstituteCase kSubstitutes[] = {
    {"/BaseFont /Arial,BoldItalic", "Arial", 700, true},
    {"/BaseFont /ABCDEF+Arial,BoldItalic", "Arial", 700, true},
    {"/BaseFont /Helvetica-Oblique", "Arial", 400, true},
    {"/BaseFont /Symbol", "Segoe UI", 400, false},
    // A face of its own is never made bold or italic by its style words.
    {"/BaseFont /Arial#20Black", "Arial Black", 400, false},
    // Style letters inside a family name go on both sides alike (and read as italic).
    {"/BaseFont /Britannic", "Britannic Bold", 400, true},
    {"/BaseFont /CourierNewPSMT", "Courier New", 400, false},
    {"/BaseFont /Unknown-Bold", "Unknown", 700, false},
};

class SubstituteTest : public TFontTest, public testing::WithParamInterface<TSubstituteCase> {};

TEST_P(SubstituteTest, FamilyWeightAndItalic) {
  std::vector<std::string> families = {"Arial",       "Arial Black",    "Times New Roman",
                                       "Courier New", "Britannic Bold", "Segoe UI",
                                       "Symbol"};
  TdxPDFGDIFontSubstitutionHelper helper(std::make_unique<TdxFontFamilyInfos>(&families));
  const TSubstituteCase& c = GetParam();
  RefPtr<TdxPDFCustomFont> font =
      Font(std::string("<< /Type /Font /Subtype /TrueType ") + c.Font + " >>");
  ASSERT_NE(font, nullptr);
  TdxPDFFontRegistratorParameters result = helper.GetSubstituteFontParameters(*font);
  EXPECT_EQ(result.FName, c.Name);
  EXPECT_EQ(result.FWeight, c.Weight);
  EXPECT_EQ(result.FIsItalic, c.Italic);
}

INSTANTIATE_TEST_SUITE_P(Fonts, SubstituteTest, testing::ValuesIn(kSubstitutes));

TEST(FontFamilyInfosTest, NamesAndStyles) {
  EXPECT_EQ(TdxFontFamilyInfos::GetFontFamily("Arial,BoldItalic"), "Arial");
  EXPECT_EQ(TdxFontFamilyInfos::GetNormalizedFontFamily("Times New Roman"), "timesnewroman");
  EXPECT_EQ(TdxFontFamilyInfos::GetNormalizedFontStyle("Arial,BoldItalic"), "bolditalic");
  // "semibold" is found before "bold" takes its letters.
  EXPECT_EQ(TdxFontFamilyInfos::GetNormalizedFontStyle("Foo-SemiBold"), "semibold");
  EXPECT_EQ(TdxFontFamilyInfos::ExtractAdditionalStyles("black"),
            (std::vector<std::string>{"", "black"}));
  EXPECT_TRUE(TdxFontFamilyInfos::ExtractAdditionalStyles("bolditalic").size() == 2);
  EXPECT_FALSE(TdxFontFamilyInfos::ContainsBoldStyle(""));
  EXPECT_TRUE(TdxFontFamilyInfos::ContainsItalicStyle("oblique"));
  // Made only of trimmed characters: not trimmed, but its commas go.
  EXPECT_EQ(TdxFontFamilyInfos::GetFontFamily("--,"), "--");
}

TEST(SystemFontNamesTest, FaceNamesWithoutSpacesAndPostScriptNames) {
  TdxPdfSystemFontNamesHolder holder({"Times New Roman", "Nimbus Sans"},
                                     {{"NimbusSans-Bold", "Nimbus Sans"}, {"", "Liberation Mono"}});
  EXPECT_EQ(holder.Find("TimesNewRoman"), "Times New Roman");
  EXPECT_EQ(holder.Find("NimbusSans-Bold"), "Nimbus Sans");
  EXPECT_EQ(holder.Find("LiberationMono"), "Liberation Mono");
  EXPECT_EQ(holder.Find("Unknown"), "Unknown");
}

// Glyphs, widths and kerning as fontTools reads them from Liberation Sans:
// A is glyph 36 (1366 of 2048 units wide), V glyph 57, kerning A V -152.
TEST(GlyphMapperTest, MapsThroughUnicodeSubtableWithKerning) {
  TdxFontFile file(
      ReadFileBytes("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
  TdxPDFEmbeddedGlyphMapper mapper(file);
  TdxPDFGlyphMappingResult plain = mapper.MapString(u"AV", mfNone);
  ASSERT_EQ(plain.FGlyphRun->Glyphs().size(), 2u);
  EXPECT_EQ(plain.FGlyphRun->Glyphs()[0].FIndex, 36);
  EXPECT_EQ(plain.FGlyphRun->Glyphs()[1].FIndex, 57);
  EXPECT_NEAR(plain.FGlyphRun->Glyphs()[0].FWidth, 1366 * 1000.0 / 2048, 0.01);
  EXPECT_EQ(plain.FGlyphRun->Glyphs()[1].FOffset, 0);
  EXPECT_EQ(plain.FMapping->at(36), "A");
  TdxPDFGlyphMappingResult kerned = mapper.MapString(u"AV", mfUseKerning);
  EXPECT_NEAR(kerned.FGlyphRun->Glyphs()[1].FOffset, 152 * 1000.0 / 2048, 0.01);
  EXPECT_EQ(mapper.GetGlyphIndex(0xE000), 0);
}

TEST(GlyphMapperTest, SubtablePriorities) {
  TdxFontFile file(
      ReadFileBytes("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
  for (const auto& subtable : file.CMapTable()->CMapTables()) {
    int platform = static_cast<int>(subtable->PlatformId()), encoding = subtable->EncodingId();
    int priority = TdxPDFFullTrustGlyphMapper::GetCMapEntryPriority(*subtable, false);
    // Expected by platform and encoding; format 4 adds nothing, others 1.
    int expected = platform == 3 && encoding == 1 ? 0 : platform == 1 && encoding == 0 ? 211 : 220;
    EXPECT_EQ(priority, expected) << platform << "/" << encoding;
    if (platform == 3 && encoding == 1) {
      EXPECT_EQ(TdxPDFFullTrustGlyphMapper::GetCMapEntryPriority(*subtable, true), 10);
    }
  }
}

}  // namespace
