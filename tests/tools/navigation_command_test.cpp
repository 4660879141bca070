// qvpdf-tool outline, links and attachments on a small file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <string>

#include "platform/temporary_folder.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/tools/tool_test_support.h"

namespace {

// Writes the two-page PDF that the outline, links and attachments tests share, and returns its
// path. The name n leads to object 4, the second page, so whatever uses /Dest (n) must come out as
// page 2 FitH. The folder must end with a separator, as the file name is simply appended.
std::string NavigationFixture(const std::string& folder) {
  TPdfFileBuilder builder("1.7");
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names << /Dests << /Names "
                    "[(n) [4 0 R /FitH 100]] >> /EmbeddedFiles << /Names [(../../x) 9 0 R "
                    "(p) 11 0 R] >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
  // The second link gives its corners from upper right to lower left, 300 700 before 200 650, and
  // must be printed as 200 650 300 700. Its address ends in a line break, written as a PDF escape,
  // which must come out as a space so that one link stays on one line. The third annotation is a
  // text note, so links must leave it out.
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /Annots [<< /Subtype /Link /Rect [10 20 110 40] "
                    "/Dest (n) >> << /Subtype /Link /Rect [300 700 200 650] /A << /S /URI /URI "
                    "(https://example.com/\\n) >> >> << /Subtype /Text /Rect [0 0 1 1] >>] >>");
  builder.AddObject(4, "<< /Type /Page /Parent 2 0 R >>");
  builder.AddObject(5, "<< /First 6 0 R /Last 8 0 R /Count 3 >>");
  builder.AddObject(6,
                    "<< /Title (Start) /Parent 5 0 R /Next 8 0 R /First 7 0 R /Last 7 0 R /Count 1 "
                    "/Dest [3 0 R /Fit] >>");
  builder.AddObject(7, "<< /Title (Inner) /Parent 6 0 R /A << /S /Named /N /LastPage >> >>");
  builder.AddObject(8, "<< /Title (End) /Parent 5 0 R /Prev 6 0 R /Dest (n) >>");
  // Both attachments carry a path as their file name, one climbing out of the folder and one
  // absolute; only the last part, x or passwd, may be used.
  builder.AddObject(9, "<< /Type /Filespec /F (../../x) /Desc (Up) /EF << /F 10 0 R >> >>");
  builder.AddStream(10, "", "secret");
  builder.AddObject(11, "<< /Type /Filespec /F (/etc/passwd) /EF << /F 12 0 R >> >>");
  builder.AddStream(12, "", "root");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string path = folder + "navigation.pdf";
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // tool opens it.
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

TEST(QvpdfTool, OutlinePrintsTheBookmarkTree) {
  TTemporaryFolder folder("qv-outline-");
  TestProcess::TResult run =
      RunTool("outline " + TestProcess::Quote(NavigationFixture(folder.Path())));
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Inner is a child of Start and is indented by two spaces; its named action has no page number
  // to print.
  EXPECT_EQ(run.Out, "Start\tpage 1 Fit\n  Inner\tnamed LastPage\nEnd\tpage 2 FitH\n");
  EXPECT_EQ(RunTool("outline").Status, 2);
}

TEST(QvpdfTool, LinksPrintsEachLinkWithItsTarget) {
  TTemporaryFolder folder("qv-links-");
  const std::string file = TestProcess::Quote(NavigationFixture(folder.Path()));
  TestProcess::TResult run = RunTool("links " + file);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "1\t10 20 110 40\tpage 2 FitH\n1\t200 650 300 700\turi https://example.com/ \n");
  // Page 2 exists but has no links, so the output is empty; page 3 does not exist and is an error.
  EXPECT_EQ(RunTool("links " + file + " --page 2").Out, "");
  EXPECT_EQ(RunTool("links " + file + " --page 3").Status, 1);
}

TEST(QvpdfTool, AttachmentsListsAndExtractsUnderSafeNames) {
  TTemporaryFolder folder("qv-attachments-");
  const std::string file = TestProcess::Quote(NavigationFixture(folder.Path()));
  const std::string out = folder.Path() + "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  TestProcess::TResult run =
      RunTool("attachments " + file + " --extract " + TestProcess::Quote(out));
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The columns are name, size in bytes and description; the second file has no /Desc, so its line
  // ends with a tab.
  EXPECT_EQ(run.Out, "x\t6\tUp\npasswd\t4\t\n");
  EXPECT_EQ(TestProcess::ReadFile(out + "/x"), "secret");
  EXPECT_EQ(TestProcess::ReadFile(out + "/passwd"), "root");
  // A second extraction never replaces what is there.
  run = RunTool("attachments " + file + " --extract " + TestProcess::Quote(out));
  EXPECT_EQ(TestProcess::ReadFile(out + "/x (2)"), "secret");
  EXPECT_EQ(TestProcess::ReadFile(out + "/x"), "secret");
}

// 1,000 attachments of one name become "same.txt", "same.txt (2)" and on, a
// second run going on after them; one that does not decode (a filter chain
// past the limit) is a clear error, leaves no file and fails the run, and
// without a declared size it is listed without one.
TEST(QvpdfTool, AttachmentsOfOneNameAreNumberedAndOneThatDoesNotDecodeIsRefused) {
  TTemporaryFolder folder("qv-attachments-");
  constexpr int kCount = 1000;
  TPdfFileBuilder builder("1.7");
  std::string names = "(bomb) 3 0 R (chain) 6 0 R ";
  // The added 100000 gives each key six digits, which keeps the name tree in sorted order: k100999
  // after k100998, and both after bomb and chain. File i takes objects 10 + 2i and 11 + 2i, so the
  // last pair is 2008 and 2009 and none meets 1 to 7.
  for (int i = 0; i < kCount; ++i)
    names += "(k" + std::to_string(100000 + i) + ") " + std::to_string(10 + 2 * i) + " 0 R ";
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [" +
                           names + "] >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>");
  builder.AddObject(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  builder.AddObject(3, "<< /Type /Filespec /F (bomb.bin) /EF << /F 4 0 R >> >>");
  std::string chain;
  for (int i = 0; i < 40; ++i) chain += "/AHx ";
  // The data is only the one byte 41 in hexadecimal, while the declared size is 2 to the 40th; the
  // listing must show the declared figure even though decoding fails.
  builder.AddStream(4, "/Filter [" + chain + "] /Params << /Size 1099511627776 >>", "41>");
  builder.AddObject(6, "<< /Type /Filespec /F (chain.bin) /EF << /F 7 0 R >> >>");
  builder.AddStream(7, "/Filter [" + chain + "]", "41>");
  for (int i = 0; i < kCount; ++i) {
    builder.AddObject(10 + 2 * i, "<< /Type /Filespec /F (same.txt) /EF << /F " +
                                      std::to_string(11 + 2 * i) + " 0 R >> >>");
    builder.AddStream(11 + 2 * i, "", std::to_string(i));
  }
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string file = TestProcess::Quote(folder.Path() + "many.pdf");
  std::ofstream(folder.Path() + "many.pdf", std::ios::binary) << builder.Text();
  const std::string out = folder.Path() + "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  // The first run writes same.txt to same.txt (1000), the second same.txt (1001) to same.txt
  // (2000). The listing starts the same both times, with the attachment's own name and not the
  // numbered one.
  for (int run = 0; run < 2; ++run) {
    TestProcess::TResult result =
        RunTool("attachments " + file + " --extract " + TestProcess::Quote(out));
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Err.find("bomb.bin cannot be read"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("chain.bin cannot be read"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Out.rfind("bomb.bin\t1099511627776\t\nchain.bin\t-\t\nsame.txt\t1\t\n", 0), 0u)
        << result.Out.substr(0, 100);
  }
  struct stat info;
  EXPECT_NE(::stat((out + "/bomb.bin").c_str(), &info), 0);
  EXPECT_EQ(TestProcess::ReadFile(out + "/same.txt"), "0");
  EXPECT_EQ(TestProcess::ReadFile(out + "/same.txt (2)"), "1");
  EXPECT_EQ(TestProcess::ReadFile(out + "/same.txt (1000)"), "999");
  EXPECT_EQ(TestProcess::ReadFile(out + "/same.txt (1001)"), "0");
  EXPECT_EQ(TestProcess::ReadFile(out + "/same.txt (2000)"), "999");
  EXPECT_NE(::stat((out + "/same.txt (2001)").c_str(), &info), 0);
}

}  // namespace
