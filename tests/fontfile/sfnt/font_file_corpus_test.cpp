// Every TrueType program embedded in the corpus (FontDescriptor /FontFile2,
// found through the document model) through the checks of real fonts.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/document/document.h"
#include "pdf/document/repository/document_repository.h"
#include "tests/fontfile/support/font_program_checks.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"

namespace {

constexpr int ShardCount = 6;

// Walks the objects by number, not through pages and fonts, so a descriptor that no page uses
// counts too. A standard exception while loading or reading doesn't reach the caller: the list is
// just shorter, or empty.
std::vector<TBytes> EmbeddedTrueTypePrograms(const std::string& path) {
  std::vector<TBytes> programs;
  // A plain search of the raw bytes spares files that can't match the cost of being opened as
  // documents.
  const std::string raw = TestProcess::ReadFile(path);
  // Descriptors may sit in compressed object streams, so those files are opened too.
  if (raw.find("FontFile2") == std::string::npos && raw.find("ObjStm") == std::string::npos)
    return programs;
  try {
    TdxPDFDocument document;
    document.LoadFromFile(path);
    auto* repository = document.Repository();
    for (int32_t number : repository->ObjectNumbers()) {
      // This inner try costs a damaged object its own program alone; the outer one ends the file
      // but still returns what was gathered.
      try {
        TdxPDFReaderDictionary* dictionary = nullptr;
        if (!repository->TryGetDictionary(number, dictionary) || !dictionary ||
            !dictionary->Contains("FontFile2"))
          continue;
        if (TdxPDFStream* stream = dictionary->GetStream("FontFile2"))
          programs.push_back(stream->UncompressedData());
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
  }
  return programs;
}

class FontFileCorpus : public testing::TestWithParam<int> {};

TEST_P(FontFileCorpus, EmbeddedTrueTypeProgramsAgreeWithFreeType) {
  QV_REQUIRE_CORPUS();
  const auto files = TestCorpus::PdfFiles();
  int checked = 0;
  // Shards interleave the list: with 14 files shard 2 takes files 2 and 8, and no file is checked
  // twice.
  for (size_t i = GetParam(); i < files.size(); i += ShardCount) {
    for (const TBytes& program : EmbeddedTrueTypePrograms(files[i])) {
      // An sfnt header alone takes 12 bytes, so shorter data can't hold a directory.
      if (program.size() < 12) continue;
      FontProgramChecks::CheckFontProgram(program, files[i]);
      ++checked;
    }
  }
  RecordProperty("programs", checked);
}

INSTANTIATE_TEST_SUITE_P(Shards, FontFileCorpus, testing::Range(0, ShardCount));

}  // namespace
