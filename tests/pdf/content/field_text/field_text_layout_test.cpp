// Field text layout: line counts, paragraphs, word breaks, soft hyphens,
// glyph splitting, trimming, tabs and right-to-left lines, measured with an
// installed font's glyph widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/content/field_text/string_formatter.h"
#include "pdf/fonts/editable_font_data.h"
#include "pdf/fonts/editable_font_data_cache.h"
#include "pdf/fonts/font_substitution_helper.h"

namespace {

class FieldTextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FCache = std::make_unique<TdxPDFGDIEditableFontDataCache>(
        TdxPDFGDIFontSubstitutionHelper::Instance().FontFamilyInfos());
    FFont = FCache->SearchFontData("Liberation Sans", 0);
    if (!FFont) GTEST_SKIP() << "fonts-liberation is missing";
  }
  // Glyph space width of the text.
  double Width(const std::u16string& text) {
    return FFont->ProcessString(text, mfNone, false)->Width();
  }
  int32_t Glyph(char16_t c) {
    return FFont->ProcessString(std::u16string(1, c), mfNone, false)->Glyphs()[0].FIndex;
  }
  // Lines of the text in a box wide enough for the glyph-space width at size 10.
  TdxPDFGlyphRunList Layout(const std::u16string& text, double glyphWidth, double height,
                            TdxPDFStringFormat format) {
    TdxPDFStringFormatter formatter(TdxPDFFontInfo{FFont, 10});
    return formatter.FormatString(
        text,
        TdxPDFRectangle::Create(0, 0, static_cast<float>(glyphWidth / 100),
                                static_cast<float>(height)),
        0, false, format);
  }
  // The line's glyphs as characters of the text they were mapped from.
  std::u16string Text(const TdxPDFGlyphRun& line, const std::u16string& alphabet) {
    std::u16string result;
    for (const TdxPDFGlyph& glyph : line.Glyphs()) {
      char16_t found = u'?';
      for (char16_t c : alphabet)
        if (Glyph(c) == glyph.FIndex) found = c;
      result += found;
    }
    return result;
  }
  static TdxPDFStringFormat Plain() {
    TdxPDFStringFormat format = TdxPDFStringFormat::Create(0);
    format.FLeadingMarginFactor = format.FTrailingMarginFactor = 0;
    format.FTrimming = stNone;
    return format;
  }

  std::unique_ptr<TdxPDFGDIEditableFontDataCache> FCache;
  TdxPDFEditableFontData* FFont = nullptr;
};

