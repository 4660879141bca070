// The document writer: the file layout, numbering in the order of first
// reference, the model's parsed objects written through it, encryption,
// signatures, dates and the safety of the target file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/security/pdf_encryption_info.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/model/page_tree.h"
#include "platform/stream.h"
#include "platform/temporary_folder.h"
#include "tests/pdf/document/document_test_support.h"
#include "tests/support/process.h"
#include "tests/support/time_zone_scope.h"

namespace {

namespace fs = std::filesystem;
using TestProcess::QpdfAvailable;
using TestProcess::ReadFile;

// A written file taken apart, its layout checked on the way.
struct TWrittenFile {
  std::string Text;
  std::vector<int64_t> Offsets;  // of objects 1, 2, ...
  std::string Trailer;

  explicit TWrittenFile(std::string text) : Text(std::move(text)) {
    const size_t startxref = Text.rfind("\r\nstartxref\r\n");
    if (startxref == std::string::npos) {
      ADD_FAILURE() << "no startxref";
      return;
    }
    const std::string tail = Text.substr(startxref + 13);
    const int64_t xref = std::stoll(tail);
    EXPECT_EQ(tail, std::to_string(xref) + "\r\n%%EOF");
    EXPECT_EQ(Text.compare(static_cast<size_t>(xref), 6, "xref\r\n"), 0);
    size_t at = static_cast<size_t>(xref) + 6;
    const size_t lineEnd = Text.find("\r\n", at);
    const std::string header = Text.substr(at, lineEnd - at);
    const int count = std::stoi(header.substr(2));
    EXPECT_EQ(header, "0 " + std::to_string(count));
    at = lineEnd + 2;
    EXPECT_EQ(Text.substr(at, 20), "0000000000 65535 f\r\n");
    at += 20;
    for (int i = 1; i < count; ++i, at += 20) {
      const std::string entry = Text.substr(at, 20);
      EXPECT_EQ(entry.substr(10), " 00000 n\r\n");
      const int64_t offset = std::stoll(entry.substr(0, 10));
      Offsets.push_back(offset);
      const std::string frame = std::to_string(i) + " 0 obj\r\n";
      EXPECT_EQ(Text.compare(static_cast<size_t>(offset), frame.size(), frame), 0)
          << "object " << i;
    }
    EXPECT_EQ(Text.compare(at, 9, "trailer\r\n"), 0);
    Trailer = Text.substr(at + 9, startxref - at - 9);
  }

