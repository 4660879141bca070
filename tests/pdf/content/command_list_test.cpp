/*
 * Checks how a command list gives its content back: a list read from bytes returns those bytes
 * until one of its commands changes, and from then on it is written from the commands. Parse
 * builds the lists, the tests edit them through Add, Insert, Delete or a nested list, and the
 * outcome is compared with literal text or with Describe lines. The later tests generate thousands
 * of operators and compare access by index, by iteration and through a copy with what each snippet
 * gives when parsed alone.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "tests/pdf/content/content_test_support.h"

using ContentTest::AddObject;
using ContentTest::Parse;
using ContentTest::Serialize;

namespace {

// The output buffer is fixed at 65536 bytes, so longer content fails like damaged data does and
// yields the marker text, which then shows up in the failed comparison.
std::string Inflate(const TBytes& data) {
  std::string out(1 << 16, '\0');
  // zlib reads this as the capacity of the buffer and overwrites it with the decoded length, which
  // the resize below relies on.
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, data.data(),
                 static_cast<uLong>(data.size())) != Z_OK)
    return "<not zlib>";
  out.resize(size);
  return out;
}

// A writing context that keeps numbers and names.
struct TNumberingContextBase : TdxPDFWritingContext {};

// Passes neither a writing context nor resources, so the choice between source bytes and fresh
// text depends on the list's own state alone.
std::string ContentData(const TdxPDFCommandList& list) {
  return BytesToString(list.GetContentData(nullptr, nullptr));
}

}  // namespace

TEST(CommandList, SerialisesOneCommandPerLine) {
  TdxPDFCommandListPtr list = Parse("q 1 0 0 1 5 5 cm 0 0 10 10 re f Q");
  // Each top-level command is written with a leading space and a closing CR LF; the expected texts
  // in the other tests follow the same pattern.
  EXPECT_EQ(Serialize(*list), " q\r\n 1 0 0 1 5 5 cm\r\n 0 0 10 10 re\r\n f\r\n Q\r\n");
  EXPECT_EQ(list->GetCommandCount(), 5);
  // Groups add what they hold but not themselves: of BX, q, BMC and Q only q and Q are counted.
  EXPECT_EQ(Parse("BX q /T BMC Q EMC EX")->GetCommandCount(), 2);
}

TEST(CommandList, UnchangedContentIsWrittenBackAsItWasRead) {
  // The parse stops at the broken hexadecimal string; the rest of the page,
  // the unknown operator and the property name are still in the bytes a
  // save writes.
  const std::string content = "/OC /MC0 BDC 0 0 m EMC\n1 2 /x MP q <zz> Tj 0 0 10 10 re f Q %end\n";
  TdxPDFCommandListPtr list = Parse(content);
  // The three are the BDC group, which holds the move, then the MP with its operands, and q.
  EXPECT_EQ(list->Count(), 3);
  EXPECT_FALSE(list->IsModified());
  EXPECT_EQ(ContentData(*list), content);
}

TEST(CommandList, ChangedContentIsWrittenFromItsCommands) {
  const std::string content = "/OC /MC0 BDC 0 0 m EMC 1 2 /x MP";
  TdxPDFCommandListPtr list = Parse(content);
  // Adding a command makes the source bytes stale, so the next call has to serialise the whole
  // list.
  list->Add(MakeRef<TdxPDFAppendRectangleCommand>(1, 2, 3, 4));
  EXPECT_TRUE(list->IsModified());
  // The property name of "BDC" and the operands of the unknown operator stay.
  EXPECT_EQ(ContentData(*list), " /OC /MC0 BDC 0 0 m EMC\r\n 1 2 /x MP\r\n 1 2 3 4 re\r\n");
}

TEST(CommandList, AChangeInsideAGroupCountsAsAChange) {
  TdxPDFCommandListPtr list = Parse("BX /T BMC q EMC EX");
  // Two steps down: the BX group, then the marked-content group whose list holds the q. The outer
  // list is not touched itself, so IsModified has to look into nested lists.
  TdxPDFCommandList* inner = list->GetItem(0)->GetCommandList()->GetItem(0)->GetCommandList();
  inner->Delete(0);
  EXPECT_TRUE(list->IsModified());
  EXPECT_EQ(ContentData(*list), " BX /T  BMC EMC EX\r\n");
}

TEST(CommandList, CopiesIntoAnotherDocumentAreSerialised) {
  // Resources may be renamed in the copy, so its content is written again.
  struct TCopyContext : TNumberingContextBase {
    // This answer alone makes the unmodified list below be serialised; with the plain context the
    // same list returns its source bytes.
    bool CanInheritPageAttributes() override { return false; }
  } copy;
  TNumberingContextBase own;
  TdxPDFCommandListPtr list = Parse("/GS0 gs 1 2 MP");
  EXPECT_EQ(BytesToString(list->GetContentData(&own, nullptr)), "/GS0 gs 1 2 MP");
  EXPECT_EQ(BytesToString(list->GetContentData(&copy, nullptr)), " /GS0 gs\r\n 1 2 MP\r\n");
}

TEST(CommandList, ListsNotReadFromBytesAreSerialised) {
  // Built by hand, the list has no source bytes to return, so its commands are the one source of
  // its content.
  auto list = MakeRef<TdxPDFCommandList>();
  list->Add(MakeRef<TdxPDFSetLineWidthCommand>(2.5f));
  EXPECT_TRUE(list->IsModified());
  EXPECT_EQ(ContentData(*list), " 2.5 w\r\n");
}

TEST(CommandList, WriteToStoresTheContentCompressed) {
  const std::string content = "0 0 m 5 5 l S";
  TdxPDFCommandListPtr list = Parse(content);
  TdxPDFWriterHelper helper;
  RefPtr<TdxPDFWriterDictionary> dictionary = helper.CreateDictionary();
  list->WriteTo(helper, *dictionary, nullptr);
  // Has to hold before the stream data is read below.
  ASSERT_TRUE(dictionary->HasStreamData());
  EXPECT_EQ(Inflate(dictionary->StreamData().ToBytes()), content);
}

TEST(CommandList, FormsWriteBackTheirOwnBytesUntilTheirCommandsChange) {
  auto repository = MakeRef<TdxPDFDocumentRepository>();
  // The string without its closing parenthesis ends the parse, leaving q and MP as commands while
  // the tail survives only in the stream's bytes.
  const std::string content = "q 1 2 /x MP (unclosed Tj\n";
  AddObject(*repository, 5,
            "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >> "
            "/Length " +
                std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  RefPtr<TdxPDFXObject> xobject =
      TdxPDFRepositoryObjects::CreateXObject(repository.get(), repository->GetDictionary(5), "");
  TdxPDFXForm* form = xobject->AsXForm();
  ASSERT_NE(form, nullptr);
  // The list belongs to the form's state: a command added to it below changes what the form
  // writes.
  RefPtr<TdxPDFCommandList> commands = TdxPDFContentReader::GetFormCommands(form, nullptr);
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(commands->Count(), 2);

  // Every call uses a new helper and dictionary, so the second result can't contain anything left
  // from the first.
  auto write = [&] {
    TdxPDFWriterHelper helper;
    RefPtr<TdxPDFWriterDictionary> dictionary = helper.CreateDictionary();
    form->Write(helper, *dictionary);
    EXPECT_TRUE(dictionary->Contains("Group"));
    EXPECT_TRUE(dictionary->Contains("BBox"));
    return Inflate(dictionary->StreamData().ToBytes());
  };
  EXPECT_EQ(write(), content);
  commands->Add(MakeRef<TdxPDFSetLineWidthCommand>(3.0f));
  // Once the commands decide the content, the unparsed tail of the stream is gone from it.
  EXPECT_EQ(write(), " q\r\n 1 2 /x MP\r\n 3 w\r\n");
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(repository.get());
}

namespace {

// Packed and unpacked operators with operands that change with the index:
// negative, fractional, beyond the float's integers, beyond 32 bits.
std::string CommandText(int i) {
  const std::string n = std::to_string(i);
  // The fraction .375 is 3/8, which binary floats hold exactly for the indices used here, so
  // reading and writing add no rounding.
  const std::string f = std::to_string(i) + ".375";
  // Remainders 18 to 23 reach the default, so a quarter of the snippets are plain integer line
  // segments. Index 49 leaves 1 and gives "49.375 49 l".
  switch (i % 24) {
    case 0:
      return n + " -" + f + " m";
    case 1:
      return f + " " + n + " l";
    case 2:
      return "1 2 3 4 " + n + " -" + f + " c";
    case 3:
      return n + " 0 " + f + " 7 v";
    case 4:
      return "8 " + n + " 9 " + f + " y";
    case 5:
      // 16777217 is 2^24 + 1, the first positive integer single precision can't represent.
      return n + " " + f + " 16777217 -0.5 re";
    case 6:
      return "h f* S n W* q Q BT ET T*";
    case 7:
      // Ten nines are appended to the index: 7 becomes 79999999999, which no 32-bit integer holds.
      return f + " w " + n + "9999999999 J " + n + " j " + f + " M " + n + " i";
    case 8:
      return "(" + n + ") Tj";
    case 9:
      return "1 0 0.5 1 " + n + " " + f + " cm";
    case 10:
      return n + " -" + f + " Td " + f + " 2 TD";
    case 11:
      return "2 0 0 2 " + f + " " + n + " Tm";
    case 12:
      return f + " Tc " + n + " Tw " + f + " Tz " + n + " TL -" + f + " Ts " + n + " Tr";
    case 13:
      return "[" + n + " 2] 0 d";
    case 14:
      return "/GS" + n + " gs";
    case 15:
      return "0.25 " + f + " 0.5 rg";
    case 16:
      return n + " 7 unknown";
    case 17:
      return "/T BMC " + n + " 1 m EMC";
    default:
      return n + " " + n + " l";
  }
}

// Every command as its own parse describes it, one line each.
std::vector<std::string> ExpectedCommands(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::istringstream described(ContentTest::Describe(*Parse(CommandText(i))));
    // Commands inside a group are indented by two spaces and dropped here, which leaves one line
    // per top-level command, as ItemsOf produces.
    for (std::string line; std::getline(described, line);)
      if (line.rfind("  ", 0) != 0) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ItemsOf(const TdxPDFCommandList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(ContentTest::Describe(*list.GetItem(i)));
  return lines;
}

}  // namespace

TEST(CommandList, CommandsKeptPackedReadBackAsParsedInEveryWay) {
  // Enough commands for many blocks of words and index marks, objects among them.
  const int count = 3000;
  std::string content;
  for (int i = 0; i < count; ++i) content += CommandText(i) + "\n";
  TdxPDFCommandListPtr list = Parse(content);
  const std::vector<std::string> expected = ExpectedCommands(count);
  // More than 3000 entries, since some snippets hold several commands. The sizes must agree before
  // expected is indexed below.
  ASSERT_EQ(list->Count(), static_cast<int>(expected.size()));
  EXPECT_EQ(ItemsOf(*list), expected);
  std::vector<std::string> iterated;
  for (const auto& command : *list) iterated.push_back(ContentTest::Describe(*command));
  EXPECT_EQ(iterated, expected);
  // From the end backwards, as a reader seeking each one alone.
  for (int i = list->Count() - 1; i >= 0; i -= 7)
    EXPECT_EQ(ContentTest::Describe(*list->GetItem(i)), expected[static_cast<size_t>(i)]) << i;
  // The index just past the end gives null.
  EXPECT_EQ(list->GetItem(list->Count()), nullptr);
  std::string written;
  for (int i = 0; i < count; ++i) written += Serialize(*Parse(CommandText(i)));
  EXPECT_EQ(Serialize(*list), written);

  // Changes anywhere keep the rest in place; a copy reads the same.
  std::vector<std::string> changed = expected;
  // The vector repeats each edit in the same order; deleting at 1000 after inserting at 64 would
  // remove a different command.
  list->Delete(1000);
  changed.erase(changed.begin() + 1000);
  list->Insert(64, MakeRef<TdxPDFAppendRectangleCommand>(1, 2, 3, 4));
  changed.insert(changed.begin() + 64, "re 1,2 3x4");
  list->Add(MakeRef<TdxPDFSetLineWidthCommand>(0.75f));
  changed.push_back("w 0.75");
  EXPECT_EQ(ItemsOf(*list), changed);
  auto copy = MakeRef<TdxPDFCommandList>();
  copy->Assign(*list);
  EXPECT_EQ(ItemsOf(*copy), changed);
  EXPECT_EQ(Serialize(*copy), Serialize(*list));
  // Emptying the source shows that the copy doesn't depend on the storage of the list it was
  // assigned from.
  list->Clear();
  EXPECT_TRUE(list->IsEmpty());
  EXPECT_EQ(ItemsOf(*copy), changed);
}

TEST(CommandList, CommandsOfDerivedClassesStayTheObjectsAdded) {
  // Kept packed it would come back as a plain line segment without this override.
  struct TTracingLine : TdxPDFAppendLineSegmentCommand {
    using TdxPDFAppendLineSegmentCommand::TdxPDFAppendLineSegmentCommand;
    void Execute(IdxPDFCommandInterpreter&) const override {}
  };
  auto list = MakeRef<TdxPDFCommandList>();
  auto traced = MakeRef<TTracingLine>(TdxPointF(1, 2));
  auto plain = MakeRef<TdxPDFAppendLineSegmentCommand>(TdxPointF(1, 2));
  list->Add(traced);
  // Both commands hold the same point, so only their class can decide which one is kept as an
  // object.
  list->Add(plain);
  EXPECT_EQ(list->GetItem(0).get(), traced.get());
  // The plain one is kept packed: an equal command comes back.
  EXPECT_NE(list->GetItem(1).get(), plain.get());
  EXPECT_TRUE(list->GetItem(1)->Equals(plain.get()));
  EXPECT_EQ(ContentTest::Describe(*list->GetItem(1)), "l 1,2");
}
