// Deleting a page takes what points at it along: named destinations, outline
// items, links of other pages, the open destination.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/name_tree.h"
#include "pdf/document/model/outline.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

// Two sets of pointers. To page 1, object 11: item 6 through n1, and link 20. To page 2, object
// 12: item 7, and link 21 through n2. Link 22 goes to the web. Object 10 stands in for the page
// NavigationFile would make.
std::map<int, std::string> Objects() {
  return {
      {5, "<< /First 6 0 R /Last 7 0 R /Count 2 >>"},
      {6, "<< /Title (to1) /Parent 5 0 R /Next 7 0 R /Dest (n1) >>"},
      {7, "<< /Title (to2) /Parent 5 0 R /Prev 6 0 R /A << /S /GoTo /D [12 0 R /Fit] >> >>"},
      {10, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R 21 0 R 22 0 R] >>"},
      {20, "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /Dest [11 0 R /Fit] >>"},
      {21, "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /A << /S /GoTo /D (n2) >> >>"},
      {22,
       "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] /A << /S /URI /URI (https://x.example) >> "
       ">>"},
  };
}

// Names are given in both places a catalog can hold them, the /Dests dictionary and the /Names
// tree, each with one name for page 1 and one for page 2.
const char* const kPageDeletionCatalog =
    "/Outlines 5 0 R /OpenAction [11 0 R /Fit] /Dests << /old1 [11 0 R /Fit] /old2 [12 0 R /Fit] "
    ">> "
    "/Names << /Dests << /Names [(n1) [11 0 R /Fit] (n2) [12 0 R /XYZ 0 0 0]] >> >>";

TEST(PageDeletion, TakesAlongWhatPointsAtThePage) {
  auto document = LoadDocument(NavigationFile(kPageDeletionCatalog, Objects()));
  TdxPDFCatalog* catalog = document->Catalog();
  ASSERT_EQ(catalog->OpenDestination()->GetPageIndex(), 1);
  catalog->Pages()->Delete(1);
  // The open destination is still there but has lost its page, and the same is expected after the
  // reload.
  EXPECT_EQ(catalog->OpenDestination()->Page(), nullptr);
  EXPECT_EQ(catalog->DocumentNames()->PageDestinations().Keys(), (std::vector<std::string>{"n2"}));
  EXPECT_FALSE(catalog->FindDestination("old1"));
  EXPECT_TRUE(catalog->FindDestination("old2"));
  ASSERT_NE(catalog->GetOutlines(), nullptr);
  ASSERT_EQ(catalog->GetOutlines()->Children().size(), 1u);
  EXPECT_EQ(catalog->GetOutlines()->Children()[0]->Title(), "to2");
  // Of the three links only 20 goes; 21 leads to the page that stays, 22 to no page.
  EXPECT_EQ(catalog->Pages()->GetPage(0)->GetPageData()->Annotations().size(), 2u);

  auto saved = SaveAndReload(*document);
  TdxPDFCatalog* read = saved->Catalog();
  EXPECT_EQ(read->DocumentNames()->PageDestinations().Keys(), (std::vector<std::string>{"n2"}));
  // Page 2 has moved up, so what pointed at it now gives index 1.
  EXPECT_EQ(read->FindDestination("n2")->GetPageIndex(), 1);
  ASSERT_EQ(read->GetOutlines()->Children().size(), 1u);
  EXPECT_EQ(read->GetOutlines()->Children()[0]->ActualDestination()->GetPageIndex(), 1);
  EXPECT_EQ(read->Pages()->GetPage(0)->GetPageData()->Annotations().size(), 2u);
  EXPECT_EQ(read->OpenDestination()->Page(), nullptr);
}

TEST(PageDeletion, BookmarksBuiltBeforeFollow) {
  auto document = LoadDocument(NavigationFile(kPageDeletionCatalog, Objects()));
  TdxPDFCatalog* catalog = document->Catalog();
  // Asking for the bookmarks here builds the list before the deletion, which then has to reach it.
  ASSERT_EQ(catalog->Bookmarks().Count(), 2);
  catalog->Pages()->Delete(2);
  ASSERT_EQ(catalog->Bookmarks().Count(), 1);
  EXPECT_EQ(catalog->Bookmarks().Item(0)->Title(), "to1");
  // An edit after the deletion has the bookmarks written back; to2 must not return with them.
  catalog->Bookmarks().Item(0)->SetTitle("renamed");
  auto saved = SaveAndReload(*document);
  ASSERT_EQ(saved->Catalog()->GetOutlines()->Children().size(), 1u);
  EXPECT_EQ(saved->Catalog()->GetOutlines()->Children()[0]->Title(), "renamed");
}

}  // namespace