TEST_F(FieldTextLayoutTest, LineCountOfTheRectangle) {
  TdxPDFStringFormatter formatter(TdxPDFFontInfo{FFont, 10});
  const TdxFontFileFontMetrics metrics = FFont->Metrics();
  const double lineSpacing = metrics.GetLineSpacing(10);
  const double ascentAndDescent = metrics.GetAscent(10) + metrics.GetDescent(10);
  struct TCase {
    double Height;
    bool Limited;
    int Lines;
  };
  const TCase cases[] = {
      // Lower than one line: one when a quarter of a spacing high, unlimited.
      {0.3 * lineSpacing, false, 1},
      {0.2 * lineSpacing, false, 0},
      {0.3 * lineSpacing, true, 0},
      {ascentAndDescent, true, 1},
      {ascentAndDescent + 2.5 * lineSpacing, true, 3},
      {ascentAndDescent + 2.5 * lineSpacing, false, 4},
      {ascentAndDescent + 2.1 * lineSpacing, false, 3},
      // A huge rectangle counts a bounded number of lines.
      {1e30, false, 100000},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(formatter.CalculateLineCount(c.Height, c.Limited), c.Lines)
        << c.Height << " " << c.Limited;
}

TEST_F(FieldTextLayoutTest, ParagraphsWordsAndGlyphs) {
  const std::u16string alphabet = u"abcdefghijklmnopqrstuvwxyz()%- W.";
  struct TCase {
    std::u16string Text;
    std::u16string FitsOneLine;  // the layout is as wide as this text
    std::vector<std::u16string> Lines;
  };
  const TCase cases[] = {
      {u"ab\r\ncd", u"abcdefgh", {u"ab", u"cd"}},
      {u"ab\n\rcd", u"abcdefgh", {u"ab", u"", u"cd"}},
      {u"ab\n\ncd\n", u"abcdefgh", {u"ab", u"", u"cd", u""}},
      // A wrapped line starts without the spaces that led its word.
      {u"ab cd", u"abc", {u"ab", u"cd"}},
      // No break after an opening bracket nor before a closing one.
      {u"ab (cd)", u"abcd", {u"ab", u"(cd)"}},
      // A percent sign breaks on both sides.
      {u"ab%cd", u"abc", {u"ab", u"%", u"cd"}},
      // A word wider than the line is split at its glyphs.
      {u"abcdef", u"abc", {u"abc", u"def"}},
      // A soft hyphen shows as a hyphen where its word ends a wrapped line...
      {u"ab\u00AD cd", u"abc", {u"ab-", u"cd"}},
      // ...and not where the paragraph ends.
      {u"ab\u00AD", u"abc", {u"ab"}},
  };
  for (const TCase& c : cases) {
    TdxPDFGlyphRunList lines = Layout(c.Text, Width(c.FitsOneLine) * 1.001, 1000, Plain());
    std::vector<std::u16string> texts;
    for (const auto& line : lines) texts.push_back(Text(*line, alphabet));
    EXPECT_EQ(texts, c.Lines) << std::string(c.Text.begin(), c.Text.end());
  }
}

TEST_F(FieldTextLayoutTest, AGlyphWiderThanTheLineStandsAlone) {
  TdxPDFGlyphRunList lines = Layout(u"WiW", Width(u"i") * 1.5, 1000, Plain());
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_EQ(line->Glyphs().size(), 1u);
}

TEST_F(FieldTextLayoutTest, TrimmingOfTheLastLine) {
  const std::u16string alphabet = u"abcdefghijklmnopqrstuvwxyz .";
  struct TCase {
    TdxPDFStringTrimming Trimming;
    std::u16string Line;
  };
  const TCase cases[] = {
      {stCharacter, u"abcdef gh"},
      {stWord, u"abcdef"},
      // The ellipsis where it last fitted, after the space.
      {stEllipsisCharacter, u"abcdef ..."},
      {stEllipsisWord, u"abcdef..."},
  };
  for (const TCase& c : cases) {
    TdxPDFStringFormat format = Plain();
    format.FTrimming = c.Trimming;
    // One line high: the trimming algorithm places every word.
    TdxPDFGlyphRunList lines =
        Layout(u"abcdef ghijkl mnop", Width(u"abcdef gh") * 1.001, 11, format);
    ASSERT_EQ(lines.size(), 1u) << c.Trimming;
    EXPECT_EQ(Text(*lines[0], alphabet), c.Line) << c.Trimming;
  }
}

TEST_F(FieldTextLayoutTest, TabsMoveWordsToTheStops) {
  TdxPDFStringFormatter formatter(TdxPDFFontInfo{FFont, 10});
  const double interval = 2000;
  TdxPDFGlyphRunList lines = formatter.FormatString(
      u"\tab\tc", TdxPDFRectangle::Create(0, 0, 1000, 100), interval, false, Plain());
  ASSERT_EQ(lines.size(), 1u);
  const TdxPDFGlyphList& glyphs = lines[0]->Glyphs();
  ASSERT_EQ(glyphs.size(), 3u);
  // A tab at the start of a line, the width 0, leaves the word at 0.
  EXPECT_EQ(glyphs[0].FOffset, 0);
  // The next word starts at the next stop.
  EXPECT_NEAR(glyphs[2].FOffset, Width(u"ab") - interval, 1e-6);
  EXPECT_TRUE(formatter.ShowWithGlyphOffsets());
}

TEST_F(FieldTextLayoutTest, RightToLeftWordsArePlacedLeftwards) {
  TdxPDFGlyphRunList lines =
      Layout(u"\u05D0\u05D1 \u05D2", Width(u"\u05D0\u05D1 \u05D2") * 2, 1000, Plain());
  ASSERT_EQ(lines.size(), 1u);
  std::vector<int32_t> glyphs;
  for (const TdxPDFGlyph& glyph : lines[0]->Glyphs()) glyphs.push_back(glyph.FIndex);
  // Shown left to right: the second word, the space, the first word reversed.
  EXPECT_EQ(glyphs, (std::vector<int32_t>{Glyph(u'\u05D2'), Glyph(u' '), Glyph(u'\u05D1'),
                                          Glyph(u'\u05D0')}));
}

TEST_F(FieldTextLayoutTest, AmpersandPrefixes) {
  EXPECT_EQ(TdxPDFStringFormatter::ProcessHotkeyPrefixes(u"&Save && &Quit&"), u"Save & Quit");
}

}  // namespace