  // The body of object n, between its frame lines.
  std::string Object(int number) const {
    const size_t begin = static_cast<size_t>(Offsets.at(static_cast<size_t>(number - 1)));
    const size_t body = Text.find("\r\n", begin) + 2;
    const size_t end = Text.find("\r\nendobj\r\n\r\n", body);
    return Text.substr(body, end - body);
  }
};

std::string SaveToText(TdxPDFDocument& document, bool allowSignatureRemoval = false) {
  TMemoryStream stream;
  document.SaveToStream(stream, allowSignatureRemoval);
  return BytesToString(stream.Bytes());
}

// Dates are the only thing two saves of one document may differ in.
std::string WithoutDates(std::string text) {
  for (size_t at = text.find("(D:"); at != std::string::npos; at = text.find("(D:", at + 1)) {
    size_t end = text.find(')', at);
    if (end == std::string::npos) break;
    text.replace(at, end - at + 1, "(D:)");
  }
  return text;
}

// The integer written after the label in qpdf's report, or 0.
int64_t NumberAfter(const std::string& output, const std::string& label) {
  size_t at = output.find(label);
  return at == std::string::npos ? 0
                                 : std::strtoll(output.c_str() + at + label.size(), nullptr, 10);
}

// Two pages sharing resources, an outline item and a link that go to the
// pages, a font, a content stream and an information dictionary.
std::string SampleFile() {
  return MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R /Outlines 7 0 R >>"},
                   {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 100] >>"},
                   {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources 6 0 R >>"},
                   {4, "<< /Type /Page /Parent 2 0 R /Resources 6 0 R /Annots [8 0 R] /Tabs /S >>"},
                   {5, "stream:BT /F1 12 Tf (Hello) Tj ET"},
                   {6, "<< /Font << /F1 9 0 R >> >>"},
                   {7, "<< /Type /Outlines /First 10 0 R /Last 10 0 R /Count 1 >>"},
                   {8, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [3 0 R /Fit] >>"},
                   {9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                   {10, "<< /Title (One) /Parent 7 0 R /Dest [4 0 R /Fit] >>"},
                   {11, "<< /Title (Sample) /CreationDate (D:20200102030405Z) >>"}},
                  "/Info 11 0 R");
}

TEST(DocumentWriter, LayoutAndNumberingInTheOrderOfFirstReference) {
  auto document = LoadDocument(SampleFile());
  const std::string text = SaveToText(*document);
  ASSERT_EQ(text.rfind("%PDF-1.4\r\n%\xE2\xE3\xCF\xD3\r\n1 0 obj\r\n", 0), 0u);
  TWrittenFile file(text);
  ASSERT_EQ(file.Offsets.size(), 13u);
  EXPECT_EQ(file.Trailer.rfind("<</Size 14 /Info 1 0 R /Root 2 0 R /ID [<> <>]>> ", 0), 0u)
      << file.Trailer;

  // 1 the information dictionary, 2 the catalog, then as first referenced.
  EXPECT_NE(file.Object(1).find("/Title (Sample)"), std::string::npos);
  EXPECT_EQ(file.Object(2), "<</Type /Catalog /Pages 3 0 R /Outlines 4 0 R /Metadata 5 0 R>> ");
  EXPECT_EQ(file.Object(3),
            "<</Type /Pages /MediaBox [0 0 200 100] /Kids [6 0 R 7 0 R] /Count 2>> ");
  EXPECT_EQ(file.Object(4), "<</Type /Outlines /First 8 0 R /Last 8 0 R /Count 1>> ");
  EXPECT_EQ(file.Object(5).rfind("<</Type /Metadata /Subtype /XML /Length ", 0), 0u);
  // Pages: flat under the page list; resources shared by both are written once.
  EXPECT_EQ(file.Object(6), "<</Type /Page /Parent 3 0 R /Resources 9 0 R /Contents 10 0 R>> ");
  EXPECT_EQ(file.Object(7),
            "<</Type /Page /Parent 3 0 R /Resources 9 0 R /Contents 11 0 R /Annots [12 0 R] "
            "/Tabs /S>> ");
  // References of parsed objects to pages go to the pages written in the tree.
  EXPECT_EQ(file.Object(8), "<</Title (One) /Parent 4 0 R /Dest [7 0 R /Fit]>> ");
  EXPECT_EQ(file.Object(9), "<</Font <</F1 13 0 R>> >> ");
  // The content stream as it was read: no filter added, the bytes kept.
  EXPECT_EQ(file.Object(10).find("/Filter"), std::string::npos);
  EXPECT_NE(file.Object(10).find("BT /F1 12 Tf (Hello) Tj ET"), std::string::npos);
  EXPECT_EQ(file.Object(12),
            "<</Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [6 0 R /Fit]>> ");
  EXPECT_EQ(file.Object(13), "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>> ");

  // The model keeps its own numbers: look-ups after the save find what they found before.
  TdxPDFPageList* pages = document->Catalog()->Pages();
  EXPECT_EQ(pages->GetPage(0)->Number(), 3);
  EXPECT_EQ(pages->FindPage(4), pages->GetPage(1));
  EXPECT_EQ(document->Catalog()->Number(), 1);
  EXPECT_EQ(document->Information()->Number(), 11);

  // An unchanged document saved again is numbered the same: only the dates
  // (in the information dictionary and the packet) change.
  TWrittenFile again(SaveToText(*document));
  ASSERT_EQ(again.Offsets.size(), file.Offsets.size());
  EXPECT_EQ(WithoutDates(again.Object(1)), WithoutDates(file.Object(1)));
  for (int i = 2; i <= 13; ++i) {
    if (i == 5) continue;
    EXPECT_EQ(again.Object(i), file.Object(i)) << "object " << i;
  }

  // The saved file reads back.
  auto reloaded = LoadDocument(text);
  ASSERT_EQ(reloaded->PageCount(), 2);
  EXPECT_EQ(reloaded->Information()->Title(), "Sample");
  EXPECT_EQ(BytesToString(reloaded->Catalog()->Pages()->GetPage(0)->GetPageData()->CommandsData()),
            "BT /F1 12 Tf (Hello) Tj ET ");
  EXPECT_EQ(reloaded->Catalog()->Pages()->GetPage(1)->GetMediaBox(), TdxRectF(0, 100, 200, 0));
}

TEST(DocumentWriter, StreamsAreSavedAsTheyWereRead) {
  // The page's content decodes past the decode limit, the form's is a
  // filter no one reads: both keep their filters and encoded bytes, so the
  // save neither decodes them nor writes an empty page.
  const std::string content = TPdfFileBuilder::Deflate(std::string(300000, ' ') + "0 0 m");
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 10] >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /Contents 4 0 R "
                    "/Resources << /XObject << /F 5 0 R >> >> >>");
  builder.AddStream(4, "/Filter /FlateDecode", content);
  builder.AddStream(5, "/Subtype /Form /BBox [0 0 1 1] /Filter /ASCIIHexDecode", "3020302067>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const int64_t saved = TdxPDFBaseLimits::MaxDecodedSize;
  TdxPDFBaseLimits::MaxDecodedSize = 65536;
  auto document = LoadDocument(builder.Text());
  std::string text;
  try {
    text = SaveToText(*document);
  } catch (...) {
    TdxPDFBaseLimits::MaxDecodedSize = saved;
    throw;
  }
  TdxPDFBaseLimits::MaxDecodedSize = saved;
  EXPECT_NE(text.find("/Filter /FlateDecode"), std::string::npos);
  EXPECT_NE(text.find("stream\r\n" + content + "\r\nendstream"), std::string::npos);
  EXPECT_NE(text.find("/Filter /ASCIIHexDecode"), std::string::npos);
  EXPECT_NE(text.find("stream\r\n3020302067>\r\nendstream"), std::string::npos);
}

TEST(DocumentWriter, ReferencesToWhatIsNotWrittenBecomeNull) {
  auto document = LoadDocument(SampleFile());
  // The link of the second page goes to the first, which is deleted: the
  // deletion takes it along. The outline item refers to an object the file lacks.
  document->Pages().Delete(0);
  TWrittenFile file(SaveToText(*document));
  std::string all = file.Text;
  EXPECT_EQ(all.find("/Subtype /Link"), std::string::npos);
  EXPECT_EQ(all.find("(Hello)"), std::string::npos);

  auto missing = LoadDocument(MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R /Extra 40 0 R >>"},
                                        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                        {3, "<< /Type /Page /MediaBox [0 0 10 10] /Loop 4 0 R >>"},
                                        {4, "<< /Self 4 0 R /Up 2 0 R >>"}}));
  TWrittenFile written(SaveToText(*missing));
  EXPECT_NE(written.Object(2).find("/Extra null"), std::string::npos) << written.Object(2);
  // A cycle is written once; a reference to the page tree goes to the page list.
  EXPECT_NE(written.Text.find("<</Self 7 0 R /Up 3 0 R>> "), std::string::npos) << written.Text;
}

