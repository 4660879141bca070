#include <gtest/gtest.h>

#include <zlib.h>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/writer/writer_context.h"
#include "pdf/document/writer/writer_dictionary.h"
#include "pdf/document/writer/writer_helper.h"
#include "pdf/document/resources/xobject.h"
#include "tests/pdf/content/content_test_support.h"

using ContentTest::AddObject;
using ContentTest::Parse;
using ContentTest::Serialize;

namespace {

std::string Inflate(const TBytes& data) {
  std::string out(1 << 16, '\0');
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, data.data(),
                 static_cast<uLong>(data.size())) != Z_OK)
    return "<not zlib>";
  out.resize(size);
  return out;
}

// A writing context that keeps numbers and names.
struct TNumberingContextBase : TdxPDFWritingContext {};

std::string ContentData(const TdxPDFCommandList& list) {
  return BytesToString(list.GetContentData(nullptr, nullptr));
}

}  // namespace

TEST(CommandList, SerialisesOneCommandPerLine) {
  TdxPDFCommandListPtr list = Parse("q 1 0 0 1 5 5 cm 0 0 10 10 re f Q");
  EXPECT_EQ(Serialize(*list), " q\r\n 1 0 0 1 5 5 cm\r\n 0 0 10 10 re\r\n f\r\n Q\r\n");
  EXPECT_EQ(list->GetCommandCount(), 5);
  EXPECT_EQ(Parse("BX q /T BMC Q EMC EX")->GetCommandCount(), 2);
}

TEST(CommandList, UnchangedContentIsWrittenBackAsItWasRead) {
  // The parse stops at the broken hexadecimal string; the rest of the page,
  // the unknown operator and the property name are still in the bytes a
  // save writes.
  const std::string content = "/OC /MC0 BDC 0 0 m EMC\n1 2 /x MP q <zz> Tj 0 0 10 10 re f Q %end\n";
  TdxPDFCommandListPtr list = Parse(content);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_FALSE(list->IsModified());
  EXPECT_EQ(ContentData(*list), content);
}

TEST(CommandList, ChangedContentIsWrittenFromItsCommands) {
  const std::string content = "/OC /MC0 BDC 0 0 m EMC 1 2 /x MP";
  TdxPDFCommandListPtr list = Parse(content);
  list->Add(MakeRef<TdxPDFAppendRectangleCommand>(1, 2, 3, 4));
  EXPECT_TRUE(list->IsModified());
  // The property name of "BDC" and the operands of the unknown operator stay.
  EXPECT_EQ(ContentData(*list), " /OC /MC0 BDC 0 0 m EMC\r\n 1 2 /x MP\r\n 1 2 3 4 re\r\n");
}

TEST(CommandList, AChangeInsideAGroupCountsAsAChange) {
  TdxPDFCommandListPtr list = Parse("BX /T BMC q EMC EX");
  TdxPDFCommandList* inner = list->GetItem(0)->GetCommandList()->GetItem(0)->GetCommandList();
  inner->Delete(0);
  EXPECT_TRUE(list->IsModified());
  EXPECT_EQ(ContentData(*list), " BX /T  BMC EMC EX\r\n");
}

TEST(CommandList, CopiesIntoAnotherDocumentAreSerialised) {
  // Resources may be renamed in the copy, so its content is written again.
  struct TCopyContext : TNumberingContextBase {
    bool CanInheritPageAttributes() override { return false; }
  } copy;
  TNumberingContextBase own;
  TdxPDFCommandListPtr list = Parse("/GS0 gs 1 2 MP");
  EXPECT_EQ(BytesToString(list->GetContentData(&own, nullptr)), "/GS0 gs 1 2 MP");
  EXPECT_EQ(BytesToString(list->GetContentData(&copy, nullptr)), " /GS0 gs\r\n 1 2 MP\r\n");
}

TEST(CommandList, ListsNotReadFromBytesAreSerialised) {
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
  ASSERT_TRUE(dictionary->HasStreamData());
  EXPECT_EQ(Inflate(dictionary->StreamData().ToBytes()), content);
}

TEST(CommandList, FormsWriteBackTheirOwnBytesUntilTheirCommandsChange) {
  auto repository = MakeRef<TdxPDFDocumentRepository>();
  const std::string content = "q 1 2 /x MP (unclosed Tj\n";
  AddObject(*repository, 5,
            "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >> "
            "/Length " +
                std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  RefPtr<TdxPDFXObject> xobject =
      TdxPDFRepositoryObjects::CreateXObject(repository.get(), repository->GetDictionary(5), "");
  TdxPDFXForm* form = xobject->AsXForm();
  ASSERT_NE(form, nullptr);
  RefPtr<TdxPDFCommandList> commands = TdxPDFContentReader::GetFormCommands(form, nullptr);
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(commands->Count(), 2);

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
  EXPECT_EQ(write(), " q\r\n 1 2 /x MP\r\n 3 w\r\n");
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(repository.get());
}
