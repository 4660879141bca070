/*
 * Checks how PDF font dictionaries, given as PDF text, become font objects and are written out
 * again. A test stores the indirect objects a dictionary refers to with Add, under the same object
 * numbers, then passes the dictionary to Font, where a null result means no font could be made. It
 * then asks the font for widths, codes, metrics or text, and several tests compare what Write
 * gives back. Cases mostly sit in tables run under SCOPED_TRACE, so a failure names its input. The
 * last test builds a small Type 1 program in memory to see when its built-in encoding decides the
 * text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/document/resources/character_mapping.h"
#include "pdf/fonts/composite_font_encoding.h"
#include "pdf/fonts/font_data.h"
#include "pdf/fonts/font_factory.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type0_font.h"
#include "pdf/fonts/type3_font.h"
#include "tests/pdf/fonts/font_test_support.h"

namespace {

// A fixture font dictionary and what it reads and writes as.
struct TFontCase {
  // Becomes the last part of the test's name through INSTANTIATE_TEST_SUITE_P, so it must be
  // unique in the table and hold just letters, digits and underscores.
  const char* Name;
  const char* Dictionary;
  const char* Class;  // the typeid name fragment of the font's class
  int32_t Code;
  double Width;            // of Code
  const char* Glyph;       // glyph name of Code; empty for composite fonts
  const char* Written[4];  // key=value texts expected in the written dictionary; "-key" for absent
};

// Adds a parameter to TFontTest, so that parameterised cases can use the same helpers, such as
// Font, Write and Text, as the plain TEST_F tests.
class FontFixtureTest : public TFontTest, public testing::WithParamInterface<TFontCase> {};

// Runs one table row in both directions: the dictionary is read into a font whose class, width and
// glyph name are checked, then the font is written and selected keys of the output are compared as
// text.
TEST_P(FontFixtureTest, ReadsAndWritesBack) {
  const TFontCase& c = GetParam();
  RefPtr<TdxPDFCustomFont> font = Font(c.Dictionary);
  ASSERT_NE(font, nullptr);
  // Dereferencing the pointer makes typeid report the dynamic class. Its name is
  // implementation-defined and may be mangled, so the row gives a fragment to search for and not
  // the whole name.
  EXPECT_NE(std::string(typeid(*font).name()).find(c.Class), std::string::npos)
      << typeid(*font).name();
  EXPECT_DOUBLE_EQ(font->GetCharacterWidth(c.Code), c.Width);
  // Composite fonts fail this cast, so the glyph name of their rows goes unchecked.
  if (auto* simple = dynamic_cast<TdxPDFSimpleFont*>(font.get())) {
    EXPECT_EQ(simple->SimpleEncoding()->GetGlyphName(c.Code), c.Glyph);
  }
  RefPtr<TdxPDFWriterDictionary> written = Write(font.get());
  ASSERT_NE(written, nullptr);
  for (const char* entry : c.Written) {
    // A row that lists fewer than four texts leaves the remaining slots null, and those are
    // skipped.
    if (!entry) continue;
    std::string text = entry;
    if (text[0] == '-') {
      EXPECT_FALSE(written->Contains(text.substr(1))) << text;
      continue;
    }
    // Splits at the first equals sign, so a text without a leading minus must contain one.
    // "BaseFont=/" asks for the key BaseFont with the empty name as its value.
    size_t equals = text.find('=');
    EXPECT_EQ(Text(written->GetValue(text.substr(0, equals))), text.substr(equals + 1)) << text;
  }
}

// Widths are looked up from FirstChar: in TrueTypeWithDifferences, code 66 is entry 66 - 65 = 1 of
// [500 600], so 600, and its glyph is A because Differences puts B at 65 and A at 66. In
// TrueTypeMacRoman, code 31 lies below FirstChar 32 and gets the MissingWidth of 99.
// SymbolTrueType shows a standard font's own width, 631, winning over MissingWidth 7. In
// BaseEncodingOfOtherKind the number 5 as base encoding makes the Differences go unused too, so
// code 65 stays A and does not become x.
const TFontCase kFontCases[] = {
    {"Helvetica",
     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
     "Type1Font",
     65,
     667,
     "A",
     {"FirstChar=0", "LastChar=255", "-Widths", "-FontDescriptor"}},
    {"HelveticaUnnamedCode",
     "<< /Subtype /Type1 /BaseFont /Helvetica >>",
     "Type1Font",
     1,
     0,
     ".notdef",
     {"-Encoding"}},
    {"TimesNotdef",
     "<< /Subtype /Type1 /BaseFont /Times-Roman >>",
     "Type1Font",
     1,
     250,
     ".notdef",
     {}},
    {"Courier",
     "<< /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 34 >>",
     "Type1Font",
     33,
     600,
     "exclam",
     {"Widths=[600 600 600]", "FirstChar=32"}},
    // FirstChar and LastChar that ask for 32 GiB of widths: codes 0..255 only, written as read.
    {"CourierHostileRange",
     "<< /Subtype /Type1 /BaseFont /Courier /FirstChar -2147483647 /LastChar 2147483647 >>",
     "Type1Font",
     249,
     600,
     "oslash",
     {"FirstChar=-2147483647", "LastChar=2147483647"}},
    // Not Courier by its whole name (no widths are made or written for it),
    // but without widths its glyphs advance by Courier's, as drawn.
    {"SubsetCourierIsNoCourier",
     "<< /Subtype /Type1 /BaseFont /ABCDEF+Courier >>",
     "Type1Font",
     65,
     600,
     "A",
     {"BaseFont=/ABCDEF+Courier", "-Widths"}},
    {"SymbolTrueType",
     "<< /Subtype /TrueType /BaseFont /Symbol /FontDescriptor << /Flags 4 /MissingWidth 7 >> >>",
     "TrueTypeFont",
     0x61,
     631,
     "alpha",
     {"Subtype=/TrueType", "-Encoding"}},
    {"AliasedStandardName",
     "<< /Subtype /Type1 /BaseFont /Arial,Bold /Encoding /WinAnsiEncoding >>",
     "Type1Font",
     65,
     722,
     "A",
     {"Encoding=/WinAnsiEncoding", "-FontDescriptor"}},
    {"HelveticaObliqueUsesHelveticaWidths",
     "<< /Subtype /Type1 /BaseFont /Helvetica-Oblique >>",
     "Type1Font",
     65,
     667,
     "A",
     {}},
    {"TrueTypeWithDifferences",
     "<< /Subtype /TrueType /BaseFont /Arial /FirstChar 65 /Widths [500 600] "
     "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /B /A] >> >>",
     "TrueTypeFont",
     66,
     600,
     "A",
     {"Widths=[500 600]"}},
    {"TrueTypeMacRoman",
     "<< /Subtype /TrueType /BaseFont /F /Encoding /MacRomanEncoding /FirstChar 32 /Widths [250] "
     "/FontDescriptor << /MissingWidth 99 >> >>",
     "TrueTypeFont",
     31,
     99,
     ".notdef",
     {}},
    // A TrueType font without widths or program advances by Helvetica's.
    {"SimpleFontIdentityName",
     "<< /Subtype /TrueType /BaseFont /F /Encoding /Identity-H >>",
     "TrueTypeFont",
     0x41,
     667,
     "A",
     {"-Encoding", "-Widths"}},
    // Serif and bold by the descriptor: Times-Bold's widths stand in.
    {"TrueTypeWithoutWidthsOrProgram",
     "<< /Subtype /TrueType /BaseFont /Georgia /Encoding /WinAnsiEncoding "
     "/FontDescriptor << /Flags 34 /FontWeight 700 >> >>",
     "TrueTypeFont",
     0x41,
     722,
     "A",
     {"-Widths"}},
    // A Type 1 font of another name without widths advances by Helvetica's.
    {"BaseEncodingOfOtherKind",
     "<< /Subtype /Type1 /BaseFont /F /Encoding << /BaseEncoding 5 /Differences [65 /x] >> >>",
     "Type1Font",
     65,
     667,
     "A",
     {}},
    {"UnknownSubtype",
     "<< /Subtype /OpenType /BaseFont /F >>",
     "UnknownFont",
     65,
     667,
     "A",
     {"Subtype=/Type1"}},
    {"Type3WithoutBaseFont",
     "<< /Subtype /Type3 /FontBBox [0 -200 1000 800] /FontMatrix [0.001 0 0 0.001 0 0] "
     "/FirstChar 65 /Widths [700] /Encoding << /Differences [65 /a] >> "
     "/CharProcs << /a 20 0 R /b /NotAStream >> >>",
     "Type3Font",
     65,
     700,
     "a",
     {"BaseFont=/", "FontBBox=[0 -200 1000 800]", "FontMatrix=[0.001 0 0 0.001 0 0]"}},
    {"Type0IdentityH",
     "<< /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [<< /Subtype "
     "/CIDFontType2 /BaseFont /Desc /W [1 [500 600] 10 12 700] >>] >>",
     "CIDType2Font",
     11,
     700,
     "",
     {"BaseFont=/Desc", "Subtype=/Type0", "Encoding=/Identity-H"}},
};

// Names the instances by the row's Name instead of its index, so rows can be inserted or moved
// without renaming the others.
INSTANTIATE_TEST_SUITE_P(Fonts, FontFixtureTest, testing::ValuesIn(kFontCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A font that cannot be made must come back as null rather than half built. The cases lack a
// required entry or hold one of the wrong form, such as the CID 1.5 in /W.
TEST_F(TFontTest, DictionariesThatMakeNoFont) {
  EXPECT_EQ(Font("<< /Subtype /TrueType >>"), nullptr);
  EXPECT_EQ(Font("<< /Type /Font >>"), nullptr);
  EXPECT_EQ(Font("<< /Subtype /Type0 /BaseFont /X >>"), nullptr);  // no descendant
  EXPECT_EQ(Font("<< /Subtype /Type0 /BaseFont /X /DescendantFonts [<< /Subtype /CIDFontType2 "
                 "/W [1.5 [100]] >>] >>"),
            nullptr);
  // Three numbers are not a matrix, and the font is refused. A matrix that is absent, or has six
  // elements with a non-number among them, is tolerated instead, as Type3MatrixAndMetrics shows.
  EXPECT_EQ(Font("<< /Subtype /Type3 /FontMatrix [1 0 0] >>"), nullptr);
}

// The factory is one shared instance, so a registration that replaced an earlier one would change
// the fonts made by tests that run later in the same process.
TEST_F(TFontTest, FactoryKeepsTheFirstRegistration) {
  TdxPDFFontFactory& factory = TdxPDFFontFactory::Instance();
  TdxPDFCustomFontClass type1 = nullptr;
  ASSERT_TRUE(factory.TryGetClass("Type1", type1));
  TdxPDFCustomFontClass type3 = nullptr;
  ASSERT_TRUE(factory.TryGetClass("Type3", type3));
  // Offers the Type3 class under a name already taken; the lookup below must still find the class
  // that was there before.
  factory.Register("Type1", type3);
  TdxPDFCustomFontClass again = nullptr;
  ASSERT_TRUE(factory.TryGetClass("Type1", again));
  EXPECT_EQ(again, type1);
  // Type0 has no entry here although Type0 fonts can be made: their class follows the descendant,
  // as in the Type0IdentityH row, where /CIDFontType2 gives a CIDType2Font.
  EXPECT_FALSE(factory.IsRegistered("Type0"));
}

// Widths that are references read through them; a width that is no number
// is the missing width, not -2147483647.
TEST_F(TFontTest, WidthsResolveReferencesAndNonNumbersAreMissing) {
  // Object 5 is the width of code 33, the second array element. From FirstChar 32 the array reads
  // 250, 500, a name and 300, so code 34 falls on the name and code 36 lies past the end; both get
  // the MissingWidth of 111.
  Add(5, "500");
  RefPtr<TdxPDFCustomFont> font = Font(
      "<< /Subtype /TrueType /BaseFont /F /FirstChar 32 /Widths [250 5 0 R /x 300] "
      "/FontDescriptor << /MissingWidth 111 >> >>");
  ASSERT_NE(font, nullptr);
  EXPECT_DOUBLE_EQ(font->GetCharacterWidth(33), 500);
  EXPECT_DOUBLE_EQ(font->GetCharacterWidth(34), 111);
  EXPECT_DOUBLE_EQ(font->GetCharacterWidth(35), 300);
  EXPECT_DOUBLE_EQ(font->GetCharacterWidth(36), 111);
  // The mean covers just the real widths: (250 + 500 + 300) / 3 = 350. Counting the 111 that
  // stands in for the name would give 290.25.
  EXPECT_EQ(font->AvgGlyphWidth(), 350);
}

// A TrueType font without /Widths advances by the glyphs of its embedded
// program (hmtx, in thousandths of an em), every code whatever FirstChar and
// LastChar say, as mutool sets it; a program that cannot be read leaves the
// standard widths of the font standing in. Neither is written back.
TEST_F(TFontTest, TrueTypeWithoutWidthsAdvancesByItsProgram) {
  // Needs the installed DejaVu Sans, since the expected advances below are those of that font;
  // without it the test is skipped and not failed.
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  if (!in) GTEST_SKIP() << "no DejaVu Sans";
  std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string length = std::to_string(program.size());
  // The program is binary and may hold zero bytes, so it is joined as a std::string and its length
  // is taken from the size read.
  Add(7,
      "<< /Length " + length + " /Length1 " + length + " >>\nstream\n" + program + "\nendstream");
  // A well-formed stream of 17 bytes whose content is no font, so reading the program fails while
  // the dictionary around it stays valid.
  Add(8, "<< /Length 17 /Length1 17 >>\nstream\nnot a font at all\nendstream");
  // Makes the same font with either program: file is the object number of FontFile2 (7 readable, 8
  // not), and entries adds keys such as FirstChar or Widths to the font dictionary.
  auto font = [&](int file, const std::string& entries) {
    return Font("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans " + entries +
                " /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor /FontName "
                "/DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 /Ascent "
                "928 /Descent -236 /CapHeight 700 /StemV 80 /FontFile2 " +
                std::to_string(file) + " 0 R >> >>");
  };
  // The second variant limits the codes to 72, which is 'H', yet lists no widths. The other
  // letters must still advance by the program, so both variants share their expected values.
  for (const std::string& entries : {std::string(), std::string("/FirstChar 72 /LastChar 72")}) {
    SCOPED_TRACE(entries);
    RefPtr<TdxPDFCustomFont> embedded = font(7, entries);
    ASSERT_NE(embedded, nullptr);
    // DejaVu Sans in 2048 units: H 1540, e 1260, l 569, o 1253, space 651.
    EXPECT_NEAR(embedded->GetCharacterWidth('H'), 1540 * 1000.0 / 2048, 0.01);
    // The file's advances are in units of 1/2048 em and the font answers in thousandths, so 1260
    // becomes 1260 * 1000 / 2048, about 615.23.
    EXPECT_NEAR(embedded->GetCharacterWidth('e'), 1260 * 1000.0 / 2048, 0.01);
    EXPECT_NEAR(embedded->GetCharacterWidth('l'), 569 * 1000.0 / 2048, 0.01);
    EXPECT_NEAR(embedded->GetCharacterWidth('o'), 1253 * 1000.0 / 2048, 0.01);
    EXPECT_NEAR(embedded->GetCharacterWidth(' '), 651 * 1000.0 / 2048, 0.01);
    // The recognition of text reads the same widths.
    std::unique_ptr<TdxPDFFontData> data = TdxPDFFontData::CreateFontData(embedded.get());
    EXPECT_NEAR(data->GetWidth('o'), 1253 * 1000.0 / 2048, 0.01);
    RefPtr<TdxPDFWriterDictionary> written = Write(embedded.get());
    ASSERT_NE(written, nullptr);
    // Widths taken from the program must not turn into a /Widths array that the source dictionary
    // did not have.
    EXPECT_FALSE(written->Contains("Widths"));
  }
  // Listed widths stay what they say, also for codes they leave out.
  RefPtr<TdxPDFCustomFont> listed = font(7, "/FirstChar 72 /LastChar 72 /Widths [700]");
  ASSERT_NE(listed, nullptr);
  EXPECT_DOUBLE_EQ(listed->GetCharacterWidth('H'), 700);
  // 'o' is code 111, outside 72..72, and the descriptor has no MissingWidth, so the width is 0.
  // Once /Widths is present the program's advance of about 611.8 is not used to fill the gap.
  EXPECT_DOUBLE_EQ(listed->GetCharacterWidth('o'), 0);
  RefPtr<TdxPDFCustomFont> unreadable = font(8, "");
  ASSERT_NE(unreadable, nullptr);
  EXPECT_DOUBLE_EQ(unreadable->GetCharacterWidth('H'), 722);  // Helvetica's
  EXPECT_FALSE(Write(unreadable.get())->Contains("Widths"));
}

// Reads the two forms of /W, a first CID with a list and a CID range with one width, and for some
// cases checks the array written back. CIDs not listed take /DW, or 1000 when it is absent.
TEST_F(TFontTest, CompositeWidths) {
  struct TCase {
    const char* W;
    const char* DW;
    std::vector<std::pair<int32_t, double>> Widths;
    // Null where the written array is not checked.
    const char* Written;
  };
  // In the first case the range 10 12 700 is written as a list of three widths, so the form may
  // change while the widths do not. With /DW 0, CID 4 below the listed 5 gets 0, but CID 6 beyond
  // it gets the descriptor's AvgWidth of 400. Where CID 3 is listed twice the first width, 100,
  // stays. A range whose width is null is skipped and reading goes on with the next entry. The end
  // 4294967296 would be 0 if cut to 32 bits, which the check of CID 65535 would catch.
  const TCase cases[] = {
      {"[1 [500 600] 10 12 700]",
       "",
       {{0, 1000}, {1, 500}, {2, 600}, {11, 700}, {20, 1000}},
       "[1 [500 600] 10 [700 700 700]]"},
      {"[5 [300]]", "/DW 0", {{4, 0}, {5, 300}, {6, 400}}, "[5 [300]]"},
      {"[3 [100] 3 [200]]", "", {{3, 100}}, nullptr},
      {"[2 4 null 5 [10]]", "", {{3, 1000}, {5, 10}}, nullptr},
      // CIDs above 65,535 stand for nothing; a range to 2^32 is cut at 65,535.
      {"[0 4294967296 5]", "", {{0, 5}, {65535, 5}}, nullptr},
      {"[65534 [1 2 3 4]]", "", {{65534, 1}, {65535, 2}}, nullptr},
      {"[4294967290 [1 2]]", "", {{0, 1000}}, "[]"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.W);
    std::string text = std::string(
                           "<< /Subtype /Type0 /BaseFont /X /DescendantFonts [<< /Subtype "
                           "/CIDFontType0 /FontDescriptor << /AvgWidth 400 >> ") +
                       c.DW + " /W " + c.W + " >>] >>";
    RefPtr<TdxPDFCustomFont> font = Font(text);
    ASSERT_NE(font, nullptr);
    // Bounds the storage to the CIDs 0..65535 whatever numbers /W holds; a range to 2^32 must not
    // be allocated in full.
    EXPECT_LE(font->Widths().size(), 65536u);
    for (const auto& [cid, width] : c.Widths)
      EXPECT_DOUBLE_EQ(font->GetCharacterWidth(cid), width) << cid;
    if (c.Written) {
      RefPtr<TdxPDFWriterDictionary> written = Write(font.get());
      auto* fonts = PDFCast<TdxPDFArray>(written->GetValue("DescendantFonts"));
      ASSERT_NE(fonts, nullptr);
      // The descendant is written as a reference inside an array, while ReferencedDictionary looks
      // a reference up by key. A throwaway dictionary with the key D bridges the two.
      auto holder = MakeRef<TdxPDFDictionary>();
      holder->Add("D", RefPtr<TdxPDFBase>(fonts->GetElement(0)));
      TdxPDFWriterDictionary* descendant = ReferencedDictionary(holder.get(), "D");
      ASSERT_NE(descendant, nullptr);
      EXPECT_EQ(Text(descendant->GetValue("W")), c.Written);
    }
  }
}

TEST_F(TFontTest, CIDToGIDMapReadAndWritten) {
  // The map holds two bytes per CID, high byte first: 00 00, 00 05, 00 07 gives glyphs 0, 5 and 7
  // for CIDs 0 to 2. The explicit length of 39 is needed because the data contains zero bytes, at
  // which a plain C string would end.
  Add(30, std::string("<< /Length 6 >>\nstream\n\x00\x00\x00\x05\x00\x07\nendstream", 39));
  RefPtr<TdxPDFCustomFont> font = Font(
      "<< /Subtype /Type0 /BaseFont /X /DescendantFonts [<< /Subtype /CIDFontType2 "
      "/CIDToGIDMap 30 0 R >>] >>");
  ASSERT_NE(font, nullptr);
  auto* type0 = dynamic_cast<TdxPDFType0Font*>(font.get());
  EXPECT_EQ(type0->CIDToGIDMap(), (std::vector<uint16_t>{0, 5, 7}));
  // The name /Identity is the other form of the map and must be written as that name, not as a
  // stream.
  RefPtr<TdxPDFCustomFont> identity = Font(
      "<< /Subtype /Type0 /BaseFont /X /DescendantFonts [<< /Subtype /CIDFontType2 "
      "/CIDToGIDMap /Identity >>] >>");
  RefPtr<TdxPDFWriterDictionary> written = Write(identity.get());
  auto holder = MakeRef<TdxPDFDictionary>();
  holder->Add("D", RefPtr<TdxPDFBase>(
                       PDFCast<TdxPDFArray>(written->GetValue("DescendantFonts"))->GetElement(0)));
  EXPECT_EQ(Text(ReferencedDictionary(holder.get(), "D")->GetValue("CIDToGIDMap")), "/Identity");
}

// Checks how a shown string is cut into codes and which value each code gets, for predefined,
// unknown and embedded CMaps, and whether the encoding writes vertically.
TEST_F(TFontTest, CompositeEncodings) {
  struct TCase {
    const char* Encoding;
    bool Vertical;
    TBytes Shown;
    std::vector<uint16_t> Values;
    std::vector<size_t> CodeLengths;
  };
  // Two CMaps with the same program, one with /WMode 1 and one without, so the writing direction
  // can come just from that entry.
  Add(40,
      "<< /Type /CMap /CMapName /Emb /WMode 1 /Length 53 >>\nstream\n"
      "1 begincidrange <8140> <817E> 633 endcidrange endcmap\nendstream");
  Add(41,
      "<< /Type /CMap /CMapName /Emb2 /Length 53 >>\nstream\n"
      "1 begincidrange <8140> <817E> 633 endcidrange endcmap\nendstream");
  // In the first case no encoding is given, the bytes pair up as 0x0041 and 0x0102, and the odd
  // last byte is dropped. The embedded range starts at 0x8140 with CID 633, so 81 41 gives 634,
  // while 20 lies outside it and is taken as a single byte of value 32. The unknown name Foo-V
  // still counts as vertical but yields one value 0 with an empty code.
  const TCase cases[] = {
      {"", false, {0x00, 0x41, 0x01, 0x02, 0x03}, {0x41, 0x102}, {2, 2}},
      {"/Encoding /Identity-V", true, {0x00, 0x41}, {0x41}, {2}},
      {"/Encoding /UniJIS-UCS2-HW-V", true, {0x30, 0x42}, {0}, {2}},
      {"/Encoding /Foo-V", true, {0x30, 0x42}, {0}, {0}},
      // UTF-16 CMaps cut strings into their code units, surrogate pairs whole.
      {"/Encoding /UniGB-UTF16-H", false, {0x30, 0x42, 0xD8, 0x3D, 0xDE, 0x00}, {0, 0}, {2, 4}},
      {"/Encoding 40 0 R", true, {0x81, 0x41, 0x20}, {634, 32}, {2, 1}},
      {"/Encoding 41 0 R", false, {0x81, 0x41}, {634}, {2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Encoding);
    RefPtr<TdxPDFCustomFont> font =
        Font(std::string("<< /Subtype /Type0 /BaseFont /X ") + c.Encoding +
             " /DescendantFonts [<< /Subtype /CIDFontType0 >>] >>");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->IsVertical(), c.Vertical);
    TdxPDFStringCommandData data = font->GetStringData(c.Shown, {});
    EXPECT_EQ(data.FStr, c.Values);
    ASSERT_EQ(data.FCharCodes.size(), c.CodeLengths.size());
    for (size_t i = 0; i < c.CodeLengths.size(); ++i)
      EXPECT_EQ(data.FCharCodes[i].size(), c.CodeLengths[i]);
    // Offsets mark the borders between characters, so there is one more of them than there are
    // values.
    EXPECT_EQ(data.FOffsets.size(), data.FStr.size() + 1);
  }
  // The values of such Unicode CMaps are 0 in the table above, so text has to come from the code
  // itself: the bytes 30 42 read as U+3042.
  RefPtr<TdxPDFCustomFont> ucs2 = Font(
      "<< /Subtype /Type0 /BaseFont /X /Encoding /UniJIS-UCS2-H /DescendantFonts [<< /Subtype "
      "/CIDFontType0 >>] >>");
  auto* type0 = dynamic_cast<TdxPDFType0Font*>(ucs2.get());
  EXPECT_EQ(type0->GetEncodingUnicode({0x30, 0x42}), u"\x3042");
  EXPECT_EQ(Text(Write(ucs2.get())->GetValue("Encoding")), "/UniJIS-UCS2-H");
}

// The CMap goes out as a stream of its own with the program text kept, not as a name. Losing WMode
// on the way would turn vertical text horizontal in the saved document.
TEST_F(TFontTest, EmbeddedCMapWrittenBackWithItsProgramAndWriteMode) {
  Add(40,
      "<< /Type /CMap /CMapName /Emb /WMode 1 /Length 53 >>\nstream\n"
      "1 begincidrange <8140> <817E> 633 endcidrange endcmap\nendstream");
  RefPtr<TdxPDFCustomFont> font = Font(
      "<< /Subtype /Type0 /BaseFont /X /Encoding 40 0 R /DescendantFonts [<< /Subtype "
      "/CIDFontType0 >>] >>");
  RefPtr<TdxPDFWriterDictionary> written = Write(font.get());
  TdxPDFWriterDictionary* cmap = ReferencedDictionary(written.get(), "Encoding");
  ASSERT_NE(cmap, nullptr);
  EXPECT_EQ(Text(cmap->GetValue("Type")), "/CMap");
  EXPECT_EQ(Text(cmap->GetValue("WMode")), "1");
  EXPECT_EQ(StreamText(cmap).substr(0, 19), "1 begincidrange <81");
}

// The written form may differ from the one read but must mean the same encoding.
TEST_F(TFontTest, SimpleEncodingsWrittenAsThePartsSay) {
  struct TCase {
    const char* Encoding;
    const char* Written;
  };
  // StandardEncoding is left out of the output. A Differences array that starts without a number
  // counts from code 0. For 65 given twice the later name B wins, the real 66.0 is taken as 66,
  // and since 66 follows 65 directly the writer needs no second number.
  const TCase cases[] = {
      {"/WinAnsiEncoding", "/WinAnsiEncoding"},
      {"/StandardEncoding", "(none)"},
      {"/MacRomanEncoding", "<</Type /Encoding /BaseEncoding /MacRomanEncoding>>"},
      {"<< /Differences [32 /space /a 65 /A /B] >>",
       "<</Type /Encoding /Differences [32 /space /a 65 /A /B]>>"},
      {"<< /BaseEncoding /WinAnsiEncoding /Differences [/x /y] >>",
       "<</Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [0 /x /y]>>"},
      {"<< /Differences [65 /A 65 /B 66.0 /C] >>", "<</Type /Encoding /Differences [65 /B /C]>>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Encoding);
    RefPtr<TdxPDFCustomFont> font =
        Font(std::string("<< /Subtype /TrueType /BaseFont /F /Encoding ") + c.Encoding + " >>");
    RefPtr<TdxPDFWriterDictionary> written = Write(font.get());
    TdxPDFBase* value = written->GetValue("Encoding");
    // The encoding may be written as a name, as a reference to a dictionary or not at all, so a
    // reference is followed first. The null check has to come before ObjectType is asked.
    std::string text = value && value->ObjectType() == otIndirectReference
                           ? Text(Referenced(written.get(), "Encoding"))
                           : Text(value);
    EXPECT_EQ(text, c.Written);
  }
}

// Covers names that carry their code in hexadecimal after u or uni, in either case, and plain
// glyph names such as A. A uni name with five digits or with letters that are no hexadecimal
// digits is refused.
TEST(UnicodeConverterTest, GlyphNamesToUnicode) {
  struct TCase {
    const char* Name;
    bool Found;
    uint16_t Code;
  };
  // The empty name: a font without a program of its own names no glyph.
  const TCase cases[] = {{"u0041", true, 0x41},     {"U20AC", true, 0x20AC},
                         {"uni20ac", true, 0x20AC}, {"uniFB01", true, 0xFB01},
                         {"UNI0041", true, 0x41},   {"uni12345", false, 0},
                         {"uniXYZW", false, 0},     {"A", true, 0x41},
                         {"uXYZW", false, 0},       {"", false, 0}};
  for (const TCase& c : cases) {
    // Starts at 1, which no case expects, so a failed lookup must be seen to set the code to 0 and
    // not leave it alone.
    uint16_t code = 1;
    EXPECT_EQ(TdxPDFUnicodeConverter::TryGetGlyphCode(c.Name, code), c.Found) << c.Name;
    EXPECT_EQ(code, c.Code) << c.Name;
  }
}

// Ascent and descent come from the glyph procedures where there are some. The boxes given to d1 in
// objects 20 and 21 reach from -20 to 680 and from -200 to 700, which together give 700 and -200.
// Object 22 uses d0 and has no box, and its height of 120 comes from the cm matrix.
TEST_F(TFontTest, Type3MatrixAndMetrics) {
  Add(20, "<< /Length 20 >>\nstream\n0 0 0 -20 700 680 d1\nendstream");
  Add(21, "<< /Length 22 >>\nstream\n0 0 10 -200 590 700 d1\nendstream");
  Add(22, "<< /Length 25 >>\nstream\n0 0 d0 100 0 0 120 0 0 cm\nendstream");
  Add(23, "2");
  struct TCase {
    const char* Matrix;
    const char* BBox;
    const char* Procs;
    double WidthFactor;
    double HeightFactor;
    double Ascent, Descent, EmSize;
  };
  // The em is the inverse of the matrix scale: 0.001 gives 1000, 0.01 gives 100 and the referenced
  // 2 gives 0.5. Without a matrix the factors are 1, and with no glyph procedures the ascent and
  // descent are read from FontBBox. The negative vertical scale stays in HeightFactor while the em
  // remains positive.
  const TCase cases[] = {
      {"[0.001 0 0 0.001 0 0]", "[0 0 0 0]", "/a 20 0 R /b 21 0 R", 0.001, 0.001, 700, -200, 1000},
      {"[0.01 0 0 -0.01 0 0]", "[0 0 0 0]", "/a 22 0 R", 0.01, -0.01, 120, 0, 100},
      {"", "[0 -200 1000 800]", "", 1, 1, 800, -200, 1},
      // The translation moves glyphs, not advances.
      {"[0.001 0 0 0.001 5 0]", "[0 0 0 0]", "", 0.001, 0.001, 0, 0, 1000},
      // A rotated matrix advances nothing horizontally and still has an em.
      {"[0 0.001 -0.001 0 0 0]", "[0 0 0 0]", "", 0, 0, 0, 0, 1000},
      // A reference resolves; a non-number element gives the usual matrix.
      {"[23 0 R 0 0 2 0 0]", "[0 0 0 0]", "", 2, 2, 0, 0, 0.5},
      {"[/x 0 0 2 0 0]", "[0 0 0 0]", "", 0.001, 0.001, 0, 0, 1000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Matrix);
    // An empty text leaves the key out altogether, which is a different case from an empty or
    // damaged array.
    std::string matrix = *c.Matrix ? std::string("/FontMatrix ") + c.Matrix : std::string();
    RefPtr<TdxPDFCustomFont> font =
        Font(std::string("<< /Subtype /Type3 ") + matrix + " /FontBBox " + c.BBox +
             " /CharProcs << " + c.Procs + " >> >>");
    ASSERT_NE(font, nullptr);
    EXPECT_NEAR(font->WidthFactor(), c.WidthFactor, 1e-6);
    EXPECT_NEAR(font->HeightFactor(), c.HeightFactor, 1e-6);
    TdxPDFFontMetricsMetadata metrics = font->Metrics();
    EXPECT_NEAR(metrics.FAscent, c.Ascent, 1e-3);
    EXPECT_NEAR(metrics.FDescent, c.Descent, 1e-3);
    EXPECT_NEAR(metrics.FEmSize, c.EmSize, 1e-2);
    // Guards against a division by zero reaching the line spacing, as the rotated matrix has
    // factors of 0.
    EXPECT_TRUE(std::isfinite(metrics.FLineSpacing));
  }
  // The entry /n is a name and not a stream, so it counts as no glyph and must not keep the font
  // or the glyph /a from being read.
  RefPtr<TdxPDFCustomFont> font =
      Font("<< /Subtype /Type3 /CharProcs << /a 20 0 R /n /Name >> /Resources << >> >>");
  auto* type3 = dynamic_cast<TdxPDFType3Font*>(font.get());
  ASSERT_NE(type3, nullptr);
  ASSERT_NE(type3->GetCharProc("a"), nullptr);
  EXPECT_EQ(type3->GetCharProc("n"), nullptr);
  RefPtr<TdxPDFWriterDictionary> written = Write(font.get());
  auto* procs = PDFCast<TdxPDFDictionary>(written->GetValue("CharProcs"));
  ASSERT_NE(procs, nullptr);
  TdxPDFWriterDictionary* glyph = ReferencedDictionary(procs, "a");
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(StreamText(glyph), "0 0 0 -20 700 680 d1");
}

// The ToUnicode mapping and the metrics are built once, whoever asks first.
TEST_F(TFontTest, LazyPartsAreBuiltOnceAcrossThreads) {
  Add(50, "<< /Length 35 >>\nstream\n1 beginbfchar <01> <0041> endbfchar\nendstream");
  // A race may show up just now and then, so the test repeats with a new font each round; a font
  // already asked would have its parts built.
  for (int round = 0; round < 20; ++round) {
    RefPtr<TdxPDFCustomFont> font = Font(
        "<< /Subtype /TrueType /BaseFont /F /ToUnicode 50 0 R /FontDescriptor << /Ascent 700 "
        "/Descent -300 >> >>");
    ASSERT_NE(font, nullptr);
    // Sized before the threads start, so each thread writes to its own element and no vector grows
    // meanwhile. The results are read after the joins.
    std::vector<std::shared_ptr<const TdxPDFCharacterMapping>> mappings(6);
    std::vector<double> ascents(6);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mappings.size(); ++t)
      threads.emplace_back([&, t] {
        mappings[t] = font->CMap();
        ascents[t] = font->Metrics().FAscent;
      });
    for (auto& thread : threads) thread.join();
    for (size_t t = 0; t < mappings.size(); ++t) {
      ASSERT_NE(mappings[t], nullptr);
      // Compares pointers, not contents: two equal mappings built by two threads would fail here.
      EXPECT_EQ(mappings[t], mappings[0]);
      EXPECT_EQ(ascents[t], 700);
    }
    EXPECT_EQ(mappings[0]->MapCode({0x01}), u"A");
  }
}

// A ToUnicode stream keeps its text when written. A name in its place, such as /Identity-H, gives
// no mapping and is not written back.
TEST_F(TFontTest, ToUnicodeWrittenBackAndNamesIgnored) {
  Add(50, "<< /Length 35 >>\nstream\n1 beginbfchar <01> <0041> endbfchar\nendstream");
  RefPtr<TdxPDFCustomFont> font = Font("<< /Subtype /TrueType /BaseFont /F /ToUnicode 50 0 R >>");
  TdxPDFWriterDictionary* stream = ReferencedDictionary(Write(font.get()).get(), "ToUnicode");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(StreamText(stream), "1 beginbfchar <01> <0041> endbfchar");
  RefPtr<TdxPDFCustomFont> named =
      Font("<< /Subtype /TrueType /BaseFont /F /ToUnicode /Identity-H >>");
  EXPECT_EQ(named->CMap(), nullptr);
  EXPECT_FALSE(Write(named.get())->Contains("ToUnicode"));
}

}  // namespace

namespace {

// The text of shown codes as text extraction reads it.
// Type 1 encryption (eexec with 55665, charstrings with 4330), after four lead bytes.
std::string Type1Encrypt(const std::string& plain, uint16_t r) {
  // The cipher feeds itself: each output byte is the plain byte XORed with the high byte of r, and
  // then goes into the next r, cut to 16 bits. Starting from 4330 (0x10EA) the first zero byte
  // becomes 0x10, and r becomes (16 + 4330) * 52845 + 22719 modulo 65536 = 48945, so the second
  // becomes 0xBF. The unsigned constants make the multiplication wrap in a defined way.
  std::string out;
  for (unsigned char p : std::string(4, '\0') + plain) {
    auto c = static_cast<unsigned char>(p ^ (r >> 8));
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    out += static_cast<char>(c);
  }
  return out;
}

// A Type 1 program whose glyphs are blank, placed by its own Encoding at the
// codes given, as an indirect stream with the three lengths.
std::string Type1ProgramStream(const std::vector<std::pair<int, std::string>>& encoding) {
  // The clear part has to end right after "eexec" and its line break, since its size becomes
  // Length1 and the encrypted bytes follow at once. All 256 codes are set to .notdef first, so
  // codes not passed in have no glyph.
  std::string clear =
      "%!PS-AdobeFont-1.0: Test 001\n11 dict begin\n/FontName /Test def\n/FontType 1 def\n"
      "/PaintType 0 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
      "/FontBBox {0 0 500 700} readonly def\n/Encoding 256 array\n"
      "0 1 255 {1 index exch /.notdef put} for\n";
  for (const auto& [code, name] : encoding)
    clear += "dup " + std::to_string(code) + " /" + name + " put\n";
  clear += "readonly def\ncurrentdict end\ncurrentfile eexec\n";
  // 0 500 hsbw endchar
  const std::string glyph = Type1Encrypt("\x8B\xF8\x88\x0D\x0E", 4330);
  // CharStrings has room for one glyph more than the encoding, for .notdef. The number before RD
  // counts the encrypted bytes, the four lead bytes included: 4 + 5 = 9. Exactly one space may
  // stand between RD and the data.
  std::string priv =
      "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
      "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
      "/MinFeature{16 16}def\n/password 5839 def\n/BlueValues [] def\n2 index /CharStrings " +
      std::to_string(encoding.size() + 1) + " dict dup begin\n";
  priv += "/.notdef " + std::to_string(glyph.size()) + " RD " + glyph + " ND\n";
  for (const auto& entry : encoding)
    priv += "/" + entry.second + " " + std::to_string(glyph.size()) + " RD " + glyph + " ND\n";
  priv +=
      "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\n"
      "mark currentfile closefile\n";
  // The glyphs were already encrypted on their own with 4330, so they are wrapped twice here, and
  // a reader has to undo the eexec layer first.
  std::string cipher = Type1Encrypt(priv, 55665);
  std::string trailer;
  // Eight lines of 64 zeros are the 512 that conventionally end a Type 1 program. With line breaks
  // and cleartomark the trailer is 8 * 65 + 12 = 532 bytes, which is Length3.
  for (int i = 0; i < 8; ++i) trailer += std::string(64, '0') + "\n";
  trailer += "cleartomark\n";
  std::string data = clear + cipher + trailer;
  return "<< /Length " + std::to_string(data.size()) + " /Length1 " + std::to_string(clear.size()) +
         " /Length2 " + std::to_string(cipher.size()) + " /Length3 " +
         std::to_string(trailer.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Follows shown bytes through GetStringData and GetText to the extracted text, and so fixes which
// source wins: ToUnicode, the font's encoding or the embedded program's encoding.
TEST_F(TFontTest, TextOfShownCodes) {
  Add(50, "<< /Length 35 >>\nstream\n1 beginbfchar <01> <0041> endbfchar\nendstream");
  Add(51, "<< /Length 39 >>\nstream\n1 beginbfchar <0005> <D835DC00> endbfchar\nendstream");
  // TeX's places: the fi ligature at 12, the period at 58 (a colon in StandardEncoding).
  Add(52, Type1ProgramStream({{12, "fi"}, {58, "period"}, {66, "Zcaron"}}));
  Add(53, "<< /Type /FontDescriptor /FontName /Test /Flags 4 /FontFile 52 0 R >>");
  struct TCase {
    const char* Dictionary;
    TBytes Shown;
    std::vector<std::u16string> Texts;
  };
  // The three Test fonts share one program. Without /Encoding, code 58 reads as the program's
  // period, and 65, which the program leaves out, as A. Differences that name just code 12
  // override that code and leave 58 to the program. WinAnsiEncoding covers the codes itself, so 58
  // is a colon and 66 is B in spite of the program's Zcaron.
  const TCase cases[] = {
      {"<< /Subtype /Type1 /BaseFont /Helvetica >>", {0x41, 0x27}, {u"A", u"\x2019"}},
      {"<< /Subtype /Type1 /BaseFont /Symbol >>", {0x61}, {u"\x03B1"}},
      {"<< /Subtype /TrueType /BaseFont /F /Encoding << /BaseEncoding /WinAnsiEncoding "
       "/Differences [65 /uni20AC] >> >>",
       {0x41, 0x80},
       {u"\x20AC", u"\x20AC"}},
      // ToUnicode first, the encoding for codes it does not map.
      {"<< /Subtype /TrueType /BaseFont /F /ToUnicode 50 0 R >>", {0x01, 0x42}, {u"A", u"B"}},
      {"<< /Subtype /Type3 /Encoding << /Differences [1 /a] >> >>", {0x01}, {u"a"}},
      {"<< /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /ToUnicode 51 0 R "
       "/DescendantFonts [<< /Subtype /CIDFontType2 >>] >>",
       // Codes the map leaves read as UTF-16, but for control characters.
       {0x00, 0x05, 0x4E, 0x2D, 0x00, 0x06, 0x00, 0x41},
       {u"\xD835\xDC00", u"\x4E2D", u"", u"A"}},
      {"<< /Subtype /Type0 /BaseFont /X /Encoding /UniGB-UTF16-H /DescendantFonts [<< /Subtype "
       "/CIDFontType0 >>] >>",
       {0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00},
       {u"A", u"\xD83D\xDE00"}},
      // An embedded program's own encoding where the font draws by it; the
      // font's encoding for codes the program leaves out.
      {"<< /Subtype /Type1 /BaseFont /Test /FontDescriptor 53 0 R >>",
       {12, 58, 66, 65},
       {u"\xFB01", u".", u"\x017D", u"A"}},
      {"<< /Subtype /Type1 /BaseFont /Test /FontDescriptor 53 0 R /Encoding << /Differences "
       "[12 /A] >> >>",
       {12, 58},
       {u"A", u"."}},
      {"<< /Subtype /Type1 /BaseFont /Test /FontDescriptor 53 0 R /Encoding /WinAnsiEncoding >>",
       {58, 66},
       {u":", u"B"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dictionary);
    RefPtr<TdxPDFCustomFont> font = Font(c.Dictionary);
    ASSERT_NE(font, nullptr);
    std::unique_ptr<TdxPDFFontData> data = TdxPDFFontData::CreateFontData(font.get());
    TdxPDFStringCommandData codes = font->GetStringData(c.Shown, {});
    // Asserted before the loop because the loop indexes the codes by the number of expected texts;
    // a string cut into fewer codes would otherwise be read past its end.
    ASSERT_EQ(codes.FCharCodes.size(), c.Texts.size());
    for (size_t i = 0; i < c.Texts.size(); ++i)
      EXPECT_EQ(data->GetText(codes.FCharCodes[i], codes.FStr[i]), c.Texts[i]) << i;
  }
}

}  // namespace
