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

std::string NavigationFixture(const std::string& folder) {
  TPdfFileBuilder builder("1.7");
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names << /Dests << /Names "
                    "[(n) [4 0 R /FitH 100]] >> /EmbeddedFiles << /Names [(../../x) 9 0 R "
                    "(p) 11 0 R] >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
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
  builder.AddObject(9, "<< /Type /Filespec /F (../../x) /Desc (Up) /EF << /F 10 0 R >> >>");
  builder.AddStream(10, "", "secret");
  builder.AddObject(11, "<< /Type /Filespec /F (/etc/passwd) /EF << /F 12 0 R >> >>");
  builder.AddStream(12, "", "root");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string path = folder + "navigation.pdf";
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

TEST(QvpdfTool, OutlinePrintsTheBookmarkTree) {
  TTemporaryFolder folder("qv-outline-");
  TestProcess::TResult run =
      RunTool("outline " + TestProcess::Quote(NavigationFixture(folder.Path())));
  EXPECT_EQ(run.Status, 0) << run.Err;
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
  EXPECT_EQ(run.Out, "x\t6\tUp\npasswd\t4\t\n");
  EXPECT_EQ(TestProcess::ReadFile(out + "/x"), "secret");
  EXPECT_EQ(TestProcess::ReadFile(out + "/passwd"), "root");
  // A second extraction never replaces what is there.
  run = RunTool("attachments " + file + " --extract " + TestProcess::Quote(out));
  EXPECT_EQ(TestProcess::ReadFile(out + "/x (2)"), "secret");
  EXPECT_EQ(TestProcess::ReadFile(out + "/x"), "secret");
}

}  // namespace
