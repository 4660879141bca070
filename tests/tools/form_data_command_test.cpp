/*
 * Runs the form command's --export and --import on a small PDF and checks the files that come out.
 * Each test builds its own PDF in the temporary directory, so none depends on the output of
 * another. The import test reads its result back through --export, so it relies on the text format
 * that the export test pins down. The failing cases tell two exit statuses apart: 1 for data that
 * cannot be read and 2 for a wrong command line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/process.h"
#include "tests/tools/tool_test_support.h"

namespace {

using TestProcess::Quote;

// A page with a text field "name" (value "Ann") and a field node "person"
// whose kid "city" holds "Paris".
std::string WriteForm(const std::string& name) {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /DA (/Helv "
                    "0 Tf 0 g) >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 6 0 R] >>");
  builder.AddObject(4,
                    "<< /FT /Tx /T (name) /V (Ann) /Type /Annot /Subtype /Widget /Rect [10 10 100 "
                    "30] /P 3 0 R >>");
  // This node has neither a value nor a widget; it only lends its name to the kid, whose full name
  // is "person.city". The text export still gives it a column of its own, holding "".
  builder.AddObject(5, "<< /T (person) /Kids [6 0 R] >>");
  builder.AddObject(6,
                    "<< /FT /Tx /T (city) /V (Paris) /Parent 5 0 R /Type /Annot /Subtype /Widget "
                    "/Rect [10 50 100 70] /P 3 0 R >>");
  return WriteFixture(builder, name);
}

std::string Temp(const std::string& name) {
  return testing::TempDir() + "/" + name;
}

void WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps each CR LF as written on every platform. The unnamed stream is closed at the
  // end of the statement, so the tool finds the whole text.
  std::ofstream(path, std::ios::binary) << text;
}

// True for an empty file as well, so a test that expects no file also catches one created and left
// empty.
bool Exists(const std::string& path) {
  return std::ifstream(path).good();
}

TEST(FormDataCommand, ExportWritesTheFormatTheExtensionNames) {
  const std::string pdf = WriteForm("export.pdf");
  // Head is how the written file must begin. In the text format a line of names is followed by a
  // line of values, with a tab after each cell, the last one included.
  const struct {
    const char* Extension;
    const char* Head;
  } cases[] = {{"fdf", "%FDF-1.2\r\n"},
               {"xfd", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xfdf"},
               {"xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<fields"},
               {"txt", "name\tperson\tperson.city\t\r\nAnn\t\"\"\tParis\t\r\n"}};
  for (const auto& c : cases) {
    const std::string data = Temp(std::string("export.") + c.Extension);
    TestProcess::TResult result = RunTool("form " + Quote(pdf) + " --export " + Quote(data));
    ASSERT_EQ(result.Status, 0) << c.Extension << ": " << result.Err;
    const std::string written = TestProcess::ReadFile(data);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(written.rfind(c.Head, 0), 0u) << c.Extension << ": " << written;
    // The value of the nested field must be written in each format, not just the top level.
    EXPECT_NE(written.find("Paris"), std::string::npos) << c.Extension;
  }
}

TEST(FormDataCommand, ImportFillsTheFieldsAndSavesTheDocument) {
  const std::string pdf = WriteForm("import.pdf");
  const std::string data = Temp("import.txt");
  // The data leaves out the "person" column, which the export below writes again as "".
  WriteText(data, "name\tperson.city\t\r\nBob\tRome\t\r\n");
  const std::string out = Temp("imported.pdf");
  TestProcess::TResult result =
      RunTool("form " + Quote(pdf) + " --import " + Quote(data) + " --out " + Quote(out));
  ASSERT_EQ(result.Status, 0) << result.Err;
  // Read back by exporting the saved document.
  const std::string check = Temp("imported.txt");
  ASSERT_EQ(RunTool("form " + Quote(out) + " --export " + Quote(check)).Status, 0);
  EXPECT_EQ(TestProcess::ReadFile(check), "name\tperson\tperson.city\t\r\nBob\t\"\"\tRome\t\r\n");
}

TEST(FormDataCommand, AFileThatFailsToReadWritesNothing) {
  const std::string pdf = WriteForm("broken.pdf");
  // Both files start like their format but break off: the FDF has no trailer, and the XFDF leaves
  // its elements open.
  const struct {
    const char* Name;
    const char* Bytes;
  } cases[] = {{"broken.fdf", "%FDF-1.2\n1 0 obj << /FDF << >> >> endobj"},
               {"broken.xfdf", "<?xml version=\"1.0\"?><xfdf><fields>"}};
  for (const auto& c : cases) {
    const std::string data = Temp(c.Name);
    WriteText(data, c.Bytes);
    const std::string out = Temp(std::string(c.Name) + ".pdf");
    TestProcess::TResult result =
        RunTool("form " + Quote(pdf) + " --import " + Quote(data) + " --out " + Quote(out));
    EXPECT_EQ(result.Status, 1) << c.Name;
    // The whole error output is compared, so both formats must give this one message and nothing
    // else.
    EXPECT_EQ(result.Err,
              "An error occurred while reading the form data from the specified stream.\n")
        << c.Name;
    EXPECT_FALSE(Exists(out)) << c.Name;
  }
  // A missing data file says so and writes nothing either.
  TestProcess::TResult missing =
      RunTool("form " + Quote(pdf) + " --import " + Quote(Temp("none.fdf")) + " --out " +
              Quote(Temp("none.pdf")));
  EXPECT_EQ(missing.Status, 1);
  EXPECT_FALSE(Exists(Temp("none.pdf")));
}

TEST(FormDataCommand, BadCommandLinesGiveTheUsage) {
  const std::string pdf = WriteForm("usage.pdf");
  // The first command line imports without --out, and the second asks for export and import
  // together. No test here writes a.fdf, and a missing data file gives status 1, so status 2 shows
  // that the arguments are judged before the data is read.
  for (const std::string& arguments :
       {" --import " + Quote(Temp("a.fdf")),
        " --export " + Quote(Temp("a.fdf")) + " --import x --out y"}) {
    TestProcess::TResult result = RunTool("form " + Quote(pdf) + arguments);
    EXPECT_EQ(result.Status, 2) << arguments;
  }
}

}  // namespace
