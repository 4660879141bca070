/*
 * Tests how a Type 1 font program becomes PostScript text and how character codes become glyph
 * numbers. The number format comes first because its rounding shows up in the serialized font
 * info. The other tests fill the public fields by hand, call one method and check the text or
 * mapping, so no font file is needed.
 */
#include "fontfile/type1_font_program.h"

#include <gtest/gtest.h>

#include "tests/fontfile/cff_test_support.h"

#include "fontfile/font_number_format.h"

// Precision counts significant digits, not decimals. The value 1000 has four integer digits: it
// stays plain at precision 5 but turns into 1E3 at precision 3. Trailing zeros are dropped, and
// rounding may carry, as when 99.96 becomes 100.
TEST(FontNumberFormat, WritesSignificantDigitsWithAPeriod) {
  struct TCase {
    double Value;
    int Precision;
    const char* Text;
  } cases[] = {{0.001, 3, "0.001"},
               {0.00048828125, 3, "0.000488"},
               {-168, 5, "-168"},
               {1000, 5, "1000"},
               {1000, 3, "1E3"},
               {-2147483647, 3, "-2.15E9"},
               {0.00048828125, 7, "0.0004882813"},
               {12345678.5, 7, "1.234568E7"},
               {1.5E-7, 7, "1.5E-7"},
               {0, 3, "0"},
               {0.5, 3, "0.5"},
               {99.96, 3, "100"}};
  for (const auto& c : cases)
    EXPECT_EQ(TdxFontNumberFormat::FloatToStrWithPoint(c.Value, c.Precision), c.Text);
}

TEST(Type1FontInfo, SerializesWithEscapedStrings) {
  TdxPDFType1FontClassicFontInfo info;
  // A fresh object writes its numeric defaults but no entry for the strings or for Em, which are
  // unset.
  EXPECT_EQ(info.Serialize(),
            "11 dict dup begin\n/ItalicAngle 0 def\n/isFixedPitch false def\n/UnderlinePosition "
            "-100 def\n"
            "/UnderlineThickness 50 def\n/FSType 0 def\nend");
  info.Notice = "(c) 1990 A\\B) x";
  info.FullName = "Full";
  info.FamilyName = "Family";
  info.ItalicAngle = dxPDFUndefinedNumber;
  info.FSType = dxPDFUndefinedNumber;
  info.Em = 1000;
  std::string text = info.Serialize();
  // Both parentheses and the backslash get a backslash in front, or the PostScript string would
  // end early. The C++ literal doubles each of these once more.
  EXPECT_NE(text.find("/Notice (\\(c\\) 1990 A\\\\B\\) x) readonly def\n"), std::string::npos)
      << text;
  EXPECT_LT(text.find("/FullName"), text.find("/FamilyName"));
  // The undefined marker is written out as a rounded number for ItalicAngle, while for FSType it
  // suppresses the entry.
  EXPECT_NE(text.find("/ItalicAngle -2.15E9 def\n"), std::string::npos);
  EXPECT_NE(text.find("/em 1E3 def\n"), std::string::npos);
  EXPECT_EQ(text.find("/FSType"), std::string::npos);
}

TEST(Type1FontProgram, WritesItsClearText) {
  TdxPDFType1FontClassicFontProgram program;
  program.FFontName = "ABCDEF+Font";
  program.FFontType = 1;
  program.FFontMatrix = {0.001f, 0, 0, 0.001f, 0, 0};
  program.FFontBBox = TdxRectF();
  program.FFontBBox.Left = -168;
  program.FFontBBox.Bottom = -218;
  program.FFontBBox.Right = 1000;
  program.FFontBBox.Top = 898;
  program.FStrokeWidth = 40;
  program.FEncoding = {".notdef", "A", "bad name", "par(en", "\xC3\xA9", "B"};
  std::string text = program.ToPostScript();
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(
      text.rfind(
          "%!FontType1-1.0: ABCDEF+Font 001.001\n11 dict begin\n/FontName /ABCDEF+Font def\n", 0),
      0u);
  EXPECT_NE(text.find("/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"), std::string::npos);
  EXPECT_NE(text.find("/FontBBox {-168 -218 1000 898} readonly def\n"), std::string::npos);
  EXPECT_NE(text.find("/StrokeWidth 40.00 def\n"), std::string::npos);
  // Names a reader would split or misread are left out.
  EXPECT_NE(text.find("dup 1 /A put\ndup 5 /B put\nreadonly def\n"), std::string::npos) << text;
  // Together with the adjacent lines for 1 and 5 above, this shows that .notdef gets no line
  // either.
  EXPECT_EQ(text.find("dup 0"), std::string::npos);
  // The two closing lines have 16 and 18 characters with their line ends, 34 in all. The encrypted
  // part follows directly, so nothing may come after them.
  EXPECT_EQ(text.substr(text.size() - 34), "currentdict end\ncurrentfile eexec\n");
}

TEST(Type1FontProgram, ValidatesAgainstThePDFFont) {
  TdxPDFType1FontClassicFontProgram program;
  TdxRectF box(1, 2, 3, 4);
  program.Validate(box, "UNIQUE+Name");
  EXPECT_EQ(program.FFontBBox, box);
  EXPECT_EQ(program.FFontName, "UNIQUE+Name");
  // An empty rectangle leaves the earlier box in place.
  program.Validate(TdxRectF(), "Other");
  EXPECT_EQ(program.FFontBBox, box);
}

TEST(Type1FontProgram, MapsCodesThroughCharStringOrder) {
  TdxPDFType1FontClassicFontProgram program;
  // In the expected numbers .notdef is glyph 0 although it stands second, A is 1 and B is 2. The
  // repeated A at the end does not change the number of the first.
  program.FCharStringNames = {"A", ".notdef", "B", "A"};
  program.FEncoding = std::vector<std::string>(256, ".notdef");
  program.FEncoding[65] = "A";
  program.FEncoding[66] = "B";
  TestFontFiles::TEncoding encoding;
  encoding.Embedded = true;
  encoding.Differences = {{66, "A"}, {67, "missing"}};
  auto glyphs = program.GetSimpleMapping(encoding);
  EXPECT_EQ(glyphs[65], 1);
  EXPECT_EQ(glyphs[66], 1);  // Differences override the program's encoding
  // A name without a char string maps to glyph 0.
  EXPECT_EQ(glyphs[67], 0);
  // Without embedding, the names of the PDF encoding decide and the program's own encoding is
  // ignored, so code 65 falls to 0 below.
  encoding.Embedded = false;
  encoding.Names = {{10, "B"}, {11, ".notdef"}, {12, "none"}};
  glyphs = program.GetSimpleMapping(encoding);
  EXPECT_EQ(glyphs[10], 2);
  EXPECT_EQ(glyphs[11], 0);
  EXPECT_EQ(glyphs[65], 0);
}
