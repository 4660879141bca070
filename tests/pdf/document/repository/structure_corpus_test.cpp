// Every file of the shared corpus read through the repository in one process:
// loaded (or refused with a clear error), every object fetched and every stream
// decoded within a budget. Files that qpdf finds sound must load and have no
// object that fails to parse.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/pdf/document/repository/structure_test_support.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;

// The qpdf verdict and the encryption flag of each file, from the corpus's tables.
std::map<std::string, std::pair<std::string, std::string>> StructureCorpusReadFacts() {
  std::map<std::string, std::pair<std::string, std::string>> facts;
  for (const std::vector<std::string>& columns : TestCorpus::FactRows())
    facts[columns[0]] = {columns[7], columns[4]};
  return facts;
}

// Restores the filters' budget when the test ends.
class TDecodeBudget {
 public:
  explicit TDecodeBudget(int64_t bytes) : FSaved(TdxPDFBaseLimits::MaxDecodedSize) {
    TdxPDFBaseLimits::MaxDecodedSize = bytes;
  }
  ~TDecodeBudget() { TdxPDFBaseLimits::MaxDecodedSize = FSaved; }

 private:
  int64_t FSaved;
};

TEST(StructureCorpus, EveryFileIsReadWithoutFault) {
  QV_REQUIRE_CORPUS();
  const int64_t budget = int64_t(16) << 20;
  TDecodeBudget limit(budget);
  const auto facts = StructureCorpusReadFacts();
  // The passwords the suites use.
  const std::vector<std::string> passwords = {"user", "owner",  "u",          "z",    "asdfqwer",
                                              "view", "master", "attachment", "wwwww"};
  int loaded = 0, encryptionErrors = 0, notRecognized = 0, otherErrors = 0, repaired = 0;
  for (const std::string& path : TestCorpus::PdfFiles()) {
    const std::string name = fs::path(path).filename().string();
    SCOPED_TRACE(name);
    auto fact = facts.find(name);
    const bool sound =
        fact != facts.end() && fact->second.first == "ok" && fact->second.second != "yes";
    size_t attempt = 0;
    TdxGetPasswordEvent onGetPassword = [&](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
      if (attempt >= passwords.size()) return false;
      text = passwords[attempt++];
      return true;
    };
    TdxPDFStructureDocument document;
    document.SetPasswordAttemptsLimit(0);
    document.OnGetPassword = onGetPassword;
    try {
      document.LoadFromFile(path);
      TdxPDFObjectSummary summary = ReadEveryObject(*document.Repository(), budget);
      ++loaded;
      if (document.Repaired()) ++repaired;
      if (sound) {
        EXPECT_EQ(summary.Errors, 0);
      }
    } catch (const EdxPDFEncryptionException&) {
      ++encryptionErrors;
      EXPECT_FALSE(sound);
    } catch (const EdxPDFException& e) {
      ++notRecognized;
      EXPECT_FALSE(sound) << e.what();
    } catch (const std::exception& e) {
      ++otherErrors;
      EXPECT_FALSE(sound) << e.what();
    }
  }
  std::printf("corpus: %d loaded (%d repaired), %d encryption errors, %d not PDF, %d other\n",
              loaded, repaired, encryptionErrors, notRecognized, otherErrors);
  EXPECT_GT(loaded, 0);
}

}  // namespace
