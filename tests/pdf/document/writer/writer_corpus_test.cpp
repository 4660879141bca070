// Files of the shared corpus that load without a password, saved anew: the
// saved file loads again with the same pages and boxes, qpdf --check finds no
// error in it, and pdftotext gives the same text for the original and the
// copy. The external tools run in a small pool of processes after our engine
// has saved the shard's files. `make test` takes a sample (every fourth file);
// QV_CORPUS_FULL=1 in the environment (as `make bench` sets it) takes them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/temporary_folder.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// Larger files would only slow the run down; the corpus has none so far.
constexpr uintmax_t kWriterCorpusMaxFileSize = 16u << 20;

struct TPageFacts {
  TdxRectF MediaBox, CropBox;
  int32_t Rotation = 0;
  int32_t UserUnit = 1;
};

std::vector<TPageFacts> PagesOf(const TdxPDFDocument& document) {
  std::vector<TPageFacts> facts;
  TdxPDFPageList* pages = document.Catalog()->Pages();
  for (int i = 0; i < pages->Count(); ++i) {
    TdxPDFPage* page = pages->GetPage(i);
    facts.push_back(
        {page->GetMediaBox(), page->GetCropBox(), page->RotationAngle(), page->UserUnit()});
  }
  return facts;
}

bool SameBox(const TdxRectF& a, const TdxRectF& b) {
  return std::fabs(a.Left - b.Left) <= 0.01f && std::fabs(a.Top - b.Top) <= 0.01f &&
         std::fabs(a.Right - b.Right) <= 0.01f && std::fabs(a.Bottom - b.Bottom) <= 0.01f;
}

bool WriterCorpusAvailable(const char* tool) {
  return TestProcess::Run(std::string("command -v ") + tool).Status == 0;
}

// Checks each "original<TAB>saved" line of the list with qpdf and pdftotext,
// four files at a time, writing "name<TAB>qpdf status<TAB>text verdict" lines.
const char* const kCheckScript = R"script(#!/bin/bash
check() {
  original=$(printf '%s' "$1" | cut -f1); saved=$(printf '%s' "$1" | cut -f2)
  qpdf --check "$saved" > /dev/null 2>&1; q=$?
  # A stream damaged in the source is saved as it was read, with its damage.
  if [ $q -eq 2 ]; then qpdf --check "$original" > /dev/null 2>&1; [ $? -eq 2 ] && q=kept; fi
  t=none
  if [ "$2" = yes ]; then
    a=$(timeout 10 pdftotext -q "$original" - 2>/dev/null); ra=$?
    b=$(timeout 10 pdftotext -q "$saved" - 2>/dev/null); rb=$?
    if [ $ra -ne 0 ]; then t=none; elif [ $rb -ne 0 ]; then t=failed;
    elif [ "$a" = "$b" ]; then t=same; else t=differs; fi
  fi
  printf '%s\t%s\t%s\n' "$(basename "$original")" "$q" "$t"
}
export -f check
tr '\n' '\0' < "$1" | xargs -0 -P 4 -I{} bash -c 'check "$@"' _ {} "$2" > "$3"
)script";

// The corpus in shards that run side by side, each well inside its time limit.
constexpr int kWriterCorpusShards = 8;
// Every this many files of a shard in a sampled run.
constexpr size_t kWriterCorpusSampleStep = 4;

bool WriterCorpusFullSweep() {
  const char* full = std::getenv("QV_CORPUS_FULL");
  return full && std::string(full) == "1";
}

class WriterCorpus : public testing::TestWithParam<int> {};