TEST(DocumentWriter, AnEmptyIdIsWrittenAndAnEmptyDocumentIsNot) {
  TdxPDFDocument empty;
  TMemoryStream stream;
  empty.SaveToStream(stream);
  EXPECT_EQ(stream.GetSize(), 0);

  auto document = LoadDocument(MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                         {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                         {3, "<< /Type /Page /MediaBox [0 0 10 10] >>"}},
                                        "/ID [<0102> <0A0B>]"));
  TWrittenFile file(SaveToText(*document));
  EXPECT_EQ(file.Trailer, "<</Size " + std::to_string(file.Offsets.size() + 1) +
                              " /Info 1 0 R /Root 2 0 R /ID [<0102> <0A0B>]>> ");
}

TEST(DocumentWriter, HugeRealsStayRealsThatReadBack) {
  // A real with more integer digits than 64 bits hold once came back as 2^63
  // written as an integer, which other readers refuse.
  auto document = LoadDocument(
      MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                {3,
                 "<< /Type /Page /MediaBox [0 0 10 10] /Huge [1000000000000000000000000000000.0 "
                 "-123456789012345678901234.5 3.4E38 999999999999999999999999999999999999999999.0 "
                 "7.0] >>"}}));
  const std::string text = SaveToText(*document);
  EXPECT_EQ(text.find("9223372036854775808"), std::string::npos);
  // Each value reads back as it was read, in single precision; past the
  // largest single-precision real a value reads as 0.
  auto reloaded = LoadDocument(text);
  auto huge = [](TdxPDFDocument& from) {
    return from.Catalog()->Pages()->GetPage(0)->Dictionary()->GetDoubleArray("Huge");
  };
  const std::vector<double> read = huge(*document);
  EXPECT_EQ(huge(*reloaded), read);
  ASSERT_EQ(read.size(), 5u);
  EXPECT_FLOAT_EQ(read[0], 1e30f);
  EXPECT_FLOAT_EQ(read[1], -1.2345679e23f);
  EXPECT_FLOAT_EQ(read[2], 3.4e38f);
  EXPECT_EQ(read[3], 0);
  EXPECT_EQ(read[4], 7);
  if (!QpdfAvailable()) return;
  TTemporaryFolder folder("qv-writer-");
  const std::string file = folder.Path() + "huge.pdf";
  std::ofstream(file, std::ios::binary) << text;
  TestProcess::TResult run = TestProcess::Run("qpdf --check '" + file + "' 2>&1");
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(run.Out.find("overflow"), std::string::npos) << run.Out;
}

