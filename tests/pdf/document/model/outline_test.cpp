// Outlines read into items and bookmarks, hostile outlines, bookmarks edited
// and written back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/model/bookmark.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/model/outline.h"
#include "pdf/document/objects/document_limits.h"
#include "tests/pdf/document/model/navigation_test_support.h"
#include "tests/support/process.h"

namespace {

// "title@page" per item, indented by depth.
std::string Describe(TdxPDFOutlineItem* item, int depth = 0) {
  // The item passed in is not printed itself, only what is below it, so an outline without items
  // gives an empty string.
  std::string result;
  for (const auto& child : item->Children()) {
    // No destination prints as -1, which sets a web link or an item without a target apart from
    // page 0.
    TdxPDFCustomDestination* destination = child->ActualDestination();
    result += std::string(depth * 2, ' ') + child->Title() + "@" +
              std::to_string(destination ? destination->GetPageIndex() : -1) +
              (child->IsClosed() ? " closed" : "") + "\n";
    result += Describe(child.get(), depth + 1);
  }
  return result;
}

// The same text from the bookmark side, without the " closed" mark, so the expected strings of the
// two overloads differ for closed items.
std::string Describe(const TdxPDFBookmarkList& list, int depth = 0) {
  std::string result;
  for (int i = 0; i < list.Count(); ++i) {
    TdxPDFBookmark* bookmark = list.Item(i);
    TdxPDFTarget target = bookmark->Operation().GetTarget();
    result += std::string(depth * 2, ' ') + bookmark->Title() + "@" +
              std::to_string(target.IsValid() ? target.FPageIndex : -1) + "\n";
    result += Describe(bookmark->Children(), depth + 1);
  }
  return result;
}

// Root 5; items 6 (two children 7, 8), 9.
std::map<int, std::string> OutlineObjects() {
  // The /Count -2 of item 6 makes it closed over its two children. The title of 7 is UTF-16BE
  // after a byte order mark: 0054 0077 00F6 is "Twö", expected below as UTF-8, with C3 B6 for the
  // last letter. The /F 3 is the italic bit 1 and the bold bit 2 together.
  return {
      {5, "<< /Type /Outlines /First 6 0 R /Last 9 0 R /Count 3 >>"},
      {6,
       "<< /Title (One) /Parent 5 0 R /Next 9 0 R /First 7 0 R /Last 8 0 R /Count -2 "
       "/Dest [10 0 R /XYZ 0 792 0] /C [1 0 0] /F 3 /SE 40 0 R >>"},
      {7, "<< /Title <FEFF0054007700F6> /Parent 6 0 R /Next 8 0 R /A << /S /GoTo /D (named) >> >>"},
      {8, "<< /Title (Web) /Parent 6 0 R /Prev 7 0 R /A << /S /URI /URI (https://x.example) >> >>"},
      {9, "<< /Title (Three) /Parent 5 0 R /Prev 6 0 R /Dest [12 0 R /Fit] >>"},
      {40, "<< /S /Sect >>"},
  };
}

// Item 7 reaches its page through this name: (named) leads to object 11, which is page index 1.
const char* const kOutlineCatalog =
    "/Outlines 5 0 R /Names << /Dests << /Names [(named) [11 0 R /Fit]] >> >>";

TEST(Outline, ReadsTitlesTargetsStylesAndOpenState) {
  auto document = LoadDocument(NavigationFile(kOutlineCatalog, OutlineObjects()));
  TdxPDFOutlines* outlines = document->Catalog()->GetOutlines();
  ASSERT_NE(outlines, nullptr);
  EXPECT_EQ(Describe(outlines), "One@0 closed\n  Tw\xC3\xB6@1\n  Web@-1\nThree@2\n");
  TdxPDFOutline* one = outlines->Children()[0].get();
  EXPECT_TRUE(one->IsBold());
  EXPECT_TRUE(one->IsItalic());
  EXPECT_EQ(one->Color().FComponents, (std::vector<double>{1, 0, 0}));
  // The root in the file says /Count 3, but 2 is expected: One and Three stand at the top level,
  // and the children of One are hidden because it is closed.
  EXPECT_EQ(outlines->Count(), 2);
  EXPECT_EQ(Describe(document->Catalog()->Bookmarks()),
            "One@0\n  Tw\xC3\xB6@1\n  Web@-1\nThree@2\n");
}

// Expected is the text Describe gives, or "none" when the catalog has no outline at all.
struct THostileCase {
  const char* Name;
  std::map<int, std::string> Objects;
  std::string Expected;
};

class HostileOutline : public ::testing::TestWithParam<THostileCase> {};

// Returning at all is half of the test, as most cases hold a loop. An empty expected text still
// demands an outline object, since a null one would give "none".
TEST_P(HostileOutline, Ends) {
  auto document = LoadDocument(NavigationFile("/Outlines 5 0 R", GetParam().Objects));
  TdxPDFOutlines* outlines = document->Catalog()->GetOutlines();
  EXPECT_EQ(outlines ? Describe(outlines) : "none", GetParam().Expected);
}

// An item reached a second time ends the chain and is not listed again: in NextLoop, 6 leads to 7
// and 7 back to 6, so a and b appear once each. A /Prev on the first child does no harm, and a
// /First that is an array gives no item.
const THostileCase kHostile[] = {
    {"FirstIsTheRoot", {{5, "<< /First 5 0 R >>"}}, ""},
    {"NextLoop",
     {{5, "<< /First 6 0 R >>"},
      {6, "<< /Title (a) /Next 7 0 R >>"},
      {7, "<< /Title (b) /Next 6 0 R >>"}},
     "a@-1\nb@-1\n"},
    {"ChildIsParent",
     {{5, "<< /First 6 0 R >>"}, {6, "<< /Title (a) /First 6 0 R /Count 1 >>"}},
     "a@-1\n"},
    {"FirstChildWithPrev",
     {{5, "<< /First 6 0 R >>"}, {6, "<< /Title (a) /Prev 6 0 R >>"}},
     "a@-1\n"},
    {"NotADictionary", {{5, "<< /First 6 0 R >>"}, {6, "[1 2 3]"}}, ""},
};

// The case name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Outlines, HostileOutline, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Outline, AHundredThousandDeepChainStopsAtTheDepthLimit) {
  std::map<int, std::string> objects;
  const int depth = 100000;
  objects[5] = "<< /First 100 0 R >>";
  // Each object names the next as its first child: 100 to 100099, then the bottom item at 100100,
  // so 100,001 levels in all.
  for (int i = 0; i < depth; ++i)
    objects[100 + i] = "<< /Title (x) /Count 1 /First " + std::to_string(101 + i) + " 0 R >>";
  objects[100 + depth] = "<< /Title (bottom) >>";
  auto document = LoadDocument(NavigationFile("/Outlines 5 0 R", objects));
  TdxPDFOutlines* outlines = document->Catalog()->GetOutlines();
  ASSERT_NE(outlines, nullptr);
  // With one item on each level, the number of items read is the number of levels read.
  EXPECT_EQ(outlines->AllItems().size(),
            static_cast<size_t>(TdxPDFDocumentLimits::MaxOutlineDepth));
  // A long chain of siblings is read whole.
  std::map<int, std::string> siblings{{5, "<< /First 100 0 R >>"}};
  for (int i = 0; i < depth; ++i)
    siblings[100 + i] = "<< /Title (s) /Next " + std::to_string(101 + i) + " 0 R >>";
  siblings[100 + depth] = "<< /Title (last) >>";
  auto wide = LoadDocument(NavigationFile("/Outlines 5 0 R", siblings));
  // Only depth is limited, not width: the 100,000 linked siblings and the last one make 100,001.
  EXPECT_EQ(wide->Catalog()->GetOutlines()->Children().size(), static_cast<size_t>(depth + 1));
}

