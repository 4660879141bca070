// The page tree read into the flat page list: inherited attributes, boxes,
// rotation, user units, trees that loop, contents, page edits and writing.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/model/hyperlink.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "platform/stream.h"
#include "tests/pdf/document/document_test_support.h"
#include "tests/pdf/document/model/model_test_support.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

TdxRectF Box(float left, float bottom, float right, float top) {
  return TdxRectF(left, top, right, bottom);
}

TdxPDFPage* PageOf(const TdxPDFDocument& document, int index) {
  return document.Catalog()->Pages()->GetPage(index);
}

// The entries the object writes, as PDF syntax.
std::string Written(TdxPDFObject* object, IdxPDFWriterContext* context = nullptr) {
  TdxPDFWriterHelper helper(context, nullptr);
  RefPtr<TdxPDFBase> written = object->CreateWriterObject(helper);
  TMemoryStream stream;
  TdxPDFWriter writer(&stream, false);
  written->Write(writer);
  return BytesToString(stream.Bytes());
}

TEST(PageTree, AttributesAreInheritedThroughTheTree) {
  auto document = LoadDocument(MakeFile({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2,
       "<< /Type /Pages /Kids [3 0 R 6 0 R] /MediaBox [0 0 612 792] /CropBox [0 0 100 100] "
       "/Resources 9 0 R /UserUnit 3 /TrimBox [1 1 2 2] >>"},
      {3, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Rotate 90 /MediaBox [0 0 300 300] /UserUnit 0 >>"},
      {4, "<< /Type /Page >>"},
      {5,
       "<< /Type /Page /Rotate -90 /MediaBox [0 0 200 100] /UserUnit 0 /ArtBox [5 5 6 6] "
       "/Resources << /Own true >> >>"},
      {6, "<< /Type /Page /MediaBox [10 20 110 220] /CropBox [-50 -50 500 500] /UserUnit 2 >>"},
      {9, "<< /Font << >> >>"},
  }));
  ASSERT_EQ(document->PageCount(), 3);
  TdxPDFPage* inherited = PageOf(*document, 0);
  EXPECT_EQ(inherited->RotationAngle(), 90);
  EXPECT_EQ(inherited->GetMediaBox(), Box(0, 0, 300, 300));
  // A node's crop box is never a page's.
  EXPECT_EQ(inherited->GetCropBox(), Box(0, 0, 300, 300));
  EXPECT_EQ(inherited->GetTrimBox(), Box(1, 1, 2, 2));
  EXPECT_EQ(inherited->GetArtBox(), Box(0, 0, 300, 300));
  ASSERT_NE(inherited->GetResources(), nullptr);
  EXPECT_TRUE(inherited->GetResources()->Contains("Font"));
  EXPECT_EQ(inherited->GetResourcesOwner()->Number(), 2);
  // No /UserUnit in the page itself: 1, whatever its parents say.
  EXPECT_EQ(inherited->UserUnit(), 1);

  TdxPDFPage* own = PageOf(*document, 1);
  EXPECT_EQ(own->RotationAngle(), -90);
  EXPECT_EQ(own->Size().X, 100);  // -90 normalises to 270: the sides exchange
  EXPECT_EQ(own->Size().Y, 200);
  EXPECT_EQ(own->GetArtBox(), Box(5, 5, 6, 6));
  EXPECT_TRUE(own->GetResources()->Contains("Own"));
  EXPECT_EQ(own->GetResourcesOwner()->Number(), 5);
  // /UserUnit 0 takes the parent's: its own node says 0 too, the root 3.
  EXPECT_EQ(own->UserUnit(), 3);

  // A crop box larger than the media box on all sides is cut to it.
  TdxPDFPage* clipped = PageOf(*document, 2);
  EXPECT_EQ(clipped->GetCropBox(), Box(10, 20, 110, 220));
  EXPECT_EQ(clipped->Bounds(), Box(10, 20, 110, 220));
  EXPECT_EQ(clipped->UserUnit(), 2);
}

