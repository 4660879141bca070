#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/temporary_folder.h"
#include "tests/support/pdf_file_builder.h"

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

TRun RunTool(const std::string& arguments, const std::string& folder) {
  const std::string err = folder + "stderr.txt";
  std::string command = std::string(QV_TOOL_PATH) + " " + arguments + " 2> '" + err + "'";
  TRun run;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Out.append(buffer, n);
  int status = pipe ? pclose(pipe) : -1;
  run.Status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  run.Err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(err);
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Quote(const std::string& path) {
  return "'" + path + "'";
}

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

  TRun run = RunTool("save " + Quote(good) + " " + Quote(out), folder.Path());
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const std::string saved = ReadFile(out);
  EXPECT_EQ(saved.rfind("%PDF-1.5\r\n", 0), 0u);
  run = RunTool("info " + Quote(out), folder.Path());
  EXPECT_EQ(
      run.Out,
      "{\"version\": \"1.5\", \"pages\": 1, \"encrypted\": false, \"pageSizes\": [[300, 200]], "
      "\"rotations\": [0]}\n");

  // A file that does not load: status 1, the message, and the target untouched.
  run = RunTool("save " + Quote(bad) + " " + Quote(out), folder.Path());
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "The document format is not recognized as valid PDF.\n");
  EXPECT_EQ(ReadFile(out), saved);
  run = RunTool("save " + Quote(bad) + " " + Quote(folder.Path() + "none.pdf"), folder.Path());
  EXPECT_FALSE(fs::exists(folder.Path() + "none.pdf"));
  // A target that cannot be written: status 1, nothing left behind.
  run = RunTool("save " + Quote(good) + " " + Quote(folder.Path() + "missing/out.pdf"),
                folder.Path());
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err, "");
  EXPECT_EQ(RunTool("save " + Quote(good), folder.Path()).Status, 2);
  EXPECT_EQ(RunTool("save " + Quote(good) + " a b", folder.Path()).Status, 2);

  // A signed document is refused with the engine's message.
  TPdfFileBuilder signedBuilder("1.7");
  signedBuilder.AddObject(
      1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /SigFlags 3 /Fields [] >> >>");
  signedBuilder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 300 200] >>");
  signedBuilder.AddObject(3, "<< /Type /Page >>");
  signedBuilder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string signedFile = folder.Path() + "signed.pdf";
  std::ofstream(signedFile, std::ios::binary) << signedBuilder.Text();
  run = RunTool("save " + Quote(signedFile) + " " + Quote(out), folder.Path());
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err.rfind("The document has a digital signature and cannot be saved.", 0), 0u);
  EXPECT_EQ(ReadFile(out), saved);
  // Nothing but the files the test made is in the folder: no temporary file stayed.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 4);

  if (std::system("qpdf --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf is not installed";
  const std::string locked = folder.Path() + "locked.pdf",
                    lockedOut = folder.Path() + "locked-out.pdf";
  ASSERT_EQ(std::system(("qpdf --allow-weak-crypto --encrypt user owner 128 --use-aes=n -- " +
                         Quote(good) + " " + Quote(locked))
                            .c_str()),
            0);
  for (const char* password : {"", "--password wrong"}) {
    SCOPED_TRACE(password);
    run = RunTool("save " + Quote(locked) + " " + Quote(lockedOut) + " " + password, folder.Path());
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Err, "The password you supplied is not correct.\n");
    EXPECT_FALSE(fs::exists(lockedOut));
  }
  run =
      RunTool("save " + Quote(locked) + " " + Quote(lockedOut) + " --password user", folder.Path());
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The copy keeps its protection.
  EXPECT_EQ(RunTool("info " + Quote(lockedOut), folder.Path()).Status, 3);
  run = RunTool("info " + Quote(lockedOut) + " --password owner", folder.Path());
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("\"encrypted\": true"), std::string::npos);
}

}  // namespace