// Children are read when asked for, as far as asked: a long chain costs what
// is looked at; the whole chain is there when all is asked for.
TEST(Outline, ChildrenAreReadAsFarAsAskedFor) {
  // Items s0 to s999 are objects 100 to 1099. Only s3 has a child, object 50, whose /Next names
  // s0.
  std::map<int, std::string> objects{{5, "<< /First 100 0 R >>"}};
  const int count = 1000;
  for (int i = 0; i < count; ++i)
    objects[100 + i] = "<< /Title (s" + std::to_string(i) + ")" +
                       (i + 1 < count ? " /Next " + std::to_string(101 + i) + " 0 R" : "") +
                       (i == 3 ? " /First 50 0 R /Count -1" : "") + " >>";
  // The last item's child is the first item again: the loop ends there.
  objects[50] = "<< /Title (child) /Next 100 0 R >>";
  auto document = LoadDocument(NavigationFile("/Outlines 5 0 R", objects));
  TdxPDFOutlines* outlines = document->Catalog()->GetOutlines();
  ASSERT_NE(outlines, nullptr);
  // The order of these checks matters: HasChildren must answer without reading an item, and
  // Children would read them all, so it is called only after the partial states have been checked.
  EXPECT_TRUE(outlines->HasChildren());
  EXPECT_EQ(outlines->ChildrenRead().size(), 0u);
  // The result is how many children are there after the call, not how many were asked for: the
  // last check asks for 1010 and gets 1000.
  EXPECT_EQ(outlines->ReadChildren(5), 5u);
  ASSERT_EQ(outlines->ChildrenRead().size(), 5u);
  EXPECT_FALSE(outlines->AllChildrenRead());
  TdxPDFOutline* fourth = outlines->ChildrenRead()[3].get();
  EXPECT_EQ(fourth->Title(), "s3");
  EXPECT_TRUE(fourth->IsClosed());
  EXPECT_TRUE(fourth->HasChildren());
  EXPECT_EQ(fourth->ChildrenRead().size(), 0u);
  EXPECT_FALSE(outlines->ChildrenRead()[2]->HasChildren());
  // One child, not more: the chain from object 50 goes on to s0, which was already read under the
  // root, and stops there.
  EXPECT_EQ(fourth->Children().size(), 1u);
  EXPECT_EQ(fourth->Children()[0]->Title(), "child");
  EXPECT_EQ(outlines->Children().size(), static_cast<size_t>(count));
  EXPECT_TRUE(outlines->AllChildrenRead());
  EXPECT_EQ(outlines->ReadChildren(count + 10), static_cast<size_t>(count));
}