TEST(PageTree, BoxesAndRotationEdgeCases) {
  struct TCase {
    const char* Name;
    std::string Page;
    TdxRectF Bounds;
    float Width, Height;
    int32_t Rotation;
  };
  const TCase cases[] = {
      {"crop box disjoint from the media box", "/MediaBox [0 0 100 100] /CropBox [200 200 300 300]",
       Box(0, 0, 100, 100), 100, 100, 0},
      {"top and bottom exchanged", "/MediaBox [0 100 50 0]", Box(0, 0, 50, 100), 50, 100, 0},
      {"box elements by reference", "/MediaBox [0 0 8 0 R 9 0 R]", Box(0, 0, 30, 40), 30, 40, 0},
      {"no media box anywhere: US Letter", "", Box(0, 0, 612, 792), 612, 792, 0},
      {"a box that is no array", "/MediaBox 5 /CropBox (x)", Box(0, 0, 612, 792), 612, 792, 0},
      // A box of no area shows nothing: US Letter, as mutool shows the page.
      {"a media box of no height", "/MediaBox [0 0 100 0]", Box(0, 0, 612, 792), 612, 792, 0},
      {"a media box that is a point", "/MediaBox [100 100 100 100]", Box(0, 0, 612, 792), 612, 792,
       0},
      {"a media box with an element that is no number", "/MediaBox [0 0 /A 100]",
       Box(0, 0, 612, 792), 612, 792, 0},
      {"huge coordinates", "/MediaBox [0 0 1000000000000 -1000000000000]",
       Box(0, -1.08e9f, 1.08e9f, 0), 1.08e9f, 1.08e9f, 0},
      {"rotation 450", "/MediaBox [0 0 10 20] /Rotate 450", Box(0, 0, 10, 20), 20, 10, 450},
      {"rotation 45 is no quarter turn", "/MediaBox [0 0 10 20] /Rotate 45", Box(0, 0, 10, 20), 10,
       20, 45},
      {"rotation that is no number", "/MediaBox [0 0 10 20] /Rotate /Ninety", Box(0, 0, 10, 20), 10,
       20, 0},
      {"real rotation", "/MediaBox [0 0 10 20] /Rotate 90.0", Box(0, 0, 10, 20), 20, 10, 90},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto document = LoadDocument(MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                           {2, "<< /Type /Pages /Kids [3 0 R] >>"},
                                           {3, "<< /Type /Page " + c.Page + " >>"},
                                           {8, "30"},
                                           {9, "40"}}));
    ASSERT_EQ(document->PageCount(), 1);
    TdxPDFPage* page = PageOf(*document, 0);
    EXPECT_EQ(page->Bounds(), c.Bounds);
    EXPECT_FLOAT_EQ(page->Size().X, c.Width);
    EXPECT_FLOAT_EQ(page->Size().Y, c.Height);
    EXPECT_EQ(page->RotationAngle(), c.Rotation);
  }
}

TEST(PageTree, UserUnitIsClampedAndDeviceSizesDoNotOverflow) {
  auto document = LoadDocument(MakeFile({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 14400 14400] >>"},
      {3, "<< /Type /Page /UserUnit 99999999999 >>"},
      {4, "<< /Type /Page /UserUnit -5 >>"},
      {5, "<< /Type /Page /UserUnit 75000 /MediaBox [0 0 1e9 1e9] >>"},
  }));
  ASSERT_EQ(document->PageCount(), 3);
  EXPECT_EQ(PageOf(*document, 0)->UserUnit(), TdxPDFPageTreeObject::MaxUserUnit);
  EXPECT_EQ(PageOf(*document, 1)->UserUnit(), 1);
  // 14400 points at the largest unit and 600 dpi: about 1.5e10 pixels a side,
  // clamped; the product of two sides still fits 64 bits.
  auto [width, height] = PageOf(*document, 2)->GetDeviceSize(600, 600);
  EXPECT_EQ(width, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(height, std::numeric_limits<int32_t>::max());
  auto [w1, h1] = PageOf(*document, 1)->GetDeviceSize(72, 144);
  EXPECT_EQ(w1, 14400);
  EXPECT_EQ(h1, 28800);
}

