// Destinations: every kind read from its array, its view target against the
// page, written back; named destinations through the name tree and /Dests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/destination.h"
#include "pdf/document/model/name_tree.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

// Checks destinations from the array in the file to the view target and back to written syntax. A
// table covers the kinds of destination, with the missing-coordinate marker standing for values
// that are absent or unusable, and a parameterised test loads each row as a named destination. The
// remaining tests cover malformed arrays, the order in which names are looked up, destinations
// given by name, and a destination held while its page is deleted.
constexpr float M = TdxPDFTarget::MissingCoordinate;

// The coordinates are those of the target, fitted to the page, while Written comes from the values
// as read. With a top of 900 on a page 792 high, the target has Y 792 but 900 is written back. For
// /FitR 200 100 10 700 the sides are sorted, so X is 10, Y is 700 and the width 200 - 10 = 190;
// the height is bottom minus top, 100 - 700 = -600. A single /XYZ operand is taken as the top.
struct TDestinationCase {
  const char* Array;
  TdxPDFTargetMode Mode;
  int32_t PageIndex;
  float X, Y, Zoom;
  double Width, Height;
  const char* Written;
};

// Page 11 0 R is the second page (index 1), 792 high.
const TDestinationCase kCases[] = {
    {"[11 0 R /XYZ 100 700 0]", tmXYZ, 1, 100, 700, M, 0, 0, "[1 0 R /XYZ 100 700 0]"},
    {"[11 0 R /XYZ 100 900 2]", tmXYZ, 1, 100, 792, 2, 0, 0, "[1 0 R /XYZ 100 900 2]"},
    {"[11 0 R /XYZ null null null]", tmXYZ, 1, M, M, M, 0, 0, "[1 0 R /XYZ null null null]"},
    {"[11 0 R /XYZ 50]", tmXYZ, 1, M, 50, M, 0, 0, "[1 0 R /XYZ null 50 null]"},
    // A zoom the viewer cannot show, or no number at all, keeps the zoom.
    {"[11 0 R /XYZ 0 0 100000]", tmXYZ, 1, 0, 0, M, 0, 0, "[1 0 R /XYZ 0 0 100000]"},
    {"[11 0 R /XYZ 0 0 -3]", tmXYZ, 1, 0, 0, M, 0, 0, "[1 0 R /XYZ 0 0 -3]"},
    {"[11 0 R /Fit]", tmFit, 1, M, M, M, 0, 0, "[1 0 R /Fit]"},
    {"[11 0 R /FitB]", tmFitBBox, 1, M, M, M, 0, 0, "[1 0 R /FitB]"},
    {"[11 0 R /FitH 500]", tmFitHorizontally, 1, M, 500, M, 0, 0, "[1 0 R /FitH 500]"},
    {"[11 0 R /FitH]", tmFitHorizontally, 1, M, M, M, 0, 0, "[1 0 R /FitH null]"},
    {"[11 0 R /FitBH 5000]", tmFitBBoxHorizontally, 1, M, 792, M, 0, 0, "[1 0 R /FitBH 5000]"},
    {"[11 0 R /FitV 30]", tmFitVertically, 1, 30, M, M, 0, 0, "[1 0 R /FitV 30]"},
    {"[11 0 R /FitBV null]", tmFitBBoxVertically, 1, M, M, M, 0, 0, "[1 0 R /FitBV null]"},
    {"[11 0 R /FitR 200 100 10 700]", tmFitRectangle, 1, 10, 700, M, 190, -600,
     "[1 0 R /FitR 10 100 200 700]"},
    // A page number, and a page reference that is no page of the document.
    {"[2 /Fit]", tmFit, 2, M, M, M, 0, 0, "[1 0 R /Fit]"},
    {"[7 /Fit]", tmFit, 7, M, M, M, 0, 0, "[7 /Fit]"},
    {"[-4 /Fit]", tmFit, -4, M, M, M, 0, 0, "[null /Fit]"},
    {"[3 0 R /Fit]", tmFit, -1, M, M, M, 0, 0, "[null /Fit]"},
};

class DestinationTable : public ::testing::TestWithParam<TDestinationCase> {};

// The marker for a missing coordinate must match exactly, so that a real coordinate close to it
// cannot pass; other values may differ by rounding.
void ExpectCoordinate(float actual, float expected, const char* what) {
  if (expected == M)
    EXPECT_EQ(actual, M) << what;
  else
    EXPECT_NEAR(actual, expected, 1e-3) << what;
}

TEST_P(DestinationTable, ReadsTargetsAndWritesBack) {
  const TDestinationCase& c = GetParam();
  auto document = LoadDocument(NavigationFile(std::string("/Dests << /d ") + c.Array + " >>"));
  RefPtr<TdxPDFCustomDestination> destination = document->Catalog()->FindDestination("d");
  ASSERT_TRUE(destination);
  destination->ResolvePageIndex();
  const TdxPDFTarget target = destination->GetTarget();
  EXPECT_EQ(target.FMode, c.Mode);
  // A reference that is no page of the document gives -1, but a page number is handed on without a
  // range check: 7 and -4 stay as they are, so users of the index must check it.
  EXPECT_EQ(target.FPageIndex, c.PageIndex);
  ExpectCoordinate(target.FX, c.X, "x");
  ExpectCoordinate(target.FY, c.Y, "y");
  ExpectCoordinate(target.FZoom, c.Zoom, "zoom");
  EXPECT_NEAR(target.FWidth, c.Width, 1e-3);
  EXPECT_NEAR(target.FHeight, c.Height, 1e-3);
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  // The numbering is new for each row, so whichever page is meant is written as 1 0 R. A number
  // that names an existing page, such as 2, becomes a reference too; 7 is past the end and stays a
  // number, and negative indexes are written as null.
  EXPECT_EQ(WrittenSyntax(destination->CreateWriterObject(helper).get()), c.Written);
}

