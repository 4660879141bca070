#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/outline.h"
#include "tests/viewer/navigation/navigation_fixture.h"
#include "viewer/navigation/document_outline_list.h"

namespace {

// Every item in document order, each level read whole.
std::vector<TdxPDFDocumentOutlineItem*> AllItems(TdxPDFDocumentOutlineList& list) {
  std::vector<TdxPDFDocumentOutlineItem*> result;
  std::vector<TdxPDFDocumentOutlineItem*> stack{list.Root()};
  while (!stack.empty()) {
    TdxPDFDocumentOutlineItem* item = stack.back();
    stack.pop_back();
    if (item != list.Root()) result.push_back(item);
    for (int i = item->ReadChildren(1 << 20) - 1; i >= 0; --i) stack.push_back(item->Child(i));
  }
  return result;
}

TEST(DocumentOutlineList, ItemsComeInDocumentOrderWithTheirParents) {
  QTemporaryDir folder;
  TdxPDFDocument document;
  document.LoadFromFile(WriteNavigationFixture(folder, 12, true, {}));
  TdxPDFDocumentOutlineList list;
  list.Populate(document.Catalog());
  struct TRow {
    const char* Title;
    const char* Parent;
    int Page;
    bool HasChildren;
  };
  // C goes to page index 99 of a 12-page document: no page.
  const TRow rows[] = {{"A", "", 2, true},    {"A1", "A", 3, true},  {"A1a", "A1", 4, false},
                       {"A2", "A", 6, false}, {"B", "", 8, false},   {"C", "", 0, false},
                       {"D", "", 0, true},    {"D1", "D", 10, false}};
  const std::vector<TdxPDFDocumentOutlineItem*> items = AllItems(list);
  ASSERT_EQ(items.size(), std::size(rows));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(rows[i].Title);
    EXPECT_EQ(items[i]->Title().toStdString(), rows[i].Title);
    EXPECT_EQ(items[i]->Parent()->Title().toStdString(), rows[i].Parent);
    EXPECT_EQ(items[i]->Parent()->Child(items[i]->Row()), items[i]);
    EXPECT_EQ(list.PageNumber(items[i]), rows[i].Page);
    EXPECT_EQ(items[i]->HasChildren(), rows[i].HasChildren);
  }
  EXPECT_EQ(items[4]->Color(), QColor(255, 0, 0));
  EXPECT_TRUE(items[4]->IsBold() && items[4]->IsItalic());
  EXPECT_FALSE(items[0]->Color().isValid());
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
  const std::vector<TdxPDFDocumentOutlineItem*> all = AllItems(list);
  for (const TCase& c : cases) {
    std::vector<TdxPDFDocumentOutlineItem*> items;
    for (int index : c.Items) items.push_back(all[size_t(index)]);
    EXPECT_EQ(list.GetPageNumbers(items, c.Ranges), c.Pages)
        << "first item " << c.Items.front() << " ranges " << c.Ranges;
  }
}

// Twenty thousand bookmarks: the engine reads and the list makes only
// the items asked for, and a section's end reads one more.
TEST(DocumentOutlineList, OnlyTheItemsAskedForAreRead) {
  QTemporaryDir folder;
  TdxPDFDocument document;
  document.LoadFromFile(WriteWideNavigationFixture(folder, 20000, 3, 0));
  TdxPDFDocumentOutlineList list;
  list.Populate(document.Catalog());
  TdxPDFOutlines* outline = document.Catalog()->GetOutlines();
  ASSERT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.ItemsMade(), 0);
  EXPECT_EQ(outline->ChildrenRead().size(), 0u);
  TdxPDFDocumentOutlineItem* root = list.Root();
  EXPECT_EQ(root->ReadChildren(10), 10);
  EXPECT_EQ(outline->ChildrenRead().size(), 10u);
  EXPECT_TRUE(root->CanReadChildren());
  TdxPDFDocumentOutlineItem* first = root->Child(0);
  EXPECT_EQ(first->Title(), "Bookmark 0");
  EXPECT_TRUE(first->HasChildren());
  EXPECT_EQ(first->ChildCount(), 0);
  EXPECT_EQ(root->Child(9)->Title(), "Bookmark 9");
  // Bookmark 9 goes to page 1, the next one to page 2.
  EXPECT_EQ(list.GetPageNumbers({root->Child(9)}, true), (std::vector<int>{1}));
  EXPECT_EQ(list.GetPageNumbers({root->Child(8)}, true), (std::vector<int>{2, 3}));
  EXPECT_EQ(list.ItemsMade(), 11);
  // The first child of the first bookmark, and nothing past it.
  EXPECT_EQ(list.GetPageNumbers({first}, false), (std::vector<int>{1}));
  EXPECT_EQ(first->ChildCount(), 1);
  EXPECT_EQ(list.ItemsMade(), 12);
  EXPECT_EQ(outline->ChildrenRead().size(), 11u);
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
