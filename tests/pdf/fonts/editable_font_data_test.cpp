// Editable fonts of installed families: names, glyphs, the embedded subset
// and its ToUnicode map, widths, and the styles the system must simulate.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/document/resources/character_mapping.h"
#include "pdf/fonts/editable_font_data.h"
#include "pdf/fonts/editable_font_data_cache.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/font_substitution_helper.h"
#include "pdf/fonts/text_state.h"
#include "pdf/fonts/type0_font.h"
#include "platform/ft_face.h"
#include "platform/installed_font_file.h"
#include "platform/text_encoding.h"

namespace {

// One row of the naming table: Style is a set of or-ed flags, and FontName is the whole string
// expected back, compared exactly.
struct TFontNameCase {
  const char* Family;
  TdxPDFFontStyles Style;
  const char* FontName;
};

// The rows pin three rules: spaces, carriage returns and line feeds drop out of the family, Bold
// stands before Italic after a single comma, and underline leaves no trace in the name. So
// "Odd\r\nFamily" with pfsBold becomes "OddFamily,Bold", and Arial with italic and underline is
// just "Arial,Italic".
TEST(EditableFontDataTest, FontNamesFromFamilyAndStyle) {
  const TFontNameCase cases[] = {
      {"Courier New", pfsBold | pfsItalic, "CourierNew,BoldItalic"},
      {"Times New Roman", pfsBold | pfsItalic, "TimesNewRoman,BoldItalic"},
      {"Arial", 0, "Arial"},
      {"Arial", pfsItalic | pfsUnderline, "Arial,Italic"},
      {"Odd\r\nFamily", pfsBold, "OddFamily,Bold"},
  };
  for (const TFontNameCase& c : cases)
    EXPECT_EQ(TdxPDFFontDataFacade::MakeFontName(c.Family, c.Style), c.FontName) << c.Family;
}

// A cache over fontconfig's families, as a document's provider has it.
class EditableFontTest : public testing::Test {
 protected:
  // ADD_FAILURE records the missing family but does not stop the test, so null still comes back.
  // Callers must follow with ASSERT_NE before they use the pointer.
  TdxPDFEditableFontData* Search(const std::string& family, TdxPDFFontStyles style = 0) {
    TdxPDFEditableFontData* data = FCache.SearchFontData(family, style);
    if (!data) ADD_FAILURE() << family << " is not installed (fonts-liberation, fonts-dejavu)";
    return data;
  }
  static std::vector<int32_t> Indices(const TdxPDFGlyphRun& run) {
    std::vector<int32_t> result;
    for (const TdxPDFGlyph& glyph : run.Glyphs()) result.push_back(glyph.FIndex);
    return result;
  }

