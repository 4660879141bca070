// File specifications and the attachment list: names made safe, data and
// parameters, the tree's and the annotations' attachments, saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/file_attachment.h"
#include "pdf/document/model/name_tree.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/reader_object_stream.h"
#include "platform/temporary_folder.h"
#include "tests/pdf/document/model/navigation_test_support.h"
#include "tests/support/pdf_file_builder.h"

namespace {

TEST(FileSpecification, NamesFromTheFileAreReducedToSafeBaseNames) {
  struct TCase {
    std::string Name, Safe;
  };
  const TCase cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../x", "x"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\me\\a.txt", "a.txt"},
      {"..", "attachment"},
      {"dir/..", "attachment"},
      {"a/", "attachment"},
      {std::string("a\0b\n\x7F", 5) + "c", "abc"},
      {"", "attachment"},
      {std::string(300, 'n'), std::string(255, 'n')},
      // Cut on a character boundary: 254 bytes and then a two-byte character.
      {std::string(254, 'n') + "\xC3\xA9", std::string(254, 'n')},
      // Bidirectional controls go: "evil<RLO>txt.exe" would show as "evilexe.txt".
      {"evil\xE2\x80\xAE"
       "txt.exe",
       "eviltxt.exe"},
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\x8E\xE2\x80\x8F"
       "a",
       "a"},
      {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8"
       "b\xE2\x81\xA9\xD8\x9C.pdf",
       "b.pdf"},
      // Other characters of those rows stay: a dash, an ellipsis, Arabic letters.
      {"a\xE2\x80\x94\xE2\x80\xA6\xD8\xA8", "a\xE2\x80\x94\xE2\x80\xA6\xD8\xA8"},
      {"\xE2\x80\xAE", "attachment"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TdxPDFFileSpecification::MakeSafeFileName(c.Name), c.Safe) << c.Name;
}

const char* const kCatalog =
    "/Names << /EmbeddedFiles << /Names [(k1) 5 0 R (k2) 6 0 R (k3) 7 0 R] >> >>";

std::map<int, std::string> FileObjects() {
  return {
      {5,
       "<< /Type /Filespec /F (a.txt) /UF (b.txt) /Desc (First) /EF << /F 8 0 R >> "
       "/AFRelationship /Data /Extra 1 >>"},
      // No /Type: still read, data and all.
      {6, "<< /F (../../evil.sh) /EF << /F 9 0 R >> >>"},
      {7, "<< /Type /Filespec /UF (only-uf.bin) /EF << /UF 9 0 R >> >>"},
      {8, "stream:hello world"},
      {9, "stream:12345"},
      {11, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R 21 0 R] >>"},
      {20, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 10 10] /FS 22 0 R >>"},
      {21, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 10 10] /FS (/etc/passwd) >>"},
      {22, "<< /Type /Filespec /F (note.txt) /EF << /F 9 0 R >> >>"},
  };
}

TEST(FileSpecification, TheListHoldsTheTreesThenTheAnnotationsAttachmentsOnce) {
  auto document = LoadDocument(NavigationFile(kCatalog, FileObjects()));
  TdxPDFFileAttachmentList& list = document->Catalog()->FileAttachments();
  list.Refresh();
  ASSERT_EQ(list.Count(), 5);
  struct TExpected {
    const char* Name;
    int64_t Size;
    const char* Description;
    int Page;
  };
  const TExpected expected[] = {{"b.txt", 11, "First", -1},
                                {"evil.sh", 5, "", -1},
                                {"only-uf.bin", 5, "", -1},
                                {"note.txt", 5, "", 1},
                                {"passwd", 0, "", 1}};
  for (int i = 0; i < list.Count(); ++i) {
    TdxPDFFileAttachment* attachment = list.Item(i);
    EXPECT_EQ(attachment->FileName(), expected[i].Name);
    EXPECT_EQ(attachment->Size(), expected[i].Size) << expected[i].Name;
    EXPECT_EQ(attachment->Description(), expected[i].Description);
    EXPECT_EQ(list.PageIndexOf(attachment), expected[i].Page);
  }
  EXPECT_EQ(BytesToString(list.Item(0)->Data()), "hello world");
  EXPECT_EQ(list.Item(0)->FileSpecification()->Relationship(), frData);
}