TEST(PageTree, ShapesOfTheTree) {
  struct TCase {
    const char* Name;
    std::map<int, std::string> Objects;
    std::vector<std::string> Pages;
  };
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  const TCase cases[] = {
      {"a root that is a page", {{1, catalog}, {2, "<< /Type /Page /Name /Root >>"}}, {"Root"}},
      // A node some writers mistype: kids and no content make it a node, as
      // mutool and pdftoppm read it.
      {"a root typed /Page that holds kids",
       {{1, catalog},
        {2, "<< /Type /Page /Kids [3 0 R 4 0 R] /Count 2 >>"},
        {3, "<< /Type /Page /Name /A >>"},
        {4, "<< /Type /Page /Name /B >>"}},
       {"A", "B"}},
      {"a node typed /Page below the root",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"},
        {3, "<< /Type /Page /Kids [4 0 R] /Count 1 >>"},
        {4, "<< /Type /Page /Name /A >>"},
        {5, "<< /Type /Page /Name /B >>"}},
       {"A", "B"}},
      {"a page with empty /Kids or with content stays a page",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
        {3, "<< /Type /Page /Name /A /Kids [] >>"},
        {4, "<< /Type /Page /Name /B /Contents 5 0 R /Kids [3 0 R] >>"},
        {5, "stream:0 0 m"}},
       {"A", "B"}},
      {"a root without /Type",
       {{1, catalog}, {2, "<< /Kids [3 0 R] >>"}, {3, "<< /Type /Page /Name /A >>"}},
       {"A"}},
      {"a root /Pages without /Kids", {{1, catalog}, {2, "<< /Type /Pages >>"}}, {}},
      {"a leaf without /Type is a page",
       {{1, catalog},
        {2, "<< /Zype /Pages /Kids [3 0 R] >>"},
        {3, "<< /Name /A /MediaBox [0 0 9 9] >>"}},
       {"A"}},
      {"kids that are no references or no dictionaries",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [<< /Type /Page /Name /Direct >> 7 3 0 R 4 0 R 99 0 R] >>"},
        {3, "<< /Type /Page /Name /A >>"},
        {4, "(text)"}},
       {"Direct", "A"}},
      {"kids that do not read are blank pages while the node's /Count leaves room",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [98 0 R 3 0 R 99 0 R 97 0 R] /Count 3 >>"},
        {3, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
        {4, "<< /Type /Page /Name /A >>"}},
       {"", "A", ""}},
      {"kids that are neither pages nor nodes, such as fonts and streams",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [3 0 R << /Type /Font /Subtype /Type1 >> 4 0 R 6 0 R 5 0 R] >>"},
        {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
        {4, "stream:0 0 m"},
        {5, "<< /Type /Page /Name /A >>"},
        {6, "<< /Type /Annot /MediaBox [0 0 10 10] >>"}},
       {"A"}},
      {"depth first through nodes",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [3 0 R 6 0 R] >>"},
        {3, "<< /Type /Pages /Kids [4 0 R 5 0 R] >>"},
        {4, "<< /Type /Page /Name /A >>"},
        {5, "<< /Type /Page /Name /B >>"},
        {6, "<< /Type /Page /Name /C >>"}},
       {"A", "B", "C"}},
      {"/Kids that lead back up",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [3 0 R 2 0 R] >>"},
        {3, "<< /Type /Pages /Kids [4 0 R 3 0 R 2 0 R] /Parent 3 0 R >>"},
        {4, "<< /Type /Page /Name /A /Parent 4 0 R >>"}},
       {"A"}},
      {"a subtree shared by two nodes is read once",
       {{1, catalog},
        {2, "<< /Type /Pages /Kids [3 0 R 3 0 R] >>"},
        {3, "<< /Type /Pages /Kids [4 0 R 4 0 R] >>"},
        {4, "<< /Type /Page /Name /A >>"}},
       {"A", "A"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto document = LoadDocument(MakeFile(c.Objects));
    EXPECT_EQ(PageNames(*document), c.Pages);
    EXPECT_EQ(document->Catalog()->Pages()->GetPageCount(), static_cast<int>(c.Pages.size()));
  }
}

TEST(PageTree, DeepTreesEnd) {
  // Chains of single-kid nodes above one page, and 30 levels each naming the
  // next level twice (2^30 paths): all read in bounded time and native depth.
  for (int length : {100, 1000, 3000}) {
    std::map<int, std::string> chain = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    for (int i = 2; i < length + 2; ++i)
      chain[i] = "<< /Type /Pages /Kids [" + std::to_string(i + 1) + " 0 R] >>";
    chain[length + 2] = "<< /Type /Page >>";
    EXPECT_EQ(LoadDocument(MakeFile(chain))->PageCount(), length < 1024 ? 1 : 0) << length;
  }

  std::map<int, std::string> doubling = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
  for (int i = 2; i < 32; ++i) {
    std::string next = std::to_string(i + 1) + " 0 R ";
    doubling[i] = "<< /Type /Pages /Kids [" + next + next + "] >>";
  }
  doubling[32] = "<< /Type /Page >>";
  EXPECT_EQ(LoadDocument(MakeFile(doubling))->PageCount(), 2);
}

