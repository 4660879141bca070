// The annotation kinds by /Subtype: what each reads (with its defaults) and
// what it writes back.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/markup_annotation.h"
#include "pdf/document/model/path_annotation.h"
#include "pdf/document/model/text_markup_annotation.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

// Parses one annotation dictionary at a time, placed on the first page of a small document, and
// compares what the typed object answers and what it writes back. Read builds the document and
// returns it together with the annotation, so the document stays alive as long as a test uses the
// annotation or anything reached from it. As then narrows the annotation to the class under test,
// and ExpectWritten looks for fragments in its written syntax. Many cases leave entries out or
// give values out of range, because the defaults and corrections are the main thing checked.
struct TAnnotated {
  std::unique_ptr<TdxPDFDocument> Document;
  RefPtr<TdxPDFCustomAnnotation> Annotation;
};

// The text becomes object 20, the only entry in the /Annots of page object 10. Objects 21 and 22
// are streams that appearance states can refer to, and 23 is a file specification. Annotation
// stays empty if the page yields none, so As then gives null.
TAnnotated Read(const std::string& annotation) {
  TAnnotated result;
  result.Document =
      LoadDocument(NavigationFile("", {{10, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R] >>"},
                                       {20, annotation},
                                       {21, "stream:on"},
                                       {22, "stream:off"},
                                       {23, "<< /Type /Filespec /F (a.txt) >>"}}));
  TdxPDFPage* page = result.Document->Catalog()->Pages()->GetPage(0);
  // The annotations are held by page data, which is asked for the objects with the page they
  // belong to.
  std::vector<RefPtr<TdxPDFCustomAnnotation>> annotations =
      page->GetPageData()->AnnotationObjects(page);
  if (!annotations.empty()) result.Annotation = annotations[0];
  return result;
}

// Gives null when the annotation is of another class or was not read at all, so a failed cast
// shows up as a wrong kind.
template <class T>
T* As(const TAnnotated& annotated) {
  return dynamic_cast<T*>(annotated.Annotation.get());
}

std::string Written(TdxPDFObject* object) {
  // A fresh context for each call, so object numbers in the text do not depend on what was written
  // earlier.
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  // Two steps: the object builds its writer object, then the helper prepares that for output
  // before it is turned into text.
  return WrittenSyntax(helper.PrepareWriterObject(object->CreateWriterObject(helper).get()).get());
}

// Checks for fragments and not the whole text, so a test does not depend on key order or on
// entries it does not name. Fragments match anywhere, including inside nested dictionaries, so an
// absent name needs enough context, such as a trailing space, not to match a longer key.
void ExpectWritten(TdxPDFObject* object, const std::vector<std::string>& present,
                   const std::vector<std::string>& absent = {}) {
  const std::string written = Written(object);
  for (const std::string& part : present)
    EXPECT_NE(written.find(part), std::string::npos) << part << " in " << written;
  for (const std::string& part : absent)
    EXPECT_EQ(written.find(part), std::string::npos) << part << " in " << written;
}

TEST(AnnotationKinds, EachSubtypeReadsAsItsKind) {
  // With only /Subtype and /Rect given, each kind also has to cope with its own entries missing,
  // for example an Ink without /InkList or a Line without /L.
  const char* subtypes[] = {"Link",      "Widget",    "FileAttachment", "Circle",    "Square",
                            "FreeText",  "Redact",    "Text",           "Stamp",     "Ink",
                            "Caret",     "Movie",     "Watermark",      "Underline", "Squiggly",
                            "StrikeOut", "Highlight", "Line",           "PolyLine",  "Polygon"};
  for (const char* subtype : subtypes) {
    TAnnotated annotated =
        Read(std::string("<< /Type /Annot /Subtype /") + subtype + " /Rect [0 0 10 10] >>");
    ASSERT_TRUE(annotated.Annotation) << subtype;
    EXPECT_EQ(annotated.Annotation->GetTypeName(), subtype);
  }
  // Kinds the model does not know stay annotations of the base class.
  for (const char* subtype : {"Popup", "Sound", "3D"}) {
    TAnnotated annotated =
        Read(std::string("<< /Type /Annot /Subtype /") + subtype + " /Rect [0 0 10 10] >>");
    ASSERT_TRUE(annotated.Annotation) << subtype;
    // The type name falls back to "Annot" while Subtype() keeps the name from the file, so the two
    // differ only for such kinds here.
    EXPECT_EQ(annotated.Annotation->GetTypeName(), "Annot") << subtype;
    EXPECT_EQ(annotated.Annotation->Subtype(), subtype);
  }
}