TEST(Outline, AnUnchangedOutlineIsSavedAsReadWithItsOwnEntries) {
  auto document = LoadDocument(NavigationFile(kOutlineCatalog, OutlineObjects()));
  ASSERT_NE(document->Catalog()->GetOutlines(), nullptr);
  auto saved = SaveAndReload(*document);
  EXPECT_EQ(Describe(saved->Catalog()->GetOutlines()),
            "One@0 closed\n  Tw\xC3\xB6@1\n  Web@-1\nThree@2\n");
  // The model has no field under test for /SE, so its presence shows that the item's own
  // dictionary was carried over.
  EXPECT_NE(saved->Catalog()->GetOutlines()->Children()[0]->Dictionary()->GetDictionary("SE"),
            nullptr);
}

TEST(Outline, EditedBookmarksAreWrittenBackKeepingWhatTheyDoNotModel) {
  auto document = LoadDocument(NavigationFile(kOutlineCatalog, OutlineObjects()));
  TdxPDFCatalog* catalog = document->Catalog();
  TdxPDFBookmarkList& bookmarks = catalog->Bookmarks();
  bookmarks.Item(0)->SetTitle("First");
  // Index 1 below the first item is Web, so Tw\xC3\xB6 is the only child left.
  bookmarks.Item(0)->Children().Delete(1);
  // The destination is made from a page of this same catalog; Add refuses a page of another
  // document.
  auto added = std::make_unique<TdxPDFBookmark>(MakeRef<TdxPDFDestinationInfo>(
      TdxPDFCustomDestination::CreateForPage("Fit", catalog, catalog->Pages()->GetPage(1)).get()));
  added->SetTitle("New");
  bookmarks.Add(std::move(added));
  EXPECT_TRUE(document->Modified());
  auto saved = SaveAndReload(*document);
  TdxPDFOutlines* outlines = saved->Catalog()->GetOutlines();
  ASSERT_NE(outlines, nullptr);
  EXPECT_EQ(Describe(outlines), "First@0 closed\n  Tw\xC3\xB6@1\nThree@2\nNew@1\n");
  TdxPDFOutline* first = outlines->Children()[0].get();
  EXPECT_TRUE(first->IsBold());
  EXPECT_NE(first->Dictionary()->GetDictionary("SE"), nullptr);
  // Counts are worked out anew on saving: the item stays closed and has one child left, so -2
  // becomes -1. The root counts what is visible, First, Three and New, which gives 3.
  EXPECT_EQ(first->Dictionary()->GetInteger("Count"), -1);
  EXPECT_EQ(outlines->Dictionary()->GetInteger("Count"), 3);
}

