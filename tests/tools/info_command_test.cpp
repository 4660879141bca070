/*
 * Runs the tool's info command on files written to a temporary folder and checks exit status,
 * standard output and error text. First come a readable two-page file, one that is no PDF and a
 * call without a file; then qpdf, where installed, encrypts the readable file for the password
 * cases. The expected statuses are 0 for success, 1 for an unreadable file, 2 for missing
 * arguments and 3 for a password that does not open the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/temporary_folder.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/tools/tool_test_support.h"

namespace {

TEST(QvpdfTool, InfoPrintsTheDocumentAsJson) {
  TTemporaryFolder folder("qv-info-");
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /MediaBox [0 0 612 792] /Rotate 90 >>");
  builder.AddObject(3, "<< /Type /Page /CropBox [10 10 110.5 60] /Rotate -90 >>");
  builder.AddObject(4, "<< /Type /Page >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string good = folder.Path() + "good.pdf", bad = folder.Path() + "bad.pdf";
  std::ofstream(good, std::ios::binary) << builder.Text();
  std::ofstream(bad, std::ios::binary) << "not a PDF file";

  TestProcess::TResult run = RunTool("info '" + good + "'");
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Page 1 takes its size from its own crop box, 110.5 - 10 by 60 - 10, and its -90 is shown as
  // 270. Page 2 has neither entry and inherits 612 by 792 and 90.
  EXPECT_EQ(
      run.Out,
      "{\"version\": \"1.4\", \"pages\": 2, \"encrypted\": false, \"pageSizes\": [[100.5, 50], "
      "[612, 792]], \"rotations\": [270, 90]}\n");

  run = RunTool("info '" + bad + "'");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "The document format is not recognized as valid PDF.\n");
  EXPECT_EQ(RunTool("info").Status, 2);

  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  const std::string locked = folder.Path() + "locked.pdf";
  std::string command =
      "qpdf --allow-weak-crypto --encrypt user owner 128 -- '" + good + "' '" + locked + "'";
  ASSERT_EQ(TestProcess::Run(command).Status, 0);
  for (const char* password : {"", "--password wrong"}) {
    SCOPED_TRACE(password);
    run = RunTool("info '" + locked + "' " + password);
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Err, "The password you supplied is not correct.\n");
  }
  run = RunTool("info '" + locked + "' --password user");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("\"encrypted\": true"), std::string::npos) << run.Out;
}

}  // namespace
