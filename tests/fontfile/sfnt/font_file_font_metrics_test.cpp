/*
 * Builds small fonts from hand-made head, hhea and OS/2 tables and checks the ascent, descent,
 * line spacing and em box worked out from them. The builders fill in just the fields the metrics
 * need, at their real offsets, and leave the rest 0. AssembleSfnt joins the tables into a font,
 * TdxFontFile reads it, and the metrics object is made from that font. Expected values are
 * fractions of the em.
 */
#include "fontfile/sfnt/font_file_font_metrics.h"

#include <gtest/gtest.h>

#include "fontfile/sfnt/font_file.h"
#include "tests/fontfile/support/font_fixtures.h"

namespace {

using FontFixtures::PutU16;

// Places unitsPerEm at byte 18 and the box at bytes 36 to 43. Negative box values go through
// uint16_t and so are stored in two's complement.
TBytes Head(int unitsPerEm, std::array<int, 4> box = {0, 0, 0, 0}) {
  TBytes head(18, 0);
  PutU16(head, unitsPerEm);
  head.resize(36, 0);
  for (int v : box) PutU16(head, static_cast<uint16_t>(v));
  head.resize(54, 0);
  return head;
}

TBytes Hhea(int ascender, int descender, int lineGap) {
  TBytes hhea(4, 0);
  for (int v : {ascender, descender, lineGap}) PutU16(hhea, static_cast<uint16_t>(v));
  hhea.resize(36, 0);
  return hhea;
}

// The selection flags sit at byte 62, the typographic values at 68 to 73 and the Windows pair at
// 74 and 76, which ends the table at 78 bytes.
TBytes OS2(int selection, int typoAscender, int typoDescender, int typoLineGap, int winAscent,
           int winDescent) {
  TBytes os2(62, 0);
  for (int v : {selection, 0, 0, typoAscender, typoDescender, typoLineGap, winAscent, winDescent})
    PutU16(os2, static_cast<uint16_t>(v));
  return os2;
}

struct MetricsCase {
  const char* Name;
  std::map<std::string, TBytes> Tables;
  double Ascent, Descent, LineSpacing;
};

TEST(FontFileFontMetrics, FromHeadOS2AndHhea) {
  // In the first case the spacing comes to 1900 + 500 + 100 = 2500 units, and 2500 / 2000 = 1.25.
  // Selection 0x80 switches to the typographic values: (800 + 200 + 90) / 1000 = 1.09. Without a
  // usable head the em is taken as 2048.
  const MetricsCase cases[] = {
      {"Windows metrics with hhea gap",
       {{"head", Head(2000)},
        {"hhea", Hhea(1900, -500, 100)},
        {"OS/2", OS2(0, 0, 0, 0, 1800, 400)}},
       0.9,
       0.2,
       1.25},
      {"typographic metrics",
       {{"head", Head(1000)}, {"OS/2", OS2(0x80, 800, -200, 90, 1, 1)}},
       0.8,
       0.2,
       1.09},
      {"hhea only",
       {{"head", Head(2048)}, {"hhea", Hhea(1854, -434, 67)}},
       1854 / 2048.0,
       434 / 2048.0,
       2355 / 2048.0},
      {"no head", {{"hhea", Hhea(1854, -434, 67)}}, 1854 / 2048.0, 434 / 2048.0, 2355 / 2048.0},
      {"unitsPerEm 0 as no head",
       {{"head", Head(0)}, {"hhea", Hhea(1854, -434, 67)}},
       1854 / 2048.0,
       434 / 2048.0,
       2355 / 2048.0},
      {"neither OS/2 nor hhea", {{"head", Head(1000)}}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TdxFontFile font(FontFixtures::AssembleSfnt(c.Tables));
    TdxFontFileFontMetrics metrics(font);
    EXPECT_DOUBLE_EQ(metrics.FAscent, c.Ascent) << c.Name;
    EXPECT_DOUBLE_EQ(metrics.FDescent, c.Descent) << c.Name;
    EXPECT_NEAR(metrics.FLineSpacing, c.LineSpacing, 1e-12) << c.Name;
  }
  TdxFontFile boxed(FontFixtures::AssembleSfnt({{"head", Head(2000, {1, -3, 5, 7})}}));
  // The box is scaled by 1000 / 2000 to 0.5, -1.5, 2.5, 3.5, and halves go to the even neighbour:
  // 0, -2, 2, 4.
  EXPECT_EQ(TdxFontFileFontMetrics(boxed).FEmBBox, TdxRectF(0, -2, 2, 4));
  TdxFontFileFontMetrics given(800, 200, 1200, 1000);
  EXPECT_DOUBLE_EQ(given.GetAscent(10), 8);
  EXPECT_DOUBLE_EQ(given.GetDescentInGlyphSpace(), 200);
  EXPECT_DOUBLE_EQ(given.GetLineSpacing(2), 2.4);
}

}  // namespace
