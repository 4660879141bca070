/*
 * Runs the save command and checks that the target is either a complete new PDF or left exactly as
 * it was. The first successful save fills out.pdf, and its bytes are kept to compare after the
 * later refusals, so the order of the steps matters. The encrypted cases come last because they
 * need qpdf and add files to the folder that is counted before them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/temporary_folder.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/tools/tool_test_support.h"

namespace {

namespace fs = std::filesystem;

using TestProcess::Quote;
using TestProcess::ReadFile;

TEST(QvpdfTool, SaveWritesANewFileOrNothing) {
  TTemporaryFolder folder("qv-save-");
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 300 200] >>");
  builder.AddObject(3, "<< /Type /Page /Contents 4 0 R >>");
  builder.AddStream(4, "", "BT (Saved) Tj ET");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string good = folder.Path() + "good.pdf", bad = folder.Path() + "bad.pdf";
  const std::string out = folder.Path() + "out.pdf";
  std::ofstream(good, std::ios::binary) << builder.Text();
  std::ofstream(bad, std::ios::binary) << "not a PDF file";

  TestProcess::TResult run = RunTool("save " + Quote(good) + " " + Quote(out));
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const std::string saved = ReadFile(out);
  // A match at position 0 means the text starts with this header, so the source's version 1.5 is
  // kept.
  EXPECT_EQ(saved.rfind("%PDF-1.5\r\n", 0), 0u);
  run = RunTool("info " + Quote(out));
  EXPECT_EQ(
      run.Out,
      "{\"version\": \"1.5\", \"pages\": 1, \"encrypted\": false, \"pageSizes\": [[300, 200]], "
      "\"rotations\": [0]}\n");

  // A file that does not load: status 1, the message, and the target untouched.
  run = RunTool("save " + Quote(bad) + " " + Quote(out));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "The document format is not recognized as valid PDF.\n");
  EXPECT_EQ(ReadFile(out), saved);
  run = RunTool("save " + Quote(bad) + " " + Quote(folder.Path() + "none.pdf"));
  EXPECT_FALSE(fs::exists(folder.Path() + "none.pdf"));
  // A target that cannot be written: status 1, nothing left behind.
  run = RunTool("save " + Quote(good) + " " + Quote(folder.Path() + "missing/out.pdf"));
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err, "");
  EXPECT_EQ(RunTool("save " + Quote(good)).Status, 2);
  // One name is too few and three are too many, and both count as wrong usage, status 2.
  EXPECT_EQ(RunTool("save " + Quote(good) + " a b").Status, 2);

  // A signed document is refused with the engine's message.
  TPdfFileBuilder signedBuilder("1.7");
  // The field list is empty, so the flags alone must be enough for the refusal.
  signedBuilder.AddObject(
      1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /SigFlags 3 /Fields [] >> >>");
  signedBuilder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 300 200] >>");
  signedBuilder.AddObject(3, "<< /Type /Page >>");
  signedBuilder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string signedFile = folder.Path() + "signed.pdf";
  std::ofstream(signedFile, std::ios::binary) << signedBuilder.Text();
  run = RunTool("save " + Quote(signedFile) + " " + Quote(out));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err.rfind("The document has a digital signature and cannot be saved.", 0), 0u);
  EXPECT_EQ(ReadFile(out), saved);
  // Nothing but the files the test made is in the folder: no temporary file stayed.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder.Path())) files += entry.is_regular_file();
  // These are good.pdf, bad.pdf, out.pdf and signed.pdf; none.pdf must not have been made.
  EXPECT_EQ(files, 4);

  // Skipping here leaves the test at once, but the checks above have already run.
  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  const std::string locked = folder.Path() + "locked.pdf",
                    lockedOut = folder.Path() + "locked-out.pdf";
  // Asks for RC4 with the user password user and the owner password owner.
  ASSERT_EQ(TestProcess::Run("qpdf --allow-weak-crypto --encrypt user owner 128 --use-aes=n -- " +
                             Quote(good) + " " + Quote(locked))
                .Status,
            0);
  // The empty entry adds nothing to the command, so it tests a call with no password at all.
  for (const char* password : {"", "--password wrong"}) {
    SCOPED_TRACE(password);
    run = RunTool("save " + Quote(locked) + " " + Quote(lockedOut) + " " + password);
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Err, "The password you supplied is not correct.\n");
    EXPECT_FALSE(fs::exists(lockedOut));
  }
  run = RunTool("save " + Quote(locked) + " " + Quote(lockedOut) + " --password user");
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The copy keeps its protection.
  EXPECT_EQ(RunTool("info " + Quote(lockedOut)).Status, 3);
  // The file was opened with the user password, yet the owner password must open the copy too:
  // both are carried over.
  run = RunTool("info " + Quote(lockedOut) + " --password owner");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("\"encrypted\": true"), std::string::npos);
}

}  // namespace