// A save keeps every value the parser read: arrays nested as deep as it
// reads once came back as null from about 128 levels on.
TEST(DocumentWriter, ValuesNestedAsDeepAsTheParserReadsAreKept) {
  // Levels of arrays from the catalog's /Extra down to the number in the
  // innermost; -1 when something else stands in the way.
  auto depth = [](TdxPDFDocument& document) {
    TdxPDFBase* value = document.Catalog()->Dictionary()->GetObject("Extra");
    int levels = 0;
    while (auto* array = PDFCast<TdxPDFArray>(value)) {
      if (array->Count() != 1) return -1;
      ++levels;
      value = array->GetElement(0);
    }
    return value && value->ObjectType() == otInteger ? levels : -1;
  };
  for (int levels : {200, TdxPDFBaseLimits::MaxObjectNesting}) {
    SCOPED_TRACE(levels);
    auto document =
        LoadDocument(MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R /Extra 4 0 R >>"},
                               {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                               {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"},
                               {4, std::string(static_cast<size_t>(levels), '[') + "42" +
                                       std::string(static_cast<size_t>(levels), ']')}}));
    ASSERT_EQ(depth(*document), levels);
    auto reloaded = LoadDocument(SaveToText(*document));
    EXPECT_EQ(depth(*reloaded), levels);
  }
}

TEST(DocumentWriter, ProgressRisesToAHundred) {
  auto document = LoadDocument(SampleFile());
  std::vector<int> reports;
  document->OnSaveProgress = [&](TdxPDFDocument*, int percent) { reports.push_back(percent); };
  SaveToText(*document);
  ASSERT_FALSE(reports.empty());
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]);
  EXPECT_EQ(reports.back(), 100);
}