TEST(AnnotationKinds, WidgetDefaultsAndGeometry) {
  // No /MK, /AP or /H, and a border of 2 on a box only 4 high, which leaves no room between the
  // top and bottom borders.
  TAnnotated plain = Read("<< /Subtype /Widget /Rect [0 0 10 4] /BS << /W 2 >> >>");
  TdxPDFWidgetAnnotation* widget = As<TdxPDFWidgetAnnotation>(plain);
  ASSERT_NE(widget, nullptr);
  // The characteristics object exists even without /MK; its colours are then null and the button
  // style is square.
  ASSERT_NE(widget->AppearanceCharacteristics(), nullptr);
  EXPECT_TRUE(widget->AppearanceCharacteristics()->BackgroundColor().IsNull());
  EXPECT_TRUE(widget->AppearanceCharacteristics()->BorderColor().IsNull());
  EXPECT_EQ(widget->ButtonStyle(), bfsSquare);
  // The border is taken off each side: left 0 + 2 = 2, bottom 0 + 2 = 2, right 10 - 2 = 8. The top
  // would be 4 - 2 = 2, level with the bottom, and the result is 3 instead, so the rectangle keeps
  // a height of 1.
  const TdxPDFRectangle content = widget->AppearanceContentRectangle();
  EXPECT_EQ((std::vector<float>{content.FLeft, content.FBottom, content.FRight, content.FTop}),
            (std::vector<float>{2, 2, 8, 3}));
  // Without an /AP there is no on state to name, and the answer is "Off", not an empty string.
  EXPECT_EQ(widget->GetOnAppearanceName(), "Off");
  // Without /BS a default style of width 1; without /H "N" is written.
  TAnnotated bare = Read("<< /Subtype /Widget /Rect [0 0 30 10] /MK << /R 270 /CA (4) >> >>");
  // The /CA text "4" selects the check style, and /R 270 turns the box on its side.
  widget = As<TdxPDFWidgetAnnotation>(bare);
  EXPECT_EQ(widget->BorderWidth(), 1);
  EXPECT_EQ(widget->ButtonStyle(), bfsCheck);
  // A quarter turn swaps the sides: the 30 by 10 rectangle gives a box 10 wide and 30 high.
  const TdxPDFRectangle box = widget->AppearanceBBox();
  EXPECT_EQ(box.FRight, 10);
  EXPECT_EQ(box.FTop, 30);
  ExpectWritten(widget, {"/H /N", "/MK <<", "/R 270", "/CA (4)"});
  TAnnotated toggle = Read("<< /Subtype /Widget /Rect [0 0 10 10] /H /T >>");
  EXPECT_EQ(As<TdxPDFWidgetAnnotation>(toggle)->HighlightingMode(), ahmToggle);
  ExpectWritten(toggle.Annotation.get(), {"/H /T"});
}

// A widget's default characteristics and border style are made on first use;
// the render thread and the window's (a save) may ask at once, and both get
// the one object.
TEST(AnnotationKinds, WidgetDefaultsAreMadeOnceForThreadsAskingAtOnce) {
  // Only the first request on a new widget can race, so each round reads a new document; repeating
  // it gives the threads more chances to overlap.
  for (int round = 0; round < 40; ++round) {
    TAnnotated annotated = Read("<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] >>");
    auto* widget = As<TdxPDFWidgetAnnotation>(annotated);
    ASSERT_NE(widget, nullptr);
    // Sized before the threads start, so the slots do not move while they are being written.
    std::vector<std::pair<const void*, const void*>> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&, t] {
        // Each thread writes only its own slot, so no lock is needed. The index is captured by
        // value because the loop goes on changing it, while the vector is captured by reference.
        seen[t] = {widget->AppearanceCharacteristics(), widget->WidgetBorderStyle()};
      });
    // The results may be read only after every thread has ended, and a std::thread destroyed
    // without a join would end the program.
    for (std::thread& thread : threads) thread.join();
    for (const auto& pair : seen) {
      EXPECT_NE(pair.first, nullptr);
      // Compares addresses, not contents: two equal default objects would still fail.
      EXPECT_EQ(pair, seen[0]) << "round " << round;
    }
  }
}

TEST(AnnotationKinds, OnStateNames) {
  struct TCase {
    const char* States;
    const char* On;
  };
  // The on state is the key that is not "Off", wherever it stands in the dictionary. With only
  // "Off" present the answer is "Off".
  const TCase cases[] = {
      {"/Off 22 0 R /Yes 21 0 R", "Yes"}, {"/On 21 0 R /Off 22 0 R", "On"}, {"/Off 22 0 R", "Off"}};
  for (const TCase& c : cases) {
    TAnnotated annotated = Read(std::string("<< /Subtype /Widget /Rect [0 0 10 10] /AP << /N << ") +
                                c.States + " >> >> >>");
    EXPECT_EQ(As<TdxPDFWidgetAnnotation>(annotated)->GetOnAppearanceName(), c.On) << c.States;
  }
}

