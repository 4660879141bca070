// The measure of path annotations: its number formats as read and written,
// the reads that stop, and edits through the model reaching the saved file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/model/catalog.h"
#include "pdf/document/model/path_annotation.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

// Each test builds a small PDF in memory, loads it, takes the first annotation of page 0 as a path
// annotation and compares what its measure holds, or what it writes, with the expected entries.
// MeasureRead covers the way from annotation text to model, and MeasureWritten the way from model
// back to syntax. The last test goes through whole saves and reloads instead, feeding the output
// of one save into the next edit. The struct keeps the document beside the annotation, so that the
// model outlives the raw pointers a test takes from it.
struct TMeasureAnnotated {
  std::unique_ptr<TdxPDFDocument> Document;
  RefPtr<TdxPDFCustomAnnotation> Annotation;
};

// A page without annotations leaves Annotation null, which Path passes on as null; a test can then
// assert on it instead of indexing an empty list.
TMeasureAnnotated ReadPage(std::unique_ptr<TdxPDFDocument> document) {
  TMeasureAnnotated result;
  result.Document = std::move(document);
  TdxPDFPage* page = result.Document->Catalog()->Pages()->GetPage(0);
  auto annotations = page->GetPageData()->AnnotationObjects(page);
  if (!annotations.empty()) result.Annotation = annotations[0];
  return result;
}

