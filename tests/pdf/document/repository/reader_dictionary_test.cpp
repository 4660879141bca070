// The reader dictionary: values resolved through the repository and the typed
// getters of the model's readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/structure_parser.h"
#include "tests/pdf/document/repository/structure_test_support.h"

namespace {

// Loads one small file and picks out object 2, whose entries each set up a case for the getters.
// Tests must check Dictionary for null before they use it.
struct TReaderFile {
  TReaderFile() {
    TPdfFileBuilder builder("1.4");
    builder.AddObject(1, "<< /Type /Catalog /Name /One >>");
    // Some entries are odd on purpose: 99 0 R names an object that the file does not have, 0 0 R
    // uses the number zero, /C2 has two components, and /Mixed puts an integer after a string.
    builder.AddObject(2,
                      "<< /Name /Two /Kids 3 0 R /Inline [4 0 R 5 0 R 99 0 R] /Sub 4 0 R "
                      "/Alt << /Name /Alternate >> /Stream 6 0 R /Ref 5 0 R /Zero 0 0 R "
                      "/Direct 7 /Q 2 /C [1 0 0] /C2 [1 0] /C4 [0 0 0 1] /C1 7 0 R "
                      "/Texts [(a) (b)] /Text (only) /Mixed [(a) 1] >>");
    builder.AddObject(3, "[4 0 R 5 0 R]");
    builder.AddObject(4, "<< /Name /Four >>");
    builder.AddObject(5, "(five)");
    builder.AddStream(6, "/Name /Six", "six");
    builder.AddObject(7, "[0.5]");
    builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    File = std::make_unique<TLoadedFile>(builder.Text());
    Dictionary = File->Repository->GetDictionary(2);
  }
  // Owns the repository that Dictionary points into, so the TReaderFile has to outlive every use
  // of that pointer.
  std::unique_ptr<TLoadedFile> File;
  TdxPDFReaderDictionary* Dictionary = nullptr;
};

TEST(ReaderDictionary, ValuesResolveThroughTheRepository) {
  TReaderFile file;
  TdxPDFReaderDictionary* dictionary = file.Dictionary;
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->Repository(), file.File->Repository.get());
  EXPECT_EQ(Describe(dictionary->GetObject("Ref")), "(five)");
  // GetValue gives the entry as stored, here still a reference, while GetObject follows it to the
  // string.
  EXPECT_EQ(dictionary->GetValue("Ref")->ObjectType(), otIndirectReference);
  EXPECT_EQ(dictionary->GetObject("Zero"), nullptr);

  // A reference to an array is an array.
  TdxPDFArray* kids = nullptr;
  ASSERT_TRUE(dictionary->TryGetArray("Kids", kids));
  EXPECT_EQ(kids->Count(), 2);
  // The reference in /Sub does resolve, but to a dictionary, so the array getter refuses it.
  EXPECT_FALSE(dictionary->TryGetArray("Sub", kids));

  TdxPDFArray* inline_ = dictionary->GetArray("Inline");
  // Works in place: the elements of this same array are replaced, as the checks through inline_
  // show. GetResolvedArray, tested further down, gives a copy instead.
  dictionary->ResolveArrayReferences(inline_);
  EXPECT_EQ(Describe(inline_->GetElement(0)), "/Four");
  EXPECT_EQ(Describe(inline_->GetElement(1)), "(five)");
  // A reference to nothing stays a reference.
  EXPECT_EQ(inline_->GetElement(2)->ObjectType(), otIndirectReference);

  // The second key is used only when the first is absent. /Sub exists, so object 4 is given and
  // /Alt is not looked at; "Missing" falls back to /Alt.
  EXPECT_EQ(Describe(dictionary->GetDictionary("Sub", "Alt")), "/Four");
  EXPECT_EQ(Describe(dictionary->GetDictionary("Missing", "Alt")), "/Alternate");
  EXPECT_EQ(dictionary->GetDictionary("Missing", ""), nullptr);
  TdxPDFDictionary* sub = nullptr;
  EXPECT_TRUE(dictionary->TryGetDictionary("Sub", sub));
  EXPECT_EQ(Describe(sub), "/Four");
  // A stream is not taken for a dictionary here, although it has one; TryGetStreamDictionary is
  // the getter that hands it out.
  EXPECT_FALSE(dictionary->TryGetDictionary("Stream", sub));
  ASSERT_TRUE(dictionary->TryGetStreamDictionary("Stream", sub));
  EXPECT_EQ(Describe(sub), "/Six");
  // The stream's dictionary leads back to its stream. Object 6 has no filter, so its raw data is
  // already "six".
  ASSERT_NE(sub->StreamRef(), nullptr);
  EXPECT_EQ(BytesToString(sub->StreamRef()->Data()), "six");