  // GoogleTest builds a new fixture for each test, so glyphs added through one test's cache are
  // not in the cache of the next.
  TdxPDFGDIEditableFontDataCache FCache{
      TdxPDFGDIFontSubstitutionHelper::Instance().FontFamilyInfos()};
};

TEST_F(EditableFontTest, GlyphsSubsetWidthsAndToUnicodeOfHello) {
  TdxPDFEditableFontData* data = Search("Liberation Sans");
  ASSERT_NE(data, nullptr);
  // The oracle opens the installed file directly, without the editable font classes, so the glyph
  // indices and the glyph count are checked against an independent reading.
  std::optional<TInstalledFontFile> face = InstalledFonts::FindFontFile("Liberation Sans", 0, 0);
  ASSERT_TRUE(face);
  std::shared_ptr<const TdxFTFace> oracle = TdxFTFace::CreateFromFile(face->FileName, face->Index);
  ASSERT_NE(oracle, nullptr);

  // The last argument true adds the glyphs to the font's subset; false would only map the text.
  std::unique_ptr<TdxPDFGlyphRun> run = data->ProcessString(u"Hello", mfNone, true);
  ASSERT_EQ(run->Glyphs().size(), 5u);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(static_cast<uint32_t>(run->Glyphs()[i].FIndex),
              oracle->GetGlyphIndexByCode(fcmUnicode, static_cast<uint32_t>("Hello"[i])));
  // The embedded program, widths and ToUnicode map are brought up to date here, so the checks
  // below must come after this call.
  data->UpdateFont();

  auto* font = dynamic_cast<TdxPDFDeferredCIDType2Font*>(data->Font());
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->BaseFont(), "VEDIZA+LiberationSans");
  auto* descriptor = static_cast<TdxPDFCIDType2FontDescriptor*>(font->FontDescriptor());
  EXPECT_EQ(descriptor->FontName(), "VEDIZA+LiberationSans");
  // In a PDF descriptor 1 is fixed pitch, 4 symbolic, 32 nonsymbolic and 64 italic. Of these four
  // only nonsymbolic may be set; bits outside the mask are not checked.
  EXPECT_EQ(descriptor->Flags() & (1 | 4 | 32 | 64), 32);
  // The subset opens in FreeType and keeps the glyph numbering of the file.
  std::shared_ptr<const TdxFTFace> subset = TdxFTFace::CreateFromMemory(descriptor->FontFileData());
  ASSERT_NE(subset, nullptr);
  // An equal glyph count means unused glyphs keep their slots, and the size limit below shows that
  // their outlines are not carried along.
  EXPECT_EQ(subset->GlyphCount(), oracle->GlyphCount());
  EXPECT_LT(descriptor->FontFileData().size(), 40000u);
  std::shared_ptr<const TdxPDFCharacterMapping> cmap = font->CMap();
  ASSERT_NE(cmap, nullptr);
  std::u16string text;
  for (const TdxPDFGlyph& glyph : run->Glyphs()) {
    // A shown code is the glyph index itself in two bytes, high byte first: index 0x012B becomes
    // 01 2B.
    TBytes code = {static_cast<uint8_t>(glyph.FIndex >> 8), static_cast<uint8_t>(glyph.FIndex)};
    text += cmap->MapCode(code);
    EXPECT_NEAR(font->GetCharacterWidth(glyph.FIndex), glyph.FWidth, 1e-3);
  }
  EXPECT_EQ(text, u"Hello");
}

// Whether an update rewrote the font is seen by comparing CMap pointers, not their contents.
// Holding the old map in a shared_ptr keeps it alive, so a new map cannot turn up at the same
// address and look unchanged.
TEST_F(EditableFontTest, UpdatesRewriteEverythingShownAndOnlyWhenNew) {
  TdxPDFEditableFontData* data = Search("DejaVu Sans");
  ASSERT_NE(data, nullptr);
  TdxPDFCustomFont* font = data->Font();
  data->ProcessString(u"AB", mfNone, true);
  data->UpdateFont();
  std::shared_ptr<const TdxPDFCharacterMapping> first = font->CMap();
  // Mapped without adding: nothing changes.
  data->ProcessString(u"XYZ", mfNone, false);
  data->UpdateFont();
  EXPECT_EQ(font->CMap(), first);
  // B is in the subset already and C is not; one new glyph is enough to call for a new map.
  std::unique_ptr<TdxPDFGlyphRun> run = data->ProcessString(u"BC", mfNone, true);
  data->UpdateFont();
  std::shared_ptr<const TdxPDFCharacterMapping> second = font->CMap();
  ASSERT_NE(second, first);
  auto* descriptor = static_cast<TdxPDFCIDType2FontDescriptor*>(font->FontDescriptor());
  std::shared_ptr<const TdxFTFace> subset = TdxFTFace::CreateFromMemory(descriptor->FontFileData());
  ASSERT_NE(subset, nullptr);
  std::u16string text;
  // A came only with the first update, B with both and C only with the second. Reading all three
  // from the second map shows that an update writes everything gathered so far, not just the
  // latest additions.
  for (char16_t c : std::u16string(u"ABC")) {
    int32_t glyph = data->ProcessString(std::u16string(1, c), mfNone, false)->Glyphs()[0].FIndex;
    text += second->MapCode({static_cast<uint8_t>(glyph >> 8), static_cast<uint8_t>(glyph)});
    EXPECT_GT(font->GetCharacterWidth(glyph), 0) << char(c);
  }
  EXPECT_EQ(text, u"ABC");
  // Nothing was added since the last update, as the loop above maps with false, so the same map
  // must stay in place.
  data->UpdateFont();
  EXPECT_EQ(font->CMap(), second);
}