// The decode cap lowered to 1 MiB while it lives, so that a few MiB go past it.
struct TSmallDecodeBudget {
  int64_t Saved = TdxPDFBaseLimits::MaxDecodedSize;
  TSmallDecodeBudget() { TdxPDFBaseLimits::MaxDecodedSize = 1 << 20; }
  ~TSmallDecodeBudget() { TdxPDFBaseLimits::MaxDecodedSize = Saved; }
};

// An attachment past the decode budget (zeros under Flate that declare a
// size of 2^40) is refused with a clear error, written nowhere; an empty one
// is a file of no bytes.
TEST(FileSpecification, AnAttachmentThatDoesNotDecodeIsRefusedNotWrittenEmpty) {
  TSmallDecodeBudget budget;
  TPdfFileBuilder builder("1.7");
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(bomb) 5 "
                    "0 R (empty) 7 0 R] >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  builder.AddObject(5, "<< /Type /Filespec /F (bomb.bin) /EF << /F 6 0 R >> >>");
  builder.AddFlateStream(6, "/Params << /Size 1099511627776 >>", std::string(2 << 20, '\0'));
  builder.AddObject(7, "<< /Type /Filespec /F (empty.txt) /EF << /F 8 0 R >> >>");
  builder.AddStream(8, "", "");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  auto document = LoadDocument(builder.Text());
  TdxPDFFileAttachmentList& list = document->Catalog()->FileAttachments();
  list.Refresh();
  ASSERT_EQ(list.Count(), 2);
  TTemporaryFolder folder("qv-attachment-bomb-");
  const std::string bombPath = folder.Path() + "bomb.bin", emptyPath = folder.Path() + "empty.txt";
  TdxPDFFileAttachment* bomb = list.Item(0);
  EXPECT_TRUE(bomb->FileSpecification()->FileData()->DecodeFailed());
  try {
    bomb->SaveToFile(bombPath);
    ADD_FAILURE() << "saved";
  } catch (const EdxPDFException& e) {
    EXPECT_STREQ(e.what(),
                 "The attached file bomb.bin cannot be read: its data is damaged or larger than "
                 "can be decoded");
  }
  EXPECT_FALSE(std::filesystem::exists(bombPath));
  EXPECT_THROW(bomb->ReadData(), EdxPDFException);
  TdxPDFFileAttachment* empty = list.Item(1);
  EXPECT_TRUE(empty->ReadData().empty());
  empty->SaveToFile(emptyPath);
  EXPECT_TRUE(std::filesystem::exists(emptyPath));
  EXPECT_FALSE(empty->FileSpecification()->FileData()->DecodeFailed());
}