TEST_P(WriterCorpus, SavedFilesLoadPassQpdfAndKeepTheirText) {
  QV_REQUIRE_CORPUS();
  if (!WriterCorpusAvailable("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const bool haveText = WriterCorpusAvailable("pdftotext");
  TTemporaryFolder folder("qv-writer-corpus-");
  std::ofstream list(folder.Path() + "list.txt");
  int loaded = 0, refused = 0, skipped = 0;
  std::vector<std::string> refusals;
  const std::vector<std::string> files = TestCorpus::PdfFiles();
  const size_t step = kWriterCorpusShards * (WriterCorpusFullSweep() ? 1 : kWriterCorpusSampleStep);
  for (size_t index = static_cast<size_t>(GetParam()); index < files.size(); index += step) {
    const std::string& path = files[index];
    const std::string name = fs::path(path).filename().string();
    SCOPED_TRACE(name);
    if (fs::file_size(path) > kWriterCorpusMaxFileSize) {
      ++skipped;
      continue;
    }
    TdxPDFDocument document;
    try {
      document.LoadFromFile(path);
    } catch (const EdxPDFException&) {
      continue;  // damaged beyond repair, or locked by a password
    }
    if (document.IsEmpty()) continue;
    ++loaded;
    const std::string saved = folder.Path() + std::to_string(loaded) + ".pdf";
    try {
      document.SaveToFile(saved);
    } catch (const EdxPDFException& e) {
      // Refused before anything was written: signed, or AES-encrypted. A
      // signed one is saved again with its signatures removed.
      EXPECT_FALSE(fs::exists(saved));
      bool removed = false;
      if (document.IsSigned()) {
        try {
          document.SaveToFile(saved, true);
          removed = !document.IsSigned();
          EXPECT_TRUE(removed);
        } catch (const EdxPDFEncryptionException&) {
          EXPECT_FALSE(fs::exists(saved));
        }
      }
      refusals.push_back(name + ": " + e.what() + (removed ? " (saved without it)" : ""));
      if (!removed) {
        ++refused;
        continue;
      }
    }
    TdxPDFDocument copy;
    try {
      copy.LoadFromFile(saved);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the saved file does not load: " << e.what();
      continue;
    }
    const std::vector<TPageFacts> before = PagesOf(document), after = PagesOf(copy);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_TRUE(SameBox(after[i].MediaBox, before[i].MediaBox)) << "page " << i;
      EXPECT_TRUE(SameBox(after[i].CropBox, before[i].CropBox)) << "page " << i;
      EXPECT_EQ(after[i].Rotation, before[i].Rotation) << "page " << i;
      EXPECT_EQ(after[i].UserUnit, before[i].UserUnit) << "page " << i;
    }
    list << path << '\t' << saved << '\n';
  }
  list.close();
  const std::string script = folder.Path() + "check.sh", results = folder.Path() + "results.txt";
  std::ofstream(script) << kCheckScript;
  TestProcess::TResult check =
      TestProcess::Run("bash '" + script + "' '" + folder.Path() + "list.txt' " +
                       (haveText ? "yes" : "no") + " '" + results + "'");
  ASSERT_EQ(check.Status, 0) << check.Out << check.Err;
  std::ifstream in(results);
  std::map<std::string, int> verdicts;
  std::vector<std::string> errors, differences;
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    std::stringstream row(line);
    std::string name, status, text;
    std::getline(row, name, '\t');
    std::getline(row, status, '\t');
    std::getline(row, text, '\t');
    ++checked;
    // qpdf: 0 clean, 3 warnings (a damaged stream copied as it was), 2 errors;
    // "kept": errors the source file has as well.
    if (status != "0" && status != "3" && status != "kept")
      errors.push_back(name + " (qpdf status " + status + ")");
    ++verdicts[text];
    if (text == "differs" || text == "failed") differences.push_back(name + ": text " + text);
  }
  for (const std::string& refusal : refusals) std::printf("refused: %s\n", refusal.c_str());
  for (const std::string& difference : differences) std::printf("%s\n", difference.c_str());
  std::printf(
      "writer corpus: %d loaded, %d refused, %d skipped over %ju bytes; %d checked; text "
      "same %d, differs %d, not comparable %d\n",
      loaded, refused, skipped, kWriterCorpusMaxFileSize, checked, verdicts["same"],
      verdicts["differs"] + verdicts["failed"], verdicts["none"]);
  EXPECT_EQ(checked, loaded - refused);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  if (haveText) {
    // Nearly every text survives: one in fifty may differ, and one in any shard.
    const int compared = verdicts["same"] + verdicts["differs"] + verdicts["failed"];
    ASSERT_GT(compared, 0);
    EXPECT_LE(compared - verdicts["same"], std::max(1, compared / 50));
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, WriterCorpus, testing::Range(0, kWriterCorpusShards));

}  // namespace
