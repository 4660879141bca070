#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/temporary_folder.h"
#include "tests/support/pdf_file_builder.h"

namespace {

std::string RunTool(const std::string& arguments, int& status) {
  std::string command = std::string(QV_TOOL_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  status = pipe ? pclose(pipe) : -1;
  return output;
}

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

  int status = 0;
  std::string output = RunTool("objects '" + good + "' --list", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("version 1.5\n"), std::string::npos) << output;
  EXPECT_NE(output.find("repaired no\n"), std::string::npos) << output;
  EXPECT_NE(output.find("errors 0\n"), std::string::npos) << output;
  EXPECT_NE(output.find("streams 2 decoded 2\n"), std::string::npos) << output;
  EXPECT_NE(output.find("object 4 string\n"), std::string::npos) << output;

  output = RunTool("objects '" + bad + "' '" + good + "'", status);
  EXPECT_NE(status, 0);
  EXPECT_NE(output.find("error The document format is not recognized as valid PDF."),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("file " + good), std::string::npos);
  RunTool("objects", status);
  EXPECT_NE(status, 0);
}

}  // namespace