// Without /Params /Size the size is counted in a pass that keeps no bytes,
// and one past the decode cap has none; reading an attachment (its size, its
// bytes, a refused read) leaves it to be saved as it was read: a refused one
// is not written empty, a read one not written decoded.
TEST(FileSpecification, TheSizeIsCountedAndReadsLeaveTheSavedStreamAsRead) {
  TSmallDecodeBudget budget;
  TPdfFileBuilder builder("1.7");
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(a) 5 0 R "
                    "(b) 7 0 R (c) 9 0 R] >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  builder.AddObject(5, "<< /Type /Filespec /F (zeros.bin) /EF << /F 6 0 R >> >>");
  builder.AddFlateStream(6, "", std::string(512 << 10, '\0'));
  builder.AddObject(7, "<< /Type /Filespec /F (bomb.bin) /EF << /F 8 0 R >> >>");
  builder.AddFlateStream(8, "", std::string(2 << 20, '\0'));
  builder.AddObject(9, "<< /Type /Filespec /F (declared.bin) /EF << /F 10 0 R >> >>");
  builder.AddFlateStream(10, "/Params << /Size 7 >>", std::string(2 << 20, '\1'));
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  auto document = LoadDocument(builder.Text());
  TdxPDFFileAttachmentList& list = document->Catalog()->FileAttachments();
  list.Refresh();
  ASSERT_EQ(list.Count(), 3);
  TdxPDFFileAttachment* zeros = list.Item(0);
  TdxPDFFileAttachment* bomb = list.Item(1);
  TdxPDFFileAttachment* declared = list.Item(2);
  EXPECT_EQ(zeros->KnownSize(), -1);
  EXPECT_EQ(zeros->Size(), 512 << 10);
  EXPECT_EQ(zeros->KnownSize(), 512 << 10);
  EXPECT_EQ(bomb->Size(), -1);
  EXPECT_TRUE(bomb->FileSpecification()->FileData()->DecodeFailed());
  EXPECT_EQ(declared->Size(), 7);
  EXPECT_TRUE(declared->FileSpecification()->FileData()->DecodeFailed());
  EXPECT_EQ(zeros->ReadData().size(), size_t(512) << 10);
  EXPECT_THROW(bomb->ReadData(), EdxPDFException);
  EXPECT_THROW(declared->ReadData(), EdxPDFException);

  TdxPDFBaseLimits::MaxDecodedSize = budget.Saved;
  auto saved = SaveAndReload(*document);
  TdxPDFEmbeddedFileSpecificationTree& tree =
      saved->Catalog()->DocumentNames()->EmbeddedFileSpecifications();
  struct TSaved {
    const char* Key;
    int64_t Declared, Size;
  };
  for (const TSaved& c :
       {TSaved{"a", -1, 512 << 10}, TSaved{"b", -1, 2 << 20}, TSaved{"c", 7, int64_t(2) << 20}}) {
    SCOPED_TRACE(c.Key);
    TdxPDFFileSpecificationData* data = tree.GetValue(c.Key)->FileData();
    EXPECT_EQ(data->DeclaredSize(), c.Declared);
    EXPECT_EQ(static_cast<int64_t>(data->Data().size()), c.Size);
  }
}

TEST(FileSpecification, AnnotationsThatCannotBeAttachmentsAreNotRead) {
  // Three pages: links only (in object stream 40 and at the top level), a file
  // attachment in the object stream, one whose subtype is written with an escape.
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R 30 0 R] >>");
  builder.AddObject(4, "<< /Type /Page /Parent 2 0 R /Annots [12 0 R] >>");
  builder.AddObject(5, "<< /Type /Page /Parent 2 0 R /Annots [13 0 R] >>");
  builder.AddObject(30, "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] >>");
  builder.AddObject(20, "<< /Type /Filespec /F (one.txt) >>");
  builder.AddObject(21, "<< /Type /Filespec /F (two.txt) >>");
  builder.AddObjectStream(
      40, {{10, "<< /Type /Annot /Subtype /Link /Rect [0 0 5 5] >>"},
           {11, "<< /Type /Annot /Subtype /Link /Rect [5 5 9 9] >>"},
           {12, "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 5 5] /FS 20 0 R >>"},
           {13, "<< /Type /Annot /Subtype /File#41ttachment /Rect [0 0 5 5] /FS 21 0 R >>"}});
  builder.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});
  TdxPDFDocument document;
  document.LoadFromBytes(builder.Bytes());
  TdxPDFFileAttachmentList& list = document.Catalog()->FileAttachments();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0)->FileName(), "one.txt");
  EXPECT_EQ(list.Item(1)->FileName(), "two.txt");
  // The first page's links were passed over unparsed, its data unread.
  TdxPDFDocumentRepository* repository = document.Repository();
  auto* stream = dynamic_cast<TdxPDFReaderObjectStream*>(repository->References().GetItem(40));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Objects()[0], nullptr);
  EXPECT_EQ(stream->Objects()[1], nullptr);
  auto* topLevel = dynamic_cast<TdxPDFBase*>(repository->References().GetItem(30));
  ASSERT_NE(topLevel, nullptr);
  EXPECT_EQ(topLevel->ObjectType(), otIndirectReference);
  EXPECT_EQ(document.Catalog()->Pages()->GetPage(0)->LoadedPageData(), nullptr);
  // A page whose data is read (as the view reads the page it shows) but not
  // its list: the list stays unloaded and its links unparsed; a part reads
  // no more elements than its budget (the page counts one).
  RefPtr<TdxPDFPageData> data = document.Catalog()->Pages()->GetPage(0)->GetPageData();
  TdxPDFFileAttachmentList parts(document.Catalog());
  EXPECT_FALSE(parts.RefreshSome(3));
  int calls = 0;
  do {
    ++calls;
  } while (!parts.RefreshSome(1));
  // Page 1's last element, then pages 2 and 3 and their one element each.
  EXPECT_EQ(calls, 5);
  ASSERT_EQ(parts.Count(), 2);
  EXPECT_EQ(parts.Item(1)->FileName(), "two.txt");
  EXPECT_FALSE(data->AnnotationsLoaded());
  EXPECT_EQ(stream->Objects()[0], nullptr);
  EXPECT_EQ(stream->Objects()[1], nullptr);
  // Asked for, the page reads them all.
  EXPECT_EQ(document.Catalog()->Pages()->GetPage(0)->GetPageData()->Annotations().size(), 3u);
}

