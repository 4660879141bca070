// Small files of every cross-reference layout, loaded as a document loads them:
// every object is fetched and every stream decoded as written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pdf/base/parser/document_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "tests/pdf/document/repository/structure_test_support.h"

namespace {

using TSection = TPdfFileBuilder::TSectionOptions;

// The contents of object 4, written with Flate and expected back in plain form in kExpected.
const char* const kStructureFixturesContent = "BT /F1 12 Tf 72 720 Td (four) Tj ET";

// The objects every fixture holds, as DescribeEveryObject gives them.
const std::map<int, std::string> kExpected = {
    {1, "/One"},   {2, "/Two"},
    {3, "/Three"}, {4, std::string("stream:") + kStructureFixturesContent},
    {5, "(five)"}, {6, "stream:six"},
};

// Adds the same six objects either one by one or with 1, 2, 3 and 5 packed into an object stream,
// so that one table of expected values serves both layouts. Objects 4 and 6 stay outside in either
// case, because a stream cannot be stored in an object stream.
void AddPlainObjects(TPdfFileBuilder& builder, bool compressFirstThree = false,
                     int objectStreamNumber = 7) {
  const std::string one = "<< /Type /Catalog /Pages 2 0 R /Name /One >>";
  const std::string two = "<< /Type /Pages /Kids [3 0 R] /Count 1 /Name /Two >>";
  const std::string three = "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Name /Three >>";
  if (compressFirstThree) {
    builder.AddObjectStream(objectStreamNumber, {{1, one}, {2, two}, {3, three}, {5, "(five)"}});
  } else {
    builder.AddObject(1, one);
    builder.AddObject(2, two);
    builder.AddObject(3, three);
    builder.AddObject(5, "(five)");
  }
  builder.AddFlateStream(4, "", kStructureFixturesContent);
  builder.AddStream(6, "", "six");
}

// Cross-reference data that is read as written also lists object 0, the head of the free list,
// which is described as "none". Files rebuilt by the recovery pass have no such entry and are
// compared with kExpected itself. The map is taken by value, so the shared one is not changed.
std::map<int, std::string> WithFreeHead(std::map<int, std::string> objects) {
  objects[0] = "none";
  return objects;
}

// Loads the text and checks the root, whether the recovery pass was needed, what each object
// holds, and that the streams decode. The parameter undecodable is the number of streams the
// caller has damaged: with 1, exactly one stream may fail to decode, and still no object may fail
// to parse.
void ExpectFixture(const std::string& text, const std::map<int, std::string>& expected,
                   bool repaired, int undecodable = 0) {
  TLoadedFile file(text);
  EXPECT_EQ(file.Structure.RootObjectNumber, 1);
  EXPECT_EQ(file.Structure.Repaired, repaired);
  EXPECT_EQ(DescribeEveryObject(*file.Repository), expected);
  TdxPDFObjectSummary summary = ReadEveryObject(*file.Repository, 1 << 20);
  EXPECT_EQ(summary.Errors, 0);
  EXPECT_EQ(summary.DecodedStreams, summary.Streams - undecodable);
}

TEST(StructureFixtures, EveryLayoutReadsEveryObject) {
  struct TCase {
    const char* Name;
    TSection Section;
    bool Compressed;
    std::string Junk;
  };
  // None of these layouts may need the recovery pass, not even those with junk or a shifted
  // startxref. The junk of 300 bytes has no line break after it, so the header does not start on a
  // line of its own. A startxref that is 20 bytes off in either direction must still lead to its
  // section.
  const TCase cases[] = {
      {"classic table", {.TrailerEntries = "/Root 1 0 R"}, false, ""},
      {"junk before the header, table",
       {.TrailerEntries = "/Root 1 0 R"},
       false,
       std::string(100, 'j') + "\n"},
      {"junk before the header, stream",
       {.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"},
       false,
       std::string(300, 'j')},
      {"junk counted in the offsets, stream",
       {.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R", .CountJunk = true},
       false,
       std::string(300, 'j')},
      {"startxref 20 bytes too large",
       {.TrailerEntries = "/Root 1 0 R", .StartXRefShift = 20},
       false,
       ""},
      {"startxref 20 bytes too small",
       {.TrailerEntries = "/Root 1 0 R", .StartXRefShift = -20},
       false,
       ""},
      {"cross-reference stream with predictor",
       {.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R", .Predictor = true},
       false,
       ""},
      {"object streams",
       {.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R", .Predictor = true},
       true,
       ""},
      {"hybrid file",
       {.Kind = TPdfFileBuilder::skHybrid, .TrailerEntries = "/Root 1 0 R"},
       true,
       ""},
      {"hybrid file, compressed objects free in the table",
       {.Kind = TPdfFileBuilder::skHybrid,
        .TrailerEntries = "/Root 1 0 R",
        .HybridFreeEntries = true},
       true,
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPdfFileBuilder builder("1.5");
    builder.SetJunk(c.Junk);
    AddPlainObjects(builder, c.Compressed);
    // Comes after the objects, since the section lists what has been added up to this call.
    builder.EndSection(c.Section);
    ExpectFixture(builder.Text(), WithFreeHead(kExpected), false);
  }
}

// Object numbers far past the others, and sections that claim 2^31 rows: every
// object reads, and the table holds room for what the file holds, not for the numbers.
TEST(StructureFixtures, FarNumbersAndHugeCountsKeepTheTableSmall) {
  // Only 647 below 2^31 - 1 = 2147483647, so the number and a /Size one above it still fit in 32
  // bits with a sign.
  static constexpr int kFar = 2147483000;
  auto far = [](TPdfFileBuilder::TSectionKind kind, bool compressed) {
    TPdfFileBuilder builder("1.5");
    AddPlainObjects(builder, compressed);
    builder.AddObject(1000000, "(a million)");
    // The far object goes into a second object stream, numbered 8 because AddPlainObjects has used
    // 7 for the first. Object 1000000 is written directly in both variants.
    if (compressed)
      builder.AddObjectStream(8, {{kFar, "(far)"}});
    else
      builder.AddObject(kFar, "(far)");
    builder.EndSection({.Kind = kind, .TrailerEntries = "/Root 1 0 R"});
    return builder.Text();
  };
  std::map<int, std::string> withFar = WithFreeHead(kExpected);
  withFar[1000000] = "(a million)";
  withFar[kFar] = "(far)";
  // The first section's count or /Size made 2^31 - 1: its rows end with the data.
  auto huge = [](TPdfFileBuilder::TSectionKind kind) {
    TPdfFileBuilder builder("1.5");
    AddPlainObjects(builder);
    builder.EndSection({.Kind = kind, .TrailerEntries = "/Root 1 0 R"});
    std::string text = builder.Text();
    // The exact text that the builder writes for the seven objects 0 to 6 of the table, or for the
    // eight rows of the stream, which describes itself as well.
    const std::string claim =
        kind == TPdfFileBuilder::skTable ? "xref\n0 7\n" : "/Index [0 8 ] /Size 8";
    const size_t at = text.find(claim);
    // The ASSERT macros return without a value and cannot be used in a lambda that returns a
    // string, hence the expectation followed by an explicit test. The replacement for the stream
    // also drops /Index, whose default is [0 Size], so that /Size alone sets the number of rows.
    // The edit lies behind the start of the section, so startxref and the object offsets stay
    // right.
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
      text.replace(at, claim.size(),
                   kind == TPdfFileBuilder::skTable ? "xref\n0 2147483647\n" : "/Size 2147483647");
    return text;
  };
  // The two files with huge counts run out of rows and go through the recovery pass, so they
  // expect Repaired and a map without object 0. The files with far numbers are sound and expect
  // neither.
  struct TCase {
    const char* Name;
    std::string Text;
    std::map<int, std::string> Expected;
    bool Repaired;
  } cases[] = {
      {"table", far(TPdfFileBuilder::skTable, false), withFar, false},
      {"cross-reference stream", far(TPdfFileBuilder::skStream, false), withFar, false},
      {"object streams", far(TPdfFileBuilder::skStream, true), withFar, false},
      {"hybrid file", far(TPdfFileBuilder::skHybrid, true), withFar, false},
      {"a table of 2^31 - 1 rows", huge(TPdfFileBuilder::skTable), kExpected, true},
      {"a stream of /Size 2^31 - 1", huge(TPdfFileBuilder::skStream), kExpected, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLoadedFile file(c.Text);
    EXPECT_EQ(file.Structure.Repaired, c.Repaired);
    EXPECT_EQ(DescribeEveryObject(*file.Repository), c.Expected);
    // The limit is well below 1000000, so neither of the two far objects may be stored by making
    // the flat part of the table long enough to reach its number.
    EXPECT_LT(file.Repository->References().FlatCapacity(), 100000u);
  }
}

// The first width in /W is 0, so the rows have no type field and the type takes its default of 1,
// an object in use at an offset. The file is put together by hand to get this layout.
TEST(StructureFixtures, ACrossReferenceStreamWithoutATypeFieldNeedsNoRepair) {
  // /W [0 2 1]: every row is an object at an offset; the file reads as written.
  std::string text = "%PDF-1.5\n";
  std::vector<size_t> offsets;
  for (const char* body :
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Name /Pages >>"}) {
    // Recorded before the object is appended, so it is the offset of its first byte. The size of
    // the list after this call is the object's number, 1 and then 2.
    offsets.push_back(text.size());
    text += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  }
  std::string rows;
  // Each row is the offset in two bytes, high byte first, and a generation of 0. Object 1 follows
  // the 9 bytes of the header line and gives 00 09 00; object 2 starts at 58 and gives 00 3A 00.
  // Two bytes suffice as long as the file stays under 65536 bytes.
  for (size_t offset : offsets) rows += {char(offset >> 8), char(offset & 0xFF), '\0'};
  const size_t xref = text.size();
  // /Index [1 2] means two rows beginning with object 1, so there is no row for object 0 or for
  // the stream itself.
  text += "3 0 obj\n<< /Type /XRef /W [0 2 1] /Index [1 2] /Size 3 /Root 1 0 R /Length " +
          std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n" +
          "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  TLoadedFile file(text);
  EXPECT_FALSE(file.Structure.Repaired);
  // No scan through the file for objects took place, which is a stricter check than the Repaired
  // flag alone.
  EXPECT_EQ(file.Repository->Parser()->ScanCount(), 0);
  EXPECT_EQ(file.Structure.RootObjectNumber, 1);
  EXPECT_EQ(Describe(file.Repository->GetObject(2)), "/Pages");
}

// Builds four sections in one file, with tables and streams mixed. For each object the newest
// section that mentions it decides, and objects that a later section leaves out keep their earlier
// state.
TEST(StructureFixtures, ThreeIncrementalUpdates) {
  TPdfFileBuilder builder("1.5");
  AddPlainObjects(builder);
  builder.AddObject(8, "<< /Name /Info1 >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R /Info 8 0 R /ID [<01> <01>]"});
  // Update 1, a cross-reference stream: object 5 changes, 9 is new.
  builder.AddObject(5, "(five, second revision)");
  builder.AddObject(9, "<< /Name /Nine >>");
  builder.EndSection(
      {.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R /Info 8 0 R"});
  // Update 2, a table: object 6 is deleted, 3 changes.
  builder.AddFree(6);
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Name /ThreeNew >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R /Info 8 0 R"});
  // Update 3, in an object stream: the information dictionary moves to 11.
  builder.AddObjectStream(12, {{11, "<< /Name /Info2 >>"}});
  builder.EndSection({.Kind = TPdfFileBuilder::skStream,
                      .TrailerEntries = "/Root 1 0 R /Info 11 0 R /ID [<0123> <4567>]"});

  TLoadedFile file(builder.Text());
  // Only the newest trailer counts.
  EXPECT_EQ(file.Structure.InfoObjectNumber, 11);
  // <0123> is the two bytes 01 and 23. The older /ID of the first section, <01>, must not be used
  // or mixed in.
  EXPECT_EQ(BytesToString(file.Structure.ID.First), "\x01\x23");
  EXPECT_FALSE(file.Structure.Repaired);
  // Starts from the first revision and applies the updates. Object 12, the object stream, gets no
  // entry here because DescribeEveryObject does not list such streams, though the object 11 inside
  // it is listed.
  std::map<int, std::string> expected = WithFreeHead(kExpected);
  expected[3] = "/ThreeNew";
  expected[5] = "(five, second revision)";
  expected[6] = "none";
  expected[8] = "/Info1";
  expected[9] = "/Nine";
  expected[11] = "/Info2";
  EXPECT_EQ(DescribeEveryObject(*file.Repository), expected);
}

TEST(StructureFixtures, DamagedFilesGoThroughTheRecoveryPass) {
  // Gives each case a builder of its own with the plain objects but no section yet, so that the
  // damage done in one case cannot reach another.
  auto plain = [] {
    TPdfFileBuilder builder("1.4");
    AddPlainObjects(builder);
    return builder;
  };
  struct TCase {
    const char* Name;
    std::string Text;
    std::map<int, std::string> Expected;
    int Undecodable = 0;
  };
  std::vector<TCase> cases;
  {
    TPdfFileBuilder builder = plain();
    builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    std::string text = builder.Text();
    // Entries that are no entries: the table cannot be read.
    size_t entry = text.find(" 00000 n");
    // The match begins at the space behind the ten digits of an offset, so going back 10 gives the
    // first digit. The replacement also has ten characters and the file keeps its length. Only the
    // first entry in use is hit; the head of the free list has generation 65535 and does not
    // match.
    text.replace(entry - 10, 10, "garbage!!!");
    cases.push_back({"broken table", text, kExpected});
  }
  {
    TPdfFileBuilder builder = plain();
    builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    std::string text = builder.Text();
    // Without a length, erase removes everything from the keyword to the end of the file.
    text.erase(text.find("startxref"));
    cases.push_back({"no startxref", text, kExpected});
  }
  {
    // A cross-reference stream whose data is damaged, over object streams: the
    // scan finds the objects inside the object stream, and the stream's
    // dictionary is the trailer (there is no "trailer").
    TPdfFileBuilder builder("1.5");
    AddPlainObjects(builder, true);
    builder.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});
    std::string text = builder.Text();
    size_t xref = text.find("/Type /XRef");
    // The search starts at the dictionary of the cross-reference stream, which skips the earlier
    // streams. "stream\n" is 7 characters, so data is the first byte of the stream's contents.
    size_t data = text.find("stream\n", xref) + 7;
    for (size_t i = data; i < data + 8; ++i) text[i] = 'Z';
    // The last value is the number of streams that may fail to decode: the cross-reference stream
    // is still an object with a dictionary but its data is ruined.
    cases.push_back({"damaged cross-reference stream over object streams", text, kExpected, 1});
  }
  {
    // Two sections whose /Prev point at each other.
    TPdfFileBuilder builder = plain();
    int64_t first = builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    // Object 5 is written again with the same value, so the expected map is the same whichever
    // revision is read.
    builder.AddObject(5, "(five)");
    builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    std::string text = builder.Text();
    size_t prev = text.find("/Prev ");
    std::string loop = "/Prev " + std::to_string(text.rfind("xref"));
    text.replace(prev, ("/Prev " + std::to_string(first)).size(), loop);
    cases.push_back({"a /Prev chain in a loop", text, kExpected});
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // These files must all report Repaired, and they are compared without an entry for object 0.
    ExpectFixture(c.Text, c.Expected, true, c.Undecodable);
  }
}

// Goes from an empty file to one with a header and a trailer that names no root. Each must fail
// with the same general error, neither loading nor being taken for an encrypted file.
TEST(StructureFixtures, FilesThatAreNoPDF) {
  for (const char* text :
       {"", "hello", "%PDF-1.4\n1 0 obj (x) endobj\n", "%PDF-1.4\ntrailer << >>"}) {
    SCOPED_TRACE(text);
    try {
      TLoadedFile file(text);
      // Reached only if the constructor did not throw. The failure is recorded without leaving the
      // loop, so the remaining texts are still tried.
      ADD_FAILURE() << "loaded";
    } catch (const EdxPDFEncryptionException&) {
      ADD_FAILURE() << "encryption error";
    } catch (const EdxPDFException& e) {
      // The wording is compared exactly, so a change to the message has to be made here too.
      EXPECT_STREQ(e.what(), "The document format is not recognized as valid PDF.");
    }
  }
}

}  // namespace
