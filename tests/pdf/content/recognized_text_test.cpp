/*
 * Builds tiny PDF files in memory, loads them, and compares the text recognised on their pages,
 * and the searches over it, with expected strings. A fixture turns content streams into a loaded
 * document with a fixed set of fonts, so a test states little more than its drawing operators.
 * From there the recognised content gives lines, lines give words and words give parts with their
 * glyphs, and the tests look at each of these levels. Expected positions come from the standard
 * advance widths of Helvetica and Courier at size 10, so a changed font or size shifts the gaps
 * the word rules depend on. Later tests cover page locking, which pages keep their recognised
 * content, and document search, where one search object carries its place from call to call.
 */
#include "pdf/content/recognized_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "pdf/content/document_text_search.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/font_base.h"
#include "platform/text_encoding.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// A document whose pages draw the contents with Helvetica as /F1 (and /F2
// with a ToUnicode map from A and B to the Hebrew alef and bet, C to the fi
// ligature, D to a control character and E to a form feed; /F3 a Type 3
// font naming A to C by their codes, a65 to a67, as TeX's bitmap fonts do;
// /F4 a Type 3 font of the dingbats a1 to a3 at A to C; /F5 Courier).
class TTextDocument {
 public:
  // Objects 1 to 9 are the catalog, the page tree and the font parts, and 30 is Courier. Page i
  // takes number 10 + 2i and its content stream the number after it, so the third page is object
  // 14 with contents in 15. An eleventh page would come to number 30 and meet the Courier font, so
  // contents may hold ten strings at most.
  explicit TTextDocument(const std::vector<std::string>& contents,
                         const std::string& pageEntries = "") {
    TPdfFileBuilder builder("1.4");
    std::string kids;
    int first = 10;
    // Two contents give "10 0 R 12 0 R ", the same numbers the loop further down gives to the page
    // objects; the two places must change together.
    for (size_t i = 0; i < contents.size(); ++i) kids += std::to_string(first + 2 * i) + " 0 R ";
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The media box stands on the page tree node and the pages inherit it, so pageEntries need to
    // name only what differs, such as a crop box.
    builder.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                             std::to_string(contents.size()) + " /MediaBox [0 0 200 200] >>");
    builder.AddObject(
        3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    // Has no encoding entry. Codes the map leaves out, such as x, y and z in the control character
    // case, still read as plain letters.
    builder.AddObject(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 5 0 R >>");
    // Maps single-byte codes, hence the code space <00> to <FF>. The count before beginbfchar must
    // equal the number of pairs, here five.
    builder.AddStream(5, "",
                      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                      "1 begincodespacerange <00> <FF> endcodespacerange\n"
                      "5 beginbfchar <41> <05D0> <42> <05D1> <43> <FB01> <44> <0003> <45> <000C>\n"
                      "endbfchar\n"
                      "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    // Ends inside the open Differences array, so whoever appends the glyph names must also close
    // the array, the encoding and the font, as "] >> >>" does below. The array starts at 65, which
    // puts the three names at the codes of A, B and C.
    const std::string type3 =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 "
        "0] /CharProcs 8 0 R /FirstChar 65 /LastChar 67 /Widths [600 600 600] /Resources << >> "
        "/Encoding << /Differences [65 ";
    builder.AddObject(6, type3 + "/a65 /a66 /a67] >> >>");
    builder.AddObject(7, type3 + "/a1 /a2 /a3] >> >>");
    // Every name leads to the same drawing, so the text of the two Type 3 fonts can't come from
    // the look of a glyph, just from its name or code.
    builder.AddObject(8, "<< /a65 9 0 R /a66 9 0 R /a67 9 0 R /a1 9 0 R /a2 9 0 R /a3 9 0 R >>");
    // The glyph advances 600 and paints a square of 500; with the font matrix of 0.001 and size 10
    // that is 6 units of advance and a 5 unit box.
    builder.AddStream(9, "", "600 0 0 0 500 500 d1 0 0 500 500 re f");
    builder.AddObject(
        30, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
    for (size_t i = 0; i < contents.size(); ++i) {
      int number = first + 2 * static_cast<int>(i);
      // All pages share the same font resources. The extra entries go last in the page dictionary,
      // so a test can add keys but should not repeat one already written here.
      builder.AddObject(number,
                        "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(number + 1) +
                            " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 6 0 R /F4 7 0 R "
                            "/F5 30 0 R >> >> " +
                            pageEntries + " >>");
      builder.AddStream(number + 1, "", contents[i]);
    }
    builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    Document.LoadFromBytes(builder.Bytes());
  }
  TdxPDFPage* Page(int index = 0) { return Document.Catalog()->Pages()->GetPage(index); }
  RefPtr<TdxPDFRecognizedContent> Content(int index = 0) {
    // Goes through Create, not through ForPage, whose result the page keeps; tests of that keeping
    // call ForPage themselves.
    return TdxPDFRecognizedContent::Create(Page(index), {rmText, rmImages});
  }
  std::string Text(int index = 0) { return TextEncoding::Utf16ToUtf8(Content(index)->Text()); }
  // Public so that the search tests can pass it on; it has to outlive the pages taken from it.
  TdxPDFDocument Document;
};

// At size 10 a Helvetica advance of 556 thousandths is 5.56 units. The offsets in the tests are
// sums of such widths, so the font size here can't change without them.
std::string RecognizedTextShow(const std::string& body) {
  return "BT /F1 10 Tf " + body + " ET";
}

// Runs a table of one-page documents through recognition and compares the whole page text. A line
// ends with a space and a line break, even the last one; in the right-to-left case the space comes
// first instead. A page without text gives an empty string, not an empty line.
TEST(PageTextRecognition, WordsAndLinesOfSmallPages) {
  struct TCase {
    const char* Name;
    // The complete content stream, text operators included, since some cases need a font other
    // than Helvetica or no text at all.
    std::string Content;
    std::string PageEntries;
    std::string Text;
  };
  // "Hello" is 7.22 + 5.56 + 2.22 + 2.22 + 5.56 = 22.78 wide, so a move of 26 leaves a gap of 3.22
  // and starts a word, while "Hel" is 15 wide and a move of 15.01 continues it. In "they are" the
  // y advances 5 and the a 5.56 with 2.5 of character spacing between them; the move of 13.06 is
  // their sum, so "re" touches the a and the one gap left is after the y. "TI" moves on by 14.89,
  // both spacings of 3 included, so its tracking runs on evenly into "TLE" and no word ends.
  const TCase cases[] = {
      {"one string", RecognizedTextShow("10 100 Td (Hello World) Tj"), "", "Hello World \r\n"},
      {"two strings a space apart", RecognizedTextShow("10 100 Td (Hello) Tj 26 0 Td (World) Tj"),
       "", "Hello World \r\n"},
      {"adjacent strings", RecognizedTextShow("10 100 Td (Hel) Tj 15.01 0 Td (lo) Tj"), "",
       "Hello \r\n"},
      {"two lines", RecognizedTextShow("10 100 Td (Hello) Tj 0 -20 Td (World) Tj"), "",
       "Hello \r\nWorld \r\n"},
      {"superscript", RecognizedTextShow("10 100 Td (mc) Tj /F1 6 Tf 13.4 4 Td (2) Tj"), "",
       "mc2 \r\n"},
      {"fake bold", RecognizedTextShow("10 100 Td (Bold text) Tj 0 0 Td (Bold text) Tj"), "",
       "Bold text \r\n"},
      // Drawn again half a point on (within a point of the first words' boxes),
      // and a word met again further along its line, which stays.
      {"fake bold half a point over",
       RecognizedTextShow("10 100 Td (Bold text) Tj 0.5 0 Td (Bold text) Tj"), "",
       "Bold text \r\n"},
      {"a word met again", RecognizedTextShow("10 100 Td (the cat the) Tj"), "",
       "the cat the \r\n"},
      {"invisible text", RecognizedTextShow("3 Tr 10 100 Td (Hidden) Tj"), "", "Hidden \r\n"},
      {"rotated text", RecognizedTextShow("0 1 -1 0 100 20 Tm (Up text) Tj"), "", "Up text \r\n"},
      {"crop box", RecognizedTextShow("10 100 Td (In) Tj 140 0 Td (Out) Tj"),
       "/CropBox [0 0 100 200]", "In \r\n"},
      {"right to left", "BT /F2 10 Tf 10 100 Td (BA) Tj ET", "", " \u05D0\u05D1\r\n"},
      {"ligature", "BT /F2 10 Tf 10 100 Td (C) Tj ET", "", "fi \r\n"},
      // A form feed would end the page in the tool's output.
      {"control characters", "BT /F2 10 Tf 10 100 Td (xDyEz) Tj ET", "", "x\uFFFDy z \r\n"},
      {"hostile matrix",
       RecognizedTextShow("1e38 0 0 1e38 1e38 0 Tm (abc) Tj 1 0 0 1 10 100 Tm (ok) Tj"), "",
       "ok \r\n"},
      {"no text", "0 0 10 10 re f", "", ""},
      {"Type 3 names that number the codes", "BT /F3 10 Tf 10 100 Td (ABC) Tj ET", "", "ABC \r\n"},
      {"Type 3 dingbat names", "BT /F4 10 Tf 10 100 Td (AC) Tj ET", "", "\u2701\u2704 \r\n"},
      // About 0.16 em between words, no space glyph; kerning inside words.
      {"words set apart by TJ offsets",
       "BT /F5 10 Tf 10 100 Td [(Two)-160(years)-160(after)-160(a)-160(hip)] TJ ET", "",
       "Two years after a hip \r\n"},
      {"kerned words and TJ word gaps",
       RecognizedTextShow(
           "10 100 Td [(T)-30(w)-20(o)-160(y)-45(e)-20(ars)-160(W)-60(a)-80(v)-50(e)] TJ"),
       "", "Two years Wave \r\n"},
      {"letters kerned apart", RecognizedTextShow("10 100 Td [(W)-90(A)-100(V)-90(E)-100(S)] TJ"),
       "", "WAVES \r\n"},
      // A comb field's cells: 0.3 em between the letters, as pdftotext reads them.
      {"letters alone on their line at even gaps",
       "BT /F5 10 Tf 10 100 Td [(8)-300(8)-300(8)-300(8)] TJ ET", "", "8888 \r\n"},
      {"letters at even gaps shown one by one",
       "BT /F5 10 Tf 10 100 Td (A) Tj 9 0 Td (B) Tj 9 0 Td (C) Tj ET", "", "ABC \r\n"},
      {"letters at even gaps with space characters", "BT /F5 10 Tf 10 100 Td (8 8 8) Tj ET", "",
       "8 8 8 \r\n"},
      {"letters at uneven gaps", "BT /F5 10 Tf 10 100 Td [(8)-300(8)-300(8)-600(8)] TJ ET", "",
       "888 8 \r\n"},
      {"letters half an em apart", "BT /F5 10 Tf 10 100 Td [(8)-500(8)-500(8)] TJ ET", "",
       "8 8 8 \r\n"},
      {"a word among the letters", "BT /F5 10 Tf 10 100 Td [(8)-300(88)-300(8)] TJ ET", "",
       "8 88 8 \r\n"},
      // ps2pdf sets a word gap between two glyphs as the string's character
      // spacing ("the" "y[2.5]a" "re"); letters spaced evenly stay a word.
      {"a word gap made by two glyphs' character spacing",
       RecognizedTextShow("10 100 Td (the) Tj 13.9 0 Td 2.5 Tc (ya) Tj 0 Tc 13.06 0 Td (re) Tj"),
       "", "they are \r\n"},
      {"one glyph's character spacing before the next string",
       RecognizedTextShow("10 100 Td 2.5 Tc (A) Tj 0 Tc (list) Tj"), "", "A list \r\n"},
      {"word gaps of character spacing between glyphs its offsets close up",
       RecognizedTextShow("10 100 Td (eve) Tj 16.12 0 Td 2.5 Tc [(ni)250(fi)250(ti)250(s)] TJ"), "",
       "even if it is \r\n"},
      // The justified word gap before "a" equals the spacing "av" is set with.
      {"a word gap of character spacing after a justified word gap",
       RecognizedTextShow(
           "10 100 Td 2.755 Tw (Once) Tj 27.55 0 Td 2.755 Tc (av) Tj 0 Tc 13.32 0 Td "
           "(ariable) Tj"),
       "", "Once a variable \r\n"},
      // One-letter words between two such gaps, the string's other gap
      // closed by an offset or its first letter ending a word of the text
      // before it.
      {"a one-letter word between word gaps of character spacing",
       RecognizedTextShow(
           "10 100 Td (invoke) Tj 28.9 0 Td 2.5 Tc [(da)250(sal)] TJ 0 Tc 31.4 0 Td (ogin) Tj"),
       "", "invoked as a login \r\n"},
      {"a one-letter word in a string that ends a word",
       RecognizedTextShow(
           "10 100 Td (with inde) Tj 39.46 0 Td 2.834 Tc (x0c) Tj 0 Tc 21.228 0 Td (ontains) Tj"),
       "", "with index 0 contains \r\n"},
      {"letters spaced evenly by character spacing",
       RecognizedTextShow("10 100 Td 3 Tc (TITLE) Tj"), "", "TITLE \r\n"},
      {"letters spaced evenly by character spacing and kerned",
       RecognizedTextShow("10 100 Td 3 Tc [(T)30(ITLE)] TJ"), "", "TITLE \r\n"},
      {"tracked letters over two strings",
       RecognizedTextShow("10 100 Td 3 Tc (TI) Tj 14.89 0 Td (TLE) Tj"), "", "TITLE \r\n"},
      // A browser's reference mark, a size step smaller and raised.
      {"a superscript at four fifths of the size",
       RecognizedTextShow("10 100 Td (Firefox) Tj 30.56 4 Td /F1 8 Tf ([4]) Tj 8.896 -4 Td /F1 10 "
                          "Tf ( and is) Tj"),
       "", "Firefox[4] and is \r\n"},
      {"letters drawn right to left",
       "BT /F5 10 Tf 37 100 Td (C) Tj -9 0 Td (B) Tj -9 0 Td (A) Tj ET", "", "A B C \r\n"},
  };
  for (const TCase& c : cases) {
    // Many cases differ by a single offset; the name in the failure message tells which one broke.
    SCOPED_TRACE(c.Name);
    // A fresh document for each case, so neither fonts nor recognised content carry over from the
    // case before.
    TTextDocument document({c.Content}, c.PageEntries);
    EXPECT_EQ(document.Text(), c.Text);
  }
}

// A font with a descriptor but no program reads its text from its encoding:
// the substitute it would be drawn with is not looked up for text.
TEST(PageTextRecognition, TextOfAFontWithoutProgramLooksNoSubstituteUp) {
  // Built by hand because the fixture's fonts have no descriptor, which is the very thing this
  // test needs.
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
  builder.AddObject(3,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FontDescriptor 6 0 R "
                    "/Encoding << /Differences [65 /Adieresis] >> >>");
  builder.AddObject(4,
                    "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 3 0 "
                    "R >> >> >>");
  builder.AddStream(5, "", "BT /F1 10 Tf 10 100 Td (ABC) Tj ET");
  // Describes the font but names no font file entry, so a glyph program could come from a
  // substitute alone.
  builder.AddObject(6,
                    "<< /Type /FontDescriptor /FontName /Times-Roman /Flags 34 /FontBBox [0 0 "
                    "1000 1000] /ItalicAngle 0 /Ascent 700 /Descent -200 /StemV 80 >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TdxPDFDocument document;
  document.LoadFromBytes(builder.Bytes());
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  // Recognition has to run before the facade is asked for below, as the rest of the test looks at
  // what it left behind in the font.
  EXPECT_EQ(TextEncoding::Utf16ToUtf8(TdxPDFRecognizedContent::Create(page, {rmText})->Text()),
            "\u00C4BC \r\n");
  // Object 3 is the font dictionary that the page names as /F1.
  RefPtr<TdxPDFCustomFont> font = TdxPDFRepositoryObjects::CreateFont(
      document.Repository(), document.Repository()->GetDictionary(3));
  ASSERT_NE(font, nullptr);
  bool made = false;
  // The callback stands in for the making of a facade. Had recognition already given the font one,
  // there would be no need to call it and made would stay false. A null facade is enough, because
  // nothing is drawn with it.
  font->GetFacade([&] {
    made = true;
    return std::shared_ptr<const TdxPDFFontFacade>();
  });
  EXPECT_TRUE(made);
}

// Each glyph's box goes through the font matrix, the text matrix, the pen's
// move and the page matrix: with text matrix 1 0.5 0.25 1 10 40 under 1 0 0 2
// 0 0 cm the product is 1 1 0.25 2 10 80, a Courier glyph 6 units wide moves
// the pen by (6, 6) and is 6 x sqrt(2) wide, and its height is that of an
// upright glyph times the length of (0.25, 2).
TEST(PageTextRecognition, GlyphBoxesFollowTheTextAndPageMatrices) {
  // The second page shows the same two glyphs without any matrix and serves as the measure for the
  // heights of the first.
  TTextDocument document({"1 0 0 2 0 0 cm BT /F5 10 Tf 1 0.5 0.25 1 10 40 Tm (AB) Tj ET",
                          "BT /F5 10 Tf 10 40 Td (AB) Tj ET"});
  // Copies the glyphs into a vector of its own, because the content they are read from is let go
  // when the lambda returns. It uses EXPECT and not ASSERT, since a fatal assertion can't stand in
  // a function that returns a value; the sizes are asserted after the call.
  auto characters = [&](int page) {
    RefPtr<TdxPDFRecognizedContent> content = document.Content(page);
    EXPECT_EQ(content->TextLines.Lines.size(), 1u);
    EXPECT_EQ(content->TextLines.Lines[0]->Parts().size(), 1u);
    auto glyphs = content->TextLines.Lines[0]->Parts()[0]->Characters();
    return TdxPDFTextCharacters(glyphs.begin(), glyphs.end());
  };
  TdxPDFTextCharacters turned = characters(0), upright = characters(1);
  ASSERT_EQ(turned.size(), 2u);
  ASSERT_EQ(upright.size(), 2u);
  // The start of the text matrix, (10, 40), becomes (10, 80) as the page matrix doubles y; the
  // second glyph lies one pen move of (6, 6) further on.
  const float origins[2][2] = {{10, 80}, {16, 86}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(turned[i].BaseLineLocation.X, origins[i][0]);
    EXPECT_FLOAT_EQ(turned[i].BaseLineLocation.Y, origins[i][1]);
    // 6 x sqrt(2) is about 8.49. The baseline direction (1, 1) makes an angle of 45 degrees, which
    // the bounds hold in radians, about 0.785.
    EXPECT_NEAR(turned[i].Bounds.Width, 6 * std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(turned[i].Bounds.Angle, std::atan(1.0), 1e-6);
    // A ratio of about 2.016, so the expectation holds no figure for the font's ascent or descent,
    // which would tie the test to its metrics.
    EXPECT_NEAR(turned[i].Bounds.Height / upright[i].Bounds.Height, std::hypot(0.25, 2), 1e-4);
    EXPECT_FLOAT_EQ(upright[i].Bounds.Width, 6);
    EXPECT_EQ(upright[i].Bounds.Angle, 0);
  }
  // Without a matrix the pen just moves 6 to the right: 10 + 6 = 16 on the same baseline.
  EXPECT_FLOAT_EQ(upright[1].BaseLineLocation.X, 16);
  EXPECT_FLOAT_EQ(upright[1].BaseLineLocation.Y, 40);
}

// The glyphs of a page's parts lie in one store the parts share: a word a
// search holds keeps them after the page's content goes.
TEST(PageTextRecognition, WordsKeepTheirGlyphsAfterThePageContentGoes) {
  TTextDocument document({RecognizedTextShow("10 100 Td (Hello World) Tj")});
  // The content is a temporary whose reference ends with this statement, so all checks below read
  // words that have outlived it.
  TdxPDFTextWordList words = document.Content()->TextLines.GetWordList();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1]->Text(), u"World");
  ASSERT_EQ(words[1]->Parts().size(), 1u);
  auto glyphs = words[1]->Parts()[0]->Characters();
  // Asserted before the elements are read, since index 4 needs all five letters of "World".
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_EQ(glyphs[0].Text, u"W");
  EXPECT_EQ(glyphs[4].Text, u"d");
  EXPECT_GT(glyphs[4].Bounds.Left, glyphs[0].Bounds.Left);
  // The first word has to find its own glyphs in the shared store, not those of the word after it.
  EXPECT_EQ(words[0]->Parts()[0]->Characters()[0].Text, u"H");
}

// The page text keeps the hyphen and the line break as drawn, and the hyphenated line gets no
// space at its end, while the word list holds the joined word without the hyphen. The two views
// differ on purpose, so offsets in one can't be used in the other without the wrap offset.
TEST(PageTextRecognition, HyphenWrapJoinsWordAcrossLines) {
  TTextDocument two({RecognizedTextShow("10 100 Td (The exam-) Tj 0 -12 Td (ple is) Tj")});
  RefPtr<TdxPDFRecognizedContent> content = two.Content();
  EXPECT_EQ(TextEncoding::Utf16ToUtf8(content->Text()), "The exam-\r\nple is \r\n");
  TdxPDFTextWordList words = content->TextLines.GetWordList();
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[1]->Text(), u"example");
  ASSERT_EQ(words[1]->Parts().size(), 2u);
  // The second part begins after "exam-", five characters with the hyphen counted, although the
  // joined text "example" has its p at offset 4.
  EXPECT_EQ(words[1]->Parts()[1]->WrapOffset(), 5);
  // Word indexes count from 1: The is 1, example 2 and is 3. The word over two lines uses up one
  // index, not two.
  EXPECT_EQ(words[2]->Index(), 3);

  // A word over three lines, whose middle line is nothing but a piece of it.
  TTextDocument three(
      {RecognizedTextShow("10 100 Td (A super-) Tj 0 -12 Td (cali-) Tj 0 -12 Td (fragile) Tj")});
  content = three.Content();
  ASSERT_EQ(content->TextLines.Lines.size(), 3u);
  // The piece belongs to the word that starts on the line above, so this line has no word of its
  // own. Code that walks the lines must not expect a first word on each.
  EXPECT_TRUE(content->TextLines.Lines[1]->Words().empty());
  words = content->TextLines.GetWordList();
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1]->Text(), u"supercalifragile");
  // The offsets add up over the parts, hyphens included: "super-" is 6 and "cali-" 5, so the third
  // part begins at 11.
  EXPECT_EQ(words[1]->Parts()[2]->WrapOffset(), 11);
}