TEST(AnnotationKinds, IconFitReadsAndWritesItsCodes) {
  // Both codes differ from the defaults here, while the position [0.5 0.5] and /FB false are the
  // default values.
  TAnnotated annotated = Read(
      "<< /Subtype /Widget /Rect [0 0 10 10] /MK << /IF << /SW /B /S /A /A [0.5 0.5] /FB false "
      ">> >> >>");
  TdxPDFIconFit* fit =
      As<TdxPDFWidgetAnnotation>(annotated)->AppearanceCharacteristics()->IconFit();
  EXPECT_EQ(fit->ScalingCircumstances(), iscBiggerThanAnnotationRectangle);
  EXPECT_EQ(fit->ScalingType(), istAnamorphic);
  // The codes are read from names but written as strings, and the default position and /FB are
  // left out. The space in "/A " makes it match the key itself.
  ExpectWritten(fit, {"/SW (B)", "/S (A)"}, {"/A ", "/FB"});
  // An unknown /SW code and a position outside 0 to 1.
  TAnnotated outside =
      Read("<< /Subtype /Widget /Rect [0 0 10 10] /MK << /IF << /SW /X /A [2 0.5] >> >> >>");
  fit = As<TdxPDFWidgetAnnotation>(outside)->AppearanceCharacteristics()->IconFit();
  EXPECT_EQ(fit->ScalingCircumstances(), iscNever);
  // The 2 is replaced by the default 0.5; it is not cut down to 1.
  EXPECT_EQ(fit->HorizontalPosition(), 0.5);
}

TEST(AnnotationKinds, MarkupEntriesAndHints) {
  TAnnotated annotated = Read(
      "<< /Subtype /Text /Rect [0 0 10 10] /T (Ann) /Subj (S) /CA 0.5 /Contents (Body) /Open true "
      "/Name /Key /CreationDate (D:20240101000000Z) >>");
  auto* text = As<TdxPDFTextAnnotation>(annotated);
  ASSERT_NE(text, nullptr);
  // The hint is the title, a CR LF pair and the contents.
  EXPECT_EQ(text->Hint(), "Ann\r\nBody");
  EXPECT_EQ(text->Opacity(), 0.5);
  EXPECT_EQ(text->IconName(), "Key");
  EXPECT_TRUE(text->IsOpened());
  EXPECT_FALSE(text->CreationDate().IsNull());
  ExpectWritten(text, {"/T (Ann)", "/Subj (S)", "/CA 0.5", "/Name /Key", "/Open true"});
  TAnnotated empty = Read("<< /Subtype /Text /Rect [0 0 10 10] /T (Ann) >>");
  text = As<TdxPDFTextAnnotation>(empty);
  // The title alone gives no hint: without /Contents it is empty.
  EXPECT_EQ(text->Hint(), "");
  EXPECT_EQ(text->IconName(), "None");
  EXPECT_EQ(text->Opacity(), 1);
  // The defaults for opacity and icon name are written out though the file had neither, but /Open
  // is not written for a note that is closed.
  ExpectWritten(text, {"/CA 1", "/Name /None"}, {"/Open"});
}

TEST(AnnotationKinds, BorderEffectIntensityIsClamped) {
  struct TCase {
    const char* Effect;
    double Intensity;
    TdxPDFAnnotationBorderEffectStyle Style;
  };
  // The intensity is held to 0 to 2, so 5 becomes 2 and -1 becomes 0, and a missing /I counts as
  // 0. An unknown style reads as esNo but keeps its intensity of 1.
  const TCase cases[] = {{"<< /S /C /I 5 >>", 2, esCloudy},
                         {"<< /S /C /I -1 >>", 0, esCloudy},
                         {"<< /S /C >>", 0, esCloudy},
                         {"<< /S /X /I 1 >>", 1, esNo}};
  for (const TCase& c : cases) {
    TAnnotated annotated =
        Read(std::string("<< /Subtype /Square /Rect [0 0 10 10] /BE ") + c.Effect + " >>");
    TdxPDFAnnotationBorderEffect* effect = As<TdxPDFSquareAnnotation>(annotated)->BorderEffect();
    ASSERT_NE(effect, nullptr) << c.Effect;
    EXPECT_EQ(effect->Intensity(), c.Intensity) << c.Effect;
    EXPECT_EQ(effect->Style(), c.Style) << c.Effect;
  }
  // No /BE gives a null effect and not a default one, unlike a widget's border style.
  TAnnotated none = Read("<< /Subtype /Circle /Rect [0 0 10 10] >>");
  EXPECT_EQ(As<TdxPDFCircleAnnotation>(none)->BorderEffect(), nullptr);
}