// Each row becomes a test of its own, numbered by its position, so a row inserted in the middle
// shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Kinds, DestinationTable, ::testing::ValuesIn(kCases));

TEST(Destination, BadArraysAreTheInvalidFormatErrorOrNoDestination) {
  auto document = LoadDocument(NavigationFile(""));
  TdxPDFCatalog* catalog = document->Catalog();
  auto array = [](std::initializer_list<RefPtr<TdxPDFBase>> items) {
    RefPtr<TdxPDFArray> result = MakeRef<TdxPDFArray>();
    for (const auto& item : items) result->Add(item);
    return result;
  };
  // The helpers return the base type because the items of one initializer list must all have the
  // same type.
  auto name = [](const char* text) { return RefPtr<TdxPDFBase>(MakeRef<TdxPDFName>(text)); };
  auto number = [](int value) { return RefPtr<TdxPDFBase>(MakeRef<TdxPDFInteger>(value)); };
  // Two outcomes are kept apart. An empty array, or a known kind with too many operands as in
  // /FitH 1 2, throws; an unknown kind, or a page with no kind at all, gives no destination and no
  // error.
  EXPECT_THROW(TdxPDFCustomDestination::CreateFromArray(catalog, array({}).get()), EdxPDFException);
  EXPECT_THROW(TdxPDFCustomDestination::CreateFromArray(
                   catalog, array({number(0), name("FitH"), number(1), number(2)}).get()),
               EdxPDFException);
  EXPECT_FALSE(
      TdxPDFCustomDestination::CreateFromArray(catalog, array({number(0), name("Zoom")}).get()));
  EXPECT_FALSE(TdxPDFCustomDestination::CreateFromArray(catalog, array({number(0)}).get()));
}

TEST(Destination, NamedThroughTheTreeFirstKeyWinsThenTheDestsDictionary) {
  auto document = LoadDocument(
      NavigationFile("/Names << /Dests 5 0 R >> /Dests << /old [12 0 R /Fit] /a [10 0 R /Fit] >>",
                     {{5,
                       "<< /Names [(a) [11 0 R /Fit] (a) [12 0 R /Fit] 7 [10 0 R /Fit] (b) << /D "
                       "[12 0 R /FitH 3] >> (c)] >>"}}));
  TdxPDFCatalog* catalog = document->Catalog();
  TdxPDFPageList* pages = catalog->Pages();
  // The key a occurs three times: the first tree entry, page 11 0 R, wins over the second one and
  // over /Dests. The name old is not in the tree and is found in /Dests.
  EXPECT_EQ(catalog->FindDestination("a")->Page(), pages->GetPage(1));
  EXPECT_EQ(catalog->FindDestination("b")->Page(), pages->GetPage(2));
  EXPECT_EQ(catalog->FindDestination("old")->Page(), pages->GetPage(2));
  // The last key has no value after it and is dropped.
  EXPECT_FALSE(catalog->FindDestination("c"));
  // Counts a and b: the repeated a, the number 7 used as a key and the unpaired c add nothing, and
  // neither do the names in /Dests.
  EXPECT_EQ(catalog->DocumentNames()->PageDestinations().Count(), 2);
}

TEST(Destination, InfoByNameResolvesOnceAndWritesTheMappedName) {
  auto document =
      LoadDocument(NavigationFile("/Names << /Dests << /Names [(here) [12 0 R /Fit]] >> >>"));
  TdxPDFCatalog* catalog = document->Catalog();
  RefPtr<TdxPDFDestinationInfo> info =
      TdxPDFDestinationInfo::Create(catalog, MakeRef<TdxPDFString>("here").get());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->GetDestination(catalog, true)->GetPageIndex(), 2);
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  // A destination given by name is written as its name with D_ in front, not as the array it leads
  // to.
  EXPECT_EQ(WrittenSyntax(info->Write(helper).get()), "(D_here)");
  RefPtr<TdxPDFDestinationInfo> missing =
      TdxPDFDestinationInfo::Create(catalog, MakeRef<TdxPDFName>("nowhere").get());
  // A name that leads nowhere resolves to null without an error, yet it is still written in its
  // mapped form, whether it was given as a string or as a name.
  EXPECT_EQ(missing->GetDestination(catalog, true), nullptr);
  EXPECT_EQ(WrittenSyntax(missing->Write(helper).get()), "(D_nowhere)");
}

TEST(Destination, ADeletedPageIsNoPageAnyMore) {
  auto document = LoadDocument(NavigationFile("/Dests << /d [11 0 R /XYZ 0 0 0] >>"));
  TdxPDFCatalog* catalog = document->Catalog();
  RefPtr<TdxPDFCustomDestination> held = catalog->FindDestination("d");
  // Reads the index before the page is deleted, so the later -1 also shows that an index already
  // asked for does not go stale.
  ASSERT_EQ(held->GetPageIndex(), 1);
  catalog->Pages()->Delete(1);
  EXPECT_EQ(held->Page(), nullptr);
  EXPECT_EQ(held->GetPageIndex(), -1);
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  // The page is lost, but the kind and its operands are written unchanged.
  EXPECT_EQ(WrittenSyntax(held->CreateWriterObject(helper).get()), "[null /XYZ 0 0 0]");
}

}  // namespace