// Object 10 is the page that ReadPage looks at, and object 20, the text passed in, is its only
// annotation.
TMeasureAnnotated MeasureRead(const std::string& annotation) {
  return ReadPage(LoadDocument(NavigationFile(
      "", {{10, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R] >>"}, {20, annotation}})));
}

// Null for a missing annotation as well as for one of another class, so one assertion covers both.
TdxPDFPathAnnotation* Path(const TMeasureAnnotated& annotated) {
  return dynamic_cast<TdxPDFPathAnnotation*>(annotated.Annotation.get());
}

// The object first makes its writer object, which the helper then prepares for printing. Each call
// has a fresh numbering context, so numbers given in an earlier call do not show up in the text.
std::string MeasureWritten(TdxPDFObject* object) {
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  return WrittenSyntax(helper.PrepareWriterObject(object->CreateWriterObject(helper).get()).get());
}

// The four numbers of /L are the two end points, which is why the tests expect two vertices.
std::string Line(const std::string& measure) {
  return "<< /Subtype /Line /Rect [0 0 100 100] /L [0 0 100 100] /Measure " + measure + " >>";
}

// The /C entry matters: the table below has a format with /U alone, and that one makes the whole
// measure unreadable.
const char* const Feet = "<< /U (ft) /C 0.5 >>";

TEST(Measure, ReadsItsEntriesAndKeepsWhatTheKindAllows) {
  // Read tells whether a measure results at all; the letters are the expected lengths of the lists
  // compared below, in the same order. Where YSharesX is true, Y repeats the length of X even if
  // the file has a /Y of its own: [$ $] in the /GEO case still gives 1.
  struct TCase {
    const char* Measure;
    bool Read;
    size_t X, Y, D, A, T, S;
    bool YSharesX;
  } cases[] = {
      // Without /Y the Y axis is the X axis.
      {"<< /Type /Measure /R (1 in = 1 ft) /X [$] /D [$ $] /A [$] /T [$] /S [$] >>", true, 1, 1, 2,
       1, 1, 1, true},
      {"<< /R (1:2) /X [$] /Y [$ $ $] /D [$] /A [$] >>", true, 1, 3, 1, 1, 0, 0, false},
      // Another kind, no ratio or a list missing: only R, X, D and A.
      {"<< /Subtype /GEO /R (1:2) /X [$] /Y [$ $] /D [$] /A [$] /T [$] >>", true, 1, 1, 1, 1, 0, 0,
       true},
      {"<< /X [$] /Y [$ $] /D [$] /A [$] /S [$] >>", true, 1, 1, 1, 1, 0, 0, true},
      {"<< /R (1:2) /X [$] /Y [$ $] /D [$] >>", true, 1, 1, 1, 0, 0, 0, true},
      // What does not read is no measure; the annotation stays.
      {"<< /R (1:2) /X [$ 5] /D [$] /A [$] >>", false, 0, 0, 0, 0, 0, 0, false},
      {"<< /R (1:2) /X [<< /U (ft) >>] /D [$] /A [$] >>", false, 0, 0, 0, 0, 0, 0, false},
      {"<< /R (1:2) /X [<< /C 1 /F /D /D 5 >>] /D [$] /A [$] >>", false, 0, 0, 0, 0, 0, 0, false},
      {"<< /R (1:2) /X [<< /C 1 /F /F /D -2 >>] /D [$] /A [$] >>", false, 0, 0, 0, 0, 0, 0, false},
      {"(no dictionary)", false, 0, 0, 0, 0, 0, 0, false},
  };
  for (const TCase& c : cases) {
    // "$" stands for a number format.
    std::string measure = c.Measure;
    // The search restarts from the beginning after each replacement and ends because Feet holds no
    // "$" itself. "[$ $]" becomes an array of two dictionaries.
    for (size_t at; (at = measure.find('$')) != std::string::npos;) measure.replace(at, 1, Feet);
    SCOPED_TRACE(c.Measure);
    TMeasureAnnotated annotated = MeasureRead(Line(measure));
    // Checked before the measure, since a measure that is refused must cost neither the annotation
    // nor its vertices.
    ASSERT_NE(Path(annotated), nullptr);
    EXPECT_EQ(Path(annotated)->Vertices().size(), 2u);
    TdxPDFRectilinearMeasure* read = Path(annotated)->Measure();
    // An assertion, as the lines below use the pointer whenever a measure was expected.
    ASSERT_EQ(read != nullptr, c.Read);
    if (!read) continue;
    EXPECT_EQ(read->XAxisNumberFormats().size(), c.X);
    EXPECT_EQ(read->YAxisNumberFormats().size(), c.Y);
    EXPECT_EQ(read->DistanceNumberFormats().size(), c.D);
    EXPECT_EQ(read->AreaNumberFormats().size(), c.A);
    EXPECT_EQ(read->AngleNumberFormats().size(), c.T);
    EXPECT_EQ(read->LineSlopeNumberFormats().size(), c.S);
    EXPECT_EQ(read->YAxisSharesX(), c.YSharesX);
    // Sharing has to survive writing: a Y axis that is the X axis is written without /Y, so that
    // it is shared again when read. The blank in "/Y " keeps longer names from matching.
    const std::string written = MeasureWritten(read);
    EXPECT_EQ(written.find("/Y ") != std::string::npos, !c.YSharesX) << written;
  }
}

TEST(Measure, NumberFormatsReadAndWriteTheirDefaults) {
  // /D goes to one of two numbers, depending on /F: with /F /D, a /D of 1000 sets Precision and
  // leaves Denominator at 16; with /F /F, a /D of 8 sets Denominator and leaves Precision at 100.
  // The parts are matched as substrings, so "/D 1" in NotWritten also rules out "/D 100", the
  // default precision.
  struct TCase {
    const char* Format;
    TdxPDFNumberFormatDisplayFormat Display;
    int Precision, Denominator;
    TdxPDFNumberFormatLabelPosition Position;
    std::vector<std::string> Written, NotWritten;
  } cases[] = {
      {"<< /U (ft) /C 12 >>",
       dfTruncate,
       100,
       16,
       lpPrefix,
       {"/U (ft)", "/C 12", "/FD false", "/RT (,)", "/RD (.)", "/PS ( )", "/SS ( )", "/F /T",
        "/O /P"},
       {"/D 1"}},
      {"<< /C 0.5 /F /D /D 1000 /O /S /RT (') /RD (,) /FD true /PS () >>",
       dfDecimal,
       1000,
       16,
       lpSuffix,
       {"/F /D", "/D 1000", "/O /S", "/RT (')", "/RD (,)", "/FD true", "/PS ( )"},
       {}},
      {"<< /C 1 /F /D /D 1 >>", dfDecimal, 1, 16, lpPrefix, {"/D 1"}, {}},
      {"<< /C 1 /F /D >>", dfDecimal, 100, 16, lpPrefix, {"/F /D"}, {"/D 1"}},
      {"<< /C 1 /F /F /D 8 >>", dfFraction, 100, 8, lpPrefix, {"/F /F", "/D 8"}, {}},
      {"<< /C 1 /F (R) /O (S) >>", dfRound, 100, 16, lpSuffix, {"/F /R", "/O /S"}, {"/D 1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Format);
    // The format under test is the only one in /X; /D and /A get the plain one.
    TMeasureAnnotated annotated = MeasureRead(Line(std::string("<< /R (1:1) /X [") + c.Format +
                                                   "] /D [" + Feet + "] /A [" + Feet + "] >>"));
    ASSERT_NE(Path(annotated)->Measure(), nullptr);
    TdxPDFNumberFormat* format = Path(annotated)->Measure()->XAxisNumberFormats().at(0).get();
    EXPECT_EQ(format->DisplayFormat(), c.Display);
    EXPECT_EQ(format->Precision(), c.Precision);
    EXPECT_EQ(format->Denominator(), c.Denominator);
    EXPECT_EQ(format->LabelPosition(), c.Position);
    // The format is written alone, without its measure, so that entries of the plain formats in /D
    // and /A cannot match by accident.
    const std::string written = MeasureWritten(format);
    for (const std::string& part : c.Written)
      EXPECT_NE(written.find(part), std::string::npos) << part << " in " << written;
    for (const std::string& part : c.NotWritten)
      EXPECT_EQ(written.find(part), std::string::npos) << part << " in " << written;
  }
}

// An annotation with its own appearance is saved as read until the model
// changes it; then the change is in the saved file.
TEST(Measure, EditsThroughTheModelReachTheSavedFile) {
  // /AP gives the annotation its own appearance, and /Private is an entry that the model has no
  // use for; it shows whether unknown entries survive.
  const std::string file = NavigationFile(
      "", {{10, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R] >>"},
           {20,
            "<< /Subtype /PolyLine /Rect [0 0 100 100] /Vertices [0 0 50 50 100 0] /AP << /N 21 0 "
            "R >> /Measure << /R (1 in = 2 ft) /X [" +
                std::string(Feet) + "] /D [" + Feet + "] /A [" + Feet + "] >> /Private 7 >>"},
           {21, "stream:0 0 m 100 100 l S"}});
  TMeasureAnnotated annotated = ReadPage(LoadDocument(file));
  TdxPDFPathAnnotation* path = Path(annotated);
  ASSERT_NE(path, nullptr);
  ASSERT_NE(path->Measure(), nullptr);
  // Loading the annotation and asking for its measure must not count as an edit.
  EXPECT_FALSE(path->IsEdited());

  // Read and saved: as read (no /IC, /LE or /P of the model's).
  std::string saved = SavedText(*annotated.Document);
  EXPECT_EQ(saved.find("/LE"), std::string::npos);
  EXPECT_NE(saved.find("/Private 7"), std::string::npos);
  // Saving must not mark the document as modified either.
  EXPECT_FALSE(annotated.Document->Modified());

  // The measure taken away through the model: gone from the saved file,
  // what the model does not read still there.
  path->SetMeasure(nullptr);
  EXPECT_TRUE(path->IsEdited());
  TMeasureAnnotated reloaded = ReadPage(SaveAndReload(*annotated.Document));
  ASSERT_NE(Path(reloaded), nullptr);
  EXPECT_EQ(Path(reloaded)->Measure(), nullptr);
  // The edited annotation still has its geometry: six numbers in /Vertices make three points.
  EXPECT_EQ(Path(reloaded)->Vertices().size(), 3u);
  EXPECT_NE(SavedText(*reloaded.Document).find("/Private 7"), std::string::npos);

  // A border style set through the model: its width is in the saved file.
  RefPtr<TdxPDFAnnotationBorderStyle> style =
      TdxPDFObject::Create<TdxPDFAnnotationBorderStyle>(Path(reloaded));
  // The style was created for the reloaded annotation and gets its width before it is attached, so
  // the edit under test is SetBorderStyle.
  style->SetWidth(3);
  Path(reloaded)->SetBorderStyle(style);
  // This second round trip starts from the output of the first, so an annotation that was already
  // rewritten once has to take another edit.
  TMeasureAnnotated again = ReadPage(SaveAndReload(*reloaded.Document));
  ASSERT_NE(Path(again)->BorderStyle(), nullptr);
  EXPECT_EQ(Path(again)->BorderStyle()->Width(), 3);
}

}  // namespace