TEST(DocumentWriter, DatesOfASave) {
  TimeZoneScope zone("CET-1");
  auto document = LoadDocument(SampleFile());
  TWrittenFile file(SaveToText(*document));
  // The creation date the file gave stays; the modification date is the save's.
  EXPECT_NE(file.Object(1).find("/CreationDate (D:20200102030405Z)"), std::string::npos)
      << file.Object(1);
  EXPECT_NE(file.Object(1).find("/ModDate (D:"), std::string::npos);
  EXPECT_FALSE(document->Information()->ModificationDate().IsNull());
  // The packet of the next save carries the dates in UTC, as its "Z" says.
  document->Information()->SetModificationDate(TdxPDFDateTime::Parse("D:20210601120000+01'00'"));
  TWrittenFile again(SaveToText(*document));
  EXPECT_NE(again.Object(5).find("<xmp:ModifyDate>2021-06-01T11:00:00.000Z</xmp:ModifyDate>"),
            std::string::npos)
      << again.Object(5);
  EXPECT_NE(again.Object(5).find("<xmp:CreateDate>2020-01-02T03:04:05.000Z</xmp:CreateDate>"),
            std::string::npos);
  // A document without dates gets a creation date on its first save.
  auto plain = LoadDocument(MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                                      {3, "<< /Type /Page /MediaBox [0 0 10 10] >>"}}));
  EXPECT_TRUE(plain->Information()->CreationDate().IsNull());
  SaveToText(*plain);
  EXPECT_FALSE(plain->Information()->CreationDate().IsNull());
}

// A form with a signed signature field whose widget sits on the page.
std::string SignedFile(const std::string& sigFlags) {
  return MakeFile(
      {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] " + sigFlags +
               " >> /Perms << /DocMDP 7 0 R >> >>"},
       {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
       {3, "<< /Type /Page /MediaBox [0 0 100 100] /Annots [5 0 R 6 0 R] >>"},
       {5, "<< /FT /Sig /T (Signature1) /V 7 0 R /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R >>"},
       {6, "<< /FT /Tx /T (Name) /V (Ann) /Subtype /Widget /Rect [0 0 50 10] /P 3 0 R >>"},
       {7, "<< /Type /Sig /Contents <00> /ByteRange [0 0 0 0] >>"}});
}

TEST(DocumentWriter, ASignedDocumentIsSavedOnlyWhenItsSignatureMayGo) {
  TTemporaryFolder folder("qv-writer-");
  const std::string target = folder.Path() + "target.pdf";
  for (const std::string flags : {"/SigFlags 3", ""}) {
    SCOPED_TRACE(flags);
    std::ofstream(target, std::ios::binary) << "the user's file";
    auto document = LoadDocument(SignedFile(flags));
    EXPECT_TRUE(document->IsSigned());
    try {
      document->SaveToFile(target);
      ADD_FAILURE() << "saved";
    } catch (const EdxPDFException& e) {
      EXPECT_STREQ(e.what(),
                   "The document has a digital signature and cannot be saved. To remove the "
                   "signature and save the document, call the method again and pass True for the "
                   "AAllowSignatureRemoval parameter.");
    }
    EXPECT_EQ(ReadFile(target), "the user's file");
    EXPECT_EQ(fs::directory_entry(folder.Path()).exists(), true);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    // Allowed: the signature field, its widget and the certification go.
    document->SaveToFile(target, true);
    auto saved = LoadDocument(ReadFile(target));
    EXPECT_FALSE(saved->IsSigned());
    const std::string text = ReadFile(target);
    EXPECT_EQ(text.find("/Sig"), std::string::npos);
    EXPECT_EQ(text.find("/Perms"), std::string::npos);
    EXPECT_NE(text.find("(Name)"), std::string::npos);
    EXPECT_EQ(saved->Catalog()->Pages()->GetPage(0)->GetPageData()->Annotations().size(), 1u);
  }
  // A signature field without a value and no /SigFlags is no signature.
  auto unsigned_ = LoadDocument(
      MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>"},
                {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                {3, "<< /Type /Page /MediaBox [0 0 100 100] /Annots [5 0 R] >>"},
                {5, "<< /FT /Sig /T (Empty) /Subtype /Widget /Rect [0 0 9 9] >>"}}));
  EXPECT_FALSE(unsigned_->IsSigned());
  EXPECT_NE(SaveToText(*unsigned_).find("(Empty)"), std::string::npos);
}

