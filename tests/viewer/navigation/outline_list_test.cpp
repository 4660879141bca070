#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "tests/viewer/navigation/navigation_fixture.h"
#include "viewer/navigation/document_outline_list.h"

namespace {

TEST(DocumentOutlineList, ItemsComeInDocumentOrderWithTheirParents) {
  QTemporaryDir folder;
  TdxPDFDocument document;
  document.LoadFromFile(WriteNavigationFixture(folder, 12, true, {}));
  TdxPDFDocumentOutlineList list;
  list.Populate(document.Catalog());
  struct TRow {
    const char* Title;
    int ID, ParentID, Page;
    bool HasChildren;
  };
  // C goes to page index 99 of a 12-page document: no page.
  const TRow rows[] = {{"A", 1, 0, 2, true},   {"A1", 2, 1, 3, true},  {"A1a", 3, 2, 4, false},
                       {"A2", 4, 1, 6, false}, {"B", 5, 0, 8, false},  {"C", 6, 0, 0, false},
                       {"D", 7, 0, 0, true},   {"D1", 8, 7, 10, false}};
  ASSERT_EQ(list.Count(), int(std::size(rows)));
  for (int i = 0; i < list.Count(); ++i) {
    SCOPED_TRACE(rows[i].Title);
    EXPECT_EQ(list.Item(i)->Title().toStdString(), rows[i].Title);
    EXPECT_EQ(list.Item(i)->ID(), rows[i].ID);
    EXPECT_EQ(list.Item(i)->ParentID(), rows[i].ParentID);
    EXPECT_EQ(list.PageNumber(i), rows[i].Page);
    EXPECT_EQ(list.Item(i)->HasChildren(), rows[i].HasChildren);
  }
  EXPECT_EQ(list.Item(4)->Color(), QColor(255, 0, 0));
  EXPECT_TRUE(list.Item(4)->IsBold() && list.Item(4)->IsItalic());
  EXPECT_FALSE(list.Item(0)->Color().isValid());
}

TEST(DocumentOutlineList, PageNumbersOfBookmarksAndTheirSections) {
  QTemporaryDir folder;
  TdxPDFDocument document;
  document.LoadFromFile(WriteNavigationFixture(folder, 12, true, {}));
  TdxPDFDocumentOutlineList list;
  list.Populate(document.Catalog());
  struct TCase {
    std::vector<int> Items;
    bool Ranges;
    std::vector<int> Pages;
  };
  const TCase cases[] = {
      // A, then its first child A1, then A1's first child A1a.
      {{0}, false, {2, 3, 4}},
      // A's section runs to B's page; A1 to A2; A1a to A2 (the next at its level or above).
      {{0}, true, {2, 3, 4, 5, 6, 7}},
      // A2's section ends before B.
      {{3}, true, {6, 7}},
      // B's next bookmark (C) has no page: no range.
      {{4}, true, {8}},
      // C goes outside the document: nothing.
      {{5}, true, {}},
      // D has no page; its first child is still visited; D1 is the last: to the end.
      {{6}, true, {10, 11, 12}},
      {{4, 1}, false, {3, 4, 8}},
  };
  for (const TCase& c : cases) {
    std::vector<const TdxPDFDocumentOutlineItem*> items;
    for (int index : c.Items) items.push_back(list.Item(index));
    EXPECT_EQ(list.GetPageNumbers(items, c.Ranges), c.Pages)
        << "first item " << c.Items.front() << " ranges " << c.Ranges;
  }
}

TEST(DocumentOutlineList, NoCatalogOrNoOutlineGivesAnEmptyList) {
  QTemporaryDir folder;
  TdxPDFDocument document;
  document.LoadFromFile(WriteNavigationFixture(folder, 2, false, {}));
  TdxPDFDocumentOutlineList list;
  list.Populate(nullptr);
  EXPECT_TRUE(list.IsEmpty());
  list.Populate(document.Catalog());
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
