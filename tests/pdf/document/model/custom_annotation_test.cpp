// What every annotation has: its entries, its border in both dash-array
// forms, its appearance streams by state, and what a write keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/custom_annotation.h"
#include "pdf/document/repository/reader_dictionary.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

// Checks what annotations of different subtypes have in common, by placing one annotation
// dictionary in a small document, reading it back through the page and comparing the model with
// the text. WithAnnotation builds the document and Annotation creates the model object from the
// page's raw annotation value. Most tests go through a table of entries and expected values; the
// last one writes the annotation out again and looks for the parts that must survive.
RefPtr<TdxPDFCustomAnnotation> Annotation(TdxPDFDocument& document, int index = 0) {
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  return TdxPDFCustomAnnotation::CreateFromValue(
      page, page->GetPageData()->Annotations().at(index).get());
}

// The annotation is object 20. Objects 21 and 22 are streams whose data, on and off, tells an
// appearance test which of them was chosen.
std::unique_ptr<TdxPDFDocument> WithAnnotation(const std::string& annotation) {
  return LoadDocument(NavigationFile("", {{10, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R] >>"},
                                          {20, annotation},
                                          {21, "stream:on"},
                                          {22, "stream:off"}}));
}

TEST(CustomAnnotation, ReadsTheCommonEntries) {
  auto document = WithAnnotation(
      "<< /Type /Annot /Subtype /Square /Rect [100 50 10 5] /Contents (Note) /NM (id-1) "
      "/M (D:20240102030405Z) /F 4 /AS /On /StructParent 7 /C [1 0 0] /Foo /Bar >>");
  RefPtr<TdxPDFCustomAnnotation> annotation = Annotation(*document);
  ASSERT_TRUE(annotation);
  // The corners are given in the wrong order and come back sorted: [100 50 10 5] becomes left 10,
  // bottom 5, right 100, top 50.
  const TdxPDFRectangle rect = annotation->Rect();
  EXPECT_EQ((std::vector<float>{rect.FLeft, rect.FBottom, rect.FRight, rect.FTop}),
            (std::vector<float>{10, 5, 100, 50}));
  EXPECT_EQ(annotation->Contents(), "Note");
  EXPECT_EQ(annotation->Name(), "id-1");
  EXPECT_FALSE(annotation->Modified().IsNull());
  EXPECT_EQ(annotation->Flags(), 4);
  EXPECT_EQ(annotation->AppearanceName(), "On");
  EXPECT_EQ(annotation->StructParent(), 7);
  EXPECT_EQ(annotation->Color().FComponents, (std::vector<double>{1, 0, 0}));
  // Without a /Border or /BS entry there is still a border object, and it reports itself as the
  // default.
  EXPECT_TRUE(annotation->Border()->IsDefault());
  EXPECT_TRUE(annotation->IsVisible());
  EXPECT_EQ(annotation->Page(), document->Catalog()->Pages()->GetPage(0));
}

TEST(CustomAnnotation, VisibilityFollowsTheFlagsAndTheRectangle) {
  struct TCase {
    const char* Entries;
    bool Visible;
  };
  // Flag bits 2 (hidden) and 32 (no view) hide the annotation, bit 4 (print) does not. The last
  // case gives /Rect a second time, and the later value has to win: its left and right are both 5,
  // so the width is zero and nothing can be shown.
  const TCase cases[] = {
      {"/F 2", false}, {"/F 32", false}, {"/F 4", true}, {"/Rect [5 0 5 10]", false}};
  for (const TCase& c : cases) {
    auto document =
        WithAnnotation(std::string("<< /Subtype /Text /Rect [0 0 10 10] ") + c.Entries + " >>");
    EXPECT_EQ(Annotation(*document)->IsVisible(), c.Visible) << c.Entries;
  }
}

TEST(CustomAnnotation, DashArraysAreReadInThePlainAndTheNestedForm) {
  struct TCase {
    const char* Entries;
    TdxPDFBorderStyle Style;
    std::vector<double> Pattern;
  };
  // The style depends on the pattern together with the width. Two lengths equal to the width make
  // a dot, as [2 2] at width 2, whereas [3 2] at width 2 stays a dash, and so does the single
  // length [3] at width 3. Four lengths such as [4 1 1 1] give dash-dot. A pattern of zeros or of
  // non-numbers is read as empty, but the style remains a dash.
  const TCase cases[] = {
      {"/BS << /S /D /D [3 2] /W 2 >>", bsDash, {3, 2}},
      {"/BS << /S /D /D [[2 2] 0] /W 2 >>", bsDot, {2, 2}},
      {"/BS << /S /D /D [3] /W 3 >>", bsDash, {3}},
      {"/BS << /S /D /D [4 1 1 1] >>", bsDashDot, {4, 1, 1, 1}},
      {"/BS << /S /B >>", bsBeveled, {}},
      {"/BS << /S /D /D [0 0] >>", bsDash, {}},
      {"/BS << /S /D /D [(x)] >>", bsDash, {}},
  };
  for (const TCase& c : cases) {
    auto document =
        WithAnnotation(std::string("<< /Subtype /Square /Rect [0 0 10 10] ") + c.Entries + " >>");
    RefPtr<TdxPDFCustomAnnotation> annotation = Annotation(*document);
    TdxPDFAnnotationBorderStyle* style = annotation->BorderStyle();
    ASSERT_NE(style, nullptr) << c.Entries;
    EXPECT_EQ(style->Style(), c.Style) << c.Entries;
    EXPECT_EQ(style->LineStyle()->Pattern(), c.Pattern) << c.Entries;
  }
  struct TBorderCase {
    const char* Border;
    bool Default;
    std::vector<double> Pattern;
  };
  // The third number is the width and the optional fourth element the dash. A border is the
  // default at width 1 without a dash; a negative width falls back to that default. The dash may
  // be an array, an array nested with its phase, or a bare number, so 4 gives the pattern {4}.
  const TBorderCase borders[] = {
      {"[0 0 1]", true, {}},
      {"[0 0 2]", false, {}},
      {"[0 0 1 [3 2]]", false, {3, 2}},
      {"[0 0 1 [[3 2] 1]]", false, {3, 2}},
      {"[0 0 1 4]", false, {4}},
      {"[0 0 -1]", true, {}},
  };
  for (const TBorderCase& c : borders) {
    auto document = WithAnnotation(std::string("<< /Subtype /Square /Rect [0 0 10 10] /Border ") +
                                   c.Border + " >>");
    RefPtr<TdxPDFCustomAnnotation> annotation = Annotation(*document);
    TdxPDFAnnotationBorder* border = annotation->Border();
    EXPECT_EQ(border->IsDefault(), c.Default) << c.Border;
    EXPECT_EQ(border->LineStyle()->Pattern(), c.Pattern) << c.Border;
  }
}

