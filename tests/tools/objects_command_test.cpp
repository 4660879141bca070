/*
 * Runs the tool's objects command on a PDF whose objects lie partly in an object stream, then on
 * an unreadable and a good file together. The first run checks the counts and the listing; the
 * second checks that one unreadable file fails the run without stopping the file after it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/temporary_folder.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/tools/tool_test_support.h"

namespace {

TEST(QvpdfTool, ObjectsFetchesEveryObjectOfEachFile) {
  TTemporaryFolder folder("qv-tool-");
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObjectStream(3, {{2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {4, "(four)"}});
  builder.AddFlateStream(5, "", "stream data");
  builder.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});
  const std::string good = folder.Path() + "good.pdf";
  const std::string bad = folder.Path() + "bad.pdf";
  std::ofstream(good, std::ios::binary) << builder.Text();
  std::ofstream(bad, std::ios::binary) << "not a PDF file";

  // The tool's standard output and error together.
  TestProcess::TResult run = RunTool("objects '" + good + "' --list 2>&1");
  // This refers to run.Out and is no copy, so once run is assigned again it shows the later run's
  // text.
  const std::string& output = run.Out;
  EXPECT_EQ(run.Status, 0) << output;
  EXPECT_NE(output.find("version 1.5\n"), std::string::npos) << output;
  EXPECT_NE(output.find("repaired no\n"), std::string::npos) << output;
  EXPECT_NE(output.find("errors 0\n"), std::string::npos) << output;
  EXPECT_NE(output.find("streams 2 decoded 2\n"), std::string::npos) << output;
  // Object 4 exists only inside object stream 3, so its line shows that the stream was unpacked.
  EXPECT_NE(output.find("object 4 string\n"), std::string::npos) << output;

  run = RunTool("objects '" + bad + "' '" + good + "' 2>&1");
  EXPECT_NE(run.Status, 0);
  EXPECT_NE(run.Out.find("error The document format is not recognized as valid PDF."),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("file " + good), std::string::npos);
  EXPECT_NE(RunTool("objects 2>&1").Status, 0);
}

}  // namespace