// Writes trees of named pages ("P<i>", from object 1000 on) and nodes (from 10 on).
struct TTreeWriter {
  std::map<int, std::string> Objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
  int NextPage = 1000, NextNode = 10, Named = 0;

  // References to count new pages.
  std::string Pages(int count) {
    std::string kids;
    for (int i = 0; i < count; ++i) {
      Objects[NextPage] = "<< /Type /Page /Name /P" + std::to_string(Named++) + " >>";
      kids += std::to_string(NextPage++) + " 0 R ";
    }
    return kids;
  }
  // A reference to a new node of these kids that says it holds count pages.
  std::string Node(const std::string& kids, int count, const std::string& more = "") {
    const int number = NextNode++;
    Objects[number] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " " + more + " >>";
    return std::to_string(number) + " 0 R ";
  }
  // Objects no tree names, so that a count past the pages is within the file's objects.
  void Filler(int count) {
    for (int i = 0; i < count; ++i) Objects[9000 + i] = "(filler)";
  }
  std::string Root(const std::string& kids, int count) {
    Objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
                 " /MediaBox [0 0 300 400] >>";
    return MakeFile(Objects);
  }
};

std::vector<std::string> Named(const std::string& prefix, int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i < to; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

// Trees of 128 pages and more are read on demand: the count is the root's, a
// page is found through the counts, and the whole read (what needs every page)
// agrees, keeps the pages handed out and never gives fewer pages than said.
TEST(PageTree, BigTreesAreReadOnDemand) {
  struct TCase {
    const char* Name;
    std::string File;
    int Asked;              // a page asked for before the whole read
    std::string AskedName;  // what it is then
    int CountBefore;
    std::vector<std::string> Whole;  // the names after the whole read
    int AskedAfter;                  // where the page asked for is then
  };
  std::vector<TCase> cases;
  {
    TTreeWriter tree;
    cases.push_back({"one level of pages", tree.Root(tree.Pages(200), 200), 150, "P150", 200,
                     Named("P", 0, 200), 150});
  }
  {
    TTreeWriter tree;
    std::string kids;
    for (int i = 0; i < 20; ++i) kids += tree.Node(tree.Pages(10), 10);
    cases.push_back(
        {"nodes of ten", tree.Root(kids, 200), 123, "P123", 200, Named("P", 0, 200), 123});
  }
  {
    // The first node says 100 and holds 150: the counts lead to the wrong
    // page, which keeps its object at its place in the whole read.
    TTreeWriter tree;
    std::string first = tree.Node(tree.Pages(150), 100);
    std::string second = tree.Node(tree.Pages(100), 100);
    cases.push_back({"a node that holds more than it says", tree.Root(first + second, 200), 199,
                     "P249", 200, Named("P", 0, 250), 249});
  }
  {
    // The second node says 100 and holds 50: the descent finds no page, the
    // tree is read whole, and the 50 pages said but missing are blank.
    TTreeWriter tree;
    std::string first = tree.Node(tree.Pages(100), 100);
    std::string second = tree.Node(tree.Pages(50), 100);
    tree.Filler(100);
    std::vector<std::string> whole = Named("P", 0, 150);
    whole.resize(200, "");
    cases.push_back({"a node that holds fewer than it says", tree.Root(first + second, 200), 170,
                     "", 200, whole, 170});
  }
  {
    // A node naming itself, which the counts do not show.
    TTreeWriter tree;
    std::string first = tree.Node(tree.Pages(100), 100);
    tree.Objects[tree.NextNode] =
        "<< /Type /Pages /Kids [" + std::to_string(tree.NextNode) + " 0 R] /Count 100 >>";
    std::string loop = std::to_string(tree.NextNode++) + " 0 R";
    tree.Filler(100);
    std::vector<std::string> whole = Named("P", 0, 100);
    whole.resize(200, "");
    cases.push_back({"a loop", tree.Root(first + loop, 200), 150, "", 200, whole, 150});
  }
  {
    // More pages said than the file has objects: the tree is read whole at once.
    TTreeWriter tree;
    cases.push_back({"a count past the file's objects", tree.Root(tree.Pages(150), 100000), 149,
                     "P149", 150, Named("P", 0, 150), 149});
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto document = LoadDocument(c.File);
    EXPECT_FALSE(document->Repaired());
    TdxPDFPageList* pages = document->Catalog()->Pages();
    ASSERT_EQ(pages->Count(), c.CountBefore);
    TdxPDFPage* asked = pages->GetPage(c.Asked);
    EXPECT_EQ(asked->Dictionary()->GetString("Name"), c.AskedName);
    EXPECT_EQ(asked->Size().Y, 400);  // the root's box, inherited
    pages->ReadAll();
    EXPECT_EQ(PageNames(*document), c.Whole);
    EXPECT_EQ(pages->IndexOf(asked), c.AskedAfter);
    EXPECT_EQ(pages->GetPageCount(), static_cast<int>(c.Whole.size()));
  }
}

// A page far in a big tree is found reading the nodes on its way only; what
// needs every page still gets them: a destination, a save.
TEST(PageTree, AFarPageIsReadAlone) {
  TTreeWriter tree;
  std::string levels;
  for (int i = 0; i < 16; ++i) {
    std::string below;
    for (int j = 0; j < 16; ++j) below += tree.Node(tree.Pages(16), 16);
    levels += tree.Node(below, 256, "/Rotate " + std::to_string(90 * (i % 4)));
  }
  // The first page links to the last one.
  tree.Objects[1000] =
      "<< /Type /Page /Name /P0 /Annots [<< /Type /Annot /Subtype /Link "
      "/Rect [0 0 9 9] /Dest [5095 0 R /Fit] >>] >>";
  auto document = LoadDocument(tree.Root(levels, 4096));
  TdxPDFPageList* pages = document->Catalog()->Pages();
  ASSERT_EQ(pages->Count(), 4096);
  const int opened = pages->TreeDictionariesRead();
  EXPECT_LE(opened, 3 * 16 + 1);
  TdxPDFPage* far = pages->GetPage(4000);
  EXPECT_EQ(far->Dictionary()->GetString("Name"), "P4000");
  EXPECT_EQ(far->RotationAngle(), 90 * ((4000 / 256) % 4));
  EXPECT_LE(pages->TreeDictionariesRead() - opened, 3 * 16 + 1);
  // The whole tree holds 4096 pages and 272 nodes.
  EXPECT_GE(4096 + 272, 20 * pages->TreeDictionariesRead());

  auto links = TdxPDFHyperlink::ReadPage(document->Catalog(), pages->GetPage(0));
  ASSERT_EQ(links.size(), 1u);
  ASSERT_NE(links[0]->Destination(), nullptr);
  EXPECT_EQ(links[0]->Destination()->GetPageIndex(), 4095);
  TMemoryStream saved;
  document->SaveToStream(saved, true);
  EXPECT_EQ(pages->IndexOf(far), 4000);
  TdxPDFDocument reloaded;
  reloaded.LoadFromBytes(saved.Bytes());
  reloaded.Catalog()->Pages()->ReadAll();
  EXPECT_EQ(PageNames(reloaded), Named("P", 0, 4096));
  EXPECT_EQ(PageOf(reloaded, 4000)->RotationAngle(), 90 * ((4000 / 256) % 4));
}

// Two kids naming one page object are two pages, as qpdf, pdfinfo and mutool
// count them; a link to the object goes to the first, as mutool and poppler
// take it and as a save writes it. Read whole or on demand, asked for in any
// order, each page keeps its index through the whole read, a deletion of the
// other and a save.
TEST(PageTree, TwoKidsNamingOnePageObjectAreTwoPages) {
  struct TCase {
    const char* Name;
    int Count, First, Second;
    std::vector<int> Asked;  // pages asked for before the whole read
  };
  const TCase cases[] = {
      {"a small tree, read whole", 3, 0, 2, {}},
      {"read on demand, the second asked for first", 200, 50, 150, {150, 50}},
      {"read on demand, the second alone asked for", 200, 50, 150, {150}},
      {"read on demand, the first alone asked for", 200, 50, 150, {50}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::map<int, std::string> objects{{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
    std::string kids;
    std::vector<std::string> names;
    const std::string target = std::to_string(1000 + c.First) + " 0 R";
    for (int i = 0; i < c.Count; ++i) {
      const int named = i == c.Second ? c.First : i;
      kids += std::to_string(1000 + named) + " 0 R ";
      names.push_back("P" + std::to_string(named));
      if (i == c.Second) continue;
      objects[1000 + i] =
          "<< /Type /Page /Name /P" + std::to_string(i) +
          (i == 1 ? " /Annots [<< /Subtype /Link /Rect [0 0 9 9] /Dest [" + target + " /Fit] >>]"
                  : "") +
          " >>";
    }
    objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(c.Count) +
                 " /MediaBox [0 0 300 400] >>";
    auto document = LoadDocument(MakeFile(objects));
    TdxPDFPageList* pages = document->Catalog()->Pages();
    ASSERT_EQ(pages->Count(), c.Count);
    std::map<int, TdxPDFPage*> asked;
    for (int index : c.Asked) asked[index] = pages->GetPage(index);
    auto linkTarget = [&](TdxPDFDocument& in) {
      auto links = TdxPDFHyperlink::ReadPage(in.Catalog(), in.Catalog()->Pages()->GetPage(1));
      return links.size() == 1 && links[0]->Destination() ? links[0]->Destination()->GetPageIndex()
                                                          : -2;
    };
    EXPECT_EQ(linkTarget(*document), c.First);
    EXPECT_EQ(PageNames(*document), names);
    for (auto [index, page] : asked) EXPECT_EQ(pages->IndexOf(page), index);
    TdxPDFPage* first = pages->GetPage(c.First);
    TdxPDFPage* second = pages->GetPage(c.Second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Dictionary(), second->Dictionary());
    EXPECT_EQ(pages->IndexOf(second), c.Second);
    EXPECT_EQ(pages->FindPage(1000 + c.First), first);

    auto saved = SaveAndReload(*document);
    EXPECT_EQ(PageNames(*saved), names);
    EXPECT_EQ(linkTarget(*saved), c.First);

    pages->Delete(c.Second);
    EXPECT_EQ(pages->IndexOf(first), c.First);
    EXPECT_EQ(pages->IndexOf(second), -1);
    EXPECT_EQ(linkTarget(*document), c.First);
    names.erase(names.begin() + c.Second);
    auto deleted = SaveAndReload(*document);
    EXPECT_EQ(PageNames(*deleted), names);
    EXPECT_EQ(linkTarget(*deleted), c.First);
  }
}

TEST(PageTree, ContentsAreReadOnDemand) {
  struct TCase {
    const char* Name;
    std::string Contents;
    std::string Data;
  };
  const TCase cases[] = {
      {"one stream", "/Contents 10 0 R", "q "},
      {"an array of streams", "/Contents [10 0 R 11 0 R 10 0 R]", "q Q q "},
      {"an array by reference", "/Contents 12 0 R", "q Q "},
      {"array elements that are no streams", "/Contents [13 0 R 99 0 R 5 10 0 R]", "q "},
      {"a reference to a reference", "/Contents 14 0 R", ""},
      {"an array that holds itself", "/Contents 15 0 R", "q "},
      {"a dictionary that is no stream", "/Contents 13 0 R", ""},
      {"an empty dictionary", "/Contents << >>", ""},
      {"none", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto document = LoadDocument(MakeFile({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] >>"},
        {3, "<< /Type /Page " + c.Contents + " >>"},
        {10, "stream:q"},
        {11, "stream:Q"},
        {12, "[10 0 R 11 0 R]"},
        {13, "<< /Length 5 >>"},
        {14, "12 0 R"},
        {15, "[15 0 R 10 0 R]"},
    }));
    RefPtr<TdxPDFPageData> data = PageOf(*document, 0)->GetPageData();
    EXPECT_EQ(BytesToString(data->CommandsData()), c.Data);
  }
}

TEST(PageTree, AnnotationsAreKeptRaw) {
  auto document = LoadDocument(MakeFile({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] >>"},
      {3,
       "<< /Type /Page /Annots [4 0 R << /Subtype /Text /Border [0 0 (bad)] >> 7 5 0 R 99 0 R] "
       "/Group << /S /Transparency >> >>"},
      {4, "<< /Type /Annot /Subtype /Link /Border /Bad >>"},
      {5, "<< /Subtype /Square /Border [0 0 1 [ >>"},
  }));
  RefPtr<TdxPDFPageData> data = PageOf(*document, 0)->GetPageData();
  // Elements that are no dictionaries are skipped; a bad border is no concern yet.
  ASSERT_EQ(data->Annotations().size(), 3u);
  EXPECT_EQ(data->Annotations()[0]->GetString("Subtype"), "Link");
  EXPECT_EQ(data->Annotations()[1]->GetString("Subtype"), "Text");
  EXPECT_EQ(data->Annotations()[2]->GetString("Subtype"), "Square");
  ASSERT_NE(data->TransparencyGroup(), nullptr);
  // Dropped and read again.
  PageOf(*document, 0)->PackData();
  EXPECT_EQ(PageOf(*document, 0)->GetPageData()->Annotations().size(), 3u);
}

TEST(PageEdits, DeleteMoveAndInsert) {
  TdxPDFDocument document;
  TDocumentEvents events(document);
  document.LoadFromBytes(ToBytes(PagesFile(5)));
  events.Changes.clear();

  // Indexes apply to the list as it is at each step: the second and fourth go.
  document.Pages().Delete(std::vector<int>{1, 2});
  EXPECT_EQ(PageNames(document), (std::vector<std::string>{"P0", "P2", "P4"}));
  ASSERT_EQ(events.Changes.size(), 1u);
  EXPECT_EQ(events.Changes[0], (TdxPDFDocumentChanges{dcModified, dcLayout}));
  EXPECT_EQ(document.Catalog()->Pages()->FindPage(11), nullptr);
  EXPECT_EQ(document.Catalog()->Pages()->FindPage(12), PageOf(document, 1));
  EXPECT_THROW(document.Pages().Delete(3), std::out_of_range);

  document.LoadFromBytes(ToBytes(PagesFile(10)));
  events.Changes.clear();
  document.Pages().Move(5, 100);
  EXPECT_EQ(PageNames(document).back(), "P5");
  EXPECT_EQ(events.Changes.size(), 1u);
  document.Pages().Move(-3, 0);  // page 0 to 0: no change
  EXPECT_EQ(events.Changes.size(), 1u);
  EXPECT_THROW(document.Pages().Move(10, 0), std::out_of_range);
  PageOf(document, 0)->Move(2);
  EXPECT_EQ(PageNames(document),
            (std::vector<std::string>{"P1", "P2", "P0", "P3", "P4", "P6", "P7", "P8", "P9", "P5"}));

  // Several pages to one place, in their given order; a page named twice moves once.
  document.LoadFromBytes(ToBytes(PagesFile(6)));
  events.Changes.clear();
  document.Pages().Move(std::vector<int>{4, 1, 4}, 0);
  EXPECT_EQ(PageNames(document), (std::vector<std::string>{"P4", "P1", "P0", "P2", "P3", "P5"}));
  EXPECT_EQ(events.Changes.size(), 1u);
  document.Pages().Move(std::vector<int>{0, 1}, 5);
  EXPECT_EQ(PageNames(document), (std::vector<std::string>{"P0", "P2", "P3", "P5", "P4", "P1"}));

  // Pages of another document, and of this one.
  auto source = LoadDocument(MakeFile({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2,
       "<< /Type /Pages /Kids [3 0 R 4 0 R] /MediaBox [0 0 300 400] /Rotate 90 "
       "/Resources << /Font << /F1 5 0 R >> >> >>"},
      {3, "<< /Type /Page /Name /S0 /Contents 6 0 R /Annots [7 0 R] >>"},
      {4, "<< /Type /Page /Name /S1 /Contents 8 0 R >>"},
      {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Self 5 0 R >>"},
      {6, "stream:BT ET"},
      {7, "<< /Subtype /Link /Dest [4 0 R /Fit] /P 3 0 R >>"},
      {8, "stream:q Q"},
  }));
  events.Changes.clear();
  document.Pages().Insert(1, *source);
  document.Pages().Add(document, 0);
  EXPECT_EQ(PageNames(document),
            (std::vector<std::string>{"P0", "S0", "S1", "P2", "P3", "P5", "P4", "P1", "P0"}));
  EXPECT_EQ(BytesToString(PageOf(document, 2)->GetPageData()->CommandsData()), "q Q ");
  EXPECT_NE(PageOf(document, 8)->Dictionary(), PageOf(document, 0)->Dictionary());
  EXPECT_EQ(events.Changes.size(), 2u);
  TdxPDFPage* copied = PageOf(document, 1);
  EXPECT_EQ(copied->Size().X, 400);
  EXPECT_EQ(copied->RotationAngle(), 90);
  EXPECT_EQ(BytesToString(copied->GetPageData()->CommandsData()), "BT ET ");
  TdxPDFDictionary* font = copied->GetResources()->GetDictionary("Font")->GetDictionary("F1");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetString("BaseFont"), "Helvetica");
  EXPECT_EQ(font->GetDictionary("Self"), font);
  ASSERT_EQ(copied->GetPageData()->Annotations().size(), 1u);
  // The link's target page was copied in the same call: the link goes to the copy.
  TdxPDFArray* destination = copied->GetPageData()->Annotations()[0]->GetArray("Dest");
  ASSERT_EQ(destination->GetElement(0)->ObjectType(), otIndirectReference);
  EXPECT_EQ(destination->GetElement(0)->Number(), PageOf(document, 2)->Number());
  // Nothing from an empty source; nothing for a wrong index.
  TdxPDFDocument empty;
  document.Pages().Insert(0, empty);
  EXPECT_THROW(document.Pages().Insert(0, *source, 2), std::out_of_range);
  EXPECT_EQ(document.PageCount(), 9);
}

TEST(PageEdits, RotateAndPageInfo) {
  TdxPDFDocument document;
  document.LoadFromBytes(ToBytes(PagesFile(2)));
  TdxPDFPageInfo info = document.GetPageInfo(0);
  info.Rotate(raPlus90);
  EXPECT_EQ(PageOf(document, 0)->RotationAngle(), 90);
  EXPECT_EQ(GetPageInfoSize(info).X, 792);
  PageOf(document, 0)->Rotate(-180);
  EXPECT_EQ(PageOf(document, 0)->RotationAngle(), -90);
  // A delta of 0 returns the page to its inherited rotation.
  PageOf(document, 0)->Rotate(0);
  EXPECT_EQ(PageOf(document, 0)->RotationAngle(), 0);
  EXPECT_TRUE(document.Modified());
}

TEST(PageTree, PagesAreWrittenFlat) {
  auto document = LoadDocument(MakeFile({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R 8 0 R] /MediaBox [0 0 612 792] >>"},
      {3, "<< /Type /Pages /Kids [4 0 R] /Rotate 90 /MediaBox [0 0 300 300] >>"},
      {4, "<< /Type /Page /StructParents 0 /ArtBox [0 0 300 300] /Contents 6 0 R >>"},
      {5, "<< /Type /Page /UserUnit 2 /StructParents 4 /Dur 1.5 /TrimBox [1 1 9 9] >>"},
      {6, "stream:0 0 m"},
      // A fractional unit is saved as read, not rounded (the page would grow).
      {7, "<< /Type /Page /UserUnit 1.5 >>"},
      // A page (its content makes it one) that also has a node's /Kids and
      // /Count is written as a page only.
      {8, "<< /Type /Page /UserUnit 0.25 /Kids [7 0 R] /Count 1 /Contents 6 0 R >>"},
  }));
  TNumberingContext context;
  TdxPDFPageList* pages = document->Catalog()->Pages();
  EXPECT_EQ(Written(pages, &context),
            "<</Type /Pages /MediaBox [0 0 612 792] /Kids [1 0 R 2 0 R 3 0 R 4 0 R] /Count 4>> ");
  EXPECT_EQ(Written(pages->GetPage(0), &context),
            "<</Type /Page /MediaBox [0 0 300 300] /CropBox [0 0 300 300] /Rotate 90 /Parent 5 0 R "
            "/Contents 6 0 R>> ");
  EXPECT_EQ(Written(pages->GetPage(1), &context),
            "<</Type /Page /Parent 5 0 R /TrimBox [1 1 9 9] /Dur 1.5 /StructParents 4 /UserUnit 2 "
            "/Contents 7 0 R>> ");
  EXPECT_EQ(Written(pages->GetPage(2), &context),
            "<</Type /Page /Parent 5 0 R /UserUnit 1.5 /Contents 8 0 R>> ");
  EXPECT_EQ(Written(pages->GetPage(3), &context),
            "<</Type /Page /Parent 5 0 R /UserUnit 0.25 /Contents 9 0 R>> ");
}

}  // namespace