TEST(DocumentWriter, AFailedSaveLeavesTheTargetAsItWas) {
  // The writer fails on the way (an encryption that cannot encrypt); the
  // temporary file goes and the target stays.
  TTemporaryFolder folder("qv-writer-");
  const std::string target = folder.Path() + "target.pdf";
  std::ofstream(target, std::ios::binary) << "the user's file";
  auto document = LoadDocument(SampleFile());
  document->SecurityOptions().Enabled = true;
  document->SecurityOptions().Algorithm = eatAES;
  EXPECT_THROW(document->SaveToFile(target), EdxPDFEncryptionException);
  EXPECT_EQ(ReadFile(target), "the user's file");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
  // A folder that does not exist: nothing is made anywhere.
  EXPECT_ANY_THROW(document->SaveToFile(folder.Path() + "none/target.pdf"));
  // Saved over the file it was loaded from, the document goes on working.
  const std::string own = folder.Path() + "own.pdf";
  std::ofstream(own, std::ios::binary) << SampleFile();
  TdxPDFDocument loaded;
  loaded.LoadFromFile(own);
  loaded.SaveToFile(own);
  EXPECT_EQ(BytesToString(loaded.Catalog()->Pages()->GetPage(0)->GetPageData()->CommandsData()),
            "BT /F1 12 Tf (Hello) Tj ET ");
  TdxPDFDocument again;
  again.LoadFromFile(own);
  EXPECT_EQ(again.PageCount(), 2);
}

// Another program writes into the file the document was loaded from. A large
// file is read from disk as it is used, so its objects are gone: the save is
// refused before any file is touched. A small file was copied, and a file
// replaced by a rename (as every save here replaces one) leaves the old bytes:
// both still save whole.
TEST(DocumentWriter, AFileWrittenIntoByAnotherProgramIsNotSavedFromIt) {
  TTemporaryFolder folder("qv-writer-");
  // Page 1 has a large content stream, page 2 a small one.
  std::string large;
  for (int i = 0; i < 300000; ++i) large += "q Q\n";
  large += "BT /F1 12 Tf (Large) Tj ET";
  const std::string big =
      MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 100] >>"},
                {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>"},
                {4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>"},
                {5, "stream:" + large},
                {6, "stream:BT /F1 12 Tf (Small) Tj ET"}});
  ASSERT_GT(big.size(), size_t(1) << 20);
  const std::string other = PagesFile(1);
  struct TCase {
    const char* Name;
    bool Large;
    bool Renamed;  // the other program replaced the file rather than writing into it
    bool Saved;
  };
  for (const TCase& item : {TCase{"large, written into", true, false, false},
                            TCase{"small, written into", false, false, true},
                            TCase{"large, replaced", true, true, true}}) {
    SCOPED_TRACE(item.Name);
    const std::string source = folder.Path() + "source.pdf";
    const std::string copy = folder.Path() + "copy.pdf";
    std::ofstream(source, std::ios::binary | std::ios::trunc) << (item.Large ? big : SampleFile());
    fs::remove(copy);
    TdxPDFDocument document;
    document.LoadFromFile(source);
    if (item.Renamed) {
      std::ofstream(folder.Path() + "new.pdf", std::ios::binary) << other;
      fs::rename(folder.Path() + "new.pdf", source);
    } else {
      std::ofstream(source, std::ios::binary | std::ios::trunc) << other;
    }
    if (!item.Saved) {
      EXPECT_THROW(document.SaveToFile(copy), EdxPDFException);
      EXPECT_FALSE(fs::exists(copy));
      EXPECT_THROW(document.SaveToFile(source), EdxPDFException);
      EXPECT_EQ(ReadFile(source), other);
      EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
      continue;
    }
    document.SaveToFile(copy);
    TdxPDFDocument saved;
    saved.LoadFromFile(copy);
    ASSERT_EQ(saved.PageCount(), 2);
    const std::string commands =
        BytesToString(saved.Catalog()->Pages()->GetPage(0)->GetPageData()->CommandsData());
    EXPECT_NE(commands.find(item.Large ? "(Large) Tj" : "(Hello) Tj"), std::string::npos);
  }
}

