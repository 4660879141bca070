/*
 * Checks the tool's "text" and "search" commands by running them on small PDFs written into a
 * temporary folder and comparing output and exit status. Two builders supply the pages: one with
 * plain text on two pages, one with annotations of which only some are shown. A last test hands a
 * share of the corpus to a script that compares the tool with other extractors, and takes its
 * verdict from the exit status.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/temporary_folder.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/tools/tool_test_support.h"

namespace {

// Two pages of Helvetica text.
std::string WriteTwoPages(TTemporaryFolder& folder) {
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
  builder.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // The second Td is relative to the start of the previous line, so "second line" sits at (10,
  // 80), 20 below "Hello World".
  const char* contents[] = {"BT /F1 10 Tf 10 100 Td (Hello World) Tj 0 -20 Td (second line) Tj ET",
                            "BT /F1 10 Tf 10 100 Td (Hello again) Tj ET"};
  for (int i = 0; i < 2; ++i) {
    // Pages take the even numbers and their contents the next odd one: i = 0 gives 4 and 5, i = 1
    // gives 6 and 7. The /Kids array above names 4 and 6, so the two must change together.
    builder.AddObject(4 + 2 * i, "<< /Type /Page /Parent 2 0 R /Contents " +
                                     std::to_string(5 + 2 * i) +
                                     " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    builder.AddStream(5 + 2 * i, "", contents[i]);
  }
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.Path() + "text.pdf";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // tool opens it. Binary mode keeps the bytes, and with them the file's offsets, unchanged.
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

TEST(QvpdfTool, TextPrintsEachPageSeparatedByFormFeeds) {
  TTemporaryFolder folder("qv-text-");
  std::string file = TestProcess::Quote(WriteTwoPages(folder));
  TestProcess::TResult run = RunTool("text " + file);
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The form feed stands between pages and not after the last one, and each line ends with a space
  // before its newline.
  EXPECT_EQ(run.Out, "Hello World \nsecond line \n\fHello again \n");
  run = RunTool("text " + file + " --page 2");
  EXPECT_EQ(run.Out, "Hello again \n");
  // A page past the end gives 1, while a missing file argument gives 2.
  EXPECT_EQ(RunTool("text " + file + " --page 3").Status, 1);
  EXPECT_EQ(RunTool("text").Status, 2);
}

// A page of text with a free-text note whose appearance shows "Noted", a
// hidden one showing "Secret" and a link.
std::string WriteAnnotatedPage(TTemporaryFolder& folder) {
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
  builder.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  builder.AddObject(4,
                    "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 3 0 "
                    "R >> >> /Annots [6 0 R 8 0 R 10 0 R] >>");
  builder.AddStream(5, "", "BT /F1 10 Tf 10 150 Td (Page text) Tj ET");
  // /F 4 sets the Print flag and leaves Hidden clear. The /Rect is 100 by 20 like the appearance's
  // /BBox, so the note's text is moved into place without scaling.
  builder.AddObject(6,
                    "<< /Type /Annot /Subtype /FreeText /Rect [10 50 110 70] /F 4 /AP << /N 7 0 R "
                    ">> >>");
  builder.AddStream(7,
                    "/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /F1 "
                    "3 0 R >> >>",
                    "BT /F1 10 Tf 2 5 Td (Noted) Tj ET");
  // Differs from the note above in its /F 2, the Hidden flag, which alone must keep "Secret" out
  // of the results.
  builder.AddObject(8,
                    "<< /Type /Annot /Subtype /FreeText /Rect [10 20 110 40] /F 2 /AP << /N 9 0 R "
                    ">> >>");
  builder.AddStream(9,
                    "/Type /XObject /Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /F1 "
                    "3 0 R >> >>",
                    "BT /F1 10 Tf 2 5 Td (Secret) Tj ET");
  // The link has no appearance stream, so it adds no text of its own.
  builder.AddObject(10, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [4 0 R /Fit] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.Path() + "annotated.pdf";
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

TEST(QvpdfTool, TextAndSearchIncludeTheShownAnnotations) {
  TTemporaryFolder folder("qv-text-annotations-");
  std::string file = TestProcess::Quote(WriteAnnotatedPage(folder));
  TestProcess::TResult run = RunTool("text " + file);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("Page text"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("Noted"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("Secret"), std::string::npos) << run.Out;
  run = RunTool("text " + file + " --no-annotations");
  EXPECT_NE(run.Out.find("Page text"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("Noted"), std::string::npos) << run.Out;
  // Search covers annotation text too, ignoring case by default: "noted" finds "Noted", printed as
  // page number, tab and the text as it stands on the page.
  EXPECT_EQ(RunTool("search " + file + " noted").Out, "1\tNoted\n");
  EXPECT_EQ(RunTool("search " + file + " secret").Status, 2);
}

TEST(QvpdfTool, SearchPrintsMatchesInTheOrderFound) {
  TTemporaryFolder folder("qv-search-");
  std::string file = TestProcess::Quote(WriteTwoPages(folder));
  struct TCase {
    std::string Arguments;
    int Status;
    std::string Out;
  };
  // "hello --case" fails because the pages only have "Hello", and "sec --whole" because "sec" is
  // just part of "second". "world second" matches across the line break, which is printed as a
  // space.
  const TCase cases[] = {
      {"hello", 0, "1\tHello\n2\tHello\n"},
      {"hello --backward", 0, "2\tHello\n1\tHello\n"},
      {"hello --case", 2, ""},
      {"'world second'", 0, "1\tWorld second\n"},
      {"sec --whole", 2, ""},
      {"absent", 2, ""},
  };
  for (const TCase& c : cases) {
    // Arguments goes in unquoted so that the shell splits off the options; a pattern of two words
    // therefore carries its own quotes.
    TestProcess::TResult run = RunTool("search " + file + " " + c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments << run.Err;
    EXPECT_EQ(run.Out, c.Out) << c.Arguments;
  }
  // Leaving out the pattern gives 2, the same status as a search without matches.
  EXPECT_EQ(RunTool("search " + file).Status, 2);
}

// Every 24th corpus file, first two pages: our words against pdftotext's and
// mutool's (the whole corpus runs in make bench through the same script).
TEST(QvpdfTool, TextAgreesWithPeersOnCorpusShard) {
  QV_REQUIRE_CORPUS();
  // Both peers must be installed, since the && fails when either is absent.
  if (TestProcess::Run("command -v pdftotext && command -v mutool").Status != 0)
    GTEST_SKIP() << "no peers";
  TestProcess::TResult run =
      TestProcess::Run(std::string("python3 ") + QV_SOURCE_DIR + "/scripts/text_agreement " +
                       QV_TOOL_PATH + " " + TestProcess::Quote(TestCorpus::Root()) +
                       " --shard 5/24 --max-pages 2 --search --verbose --min-share 0.9");
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
}

}  // namespace