TEST(FileSpecification, AnAttachmentRemovedIsSavedWithoutItAndTheOthersKeepTheirData) {
  auto document = LoadDocument(NavigationFile(kCatalog, FileObjects()));
  TdxPDFFileAttachmentList& list = document->Catalog()->FileAttachments();
  list.Remove(list.Item(2));
  EXPECT_TRUE(document->Modified());
  auto saved = SaveAndReload(*document);
  TdxPDFEmbeddedFileSpecificationTree& tree =
      saved->Catalog()->DocumentNames()->EmbeddedFileSpecifications();
  EXPECT_EQ(tree.Keys(), (std::vector<std::string>{"k1", "k2"}));
  EXPECT_EQ(BytesToString(tree.GetValue("k2")->FileData()->Data()), "12345");
  TdxPDFFileSpecification* first = tree.GetValue("k1");
  EXPECT_EQ(first->Dictionary()->GetInteger("Extra"), 1);
  EXPECT_EQ(first->Relationship(), frData);
  EXPECT_EQ(first->FileName(), "b.txt");
}

TEST(FileSpecification, ANewAttachmentIsWrittenWithItsParameters) {
  auto document = LoadDocument(NavigationFile(""));
  TdxPDFCatalog* catalog = document->Catalog();
  RefPtr<TdxPDFFileSpecification> specification =
      TdxPDFObject::Create<TdxPDFFileSpecification>(catalog);
  specification->SetFileName("report.pdf");
  specification->FileData()->SetData(ToBytes("%PDF-1.4"));
  TdxPDFEmbeddedFileSpecificationTree& tree =
      catalog->DocumentNames()->EmbeddedFileSpecifications();
  EXPECT_EQ(tree.Add(specification.get()), "report.pdf");
  RefPtr<TdxPDFFileSpecification> second = TdxPDFObject::Create<TdxPDFFileSpecification>(catalog);
  second->SetFileName("report.pdf");
  EXPECT_EQ(tree.Add(second.get()).size(), 31u);
  auto saved = SaveAndReload(*document);
  TdxPDFFileSpecification* read =
      saved->Catalog()->DocumentNames()->EmbeddedFileSpecifications().GetValue("report.pdf");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(BytesToString(read->FileData()->Data()), "%PDF-1.4");
  EXPECT_EQ(read->FileData()->DeclaredSize(), 8);
  EXPECT_FALSE(read->FileData()->ModificationDate().IsNull());
}

}  // namespace