// --- Encryption, checked by qpdf.

struct TQpdfEncryption {
  int Revision = 0;
  int64_t P = 0;
  bool Print = true, Modify = true, Extract = true;
};

TQpdfEncryption ShowEncryption(const std::string& file, const std::string& password) {
  TestProcess::TResult run =
      TestProcess::Run("qpdf --show-encryption --password='" + password + "' '" + file + "' 2>&1");
  const std::string& output = run.Out;
  TQpdfEncryption result;
  EXPECT_EQ(run.Status, 0) << output;
  result.Revision = static_cast<int>(NumberAfter(output, "R = "));
  result.P = NumberAfter(output, "P = ");
  result.Print = output.find("print low resolution: allowed") != std::string::npos;
  result.Modify = output.find("modify other: allowed") != std::string::npos;
  result.Extract = output.find("extract for any purpose: allowed") != std::string::npos;
  return result;
}

bool QpdfChecks(const std::string& file, const std::string& password) {
  TestProcess::TResult run =
      TestProcess::Run("qpdf --check --password='" + password + "' '" + file + "' 2>&1");
  return run.Status == 0 &&
         run.Out.find("No syntax or stream encoding errors") != std::string::npos;
}

TEST(DocumentWriter, RC4FilesOpenInQpdfWithTheirPasswordsAndPermissions) {
  if (!QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  TTemporaryFolder folder("qv-writer-");
  struct TCase {
    TdxPDFEncryptionAlgorithmType Algorithm;
    int Revision;
  };
  for (TCase item : {TCase{eatRC40Bit, 2}, TCase{eatRC128Bit, 3}}) {
    SCOPED_TRACE(item.Revision);
    auto document = LoadDocument(SampleFile());
    TdxPDFSecurityOptions options;
    options.Enabled = true;
    options.Algorithm = item.Algorithm;
    options.OwnerPassword = "owner";
    options.UserPassword = "user";
    options.Permissions = TdxPDFDocumentPermissions({pdpAllowPrint, pdpAllowPrintHighResolution});
    document->SetSecurityOptions(options);
    const std::string file = folder.Path() + "rc4-" + std::to_string(item.Revision) + ".pdf";
    document->SaveToFile(file);

    EXPECT_TRUE(QpdfChecks(file, "user"));
    EXPECT_TRUE(QpdfChecks(file, "owner"));
    EXPECT_NE(TestProcess::Run("qpdf --check --password=wrong '" + file + "'").Status, 0);
    TQpdfEncryption shown = ShowEncryption(file, "user");
    EXPECT_EQ(shown.Revision, item.Revision);
    EXPECT_TRUE(shown.Print);
    EXPECT_FALSE(shown.Modify);
    EXPECT_FALSE(shown.Extract);
    // The text survives encryption and decryption by another reader.
    TestProcess::TResult grep =
        TestProcess::Run("qpdf --password=user --qdf --object-streams=disable '" + file +
                         "' - | grep -a -c 'Hello' 2>&1");
    EXPECT_EQ(grep.Status, 0) << grep.Out;

    // Saved again, as loaded: the same passwords open it, no others.
    TdxPDFDocument loaded;
    loaded.OnGetPassword = [](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
      text = "user";
      return true;
    };
    loaded.LoadFromFile(file);
    const std::string resaved = folder.Path() + "resaved-" + std::to_string(item.Revision) + ".pdf";
    loaded.SaveToFile(resaved);
    EXPECT_EQ(TestProcess::Run("qpdf --requires-password '" + resaved + "'").Status, 0);
    EXPECT_TRUE(QpdfChecks(resaved, "user"));
    EXPECT_TRUE(QpdfChecks(resaved, "owner"));
    TQpdfEncryption again = ShowEncryption(resaved, "user");
    EXPECT_EQ(again.Revision, item.Revision);
    EXPECT_EQ(again.P, shown.P);
    TdxPDFDocument noPassword;
    EXPECT_THROW(noPassword.LoadFromFile(resaved), EdxPDFEncryptionException);
  }
}

TEST(DocumentWriter, AQpdfEncryptedFileKeepsItsProtectionWhenSavedAgain) {
  if (!QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  TTemporaryFolder folder("qv-writer-");
  const std::string plain = folder.Path() + "plain.pdf";
  std::ofstream(plain, std::ios::binary) << SampleFile();
  struct TCase {
    const char* Arguments;
    const char* Name;
  };
  for (TCase item : {TCase{"40 --print=n --modify=n --", "rc4-40"},
                     TCase{"128 --use-aes=n --print=low --extract=n --", "rc4-128"}}) {
    SCOPED_TRACE(item.Name);
    const std::string locked = folder.Path() + item.Name + ".pdf";
    ASSERT_EQ(TestProcess::Run(std::string("qpdf --allow-weak-crypto --encrypt secret boss ") +
                               item.Arguments + " '" + plain + "' '" + locked + "'")
                  .Status,
              0);
    TdxPDFDocument document;
    document.OnGetPassword = [](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
      text = "secret";
      return true;
    };
    document.LoadFromFile(locked);
    const std::string saved = folder.Path() + item.Name + "-saved.pdf";
    document.SaveToFile(saved);
    EXPECT_EQ(TestProcess::Run("qpdf --requires-password '" + saved + "'").Status, 0);
    EXPECT_TRUE(QpdfChecks(saved, "secret"));
    EXPECT_TRUE(QpdfChecks(saved, "boss"));
    TQpdfEncryption before = ShowEncryption(locked, "secret");
    TQpdfEncryption after = ShowEncryption(saved, "secret");
    EXPECT_EQ(after.Revision, before.Revision);
    EXPECT_EQ(after.P, before.P);
    EXPECT_EQ(after.Print, before.Print);
    EXPECT_EQ(after.Extract, before.Extract);
  }
}

TEST(DocumentWriter, AnAESEncryptedDocumentIsRefusedBeforeAnythingIsWritten) {
  if (!QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  TTemporaryFolder folder("qv-writer-");
  const std::string plain = folder.Path() + "plain.pdf";
  std::ofstream(plain, std::ios::binary) << SampleFile();
  const std::string locked = folder.Path() + "aes.pdf";
  ASSERT_EQ(TestProcess::Run("qpdf --encrypt u o 256 -- '" + plain + "' '" + locked + "'").Status,
            0);
  TdxPDFDocument document;
  document.OnGetPassword = [](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
    text = "u";
    return true;
  };
  document.LoadFromFile(locked);
  const std::string target = folder.Path() + "target.pdf";
  std::ofstream(target, std::ios::binary) << "the user's file";
  try {
    document.SaveToFile(target);
    ADD_FAILURE() << "saved";
  } catch (const EdxPDFEncryptionException& e) {
    EXPECT_STREQ(e.what(), "The AES algorithm is not supported for file encryption");
  }
  EXPECT_EQ(ReadFile(target), "the user's file");
  TMemoryStream stream;
  EXPECT_THROW(document.SaveToStream(stream), EdxPDFEncryptionException);
  EXPECT_EQ(stream.GetSize(), 0);
  // Without encryption the same document is saved, in the clear.
  document.SecurityOptions().Enabled = false;
  document.SaveToFile(target);
  TdxPDFDocument clear;
  clear.LoadFromFile(target);
  EXPECT_FALSE(clear.IsEncrypted());
  EXPECT_EQ(clear.PageCount(), 2);
}

}  // namespace
