/*
 * Pins down how text of mixed direction is put into display order, from the lookup tables up to
 * whole lines. Two shared tables, reached through Instance(), give a character's direction class
 * and a bracket's mirror image. The string builder takes pieces through Append, breaks lines with
 * AppendLine and hands over the result at EndCurrentLineAndGetString. The last test holds the
 * quick character checks to the class table for all 16-bit code units, so the two have to change
 * together.
 */
#include "pdf/content/bidi_text.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(BiDiCharacterClasses, TellingEntriesFollowUnicodeDataLines) {
  struct TCase {
    char16_t Character;
    TdxBiDiCharacterClass Class;
  };
  // UnicodeData.txt lists a large block by its first and last character, and the table follows
  // those lines: U+4E00 and U+9FD5 are left-to-right while U+4E01 between them is unknown, as is
  // U+AC01 after U+AC00.
  const TCase cases[] = {
      {0x0041, bccLTR},     {0x05D0, bccRTL},     {0x0030, bccNumeric}, {0x0020, bccOther},
      {0x4E00, bccLTR},     {0x4E01, bccUnknown}, {0x9FD5, bccLTR},     {0xFFFD, bccOther},
      {0x0627, bccRTL},     {0x0660, bccNumeric}, {0xAC00, bccLTR},     {0xAC01, bccUnknown},
      {0x0378, bccUnknown}, {0x002C, bccNumeric}, {0x0300, bccOther},
  };
  const TdxBiDiCharacterClasses& classes = TdxBiDiCharacterClasses::Instance();
  for (const TCase& c : cases)
    EXPECT_EQ(classes.GetCharacterClass(c.Character), c.Class) << std::hex << int(c.Character);
}

TEST(BiDiCharacterClasses, FirstUseFromManyThreadsBuildsOneTable) {
  // Sized before the threads start, so that each thread writes its own element and nothing
  // reallocates under them. The index is captured by value because the loop goes on changing it.
  std::vector<const void*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      seen[i] = &TdxBiDiCharacterClasses::Instance();
      EXPECT_EQ(TdxBiDiBrackets::Instance().TryGetMirroredBracket(u'('), u')');
    });
  for (std::thread& t : threads) t.join();
  for (const void* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(BiDiBrackets, PairsBothWays) {
  const TdxBiDiBrackets& brackets = TdxBiDiBrackets::Instance();
  EXPECT_EQ(brackets.TryGetMirroredBracket(u'('), u')');
  EXPECT_EQ(brackets.TryGetMirroredBracket(u']'), u'[');
  // This pair encloses 0x298E and 0x298F, which mirror each other, so taking the neighbouring code
  // would give the wrong bracket.
  EXPECT_EQ(brackets.TryGetMirroredBracket(0x298D), 0x2990);
  EXPECT_EQ(brackets.TryGetMirroredBracket(0x298F), 0x298E);
  EXPECT_EQ(brackets.TryGetMirroredBracket(0xFF63), 0xFF62);
  EXPECT_EQ(brackets.TryGetMirroredBracket(u'a'), u'a');
}

std::u16string BidiTextBuild(const std::vector<std::u16string>& characters) {
  TdxBiDiStringBuilder builder;
  for (const std::u16string& c : characters) builder.Append(c);
  return builder.EndCurrentLineAndGetString();
}

TEST(BiDiStringBuilder, RightToLeftRunsReadInTheirOrder) {
  EXPECT_EQ(BidiTextBuild({u"\u05D0", u"\u05D1"}), u"\u05D1\u05D0");
  EXPECT_EQ(BidiTextBuild({u"a", u" ", u"\u05D0", u"\u05D1", u" ", u"1", u"2"}),
            u"a 12 \u05D1\u05D0");
  EXPECT_EQ(BidiTextBuild({u"\u05D0", u"(", u"\u05D1"}), u"\u05D1)\u05D0");
  // A literal holding just a NUL would convert to an empty string, so the length is given. The
  // builder turns the character into a space.
  EXPECT_EQ(BidiTextBuild({u"a", std::u16string(1, u'\0'), u"b"}), u"a b");
  EXPECT_EQ(BidiTextBuild({u"abc"}), u"abc");
}

// Lines of pieces, each line ended with CR LF but the last.
std::u16string BuildLines(const std::vector<std::vector<std::u16string>>& lines) {
  TdxBiDiStringBuilder builder;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) builder.AppendLine();
    for (const std::u16string& piece : lines[i]) builder.Append(piece);
  }
  return builder.EndCurrentLineAndGetString();
}

