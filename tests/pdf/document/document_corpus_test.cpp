// Every file of the shared corpus loaded as a document: it loads or fails with
// a clear error. Where poppler and MuPDF agree on the page count, ours agrees
// on at least 99 % of the files, and on page 1's size where pdfinfo gives one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;

// Collects the peer tools' facts into a map keyed by file name, then loads each corpus PDF, walks
// its pages, reads the first page's annotations and tallies the outcome against that map. A file
// missing from the map, or without an agreed count, is still loaded but stays out of the
// percentages. Differences and totals are printed before the thresholds are checked, so a failing
// run names the files behind it.
struct TFacts {
  int Pages = -1;  // -1 where poppler and MuPDF do not agree
  float Width = -1, Height = -1;
};

std::map<std::string, TFacts> ReadFacts() {
  std::map<std::string, TFacts> facts;
  for (const std::vector<std::string>& columns : TestCorpus::FactRows()) {
    TFacts& fact = facts[columns[0]];
    // A dash stands for no count; without the first test two dashes would compare equal and
    // std::stoi would throw on them.
    if (columns[2] != "-" && columns[2] == columns[3]) fact.Pages = std::stoi(columns[2]);
    // pdfinfo's size is the crop box before rotation.
    if (size_t x = columns[6].find('x'); x != std::string::npos) {
      fact.Width = std::stof(columns[6].substr(0, x));
      fact.Height = std::stof(columns[6].substr(x + 1));
    }
  }
  return facts;
}

TEST(DocumentCorpus, PageCountsAndSizesAgreeWithPeerTools) {
  QV_REQUIRE_CORPUS();
  const auto facts = ReadFacts();
  const std::vector<std::string> passwords = {"user", "owner",  "u",          "z",    "asdfqwer",
                                              "view", "master", "attachment", "wwwww"};
  int loaded = 0, failed = 0, agreed = 0, matched = 0, sized = 0, sizeMatched = 0;
  std::vector<std::string> differences;
  for (const std::string& path : TestCorpus::PdfFiles()) {
    const std::string name = fs::path(path).filename().string();
    SCOPED_TRACE(name);
    TdxPDFDocument document;
    // Zero lifts the limit on attempts, so the handler below ends the password loop itself by
    // returning false once its list is used up.
    document.SetPasswordAttemptsLimit(0);
    size_t attempt = 0;
    document.OnGetPassword = [&](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
      if (attempt >= passwords.size()) return false;
      text = passwords[attempt++];
      return true;
    };
    // A load that throws leaves -1 here, which equals no peer count, so the failure counts as a
    // disagreement where the peers agree.
    int pages = -1;
    float width = -1, height = -1;
    try {
      document.LoadFromFile(path);
      ++loaded;
      TdxPDFPageList* list = document.Catalog()->Pages();
      pages = list->Count();
      for (int i = 0; i < pages; ++i) {
        TdxPDFPage* page = list->GetPage(i);
        TdxPointF size = page->Size();
        EXPECT_TRUE(std::isfinite(size.X) && std::isfinite(size.Y) && size.X >= 0 && size.Y >= 0);
        if (i == 0) {
          // The peer size is taken before rotation, so the bounds are compared, not Size(); fabs
          // keeps the extents positive whichever edge is larger.
          TdxRectF bounds = page->Bounds();
          width = std::fabs(bounds.Right - bounds.Left);
          height = std::fabs(bounds.Top - bounds.Bottom);
        }
      }
      if (pages > 0) {
        RefPtr<TdxPDFPageData> data = list->GetPage(0)->GetPageData();
        data->Annotations();
      }
    } catch (const EdxPDFException& e) {
      // Clear errors only: the engine's own texts.
      ++failed;
      EXPECT_TRUE(document.IsEmpty());
      EXPECT_GT(std::string(e.what()).size(), 0u);
    }
    auto fact = facts.find(name);
    if (fact == facts.end() || fact->second.Pages < 0) continue;
    ++agreed;
    if (pages == fact->second.Pages) {
      ++matched;
    } else {
      differences.push_back(name + ": " + std::to_string(pages) + " pages, peers " +
                            std::to_string(fact->second.Pages));
      // A wrong page count is reported once; the size of page 1 is then neither compared nor
      // counted in sized.
      continue;
    }
    if (pages <= 0 || fact->second.Width < 0) continue;
    ++sized;
    if (std::fabs(width - fact->second.Width) <= 1 && std::fabs(height - fact->second.Height) <= 1)
      ++sizeMatched;
    else
      differences.push_back(name + ": page 1 " + std::to_string(width) + " x " +
                            std::to_string(height));
  }
  for (const std::string& difference : differences)
    std::printf("differs: %s\n", difference.c_str());
  std::printf("corpus: %d loaded, %d failed; pages agree on %d of %d, page 1 size on %d of %d\n",
              loaded, failed, matched, agreed, sizeMatched, sized);
  // With no file to compare, the percentage check below would pass as 0 >= 0.
  ASSERT_GT(agreed, 0);
  // Whole-number form of 99 %: of 200 files, 198 matches pass (19800 >= 19800) and 197 fail.
  EXPECT_GE(matched * 100, agreed * 99);
  EXPECT_GE(sizeMatched * 100, sized * 99);
}

}  // namespace
