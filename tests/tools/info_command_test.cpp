#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/temporary_folder.h"
#include "tests/support/pdf_file_builder.h"

namespace {

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

TRun RunInfo(const std::string& arguments, const std::string& folder) {
  const std::string err = folder + "stderr.txt";
  std::string command = std::string(QV_TOOL_PATH) + " info " + arguments + " 2> '" + err + "'";
  TRun run;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Out.append(buffer, n);
  int status = pipe ? pclose(pipe) : -1;
  run.Status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  run.Err.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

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

  TRun run = RunInfo("'" + good + "'", folder.Path());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "{\"version\": \"1.4\", \"pages\": 2, \"encrypted\": false, \"pageSizes\": [[100.5, 50], "
            "[612, 792]], \"rotations\": [270, 90]}\n");

  run = RunInfo("'" + bad + "'", folder.Path());
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "The document format is not recognized as valid PDF.\n");
  EXPECT_EQ(RunInfo("", folder.Path()).Status, 2);

  if (std::system("qpdf --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf is not installed";
  const std::string locked = folder.Path() + "locked.pdf";
  std::string command = "qpdf --allow-weak-crypto --encrypt user owner 128 -- '" + good + "' '" +
                        locked + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* password : {"", "--password wrong"}) {
    SCOPED_TRACE(password);
    run = RunInfo("'" + locked + "' " + password, folder.Path());
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Err, "The password you supplied is not correct.\n");
  }
  run = RunInfo("'" + locked + "' --password user", folder.Path());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("\"encrypted\": true"), std::string::npos) << run.Out;
}

}  // namespace