TEST(AnnotationKinds, ShapeColoursAndPadding) {
  // /RD runs left, bottom, right, top. The rectangle is 100 by 50, so the bottom of -1 is negative
  // and the top of 60 is more than the whole height.
  TAnnotated annotated =
      Read("<< /Subtype /Square /Rect [0 0 100 50] /IC [1 0 0] /RD [5 -1 5 60] >>");
  auto* square = As<TdxPDFSquareAnnotation>(annotated);
  EXPECT_EQ(square->InteriorColor().FComponents, (std::vector<double>{1, 0, 0}));
  const TdxPDFRectangle padding = square->Padding();
  EXPECT_EQ(padding.FLeft, 5);
  // A negative padding becomes 0.
  EXPECT_EQ(padding.FBottom, 0);
  EXPECT_EQ(padding.FTop, 50);  // shrunk to the height
  ExpectWritten(square, {"/IC [1 0 0]", "/RD ["});
}

TEST(AnnotationKinds, FreeTextIntentsAndEndings) {
  struct TCase {
    const char* Entries;
    TdxPDFFreeTextAnnotationIntent Intent;
    TdxPDFAnnotationLineEndingStyle Start, Finish;
  };
  // Both spellings of the typewriter intent give the same value, and an unknown intent falls back
  // to aiFreeText. A single /LE name sets only the finish, leaving the start at lesNone; an array
  // sets the start and then the finish.
  const TCase cases[] = {
      {"/IT /FreeTextTypeWriter", aiFreeTextTypeWriter, lesNone, lesNone},
      {"/IT /FreeTextTypewriter /LE /Butt", aiFreeTextTypeWriter, lesNone, lesButt},
      {"/IT /FreeTextCallout /LE [/Circle /OpenArrow]", aiFreeTextCallout, lesCircle, lesOpenArrow},
      {"/IT /Other", aiFreeText, lesNone, lesNone},
  };
  for (const TCase& c : cases) {
    TAnnotated annotated =
        Read(std::string("<< /Subtype /FreeText /Rect [0 0 10 10] ") + c.Entries + " >>");
    auto* freeText = As<TdxPDFFreeTextAnnotation>(annotated);
    EXPECT_EQ(freeText->FreeTextIntent(), c.Intent) << c.Entries;
    EXPECT_EQ(freeText->CalloutStartLineEnding(), c.Start) << c.Entries;
    EXPECT_EQ(freeText->CalloutFinishLineEnding(), c.Finish) << c.Entries;
  }
}

TEST(AnnotationKinds, FileAttachmentNamesAndSpecification) {
  // The annotation's own /F and the specification in object 23 name different files, so the checks
  // can tell which one an answer came from.
  TAnnotated annotated =
      Read("<< /Subtype /FileAttachment /Rect [0 0 10 10] /F (from-f.txt) /FS 23 0 R /Desc (D) >>");
  auto* attachment = As<TdxPDFFileAttachmentAnnotation>(annotated);
  EXPECT_EQ(attachment->FileName(), "from-f.txt");
  // The default icon, as the annotation has no /Name.
  EXPECT_EQ(attachment->IconName(), "PushPin");
  EXPECT_EQ(attachment->Description(), "D");
  // The specification comes from /FS, and its name is independent of the annotation's FileName().
  ASSERT_NE(attachment->GetFileSpecification(), nullptr);
  EXPECT_EQ(attachment->GetFileSpecification()->FileName(), "a.txt");
}

