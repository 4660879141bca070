/*
 * Writes form data as FDF and reads it back, both from its own output and from hand-made files in
 * the forms other producers use. Form data is a tree whose items are reached by dotted names, and
 * in the file each level of the tree becomes a /Kids array. Reading goes from the trailer through
 * /Root to the /FDF dictionary and its /Fields; a break in that chain must give one fixed error
 * and leave the tree empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/interactive/form_data/form_data_reader.h"
#include "tests/pdf/interactive/form_data/form_data_test_support.h"

namespace {

using FormDataTest::Entries;
using FormDataTest::Load;
using FormDataTest::Save;
using FormDataTest::TEntries;

// Wraps the fields in a minimal file with object 1 as the root. Lines end in a bare line feed
// here, while the writer uses carriage return and line feed, so the reader has to take both. A
// test of broken trailers passes its own.
std::string Fdf(const std::string& fields, const std::string& trailer = "<< /Root 1 0 R >>") {
  return "%FDF-1.2\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /FDF << /Fields [" + fields +
         "] >> >>\nendobj\ntrailer\n" + trailer + "\n%%EOF\n";
}

TEST(FDF, TheFileHasOneObjectATrailerAndNoCrossReferences) {
  TdxPDFFormData root;
  root.GetItem("name")->SetValue("John");
  // A dotted name makes the parent as well: "address" has no value of its own and is written with
  // /Kids only.
  root.GetItem("address.city")->SetValue("Paris");
  // GetItem alone creates the item, which is then written with its name and no /V.
  root.GetItem("empty");
  const std::string expected =
      "%FDF-1.2\r\n"
      "%\xE2\xE3\xCF\xD3\r\n"
      "1 0 obj\r\n"
      // The engine's dictionary syntax: a space after each value.
      "<</Type /Catalog /FDF <</Fields [<</T (name) /V (John)>>  <</T (address) /Kids [<</T "
      "(city) /V (Paris)>> ]>>  <</T (empty)>> ]>> >> \r\n"
      "endobj\r\n"
      "\r\n"
      "trailer\r\n"
      "<</Root 1 0 R>> \r\n"
      "\r\n"
      "%%EOF";
  EXPECT_EQ(Save(root, dfFDF), expected);
  // Several values are an array of text strings.
  TdxPDFFormData list;
  // The bytes D0 96 are U+0416 in UTF-8. It is written as UTF-16 in hex after the FEFF mark, while
  // the plain "a" stays a literal string.
  FormDataTest::Fill(list, {{"list", {"a", "\xD0\x96"}}});
  EXPECT_NE(Save(list, dfFDF).find("<</T (list) /V [(a) <FEFF0416>]>>"), std::string::npos);
  TdxPDFFormData empty;
  // A tree without items leaves /Fields out of the dictionary altogether.
  EXPECT_NE(Save(empty, dfFDF).find("<</Type /Catalog /FDF <<>> >> \r\n"), std::string::npos);
}

TEST(FDF, WrittenTreesReadBackTheSame) {
  TdxPDFFormData root;
  FormDataTest::Fill(root, {{"name", {"John"}},
                            {"address.city", {"Paris"}},
                            {"address.zip", {"75001"}},
                            {"unicode", {"\xD0\x96\xC3\xA9\xE2\x82\xAC"}},
                            {"parens", {"a (b) \\ c"}},
                            {"list", {"one", "two"}}});
  TdxPDFFormData read;
  Load(read, Save(root, dfFDF));
  // "address" is listed with no values although Fill never named it, because its children need it
  // as their parent.
  EXPECT_EQ(Entries(read), (TEntries{{"name", {"John"}},
                                     {"address", {}},
                                     {"unicode", {"\xD0\x96\xC3\xA9\xE2\x82\xAC"}},
                                     {"parens", {"a (b) \\ c"}},
                                     {"list", {"one", "two"}},
                                     {"address.city", {"Paris"}},
                                     {"address.zip", {"75001"}}}));
}

TEST(FDF, FieldValuesOfOtherProducersRead) {
  // What cannot be used is dropped without an error: the number 5 in an array of strings, a
  // reference among the fields, and a field with neither value nor kids. If a field has both /V
  // and /Kids, the value wins. A line break inside a string splits it into two values, and the
  // word "trailer" inside a value must not be taken for the real trailer.
  const struct {
    const char* Name;
    std::string Fields;
    TEntries Expected;
  } cases[] = {
      {"array of two strings", "<< /T (list) /V [(a) (b)] >>", {{"list", {"a", "b"}}}},
      {"array of UTF-16 strings",
       "<< /T (list) /V [<FEFF0416> (b) 5] >>",
       {{"list", {"\xD0\x96", "b"}}}},
      {"name value", "<< /T (box) /V /Yes >>", {{"box", {"Yes"}}}},
      {"UTF-16 name and value", "<< /T <FEFF00E9> /V <FEFF0416> >>", {{"\xC3\xA9", {"\xD0\x96"}}}},
      {"kids",
       "<< /T (a) /Kids [<< /T (b) /V (1) >> << /T (c) /Kids [<< /T (d) /V (2) >>] >>] >>",
       {{"a", {}}, {"a.b", {"1"}}, {"a.c", {}}, {"a.c.d", {"2"}}}},
      {"a value hides the kids", "<< /T (a) /V (x) /Kids [<< /T (b) /V (1) >>] >>", {{"a", {"x"}}}},
      {"references are not followed", "2 0 R << /T (b) /V (1) >>", {{"b", {"1"}}}},
      {"no value, no kids", "<< /T (a) >>", {}},
      {"the word trailer in a value", "<< /T (t) /V (see trailer) >>", {{"t", {"see trailer"}}}},
      {"a line break in a value", "<< /T (m) /V (one\\r\\ntwo) >>", {{"m", {"one", "two"}}}},
  };
  for (const auto& c : cases) {
    TdxPDFFormData root;
    Load(root, Fdf(c.Fields));
    EXPECT_EQ(Entries(root), c.Expected) << c.Name;
  }
}

TEST(FDF, FilesWithoutTheirStructureFailWithTheOneMessage) {
  // The cases break the chain one link at a time: the trailer, its /Root, the object it names (7
  // where only 1 exists), the /FDF dictionary and the /Fields array.
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"no trailer", "%FDF-1.2\n1 0 obj << /FDF << /Fields [] >> >> endobj\n%%EOF"},
      {"trailer without Root", Fdf("", "<< /Size 2 >>")},
      {"Root not a reference", Fdf("", "<< /Root 1 >>")},
      {"Root names nothing", Fdf("", "<< /Root 7 0 R >>")},
      {"Root not a dictionary", "%FDF-1.2\n1 0 obj [1] endobj trailer << /Root 1 0 R >>"},
      {"no FDF dictionary",
       "%FDF-1.2\n1 0 obj << /Type /Catalog >> endobj trailer << /Root 1 0 R >>"},
      {"no Fields", "%FDF-1.2\n1 0 obj << /FDF << >> >> endobj trailer << /Root 1 0 R >>"},
      {"Fields not an array",
       "%FDF-1.2\n1 0 obj << /FDF << /Fields 3 >> >> endobj trailer << /Root 1 0 R >>"},
      {"only a header", "%FDF-1.2"},
  };
  for (const auto& c : cases) {
    TdxPDFFormData root;
    // A try block is used because the message is compared as well as the type; an exception of
    // another type is not caught here and fails the test.
    try {
      Load(root, c.Bytes);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EdxPDFException& error) {
      EXPECT_STREQ(error.what(), TdxPDFFormDataReader::ReadErrorMessage) << c.Name;
    }
    // A failed read must not leave items behind in the caller's tree.
    EXPECT_EQ(root.Count(), 0) << c.Name;
  }
}

TEST(FDF, TokensThatAreNoObjectsAreSteppedOver) {
  // Stray keywords, delimiters and bytes between objects: each step of the
  // scan reads an object or steps over a token, so it always ends.
  const std::string junk[] = {"endobj", "R",      ")",        "]",
                              "@@@@",   ">>",     "\x01\x02", "obj",
                              "{ }",    "stream", "1 0",      "xref 0 1 0000000000 65535 f"};
  for (const std::string& token : junk) {
    // The token stands after the header, right before the object and again before the trailer.
    // With "1 0" the text reads "1 0 1 0 obj", so the scan must not use up the object's own
    // numbers while stepping over the stray ones.
    const std::string bytes = "%FDF-1.2\n" + token + "\n" + token +
                              " 1 0 obj << /FDF << /Fields [<< /T (a) /V (1) >>] >> >> endobj " +
                              token + " trailer << /Root 1 0 R >>";
    TdxPDFFormData root;
    EXPECT_NO_THROW(Load(root, bytes)) << token;
    EXPECT_EQ(Entries(root), (TEntries{{"a", {"1"}}})) << token;
  }
}

}  // namespace