// Text before a line's first right-to-left character joins its runs; a line
// after right-to-left text may continue its run.
TEST(BiDiStringBuilder, RunsOfTextBeforeTheFirstRightToLeftCharacter) {
  struct TCase {
    std::vector<std::vector<std::u16string>> Lines;
    std::u16string Text;
  };
  // In the third case "(", "2" and alef turn round to alef, 2 and the mirrored bracket, and b then
  // follows on the right. In the fourth, a line without right-to-left letters still continues the
  // run of the line above. In the fifth, x ends that run, so the line after it stays as written.
  const TCase cases[] = {
      {{{u"1", u"\u05D0"}},
       u"\u05D0"
       u"1"},
      {{{u"1a", u"\u05D0"}},
       u"\u05D0"
       u"1a"},
      {{{u"(", u"2", u"\u05D0", u"b"}},
       u"\u05D0"
       u"2)b"},
      {{{u"\u05D0"}, {u"1", u"("}}, u"\u05D0\r\n)1"},
      {{{u"\u05D0"}, {u"x", u"("}, {u"1", u"("}}, u"\u05D0\r\nx(\r\n1("},
      {{{u"a"}, {u"1", u"\u05D0"}}, u"a\r\n1\u05D0"},
  };
  for (const TCase& c : cases) EXPECT_EQ(BuildLines(c.Lines), c.Text);
}

TEST(BiDiStringBuilder, LinesEndWithCrLfAndEmptyTextChangesNothing) {
  TdxBiDiStringBuilder builder;
  builder.Append(u"");
  EXPECT_TRUE(builder.Empty());
  builder.Append(u"x");
  builder.AppendLine();
  EXPECT_TRUE(builder.EndsWithNewLine());
  builder.Append(u"y");
  EXPECT_EQ(builder.EndCurrentLineAndGetString(), u"x\r\ny");
}

TEST(BaseTextUtils, CharacterTests) {
  EXPECT_TRUE(TdxPDFBaseTextUtils::IsCJK(0x3042));
  EXPECT_TRUE(TdxPDFBaseTextUtils::IsCJK(0xAC00));
  EXPECT_FALSE(TdxPDFBaseTextUtils::IsCJK(0x3100));
  EXPECT_FALSE(TdxPDFBaseTextUtils::IsCJK(0xD7A4));
  EXPECT_FALSE(TdxPDFBaseTextUtils::IsSeparator(u"a-"));
  EXPECT_TRUE(TdxPDFBaseTextUtils::IsSeparator(u"-a"));
  EXPECT_FALSE(TdxPDFBaseTextUtils::IsSeparator(u""));
  EXPECT_TRUE(TdxPDFBaseTextUtils::IsWrapSymbol(u"word\u00AD"));
  EXPECT_TRUE(TdxPDFBaseTextUtils::IsWhiteSpace(u"\u3000"));
  EXPECT_FALSE(TdxPDFBaseTextUtils::IsWhiteSpace(u"x "));
  EXPECT_TRUE(TdxPDFBaseTextUtils::HasRTLMarker(u"a\u05D0"));
  EXPECT_TRUE(TdxPDFBaseTextUtils::HasRTLMarker(u"\u0627"));
  // The quick answers agree with the tables for every code unit.
  const TdxBiDiCharacterClasses& classes = TdxBiDiCharacterClasses::Instance();
  const std::u16string_view separators = u",.!@#$%^&*()+_=`\\{}[];:\"<>/?|-";
  // The counter is wider than 16 bits because a char16_t could not pass 0xFFFF and the loop would
  // not end.
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    std::u16string text(1, static_cast<char16_t>(c));
    ASSERT_EQ(TdxPDFBaseTextUtils::HasRTLMarker(text),
              classes.GetCharacterClass(static_cast<char16_t>(c)) == bccRTL)
        << static_cast<uint32_t>(c);
    ASSERT_EQ(TdxPDFBaseTextUtils::IsSeparator(text),
              separators.find(static_cast<char16_t>(c)) != std::u16string_view::npos)
        << static_cast<uint32_t>(c);
  }
}

}  // namespace
