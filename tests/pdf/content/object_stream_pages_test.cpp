// Pages whose objects live in object streams, which are read member by member:
// a damaged member costs its own page only, and a file of many thousand
// objects gives all its pages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "pdf/base/containers/base_references.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "tests/support/pdf_file_builder.h"

namespace {

constexpr TdxAlphaColor kMemberRed = 0xFFFF0000;

// The catalog (1), the page tree (2) and each page's content (100 + i) stand
// on their own; the pages (10 + i) share object stream 9.
std::string PagesInAnObjectStream(const std::vector<std::string>& pages) {
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  std::vector<std::pair<int, std::string>> members;
  for (size_t i = 0; i < pages.size(); ++i) {
    const int number = 10 + static_cast<int>(i);
    kids += std::to_string(number) + " 0 R ";
    members.emplace_back(number, pages[i]);
    builder.AddStream(100 + static_cast<int>(i), "", "1 0 0 rg 10 10 20 20 re f");
  }
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  builder.AddObjectStream(9, members);
  builder.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});
  return builder.Text();
}

std::string MemberPage(int index) {
  return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " +
         std::to_string(100 + index) + " 0 R >>";
}

TEST(ObjectStreamPages, ADamagedMemberLeavesTheOtherPagesDrawn) {
  // The second page's member is no object at all.
  TdxPDFDocument document;
  document.LoadFromBytes(
      ToBytes(PagesInAnObjectStream({MemberPage(0), ") ] >> @@", MemberPage(2)})));
  ASSERT_FALSE(document.IsEmpty());
  TdxPDFPageList* pages = document.Catalog()->Pages();
  ASSERT_GE(pages->Count(), 2);
  for (int i : {0, pages->Count() - 1}) {
    SCOPED_TRACE(i);
    auto bitmap =
        TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, i, ra0, nullptr, 0.75);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetPixel(15, 85), kMemberRed);
  }
}

TEST(ObjectStreamPages, PageCountOfAFileOfFiftyThousandObjects) {
  // 5000 pages of nine link annotations each, all in object streams of 200 members.
  constexpr int kPages = 5000, kAnnotations = 9, kPerStream = 200;
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddStream(3, "", "1 0 0 rg 10 10 20 20 re f");
  std::string kids;
  std::vector<std::pair<int, std::string>> members;
  int next = 10, streamNumber = 10 + kPages * (kAnnotations + 1);
  auto flush = [&] {
    builder.AddObjectStream(streamNumber++, members, false);
    members.clear();
  };
  for (int page = 0; page < kPages; ++page) {
    const int pageNumber = next++;
    kids += std::to_string(pageNumber) + " 0 R ";
    std::string annots;
    for (int a = 0; a < kAnnotations; ++a) {
      const int number = next++;
      annots += std::to_string(number) + " 0 R ";
      members.emplace_back(number, "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] >>");
    }
    members.emplace_back(pageNumber, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 " +
                                         std::to_string(100 + page) +
                                         "] /Contents 3 0 R /Annots [" + annots + "] >>");
    if (static_cast<int>(members.size()) >= kPerStream) flush();
  }
  if (!members.empty()) flush();
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  builder.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});
  ASSERT_GE(next - 10, 50000);

  TdxPDFDocument document;
  document.LoadFromBytes(builder.Bytes());
  EXPECT_EQ(document.PageCount(), kPages);
  // The first page draws, and its rows alone (and the few the open reads)
  // were made into objects: the others are still rows of the table.
  auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetPixel(15, 85), kMemberRed);
  TdxPDFBaseReferences& table = document.Repository()->References();
  int rows = 0;
  TdxPDFCrossReferenceRow row;
  for (int32_t number : table.Keys()) rows += table.TryGetRow(number, row) ? 1 : 0;
  EXPECT_GE(rows, table.Count() - 100);
  TdxPDFPage* last = document.Catalog()->Pages()->GetPage(kPages - 1);
  EXPECT_FLOAT_EQ(std::fabs(last->Bounds().Top - last->Bounds().Bottom), 100.0f + kPages - 1);
  EXPECT_EQ(last->GetPageData()->Annotations().size(), static_cast<size_t>(kAnnotations));
}

// 4096 pages under 16 nodes of 16 nodes of 16 pages, the pages in object
// streams of 256: the page far in the tree is drawn reading the nodes on its
// way and its own object stream only.
TEST(ObjectStreamPages, AFarPageIsDrawnWithoutReadingTheOthers) {
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddStream(3, "", "1 0 0 rg 10 10 20 20 re f");
  int node = 10, page = 1000;
  std::string top;
  std::vector<std::pair<int, std::string>> members;
  for (int i = 0; i < 16; ++i) {
    std::string middle;
    for (int j = 0; j < 16; ++j) {
      std::string leaves;
      for (int k = 0; k < 16; ++k) {
        leaves += std::to_string(page) + " 0 R ";
        members.emplace_back(page++, "<< /Type /Page /MediaBox [0 0 100 100] /Contents 3 0 R >>");
      }
      builder.AddObject(node, "<< /Type /Pages /Kids [" + leaves + "] /Count 16 >>");
      middle += std::to_string(node++) + " 0 R ";
    }
    builder.AddObject(node, "<< /Type /Pages /Kids [" + middle + "] /Count 256 >>");
    top += std::to_string(node++) + " 0 R ";
    builder.AddObjectStream(6000 + i, members);
    members.clear();
  }
  builder.AddObject(2, "<< /Type /Pages /Kids [" + top + "] /Count 4096 >>");
  builder.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});

  TdxPDFDocument document;
  document.LoadFromBytes(builder.Bytes());
  TdxPDFPageList* pages = document.Catalog()->Pages();
  ASSERT_EQ(pages->Count(), 4096);
  auto bitmap =
      TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 3999, ra0, nullptr, 0.75);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetPixel(15, 85), kMemberRed);
  // Each way down reads 16 kids a level (the last level one kid): the first
  // page's and this one's, of the 4368 dictionaries of the tree.
  EXPECT_LE(pages->TreeDictionariesRead(), 2 * (16 + 16 + 1));
}

}  // namespace