TEST_F(EditableFontTest, TextWidthCountsSpacingAsShown) {
  TdxPDFEditableFontData* data = Search("DejaVu Sans");
  ASSERT_NE(data, nullptr);
  TdxPDFTextState state;
  state.FCharacterSpacing = 1;
  state.FWordSpacing = 10;
  state.FHorizontalScaling = 50;
  // Measures one character in the font's glyph units. Passing false keeps the measuring from
  // adding glyphs to the subset.
  auto width = [&](char16_t c) {
    int32_t glyph = data->ProcessString(std::u16string(1, c), mfNone, false)->Glyphs()[0].FIndex;
    return const_cast<TdxPDFFontDataFacade&>(data->FontDataFacade()).GetGlyphWidth(glyph);
  };
  // Widths are in thousandths of the font size and the scaling is in percent, hence 1000 * 100 in
  // the divisor. At size 12 and 50 percent the factor is 0.006, so a glyph 600 wide takes 3.6.
  const double factor = 12 * 50 / 100000.0;
  // Four glyphs with width add the character spacing; only the inner space the word spacing.
  double expected = (width(u'a') + width(u' ') + width(u'b') + width(u' ')) * factor + 4 + 10;
  EXPECT_NEAR(data->GetTextWidth(u"a b ", 12, state), expected, 1e-9);
  // Size zero gives exactly zero: the 14 units of spacing that the same text has at size 12 must
  // not remain.
  EXPECT_EQ(data->GetTextWidth(u"a b ", 0, state), 0);
  EXPECT_EQ(data->GetTextWidth(u"", 12, state), 0);
  // A combining accent has no advance (fontTools: 0), so no character spacing either.
  ASSERT_EQ(width(u'\u0301'), 0);
  // Only the letter earns the character spacing of 1; counting the accent too would give 2.
  EXPECT_NEAR(data->GetTextWidth(u"a\u0301", 12, state), width(u'a') * factor + 1, 1e-9);
}

// The flags tell what the system must draw itself because the family has no such face, not which
// style was asked for.
struct TEmulationCase {
  const char* Family;
  TdxPDFFontStyles Style;
  bool EmulateBold;
  bool EmulateItalic;
};

// DejaVu Math TeX Gyre has one upright regular face only.
TEST_F(EditableFontTest, SimulatesOnlyStylesTheFamilyLacks) {
  // Each family is asked for the same three styles. Liberation Sans has real bold and italic
  // faces, so nothing is simulated; the one-face family simulates exactly the style requested, and
  // nothing for style 0.
  const TEmulationCase cases[] = {
      {"Liberation Sans", pfsBold, false, false},
      {"Liberation Sans", pfsItalic, false, false},
      {"Liberation Sans", 0, false, false},
      {"DejaVu Math TeX Gyre", pfsBold, true, false},
      {"DejaVu Math TeX Gyre", pfsItalic, false, true},
      {"DejaVu Math TeX Gyre", 0, false, false},
  };
  for (const TEmulationCase& c : cases) {
    TdxPDFEditableFontData* data = Search(c.Family, c.Style);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->NeedEmulateBold(), c.EmulateBold) << c.Family << int(c.Style);
    EXPECT_EQ(data->NeedEmulateItalic(), c.EmulateItalic) << c.Family << int(c.Style);
  }
  // A real italic face is slanted already and says so in its descriptor.
  TdxPDFEditableFontData* italic = Search("Liberation Sans", pfsItalic);
  ASSERT_NE(italic, nullptr);
  // PDF gives a slant to the right as a negative angle, so a real italic lies below -5; the next
  // check wants the italic flag, 64, as well.
  EXPECT_LT(italic->Font()->FontDescriptor()->ItalicAngle(), -5);
  EXPECT_NE(italic->Font()->FontDescriptor()->Flags() & 64, 0);
}

}  // namespace