TEST(TextPositions, HitTestsAndRangeText) {
  // "Hello" from x 10 to 32.78, "World" from 70; baseline 100, size 10.
  TTextDocument document(
      {RecognizedTextShow("10 100 Td (Hello) Tj 60 0 Td (World) Tj -60 -20 Td (Next line) Tj")});
  // Held to the end of the test, because line and found refer to lines it owns.
  RefPtr<TdxPDFRecognizedContent> content = document.Content();
  const TdxPDFTextLine& line = *content->TextLines.Lines[0];
  struct TCase {
    TdxPointF Point;
    int Word, Offset;
  };
  // A point takes the nearest letter boundary of the nearest word. The H runs from 10 to 17.22, so
  // x 15 is past its middle and gives offset 1. In the gap from 32.78 to 70, x 39 still belongs to
  // the end of "Hello" and 69 to the start of "World". Points beyond either end of the line take
  // its first or last position.
  const TCase points[] = {{{2, 103}, 1, 0},  {{15, 103}, 1, 1}, {{34, 103}, 1, 5},
                          {{39, 103}, 1, 5}, {{69, 103}, 2, 0}, {{190, 103}, 2, 5}};
  for (const TCase& p : points) {
    TdxPDFTextPosition position = line.FindTextPosition(0, p.Point);
    EXPECT_EQ(position.Position.WordIndex, p.Word) << p.Point.X;
    EXPECT_EQ(position.Position.Offset, p.Offset) << p.Point.X;
  }
  // The sides of the rectangle follow the same rule: 23 lies next to the boundary at 22.78, after
  // "He", and 75 is past the middle of the W, which runs from 70 to 79.44, so the range takes the
  // W in.
  TdxPDFPageTextRange range = line.FindTextRange(0, TdxRectF(23, 95, 75, 105));
  EXPECT_EQ(range.StartPosition.WordIndex, 1);
  EXPECT_EQ(range.StartPosition.Offset, 2);
  EXPECT_EQ(range.EndPosition.WordIndex, 2);
  EXPECT_EQ(range.EndPosition.Offset, 1);
  // Takes the start and the end as word index and letter offset; the end offset is exclusive, as
  // letters 1 to 4 of "Hello" give "ell".
  auto text = [&](int w1, int o1, int w2, int o2) {
    return TextEncoding::Utf16ToUtf8(
        TdxPDFRecognizedTextUtils::ConvertToString({w1, o1}, {w2, o2}, content->TextLines));
  };
  EXPECT_EQ(text(1, 1, 1, 4), "ell");
  // Word indexes run on from line to line, so word 3 is "Next", the first word of the second line.
  // The range brings the break between the lines with it.
  EXPECT_EQ(text(1, 2, 3, 2), "llo World \r\nNe");
  // Index 0 names no word, as words count from 1; with zeros at both ends the whole page text
  // comes back.
  EXPECT_EQ(text(0, 0, 0, 0), "Hello World \r\nNext line \r\n");
  // The flag decides between two rectangles, as many as the line has words, and a single one.
  EXPECT_EQ(line.GetRangeBoundsToEnd(0, 0, true).size(), 2u);
  EXPECT_EQ(line.GetRangeBoundsToEnd(0, 0, false).size(), 1u);
  TdxPDFTextLine* found = nullptr;
  // The second line has its baseline at 80, as the move of -60 -20 goes back to x 10, so a point
  // at y 83 lies among its letters. The point at y 150 further down is far above both lines.
  EXPECT_TRUE(content->TextLines.Find({30, 83}, 0, {1, 1}, found));
  EXPECT_EQ(found, content->TextLines.Lines[1].get());
  EXPECT_FALSE(content->TextLines.Find({50, 150}, 0, {1, 1}, found));
}