TEST(CustomAnnotation, WidthChangesRebuildTheDashPattern) {
  auto document =
      WithAnnotation("<< /Subtype /Square /Rect [0 0 10 10] /BS << /S /D /D [1 1] /W 1 >> >>");
  RefPtr<TdxPDFCustomAnnotation> annotation = Annotation(*document);
  TdxPDFAnnotationBorderStyle* style = annotation->BorderStyle();
  ASSERT_EQ(style->Style(), bsDot);
  // A dot follows the line width, so doubling the width turns {1, 1} into {2, 2}; with the old
  // pattern it would no longer match the dot rule.
  style->SetWidth(2);
  EXPECT_EQ(style->LineStyle()->Pattern(), (std::vector<double>{2, 2}));
  style->SetStyle(bsSolid);
  // On a solid border a new width must not bring the earlier dots back.
  style->SetWidth(3);
  EXPECT_EQ(style->Style(), bsSolid);
}

TEST(CustomAnnotation, AppearanceStreamsByState) {
  auto document = WithAnnotation(
      "<< /Subtype /Widget /Rect [0 0 10 10] /AS /Off /AP << /N << /On 21 0 R /Off 22 0 R >> /D 21 "
      "0 R >> >>");
  RefPtr<TdxPDFCustomAnnotation> annotation = Annotation(*document);
  EXPECT_EQ(annotation->AppearanceStateNames(asNormal), (std::vector<std::string>{"On", "Off"}));
  // No state name is given, so the annotation's own /AS entry chooses: Off, and therefore object
  // 22.
  TdxPDFStream* normal = annotation->GetAppearanceStream(asNormal);
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(BytesToString(normal->UncompressedData()), "off");
  EXPECT_EQ(BytesToString(annotation->GetAppearanceStream(asNormal, "On")->UncompressedData()),
            "on");
  // An unknown state name gives null and does not fall back to the /AS state.
  EXPECT_EQ(annotation->GetAppearanceStream(asNormal, "Maybe"), nullptr);
  // /D is a single stream instead of a dictionary of states, so it is returned although /AS says
  // Off.
  EXPECT_EQ(BytesToString(annotation->GetAppearanceStream(asDown)->UncompressedData()), "on");
  // A missing rollover appearance is reported as null, not replaced by the normal one.
  EXPECT_EQ(annotation->GetAppearanceStream(asRollover), nullptr);
}

TEST(CustomAnnotation, HighlightingToggleReadsFromBothNames) {
  for (const char* name : {"T", "Y"}) {
    auto document =
        WithAnnotation(std::string("<< /Subtype /Link /Rect [0 0 10 10] /H /") + name + " >>");
    // The highlighting mode is read through the reader's own dictionary class, so the cast fails
    // the test if the annotation holds another kind.
    auto* dictionary = dynamic_cast<TdxPDFReaderDictionary*>(Annotation(*document)->Dictionary());
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->GetAnnotationHighlightingMode(), ahmToggle) << name;
  }
}

TEST(CustomAnnotation, AWriteKeepsWhatTheModelDoesNotRead) {
  auto document = WithAnnotation(
      "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /Foo /Bar /IC [0 1 0] /BS << /S /D /D "
      "[[3 2] 0] >> >>");
  RefPtr<TdxPDFCustomAnnotation> annotation = Annotation(*document);
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  const std::string written =
      WrittenSyntax(helper.PrepareWriterObject(annotation->CreateWriterObject(helper).get()).get());
  // The parts are searched one by one, so their order is free. The nested dash [[3 2] 0] is
  // expected back in the plain form [3 2], while /Foo and /IC must come through unchanged.
  for (const char* part :
       {"/Foo /Bar", "/IC [0 1 0]", "/Subtype /Square", "/Rect [0 0 10 10]", "/D [3 2]", "/S /D"})
    EXPECT_NE(written.find(part), std::string::npos) << part << " in " << written;
}

}  // namespace
