/*
 * Runs the tool's "signatures" command on PDF files and checks the printed listing and the exit
 * status. For signed corpus files, the tool's output and pdfsig's each go through their own line
 * parser into vectors of one common struct, and the vectors are compared whole, so the number and
 * order of signatures count as well as their values. An unsigned file built on the spot covers the
 * empty listing.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/corpus.h"
#include "tests/support/process.h"
#include "tests/tools/tool_test_support.h"

namespace {

using TestProcess::Quote;

// What both listings say of one signature.
struct TSignaturesCommandListedSignature {
  // A string stays empty when its line is absent, so a detail absent from both listings compares
  // equal. Ranges is kept as printed, which means the two programs must format it alike.
  std::string Field, Signer, Ranges;
  bool Whole = false;
  bool operator==(const TSignaturesCommandListedSignature&) const = default;
};

std::string After(const std::string& line, const std::string& label) {
  size_t at = line.find(label);
  return at == std::string::npos ? std::string() : line.substr(at + label.size());
}

// A "Signature #" line opens a new entry, and the lines after it fill the last one opened.
std::vector<TSignaturesCommandListedSignature> ParsePdfsig(const std::string& out) {
  std::vector<TSignaturesCommandListedSignature> result;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Signature #", 0) == 0) result.emplace_back();
    // Drops whatever precedes the first header; without this, back() would be called on an empty
    // vector.
    if (result.empty()) continue;
    if (line.find("Signature Field Name: ") != std::string::npos)
      result.back().Field = After(line, "Signature Field Name: ");
    if (line.find("Signer Certificate Common Name: ") != std::string::npos)
      result.back().Signer = After(line, "Signer Certificate Common Name: ");
    if (line.find("Signed Ranges: ") != std::string::npos)
      result.back().Ranges = After(line, "Signed Ranges: ");
    if (line.find("- Total document signed") != std::string::npos) result.back().Whole = true;
  }
  return result;
}

// Labels must match from the start of the line, indentation included, so a change in the tool's
// layout leaves fields empty and shows up as a mismatch.
std::vector<TSignaturesCommandListedSignature> ParseOurSignatures(const std::string& out) {
  std::vector<TSignaturesCommandListedSignature> result;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Signature #", 0) == 0) result.emplace_back();
    if (result.empty()) continue;
    if (line.rfind("  Field: ", 0) == 0) result.back().Field = After(line, "  Field: ");
    if (line.rfind("  Signer: ", 0) == 0) result.back().Signer = After(line, "  Signer: ");
    if (line.rfind("  Byte ranges: ", 0) == 0)
      result.back().Ranges = After(line, "  Byte ranges: ");
    if (line == "  Covers the whole file but the contents: yes") result.back().Whole = true;
  }
  return result;
}

// Every signed file of the corpus is listed as poppler's pdfsig lists it:
// field names, signers, byte ranges and whether they cover the whole file.
TEST(QvpdfTool, SignaturesAgreeWithPdfsigOnTheCorpus) {
  QV_REQUIRE_CORPUS();
  if (TestProcess::Run("pdfsig -v").Status != 0) GTEST_SKIP() << "pdfsig not installed";
  int compared = 0;
  for (const std::string& file : TestCorpus::PdfFiles()) {
    // Searches the raw bytes, so a file whose /ByteRange lies only inside a compressed stream is
    // passed over.
    if (TestProcess::ReadFile(file).find("/ByteRange") == std::string::npos) continue;
    SCOPED_TRACE(file);
    TestProcess::TResult oracle = TestProcess::Run("pdfsig " + Quote(file) + " 2>/dev/null");
    TestProcess::TResult ours = RunTool("signatures " + Quote(file));
    // A file whose document does not load (a fuzzed one) is reported as such.
    if (ours.Status != 0) {
      EXPECT_EQ(ours.Status, 1);
      EXPECT_NE(ours.Err, "");
      continue;
    }
    EXPECT_EQ(ParseOurSignatures(ours.Out), ParsePdfsig(oracle.Out)) << ours.Out << oracle.Out;
    ++compared;
  }
  // Keeps the test from passing when nearly every file was skipped or failed to load.
  EXPECT_GE(compared, 4);
}

TEST(QvpdfTool, SignaturesOfAnUnsignedFile) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R >>");
  const std::string path = WriteFixture(builder, "unsigned.pdf");
  TestProcess::TResult run = RunTool("signatures " + Quote(path));
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "No signatures\n");
  // A missing file argument gives 2, distinct from the 1 of a file that does not load.
  EXPECT_EQ(RunTool("signatures").Status, 2);
}

}  // namespace