TEST(AnnotationKinds, InkAndQuadrilaterals) {
  // The second stroke has three numbers, which cannot be split into x and y pairs.
  TAnnotated ink =
      Read("<< /Subtype /Ink /Rect [0 0 10 10] /InkList [[1 2 3 4] [5 6 7] [8 9 10 11 12 13]] >>");
  const auto& inks = As<TdxPDFInkAnnotation>(ink)->Inks();
  // A bad stroke is kept as an empty one, so the strokes after it keep their index.
  ASSERT_EQ(inks.size(), 3u);
  EXPECT_EQ(inks[0].size(), 2u);
  EXPECT_TRUE(inks[1].empty());  // an odd count
  EXPECT_EQ(inks[2].size(), 3u);
  // The empty stroke is written as [], so the number of strokes survives a save although the three
  // odd numbers do not.
  ExpectWritten(ink.Annotation.get(), {"/InkList [[1 2 3 4] [] [8 9 10 11 12 13]]"});
  struct TCase {
    const char* Points;
    size_t Count;
  };
  // One quadrilateral takes eight numbers. Twelve is no multiple of eight and gives none at all,
  // not one with four left over; a value that is not an array gives none either.
  const TCase cases[] = {
      {"[0 20 100 20 0 10 100 10]", 1}, {"[0 20 100 20 0 10 100 10 0 0 1 1]", 0}, {"(none)", 0}};
  for (const TCase& c : cases) {
    TAnnotated annotated = Read(
        std::string("<< /Subtype /Underline /Rect [0 0 10 10] /QuadPoints ") + c.Points + " >>");
    auto* markup = As<TdxPDFTextMarkupAnnotation>(annotated);
    EXPECT_EQ(markup->MarkupType(), tmatUnderline);
    EXPECT_EQ(markup->QuadArray().size(), c.Count) << c.Points;
  }
}

TEST(AnnotationKinds, PathsReadAndWriteTheirEntries) {
  TAnnotated polyline =
      Read("<< /Subtype /PolyLine /Rect [0 0 10 10] /Vertices [0 0 5 5 10 0] /LE /OpenArrow >>");
  auto* unclosed = As<TdxPDFPolyLineAnnotation>(polyline);
  EXPECT_EQ(unclosed->Vertices().size(), 3u);
  EXPECT_EQ(unclosed->StartLineEnding(), lesNone);
  EXPECT_EQ(unclosed->FinishLineEnding(), lesOpenArrow);
  // A single /LE name is read as the finish ending and written back as a full pair, so the unset
  // start appears as /None.
  ExpectWritten(unclosed, {"/LE [/None /OpenArrow]", "/Vertices [0 0 5 5 10 0]"});

  TAnnotated line =
      Read("<< /Subtype /Line /Rect [0 0 10 10] /L [1 2 3 4] /CO [3 7] /IT /LineArrow >>");
  auto* lineAnnotation = As<TdxPDFLineAnnotation>(line);
  EXPECT_EQ(lineAnnotation->Vertices().size(), 2u);
  EXPECT_EQ(lineAnnotation->LineIntent(), liArrow);
  // /Cap is written even when the file has none, while a leader length that was not given is left
  // out. The space in "/LL " keeps a longer key with the same start from matching.
  ExpectWritten(lineAnnotation, {"/CO [3 7]", "/Cap false", "/L [1 2 3 4]"}, {"/LL "});
  TAnnotated bare = Read("<< /Subtype /Line /Rect [0 0 10 10] /L [1 2 3 4] /LL 5 /CP /Top >>");
  // A missing /CO is written as [0 0], and the caption position is read as a name but written as a
  // string.
  ExpectWritten(bare.Annotation.get(), {"/CO [0 0]", "/LL 5", "/CP (Top)"});

  // A border effect can sit on a polygon as well as on the square and circle kinds.
  TAnnotated polygon = Read(
      "<< /Type /Annot /Subtype /Polygon /Rect [0 0 10 10] /IT /PolygonCloud /BE << /S /C /I "
      "1 >> /Vertices [0 0 10 0 5 5] >>");
  auto* polygonAnnotation = As<TdxPDFPolygonAnnotation>(polygon);
  EXPECT_EQ(polygonAnnotation->PolygonIntent(), piPolygonCloud);
  ExpectWritten(polygonAnnotation, {"/BE <<", "/Type /Annot"});
}

TEST(AnnotationKinds, LinksAnswerTheirURI) {
  TAnnotated annotated =
      Read("<< /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://example.org/) >> >>");
  // The hint of a link is the address of its URI action.
  EXPECT_EQ(As<TdxPDFLinkAnnotation>(annotated)->Hint(), "https://example.org/");
  TAnnotated internal = Read("<< /Subtype /Link /Rect [0 0 10 10] /Dest [10 0 R /Fit] >>");
  auto* link = As<TdxPDFLinkAnnotation>(internal);
  // A link that goes to a place in the document has no address to show, so its hint is empty.
  EXPECT_EQ(link->Hint(), "");
  ASSERT_NE(link->GetDestination(), nullptr);
  // Compares pointers: the destination resolves object 10 to the very page object in the catalog's
  // page list, not to a second object made from the same dictionary.
  EXPECT_EQ(link->GetDestination()->Page(), internal.Document->Catalog()->Pages()->GetPage(0));
}

}  // namespace