// One thread holds the page's lock while another asks for its text. The request has to wait and
// give the full text, not come back empty because the page was busy.
TEST(RecognizedContent, BusyPageIsRecognisedOnceItsLockIsFree) {
  TTextDocument document({RecognizedTextShow("10 100 Td (Busy page) Tj")});
  TdxPDFPage* page = document.Page();
  std::thread renderer([&] {
    // The hold must last long enough for the main thread to see the lock and make its call while
    // it is still held. A much shorter sleep could let the lock go first, and the waiting would
    // not be tested.
    page->ExecuteLocked([] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  });
  while (!page->Locked()) std::this_thread::yield();
  RefPtr<TdxPDFRecognizedContent> content = TdxPDFRecognizedContent::ForPage(page);
  // A joinable thread must be joined before its object is destroyed, so this comes ahead of the
  // checks.
  renderer.join();
  EXPECT_EQ(TextEncoding::Utf16ToUtf8(content->Text()), "Busy page \r\n");
  // The page keeps what was recognised: a second request gives the same object, not an equal copy.
  EXPECT_EQ(TdxPDFRecognizedContent::ForPage(page).get(), content.get());
}

// The text of ranges over many pages (a copy of a whole book) keeps the
// recognised content only of the pages that had it: the page the reader is on
// keeps its words, the others give theirs back.
TEST(RecognizedContent, TextOfRangesKeepsOnlyTheContentPagesHadBefore) {
  // Five pages reading "Page 1" to "Page 5", so each page's share of the joined text can be told
  // apart.
  std::vector<std::string> pages;
  for (int i = 0; i < 5; ++i)
    pages.push_back(RecognizedTextShow("10 100 Td (Page " + std::to_string(i + 1) + ") Tj"));
  TTextDocument document(pages);
  // Gives the third page, and no other, its recognised content before the ranges are read.
  RefPtr<TdxPDFRecognizedContent> shown = TdxPDFRecognizedContent::ForPage(document.Page(2));
  TdxPDFPageTextRanges ranges;
  for (int i = 0; i < 5; ++i) ranges.push_back(TdxPDFPageTextRange::Create(i));
  // Two ranges on one page: its content is read once for both.
  ranges.insert(ranges.begin() + 1, TdxPDFPageTextRange::Create(0));
  const std::string text = TextEncoding::Utf16ToUtf8(
      TdxPDFTextUtils::ConvertToString(ranges, document.Document.Catalog()->Pages()));
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(text.find("Page " + std::to_string(i + 1)), std::string::npos) << text;
  // Page 2 counts from zero and is the one recognised above; the others must be without content
  // again after the conversion.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(document.Page(i)->HasRecognizedContent(), i == 2) << i;
  // Compares pointers, so throwing the content away and recognising the page again would fail even
  // with the same text.
  EXPECT_EQ(TdxPDFRecognizedContent::ForPage(document.Page(2)).get(), shown.get());
}

TEST(DocumentTextSearch, SplitsPhrasesIntoWords) {
  using S = TdxPDFDocumentSequentialTextSearch;
  // A comma ends a word and stays with it, so "a,b" is split although it holds no space.
  EXPECT_EQ(S::SplitIntoWords(u"a,b"), (std::vector<std::u16string>{u"a,", u"b"}));
  EXPECT_EQ(S::SplitIntoWords(u"foo bar\tbaz"),
            (std::vector<std::u16string>{u"foo", u"bar", u"baz"}));
  // Two ideographs with nothing between them are two words.
  EXPECT_EQ(S::SplitIntoWords(u"\u4E00\u4E8C"),
            (std::vector<std::u16string>{u"\u4E00", u"\u4E8C"}));
  // A phrase of spaces gives no words at all, not one empty word.
  EXPECT_TRUE(S::SplitIntoWords(u" ").empty());
}

TEST(DocumentTextSearch, FindsTextOfType3FontsNamingCodesByNumber) {
  TTextDocument document({"BT /F3 10 Tf 10 100 Td (CAB) Tj ET"});
  TdxPDFDocumentSequentialTextSearch search;
  // The page reads "CAB" and the phrase is in lower case, so with the default options the search
  // must both decode the names and ignore case.
  EXPECT_EQ(search.Find(&document.Document, u"cab", 0, {}).Status, tssFound);
}

// The searches share one object, and each Find goes on from where the one before it stopped, so
// the order of the calls is part of the test.
TEST(DocumentTextSearch, FindsForwardBackwardAndWraps) {
  TTextDocument document({RecognizedTextShow("10 100 Td (xfoo barbaz) Tj"),
                          RecognizedTextShow("10 100 Td (Hello there) Tj"),
                          RecognizedTextShow("10 100 Td (no match) Tj")});
  TdxPDFDocumentSequentialTextSearch search;
  TdxPDFDocumentTextSearchOptions options;
  TdxPDFDocumentTextSearchResult result = search.Find(&document.Document, u"hello", 0, options);
  EXPECT_EQ(result.Status, tssFound);
  EXPECT_EQ(result.Range.PageIndex, 1);
  // The same call again goes on past the match on page 1, wraps round and meets no further one,
  // which ends the search. The call after it starts over and finds the word again.
  EXPECT_EQ(search.Find(&document.Document, u"hello", 0, options).Status, tssFinished);
  EXPECT_EQ(search.Find(&document.Document, u"hello", 0, options).Status, tssFound);

  options.CaseSensitive = true;
  // A changed option starts a new search: with case observed "hello" doesn't match "Hello", and
  // the status is not found, not finished.
  EXPECT_EQ(search.Find(&document.Document, u"hello", 0, options).Status, tssNotFound);
  // Starting on the last page, the search wraps round to reach page 1.
  EXPECT_EQ(search.Find(&document.Document, u"Hello", 2, options).Range.PageIndex, 1);

  struct TCase {
    const char16_t* Phrase;
    bool Whole;
    size_t Matches;
  };
  // "foo bar" matches the end of "xfoo" and the start of "barbaz", but not when whole words are
  // asked for. The letter e gives 2 although "Hello there" has three of them: a word counts once
  // however often it holds the phrase.
  const TCase cases[] = {{u"foo bar", false, 1},
                         {u"foo bar", true, 0},
                         {u"xfoo barbaz", true, 1},
                         {u"e", false, 2},
                         {u"absent", false, 0}};
  for (const TCase& c : cases) {
    TdxPDFDocumentTextSearchOptions o;
    o.WholeWords = c.Whole;
    EXPECT_EQ(search.FindAll(&document.Document, c.Phrase, 0, o).size(), c.Matches)
        << TextEncoding::Utf16ToUtf8(c.Phrase);
  }
  // Backward, the same two matches come in reverse: "there", word 2, ahead of "Hello", word 1.
  TdxPDFDocumentTextSearchOptions backward;
  backward.Direction = tsdBackward;
  std::vector<TdxPDFPageTextRange> ranges = search.FindAll(&document.Document, u"e", 0, backward);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].PageIndex, 1);
  EXPECT_EQ(ranges[0].StartPosition.WordIndex, 2);
  EXPECT_EQ(ranges[1].PageIndex, 1);
  EXPECT_EQ(ranges[1].StartPosition.WordIndex, 1);
}

}  // namespace
