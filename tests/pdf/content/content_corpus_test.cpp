// Every page, form and tiling pattern of every corpus file that loads through
// the document repository: its content read, written again and read back
// gives the same commands, written content is a fixed point, the bytes a save
// keeps are the stream's own, and the interpreter runs it without crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/content/command_interpreter_base.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/resources/command_list.h"
#include "tests/pdf/content/corpus_content_loader.h"
#include "tests/support/corpus.h"

namespace {

// The operators in order, groups with their nesting.
std::string Sequence(const TdxPDFCommandList& list) {
  std::string text;
  for (const auto& command : list) {
    text += command->GetName().empty() ? "?" : command->GetName();
    if (TdxPDFCommandList* nested = command->GetCommandList())
      text += "{" + Sequence(*nested) + "}";
    text += " ";
  }
  return text;
}

// Written content compared token by token; numbers may differ in the last
// digit written, as the lexer reads reals in single precision by summing
// digits, which is not always the nearest value.
bool SameWrittenContent(const TBytes& a, const TBytes& b) {
  std::istringstream first(BytesToString(a)), second(BytesToString(b));
  std::string x, y;
  for (;;) {
    bool more = static_cast<bool>(first >> x);
    if (more != static_cast<bool>(second >> y)) return false;
    if (!more) return true;
    if (x == y) continue;
    char* endX = nullptr;
    char* endY = nullptr;
    double u = std::strtod(x.c_str(), &endX), v = std::strtod(y.c_str(), &endY);
    if (*endX || *endY || std::fabs(u - v) > 1e-5 * std::max(1.0, std::fabs(u))) return false;
  }
}

struct TTotals {
  int Files = 0;
  int Contents = 0;
  int64_t Commands = 0;
};

void CheckFile(const std::string& path, TTotals& totals) {
  TCorpusContentLoader loader(path);
  if (!loader.Loaded()) return;
  ++totals.Files;
  int failures = 0;
  for (TCorpusContentLoader::TContent& content : loader.Contents()) {
    if (content.Data.empty()) continue;
    ++totals.Contents;
    SCOPED_TRACE(content.Kind + " " + std::to_string(content.Number));
    auto first = MakeRef<TdxPDFCommandList>();
    TdxPDFContentReader::Read(*first, content.Data, loader.Repository(), content.Resources.get());
    totals.Commands += first->GetCommandCount();
    EXPECT_EQ(first->GetContentData(nullptr, content.Resources.get()), content.Data);
    TBytes written = first->ToByteArray(nullptr, content.Resources.get());
    auto second = MakeRef<TdxPDFCommandList>();
    TdxPDFContentReader::Read(*second, written, loader.Repository(), content.Resources.get());
    std::string before = Sequence(*first), after = Sequence(*second);
    bool same = before == after;
    TBytes rewritten = second->ToByteArray(nullptr, content.Resources.get());
    bool stable = SameWrittenContent(rewritten, written);
    EXPECT_TRUE(same) << before.substr(0, 2000) << "\n--\n" << after.substr(0, 2000);
    EXPECT_TRUE(stable) << BytesToString(written).substr(0, 2000) << "\n--\n"
                        << BytesToString(rewritten).substr(0, 2000);
    if ((!same || !stable) && ++failures > 3) break;

    TdxPDFExportParameters parameters;
    parameters.Bounds = content.Bounds;
    parameters.ScaleFactor = 1;
    TdxPDFCustomCommandInterpreter interpreter;
    interpreter.Export(first.get(), &parameters);
  }
}

// The corpus in shards, so that each test stays well inside its time limit
// and the shards run side by side.
constexpr int kShards = 8;

class ContentCorpus : public testing::TestWithParam<int> {};

TEST_P(ContentCorpus, ContentReadWrittenAndReadBackIsTheSameCommands) {
  QV_REQUIRE_CORPUS();
  // Decoding bombs in the corpus must not take the test's memory.
  int64_t savedLimit = TdxPDFBaseLimits::MaxDecodedSize;
  TdxPDFBaseLimits::MaxDecodedSize = int64_t(64) << 20;
  TTotals totals;
  std::vector<std::string> files = TestCorpus::PdfFiles();
  for (size_t i = static_cast<size_t>(GetParam()); i < files.size(); i += kShards) {
    SCOPED_TRACE(files[i]);
    CheckFile(files[i], totals);
  }
  TdxPDFBaseLimits::MaxDecodedSize = savedLimit;
  RecordProperty("files", totals.Files);
  RecordProperty("contents", totals.Contents);
  RecordProperty("commands", std::to_string(totals.Commands));
  EXPECT_GT(totals.Contents, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, ContentCorpus, testing::Range(0, kShards));

}  // namespace
