// Name trees: read at any depth (first key wins), hostile trees end, and a
// changed tree is written as one leaf sorted by key bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/destination.h"
#include "pdf/document/model/name_tree.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

// Reads the page destinations of small PDFs built in memory and compares their keys, in the order
// the tree gives them. The table covers shapes of the tree, well formed or not, and a separate
// test covers depth. The last two tests save and reload, and tell from /Kids in the result whether
// the tree was written anew or kept.
std::vector<std::string> DestinationKeys(TdxPDFDocument& document) {
  return document.Catalog()->DocumentNames()->PageDestinations().Keys();
}

// Objects are added to the file under their numbers. Keys are compared in order: the leaf with b
// before a has to give b, a, so reading does not sort.
struct TTreeCase {
  const char* Name;
  const char* Catalog;
  std::map<int, std::string> Objects;
  std::vector<std::string> Keys;
};

class NameTreeTable : public ::testing::TestWithParam<TTreeCase> {};

TEST_P(NameTreeTable, ReadsTheKeys) {
  const TTreeCase& c = GetParam();
  auto document = LoadDocument(NavigationFile(c.Catalog, c.Objects));
  EXPECT_EQ(DestinationKeys(*document), c.Keys);
}

// In KidsLoop, node 5 lists itself and node 6 lists both 5 and itself, yet the key under node 7
// has to come out, and once.
const TTreeCase kTrees[] = {
    {"Leaf",
     "/Names << /Dests << /Names [(b) [10 0 R /Fit] (a) [11 0 R /Fit]] >> >>",
     {},
     {"b", "a"}},
    {"FirstKeyWins",
     "/Names << /Dests << /Names [(a) [10 0 R /Fit] (a) [11 0 R /Fit]] >> >>",
     {},
     {"a"}},
    {"NumberKeyDropped",
     "/Names << /Dests << /Names [7 [10 0 R /Fit] /n [10 0 R /Fit]] >> >>",
     {},
     {"n"}},
    {"OddElementIgnored", "/Names << /Dests << /Names [(a) 1 0 R (b)] >> >>", {}, {"a"}},
    {"Kids",
     "/Names << /Dests 5 0 R >>",
     {{5, "<< /Kids [6 0 R 7 0 R] >>"},
      {6, "<< /Kids [8 0 R] >>"},
      {7, "<< /Names [(z) [12 0 R /Fit] (a) [10 0 R /Fit]] /Limits [(a) (z)] >>"},
      {8, "<< /Names [(m) [11 0 R /Fit]] >>"}},
     {"m", "z", "a"}},
    {"KidsLoop",
     "/Names << /Dests 5 0 R >>",
     {{5, "<< /Kids [6 0 R 5 0 R] >>"},
      {6, "<< /Kids [5 0 R 6 0 R 7 0 R] >>"},
      {7, "<< /Names [(x) [10 0 R /Fit]] >>"}},
     {"x"}},
    {"NeitherNamesNorKids",
     "/Names << /Dests 5 0 R >>",
     {{5, "<< /Limits [(a) (b)] /Foo 1 >>"}},
     {}},
    {"KidThatIsNoNode",
     "/Names << /Dests << /Kids [5 (s) 6 0 R] >> >>",
     {{6, "<< /Names [(k) [10 0 R /Fit]] >>"}},
     {"k"}},
};

// The case names become part of the test names, where googletest takes no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Trees, NameTreeTable, ::testing::ValuesIn(kTrees),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(NameTree, ATenThousandLevelTreeFinishesAtTheDepthLimit) {
  std::map<int, std::string> objects;
  const int levels = 10000;
  // Node 100 + i points to node 101 + i; the last one, 10099, points to 10100, the leaf with
  // "deep".
  for (int i = 0; i < levels; ++i)
    objects[100 + i] = "<< /Kids [" + std::to_string(101 + i) + " 0 R] >>";
  objects[100 + levels] = "<< /Names [(deep) [10 0 R /Fit]] >>";
  // The deep chain comes before the shallow leaf, so giving up on the chain must not end the
  // reading of its siblings.
  objects[99] = "<< /Kids [100 0 R 98 0 R] >>";
  objects[98] = "<< /Names [(shallow) [11 0 R /Fit]] >>";
  auto document = LoadDocument(NavigationFile("/Names << /Dests 99 0 R >>", objects));
  EXPECT_EQ(DestinationKeys(*document), (std::vector<std::string>{"shallow"}));
}

TEST(NameTree, AChangedTreeIsWrittenAsOneSortedLeafAndOtherTreesStay) {
  // The doubled backslash leaves an octal escape in the PDF string: one byte of value 200.
  // Compared as a signed char it would sort before the letters, not after them.
  auto document = LoadDocument(NavigationFile(
      "/Names << /Dests 5 0 R /JavaScript << /Names [(js) << /S /JavaScript /JS (1) >>] >> >>",
      {{5, "<< /Kids [6 0 R 7 0 R] >>"},
       {6, "<< /Names [(\\310) [10 0 R /Fit] (b) [11 0 R /Fit]] >>"},
       {7, "<< /Names [(B) [12 0 R /Fit] (a) [11 0 R /XYZ 1 2 3]] >>"}}));
  TdxPDFDestinationTree& tree = document->Catalog()->DocumentNames()->PageDestinations();
  tree.Remove("b");
  auto saved = SaveAndReload(*document);
  TdxPDFDictionary* names = saved->Catalog()->Names();
  ASSERT_NE(names, nullptr);
  TdxPDFDictionary* dests = names->GetDictionary("Dests");
  ASSERT_NE(dests, nullptr);
  // The root had two kids when read; without /Kids it was written as a leaf.
  EXPECT_EQ(dests->GetValue("Kids"), nullptr);
  // Byte order: "B" < "a" < "\310".
  EXPECT_EQ(DestinationKeys(*saved), (std::vector<std::string>{"B", "a", "\310"}));
  // Key "a" pointed to object 11, the second page, so its destination must have moved along with
  // it.
  EXPECT_EQ(saved->Catalog()->FindDestination("a")->GetPageIndex(), 1);
  EXPECT_NE(names->GetDictionary("JavaScript"), nullptr);
}

TEST(NameTree, AnUnchangedTreeIsWrittenAsRead) {
  auto document =
      LoadDocument(NavigationFile("/Names << /Dests << /Kids [5 0 R] >> >>",
                                  {{5, "<< /Names [(z) [10 0 R /Fit] (a) [11 0 R /Fit]] >>"}}));
  // Counting makes the tree load before the save, which shows that reading alone does not cause a
  // rewrite.
  ASSERT_EQ(document->Catalog()->DocumentNames()->PageDestinations().Count(), 2);
  auto saved = SaveAndReload(*document);
  EXPECT_NE(saved->Catalog()->Names()->GetDictionary("Dests")->GetValue("Kids"), nullptr);
}

}  // namespace