  EXPECT_EQ(dictionary->GetObjectNumber("Ref"), 5);
  // /Direct is the integer 7 and an object 7 exists, yet a plain number must not pass for a
  // reference to it.
  EXPECT_EQ(dictionary->GetObjectNumber("Direct"), dxPDFUndefinedNumber);
  EXPECT_EQ(dictionary->GetObjectNumber("Zero"), dxPDFUndefinedNumber);
  EXPECT_EQ(dictionary->GetObjectNumber("Missing"), dxPDFUndefinedNumber);
}

TEST(ReaderDictionary, TypedGetters) {
  TReaderFile file;
  TdxPDFReaderDictionary* dictionary = file.Dictionary;
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->GetColor("C").FComponents, (std::vector<double>{1, 0, 0}));
  // Colours with one, three or four components are accepted. Two components, or no entry at all,
  // give a null colour and no error.
  EXPECT_EQ(dictionary->GetColor("C4").FComponents.size(), 4u);
  // /C1 is a reference to object 7, so the array is resolved before its single component is read.
  EXPECT_EQ(dictionary->GetColor("C1").FComponents, (std::vector<double>{0.5}));
  EXPECT_TRUE(dictionary->GetColor("C2").IsNull());
  EXPECT_TRUE(dictionary->GetColor("Missing").IsNull());

  EXPECT_EQ(dictionary->GetTextJustify(), 2);
  // Object 4 has no /Q, which gives the default 0.
  EXPECT_EQ(file.File->Repository->GetDictionary(4)->GetTextJustify(), 0);

  std::vector<std::string> texts;
  // Appends to one list across the calls, so the comparison below covers them together: "a" and
  // "b" from the array, "only" from the lone string, nothing from the missing key or the null
  // callback.
  auto add = [&](const std::string& text) { texts.push_back(text); };
  dictionary->PopulateList("Texts", add);
  dictionary->PopulateList("Text", add);
  dictionary->PopulateList("Missing", add);
  dictionary->PopulateList("Texts", nullptr);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "only"}));
  // Comes after the comparison because the call may already have passed on "a" when it meets the
  // integer.
  EXPECT_THROW(dictionary->PopulateList("Mixed", add), EInvalidCast);
}

TEST(ReaderDictionary, HighlightingModes) {
  // An empty Value stands for a dictionary without /H. The string (I) gives ahmNone although the
  // name /I gives ahmInvert, so the type of the entry matters as well as its text.
  struct {
    const char* Value;
    TdxPDFAnnotationHighlightingMode Mode;
  } cases[] = {{"/N", ahmNone},   {"/I", ahmInvert}, {"/O", ahmOutline}, {"/P", ahmPush},
               {"/Y", ahmToggle}, {"/T", ahmToggle}, {"(I)", ahmNone},   {"", ahmNone}};
  auto repository = MakeRef<TdxPDFDocumentRepository>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    RefPtr<TdxPDFReaderDictionary> dictionary = repository->CreateReaderDictionary();
    if (*c.Value) {
      // Parsing the text gives /H the same kind of object that reading a file would; no file is
      // loaded for this.
      auto parser = MakeRef<TdxPDFStructureParser>(repository.get());
      dictionary->Add("H", parser->ReadObject(ToBytes(c.Value), 0));
    }
    EXPECT_EQ(dictionary->GetAnnotationHighlightingMode(), c.Mode);
  }
}

}  // namespace

namespace {

// Parsed arrays are shared by every thread reading the document: getters that
// resolve references work on a copy and leave the array as it was read.
TEST(ReaderDictionary, ResolvingGettersLeaveTheSharedArrayAsRead) {
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog >>");
  builder.AddObject(2, "<< /Box [0 0 3 0 R 4 0 R] /Plain [1 2 3 4] >>");
  builder.AddObject(3, "30");
  builder.AddObject(4, "40");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TLoadedFile file(builder.Text());
  TdxPDFReaderDictionary* dictionary = file.Repository->GetDictionary(2);
  ASSERT_NE(dictionary, nullptr);
  // The last two numbers are references to objects 3 and 4, so the right and top edges come out as
  // 30 and 40 only if they are resolved.
  TdxPDFRectangle box = dictionary->GetRectangleEx("Box");
  EXPECT_EQ(box.FRight, 30);
  EXPECT_EQ(box.FTop, 40);
  // Fetched after GetRectangleEx on purpose: elements 2 and 3 must still be references once the
  // rectangle has been computed.
  TdxPDFArray* read = dictionary->GetArray("Box");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetElement(2)->ObjectType(), otIndirectReference);
  EXPECT_EQ(read->GetElement(3)->ObjectType(), otIndirectReference);
  // An array without references is given as it is.
  TdxPDFArray* plain = dictionary->GetArray("Plain");
  EXPECT_EQ(dictionary->GetResolvedArray(plain).get(), plain);
  // This array has references, so the result is a new one. The RefPtr keeps it alive while right
  // points into it.
  RefPtr<TdxPDFArray> resolved = dictionary->GetResolvedArray(read);
  EXPECT_NE(resolved.get(), read);
  auto* right = PDFCast<TdxPDFInteger>(resolved->GetElement(2));
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->Value(), 30);
}

}  // namespace
