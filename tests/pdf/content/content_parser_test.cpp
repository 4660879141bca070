/*
 * Checks how content bytes become commands, above all where the bytes are damaged, ambiguous or
 * deeply nested. A table pairs each content with the Describe text of its list, and one test runs
 * every row through parse, write, parse and write again. The remaining tests cover inline images,
 * whose end has to be found among arbitrary bytes, and groups beyond the nesting limit. Small
 * recursive helpers measure the nested lists there, because the top-level list alone doesn't show
 * where a command ended up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/content/content_commands.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/resources/xobject.h"
#include "tests/pdf/content/content_test_support.h"

using ContentTest::Describe;
using ContentTest::Parse;
using ContentTest::Serialize;

namespace {

// Lists the top level only: a marked-content group appears as "Marked Content" and an inline image
// as "Do", without anything they hold.
std::string Names(const TdxPDFCommandList& list) {
  std::string text;
  for (const auto& command : list) text += (text.empty() ? "" : " ") + command->GetName();
  return text;
}

// One row of the table. In the expected text each group level indents its commands by two more
// spaces, and image bytes appear in hexadecimal, so rows with binary data stay readable.
struct TParseCase {
  const char* Name;
  // An image with known dimensions takes its bytes by length: 2 x 2 pixels at 8 bits in /G need 4
  // bytes, so "EI x" is data (45492078) and the following EI is the end. When the length is
  // unknown, or doesn't lead to an EI, the data is searched for one, and the space before that EI
  // stays in the data, as the 20 closing "616220" shows.
  std::string Content;
  const char* Commands;  // Describe of the list
};

// Content with the bytes a parse meets in files: operators glued to
// operands, groups, inline images with and without a length, stray
// delimiters, streams that fail half way.
const TParseCase kCases[] = {
    {"page", "q 1 0 0 1 0 0 cm BT /F1 12 Tf (x) Tj ET Q",
     "q\ncm [1 0 0 1 0 0]\nBT\nTf F1 12 no-font\nTj 78\nET\nQ\n"},
    {"BT glued to its operand", "BT/F1 12 Tf ET", "BT\nTf F1 12 no-font\nET\n"},
    {"operators glued to numbers", "0.5g 1 0 0 1 0 0cm", "g [0.5]\ncm [1 0 0 1 0 0]\n"},
    {"a parenthesis after an operator belongs to it", "f) q", "unknown f)\nq\n"},
    {"braces are operators", "{ 1 }", "unknown {\nunknown } 1\n"},
    {"no indirect references in content", "1 2 R 0 0 1 2 R Tc",
     "unknown R 1 2\nunknown R 0 0 1 2\nTc 0\n"},
    {"a lone > inside a dictionary ends it", "/Span <</MCID 3 /K >/G BDC q EMC",
     "G [0]\nunknown C\nq\nunknown EMC\n"},
    {"a doubled minus without digits is an operator", "1 --\n2 --5 --",
     "unknown -- 1\nunknown -- 2 -5\n"},
    {"numbers as operands of an unknown operator keep integer or real", "1 -2.50 +3 .5 7 foo",
     "unknown foo 1 -2.5 3 0.5 7\n"},
    {"keywords are values, words beginning like them operators", "true null nulls nx 2 falsey",
     "s\nunknown nx true null null\ny 0,0 2,0\n"},
    {"repeated short operators: the old f, an unknown one with its operands each time",
     "F F 1 zz 2 zz f", "f\nf\nunknown zz 1\nunknown zz 2\nf\n"},
    {"a lone sign is zero, a doubled one an operator", "+ -- 3 w", "unknown -- 0\nw 3\n"},
    {"B at the very end", "0 0 1 1 re B", "re 0,0 1x1\nB\n"},
    {"B and B*", "B* B b", "B*\nB\nb\n"},
    {"comments", "q % a comment with Q in it\nQ", "q\nQ\n"},
    {"stray ) and ]", "q ) ] Q", "q\nQ\n"},
    {"stray > at the top level ends the stream", "q > Q", "q\n"},
    {"stray > inside a group is passed", "BX q > Q EX", "BX\n  q\n  Q\n"},
    {"compatibility section", "BX /Name 1 foo EX", "BX\n  unknown foo /Name 1\n"},
    {"compatibility section without its end", "BX q", "BX\n  q\n"},
    {"a stream that fails inside groups keeps them", "BX /A BMC 0 0 m BMC Q",
     "BX\n  BMC A\n    m 0,0\n"},
    {"nested compatibility sections", "BX BX q EX Q EX w", "BX\n  BX\n    q\n  Q\nw 0\n"},
    {"marked content", "/Span BMC 0 0 m EMC", "BMC Span\n  m 0,0\n"},
    {"marked content with a property name", "/OC /MC0 BDC q EMC Q",
     "BDC OC properties=MC0\n  q\nQ\n"},
    {"marked content with a property dictionary", "/Span <</MCID 0>> BDC EMC",
     "BDC Span dictionary\n"},
    {"nested marked content", "/A BMC /B BMC q EMC EMC", "BMC A\n  BMC B\n    q\n"},
    {"BMC without an operand ends the stream", "q BMC Q", "q\n"},
    {"BMC with two operands reads C as an operator", "/T1 /T2 BMC q", "unknown C /T1\nq\n"},
    {"BDC of a tag that is no name ends the stream", "q 1 /P BDC Q", "q\n"},
    {"d with a number for its array ends the stream", "q 3 0 d Q", "q\n"},
    {"d with a string for its phase ends the stream", "q [3] (x) d Q", "q\n"},
    // Inline images
    {"inline image taken by its length", std::string("BI /W 2 /H 2 /BPC 8 /CS /G ID EI x EI Q"),
     "inline-image 2x2 bpc=8 cs=G filters=0 data=45492078\nQ\n"},
    {"inline image of an unknown colour space is one byte per pixel",
     std::string("BI /W 3 /H 1 /BPC 8 ID \x01\x02\x03 EI Q", 31),
     "inline-image 3x1 bpc=8 filters=0 data=010203\nQ\n"},
    {"inline image without a width is searched for EI", "BI /H 1 /CS /G ID abc EI Q",
     "inline-image -2147483647x1 bpc=-2147483647 cs=G filters=0 data=61626320\nQ\n"},
    {"inline image whose length runs past the data",
     "BI /W 100000 /H 100000 /BPC 8 /CS /RGB ID ab EI Q",
     "inline-image 100000x100000 bpc=8 cs=RGB filters=0 data=616220\nQ\n"},
    {"inline image whose length does not fit 64 bits",
     "BI /W 9223372036854775807 /H 9223372036854775807 /BPC 8 ID ab EI Q",
     "inline-image 9223372036854775807x9223372036854775807 bpc=8 filters=0 data=616220\nQ\n"},
    {"inline image with a negative size", "BI /W -2 /H 2 /BPC 8 /CS /G ID ab EI Q",
     "inline-image -2x2 bpc=8 cs=G filters=0 data=616220\nQ\n"},
    {"inline image whose length misses EI", "BI /W 1 /H 1 /BPC 8 /CS /G ID abc EI Q",
     "inline-image 1x1 bpc=8 cs=G filters=0 data=61626320\nQ\n"},
    {"inline image without EI runs to the end", "q BI /W 1 /H 1 /F /AHx ID 41",
     "q\ninline-image 1x1 bpc=-2147483647 filters=1 data=\n"},
    {"ASCIIHex inline image ends at its end-of-data marker", "BI /W 2 /H 1 /F /AHx ID 0a0b> EI Q",
     "inline-image 2x1 bpc=-2147483647 filters=1 data=306130623E\nQ\n"},
    {"filtered data holding EI and an operand goes on", "BI /F /AHx ID 41 EI 42 EI Q",
     "inline-image -2147483647x-2147483647 bpc=-2147483647 filters=1 data=343120454920343220\nQ\n"},
    {"operands before an inline image go to the operator after it", "1 2 BI /F /Fl ID xx EI m",
     "inline-image -2147483647x-2147483647 bpc=-2147483647 filters=1 data=787820\nm 1,2\n"},
    {"the end of a group after EI", "BX BI /F /Fl ID xx EI EX q",
     "BX\n  inline-image -2147483647x-2147483647 bpc=-2147483647 filters=1 data=787820\nq\n"},
    {"an unfinished array after EI is no operator", "BI /F /Fl ID xx EI [q",
     "inline-image -2147483647x-2147483647 bpc=-2147483647 filters=1 data=787820454920\n"},
    {"filtered data ending at the end of the data", "BI /F /AHx ID 41 EI",
     "inline-image -2147483647x-2147483647 bpc=-2147483647 filters=1 data=343120\n"},
    {"image mask with 8 bits per component ends the stream",
     "q BI /W 1 /H 1 /IM true /BPC 8 ID x EI Q", "q\n"},
    {"image mask with 1 bit per component", "BI /W 8 /H 1 /IM true /BPC 1 ID x EI Q",
     "inline-image 8x1 bpc=1 mask filters=0 data=78\nQ\n"},
    {"image mask without bits per component", "BI /W 8 /H 1 /ImageMask true ID x EI Q",
     "inline-image 8x1 bpc=1 mask filters=0 data=78\nQ\n"},
    {"inline image dictionary cut short", "q BI /W", "q\n"},
    {"inline image dictionary with a stray )", "q BI /W 1 ) ID x EI", "q\n"},
};

}  // namespace

TEST(ContentParser, EmptyDataGivesNoCommands) {
  EXPECT_EQ(Parse("")->Count(), 0);
  // White space and a comment alone produce no command and no error; the list is still there, only
  // empty.
  EXPECT_EQ(Parse("   \r\n% only a comment")->Count(), 0);
}

TEST(ContentParser, EdgeCases) {
  for (const TParseCase& row : kCases) {
    SCOPED_TRACE(row.Name);
    TdxPDFCommandListPtr list = Parse(row.Content);
    // For a stream that fails half way, the expected text holds the commands completed before the
    // failure.
    EXPECT_EQ(Describe(*list), row.Commands);
    // Written again and read back, the content is the same commands.
    std::string written = Serialize(*list);
    // The text parsed here comes from the commands, so a broken tail of the source is no longer in
    // it and the second parse must give the whole list.
    TdxPDFCommandListPtr again = Parse(written);
    EXPECT_EQ(Describe(*again), Describe(*list)) << written;
    // Compares the bytes too: Describe could hide a difference in how a command is written, while
    // a second writing that equals the first shows the form is stable.
    EXPECT_EQ(Serialize(*again), written);
  }
}

TEST(ContentParser, PairedInlineFilterParametersGoToTheirFilter) {
  // The two arrays run in parallel: null stands beside /AHx, which has no parameters, and the
  // dictionary beside /Fl.
  TdxPDFCommandListPtr list =
      Parse("BI /W 1 /H 1 /F [/AHx /Fl] /DP [null <</Predictor 1>>] ID 78> EI Q");
  // The image and the Q after it; a failure in the filter arrays would have ended the stream
  // before either.
  ASSERT_EQ(list->Count(), 2);
  auto* command = dynamic_cast<TdxPDFPaintImageCommand*>(list->GetItem(0).get());
  ASSERT_NE(command, nullptr);
  // The filters keep the order of the array, and the abbreviated names are reported in full.
  const TdxPDFStreamFilters& filters = command->Image()->Filters();
  ASSERT_EQ(filters.Count(), 2);
  EXPECT_EQ(filters[0]->GetName(), "ASCIIHexDecode");
  EXPECT_EQ(filters[1]->GetName(), "FlateDecode");
  // A filter name of another kind in the array ends the stream.
  EXPECT_EQ(Names(*Parse("q BI /F [/AHx 3] ID x EI Q")), "q");
}

TEST(ContentParser, InlineImageIsWrittenBackWithItsEntriesAndBytes) {
  // Arrays rather than pointers, so that sizeof counts past the zero byte among the pixels. One is
  // subtracted below for the terminator.
  const char content[] = "BI /W 2 /H 1 /BPC 8 /CS /G ID \x00\xff EI Q";
  // The literal is split after \xff because a hexadecimal escape takes every hex digit that
  // follows, and the E of "EI" is one. The two pixel bytes come from 2 x 1 at 8 bits; the space
  // before EI in the source is not among them, so it isn't written.
  const char written[] =
      " BI\r\n/W 2 /H 1 /BPC 8 /CS /G ID \x00\xff"
      "EI\r\n Q\r\n";
  TdxPDFCommandListPtr list = Parse(std::string(content, sizeof content - 1));
  EXPECT_EQ(Serialize(*list), std::string(written, sizeof written - 1));
}

// Counts levels of groups, not commands: a flat list gives 0 and "BX q EX" gives 1, and an empty
// group still adds its level.
int Depth(const TdxPDFCommandList& list) {
  int depth = 0;
  for (const auto& command : list)
    if (TdxPDFCommandList* inner = command->GetCommandList())
      depth = std::max(depth, 1 + Depth(*inner));
  return depth;
}

// Tests the group's own name first and then adds what it holds, so a command is found at whatever
// depth the parser placed it.
int CountNamed(const TdxPDFCommandList& list, const std::string& name) {
  int count = 0;
  for (const auto& command : list) {
    if (command->GetName() == name) ++count;
    if (TdxPDFCommandList* inner = command->GetCommandList()) count += CountNamed(*inner, name);
  }
  return count;
}

TEST(ContentParser, GroupsNestedTooDeeplyStopNestingAndKeepTheirCommands) {
  const int limit = TdxPDFDocumentLimits::MaxContentGroupNesting;
  // A printer's page: a marked-content level opened per strip, never closed.
  std::string strips = "q ";
  // Each strip opens one group and closes none, so 2000 levels are asked for, each with its own
  // rectangle and fill.
  for (int i = 0; i < 2000; ++i) strips += "/T BMC 0 " + std::to_string(i) + " 1 1 re f ";
  strips += "Q";
  TdxPDFCommandListPtr list = Parse(strips);
  EXPECT_EQ(list->GetItem(0)->GetName(), "q");
  // Nesting stops exactly at the limit, while the counts below show that the commands of the
  // groups not opened are still kept.
  EXPECT_EQ(Depth(*list), limit);
  EXPECT_EQ(CountNamed(*list, "f"), 2000);
  EXPECT_EQ(CountNamed(*list, "Q"), 1);

  // The ends of the groups left unopened are passed, not taken for the
  // ends of the open ones: what follows the last end is at the top again.
  std::string closed;
  // Every turn opens two groups, so limit + 50 turns ask for 2 * limit + 100 levels, of which
  // limit + 100 stay unopened.
  for (int i = 0; i < limit + 50; ++i) closed += "/T BMC BX ";
  closed += "0 0 m ";
  // Closes in reverse order, EX before EMC, so that each end meets the kind of group opened last.
  for (int i = 0; i < limit + 50; ++i) closed += "EX EMC ";
  closed += "w";
  list = Parse(closed);
  EXPECT_EQ(Depth(*list), limit);
  EXPECT_EQ(CountNamed(*list, "m"), 1);
  // The outermost group and the w. Had the ends of unopened groups closed open ones, the ends left
  // over would stand here as unknown operators and raise the count.
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetItem(1)->GetName(), "w");
}

TEST(ContentParser, OperandsNestedDeeperThanAnyOperatorsAfterEIAreImageData) {
  // The brackets balance, so it is the depth of 40 that rules the array out as an operand and not
  // a missing end.
  const std::string deep = std::string(40, '[') + std::string(40, ']');
  struct TCase {
    const char* Name;
    std::string Content;
    // Compared with the output of Names here, not with Describe.
    const char* Commands;
  };
  // In the first two rows the expected text has no lower-case q: the bytes from the first EI up to
  // the second, that q included, went into the image. The property list nests only four levels,
  // two dictionaries and two arrays, and so still confirms the EI before it.
  const TCase cases[] = {
      // Such "EI" is no end: the image goes on to the next one.
      {"an array 40 deep", "BI /F /Fl ID xx EI " + deep + " q EI Q", "Do Q"},
      {"after other operands", "BI /F /Fl ID xx EI 1 2 " + deep + " q EI Q", "Do Q"},
      // Operands as operators take them still end the image.
      {"a property list", "BI /F /Fl ID xx EI /P <</A <</B [1 [2]]>>>> BDC EMC Q",
       "Do Marked Content Q"},
      {"a text array", "BI /F /Fl ID xx EI [(a) 1 (b)] TJ Q", "Do TJ Q"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Names(*Parse(c.Content)), c.Commands);
  }
}

TEST(ContentParser, ConsecutiveInlineImagesDoNotNestTheSearchForTheirEnd) {
  // Each image's end is confirmed by peeking at the next "BI" without
  // parsing it; thousands of them neither recurse nor take quadratic time.
  std::string content;
  // The last image has nothing after its EI, so the end of the data has to confirm it as well.
  for (int i = 0; i < 5000; ++i) content += "BI /F /Fl ID xx EI ";
  TdxPDFCommandListPtr list = Parse(content);
  // An EI that was passed over would merge two images into one and lower this count.
  EXPECT_EQ(list->Count(), 5000);
}