// An edit of one item of 100,000 siblings is saved in time linear in the
// items: no item looks for its place among its siblings. qpdf reads the file,
// and the reloaded outline is the edited one.
TEST(Outline, AnEditedOutlineOfManySiblingsIsSavedLinearly) {
  const int count = 100000;
  std::map<int, std::string> objects{{5, "<< /First 100 0 R >>"}};
  // Every thousandth item has a target, on page i % 3. The renamed item 50000 is one of them, so
  // its page 2 must survive the new title.
  for (int i = 0; i < count; ++i)
    objects[100 + i] =
        "<< /Title (s" + std::to_string(i) + ") /Parent 5 0 R" +
        (i + 1 < count ? " /Next " + std::to_string(101 + i) + " 0 R" : "") +
        (i % 1000 == 0 ? " /Dest [" + std::to_string(10 + i % 3) + " 0 R /Fit]" : std::string()) +
        " >>";
  auto document = LoadDocument(NavigationFile("/Outlines 5 0 R", objects));
  TdxPDFBookmarkList& bookmarks = document->Catalog()->Bookmarks();
  ASSERT_EQ(bookmarks.Count(), count);
  bookmarks.Item(count / 2)->SetTitle("renamed");
  // The counter is static and other documents may have raised it, so only the difference over the
  // save counts. The bound is 200,000; a search from the first sibling for each item would take
  // about 5 billion steps.
  const int64_t before = TdxPDFOutline::SiblingsLookedAt();
  TMemoryStream stream;
  document->SaveToStream(stream);
  EXPECT_LE(TdxPDFOutline::SiblingsLookedAt() - before, 2 * count);

  const std::string path = ::testing::TempDir() + "qv_many_siblings.pdf";
  // The stream is a temporary: it is closed at the end of this statement, so the file is complete
  // before qpdf opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.Bytes().data()),
             static_cast<std::streamsize>(stream.Bytes().size()));
  if (TestProcess::QpdfAvailable()) {
    TestProcess::TResult check = TestProcess::Run("qpdf --check " + TestProcess::Quote(path));
    EXPECT_EQ(check.Status, 0) << check.Err;
  }
  TdxPDFDocument reloaded;
  reloaded.LoadFromBytes(stream.Bytes());
  const auto& items = reloaded.Catalog()->GetOutlines()->Children();
  ASSERT_EQ(items.size(), static_cast<size_t>(count));
  // Both ends, the renamed item with its two neighbours, and 99000, a far item with a target.
  for (int i : {0, count / 2 - 1, count / 2, count / 2 + 1, count - 1000, count - 1}) {
    SCOPED_TRACE(i);
    TdxPDFOutline* item = items[static_cast<size_t>(i)].get();
    EXPECT_EQ(item->Title(), i == count / 2 ? "renamed" : "s" + std::to_string(i));
    TdxPDFCustomDestination* destination = item->ActualDestination();
    EXPECT_EQ(destination ? destination->GetPageIndex() : -1, i % 1000 == 0 ? i % 3 : -1);
  }
  // Each item's /Prev and /Next: the reloaded chain read backwards is the same.
  TdxPDFDictionary* last = items.back()->Dictionary();
  // The bound lets a /Prev loop end at count + 1, which fails the check instead of hanging the
  // test.
  int back = 0;
  for (TdxPDFDictionary* item = last; item && back <= count; ++back)
    item = TdxPDFNavigationUtils::ResolveDictionary(reloaded.Catalog()->GetRepository(),
                                                    item->GetValue("Prev"));
  EXPECT_EQ(back, count);
}

// The two files are identical, so the refusal can rest only on which document the page belongs to.
TEST(Outline, ABookmarkOfAnotherDocumentIsRefused) {
  auto document = LoadDocument(NavigationFile(""));
  auto other = LoadDocument(NavigationFile(""));
  auto bookmark = std::make_unique<TdxPDFBookmark>(MakeRef<TdxPDFDestinationInfo>(
      TdxPDFCustomDestination::CreateForPage("Fit", other->Catalog(),
                                             other->Catalog()->Pages()->GetPage(0))
          .get()));
  EXPECT_THROW(document->Catalog()->Bookmarks().Add(std::move(bookmark)), EdxPDFException);
}

}  // namespace
