// The document's load path: the password loop, the trailer chain, the recovery
// pass and its failures, optional members that do not read, and the
// notifications of loading, unloading and updates.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/repository/document_repository.h"
#include "platform/stream.h"
#include "platform/temporary_folder.h"
#include "tests/pdf/document/document_test_support.h"
#include "tests/support/process.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

const char* const kNotRecognized = "The document format is not recognized as valid PDF.";
const char* const kWrongPassword = "The password you supplied is not correct.";

std::string OnePageFile(const std::string& extraCatalog = "", const std::string& trailer = "") {
  return MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R " + extraCatalog + " >>"},
                   {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                   {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>"},
                   {4, "<< /Title (The title) /Author <FEFF004100750074> >>"}},
                  "/Info 4 0 R " + trailer);
}

// OnePageFile encrypted by qpdf (AES-128) with user password "user" and owner "owner".
std::string EncryptedFile() {
  TTemporaryFolder folder("qv-document-");
  const std::string source = folder.Path() + "source.pdf", target = folder.Path() + "target.pdf";
  std::ofstream(source, std::ios::binary) << OnePageFile("", "/ID [<0011> <0011>]");
  std::string command = "qpdf --allow-weak-crypto --encrypt user owner 128 --use-aes=y -- '" +
                        source + "' '" + target + "' 2>&1";
  EXPECT_EQ(TestProcess::Run(command).Status, 0);
  return TestProcess::ReadFile(target);
}

TEST(Document, PasswordLoop) {
  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  const std::string encrypted = EncryptedFile();
  // The same file without a usable "startxref": the password is asked in the
  // first pass and the recovery pass does not ask again.
  std::string damaged = encrypted;
  damaged.replace(damaged.rfind("startxref") + 10, 1, "x");
  struct TCase {
    const char* Name;
    std::string File;
    std::vector<const char*> Answers;  // null: the event refuses
    int Limit;
    bool Opens;
    int Asked;
  };
  const TCase cases[] = {
      {"wrong, wrong, right", encrypted, {"a", "b", "user", "x"}, 3, true, 3},
      {"owner password", encrypted, {"owner"}, 3, true, 1},
      {"wrong three times", encrypted, {"a", "b", "c", "user"}, 3, false, 3},
      {"refused at once", encrypted, {nullptr, "user"}, 3, false, 1},
      {"no limit", encrypted, {"1", "2", "3", "4", "5", "user"}, 0, true, 6},
      {"no limit, then a refusal", encrypted, {"1", "2", "3", "4", nullptr}, 0, false, 5},
      {"recovery pass", damaged, {"user"}, 1, true, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxPDFDocument document;
    TDocumentEvents events(document);
    document.SetPasswordAttemptsLimit(c.Limit);
    size_t asked = 0;
    document.OnGetPassword = [&](TdxPDFCustomEncryptionAlgorithm* sender, std::string& text) {
      EXPECT_NE(sender, nullptr);
      const char* answer = asked < c.Answers.size() ? c.Answers[asked] : nullptr;
      ++asked;
      if (!answer) return false;
      text = answer;
      return true;
    };
    if (c.Opens) {
      document.LoadFromBytes(ToBytes(c.File));
      EXPECT_EQ(document.PageCount(), 1);
      EXPECT_TRUE(document.IsEncrypted());
      EXPECT_TRUE(document.SecurityOptions().Enabled);
      EXPECT_EQ(document.SecurityOptions().Algorithm, eatAES);
      EXPECT_EQ(document.Information()->Title(), "The title");
      EXPECT_EQ(events.Log.back(), "loaded");
    } else {
      try {
        document.LoadFromBytes(ToBytes(c.File));
        ADD_FAILURE() << "loaded";
      } catch (const EdxPDFEncryptionException& e) {
        EXPECT_STREQ(e.what(), kWrongPassword);
      }
      EXPECT_TRUE(document.IsEmpty());
      EXPECT_FALSE(document.IsEncrypted());
      EXPECT_EQ(events.Log, (std::vector<std::string>{"unloaded", "unloaded"}));
    }
    EXPECT_EQ(asked, static_cast<size_t>(c.Asked));
  }
}

TEST(Document, TrailerChainOfThreeSections) {
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 100 100] >>");
  builder.AddObject(3, "<< /Type /Page >>");
  builder.AddObject(4, "<< /Title (First) >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R /Info 4 0 R /ID [<01> <02>]"});
  // A cross-reference stream: a second page and a new information dictionary.
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /MediaBox [0 0 100 100] >>");
  builder.AddObject(5, "<< /Type /Page /MediaBox [0 0 50 60] >>");
  builder.AddObject(6, "<< /Title (Second) >>");
  builder.EndSection({.Kind = TPdfFileBuilder::skStream,
                      .TrailerEntries = "/Root 1 0 R /Info 6 0 R /ID [<03> <04>]"});
  // A table: the first page changes; the trailer names the newest /Info and /ID.
  builder.AddObject(3, "<< /Type /Page /Rotate 90 >>");
  builder.AddObject(7, "<< /Title (Third) >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R /Info 7 0 R /ID [<05> <06>]"});

  auto document = LoadDocument(builder.Text());
  EXPECT_FALSE(document->Repaired());
  EXPECT_EQ(document->InfoObjectNumber(), 7);
  EXPECT_EQ(document->Information()->Title(), "Third");
  EXPECT_EQ(document->ID().First, TBytes{0x05});
  EXPECT_EQ(document->ID().Second, TBytes{0x06});
  ASSERT_EQ(document->PageCount(), 2);
  TdxPDFPage* first = document->Catalog()->Pages()->GetPage(0);
  EXPECT_EQ(first->RotationAngle(), 90);
  EXPECT_EQ(document->Catalog()->Pages()->GetPage(1)->Size().X, 50);
}

TEST(Document, LoadFailuresLeaveAnEmptyDocument) {
  struct TCase {
    const char* Name;
    std::string Text;
  };
  std::string noTrailerNoCatalog = OnePageFile();
  noTrailerNoCatalog.erase(noTrailerNoCatalog.find("trailer"));
  noTrailerNoCatalog.replace(noTrailerNoCatalog.find("/Catalog"), 8, "/Katalog");
  // Its key needs the /ID the trailer held: the objects cannot be read.
  std::string encryptedCut = OnePageFile();
  encryptedCut.erase(encryptedCut.find("xref"));
  encryptedCut += "9 0 obj\n<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 /O <" +
                  std::string(64, 'a') + "> /U <" + std::string(64, 'b') + "> >>\nendobj\n";
  const TCase cases[] = {
      {"empty", ""},
      {"not a PDF file", "Hello, this is no PDF file at all.\n"},
      {"no trailer and no catalog", noTrailerNoCatalog},
      {"an encrypted file cut before its trailer", encryptedCut},
      {"root without /Pages", MakeFile({{1, "<< /Type /Catalog >>"}})},
      {"root is no dictionary", MakeFile({{1, "[1 2 3]"}})},
      // A kid of another /Type is skipped, not fatal: see the page tree's shapes.
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxPDFDocument document;
    TDocumentEvents events(document);
    try {
      document.LoadFromBytes(ToBytes(c.Text), "name.pdf");
      ADD_FAILURE() << "loaded";
    } catch (const EdxPDFEncryptionException&) {
      ADD_FAILURE() << "encryption error";
    } catch (const EdxPDFException& e) {
      EXPECT_STREQ(e.what(), kNotRecognized);
    }
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(document.PageCount(), 0);
    EXPECT_EQ(document.Information()->FileName(), "");
    EXPECT_EQ(document.LoadInfo().FileStream, nullptr);
    EXPECT_EQ(events.Log, (std::vector<std::string>{"unloaded", "unloaded"}));
  }
}

TEST(Document, DamagedFilesOpenThroughTheRecoveryPass) {
  std::string noStartXRef = OnePageFile();
  noStartXRef.erase(noStartXRef.rfind("startxref"));
  std::string brokenTable = OnePageFile();
  brokenTable.replace(brokenTable.find(" 00000 n") - 10, 10, "garbage!!!");
  // A subsection that counts fewer rows than it holds: the rows after the
  // count are no subsection of their own, and the objects they list (here the
  // information dictionary) would be lost with them, as mutool repairs it.
  std::string shortCount = OnePageFile();
  shortCount.replace(shortCount.find("xref\n0 5\n"), 9, "xref\n0 4\n");
  for (const std::string& text : {noStartXRef, brokenTable, shortCount}) {
    auto document = LoadDocument(text);
    EXPECT_TRUE(document->Repaired());
    EXPECT_EQ(document->PageCount(), 1);
    EXPECT_EQ(document->Information()->Title(), "The title");
  }
}

// A trailer that is written but does not read (a broken string in it,
// nesting past the limit) or names no root: the last catalog of the file is
// the root, as other readers take it; the page tree follows from there.
TEST(Document, ALostTrailerLeavesTheCatalogToTheRecoveryPass) {
  const std::string file = OnePageFile();
  const std::string body = file.substr(0, file.find("trailer"));
  const std::string tail = "\nstartxref\n" + std::to_string(file.find("xref")) + "\n%%EOF\n";
  // An older catalog of another number, with no pages: the last one counts.
  const std::string twoCatalogs =
      file.substr(0, file.find("1 0 obj")) +
      "9 0 obj\n<< /Type /Catalog /Pages 8 0 R >>\nendobj\n" +
      file.substr(file.find("1 0 obj"), file.find("trailer") - file.find("1 0 obj"));
  struct TCase {
    const char* Name;
    std::string Text;
  };
  const TCase cases[] = {
      {"binary bytes in the /ID string",
       body + "trailer\n<< /Size 5 /Root 1 0 R /ID [<0102\xa4\x9e\x01> <0102>] >>" + tail},
      {"the /ID string cut off", body + "trailer\n<< /Root 1 0 R /ID [<904e5a\xa4\x9e@\xc1#"},
      {"nesting past the limit",
       body + "trailer\n" + std::string(4000, '<') + std::string(4000, '>') + tail},
      {"no /Root", body + "trailer\n<< /Size 5 /Info 4 0 R >>" + tail},
      {"a /Root of no object", body + "trailer\n<< /Size 5 /Root 1 0 >>" + tail},
      {"two catalogs",
       twoCatalogs + "trailer\n<< /Size 5 /Root 1 0 R /ID [<01\xa4> <01>] >>" + tail},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto document = LoadDocument(c.Text);
    EXPECT_TRUE(document->Repaired());
    ASSERT_EQ(document->PageCount(), 1);
    EXPECT_EQ(document->RootObjectNumber(), 1);
  }
  // Without a catalog of pages the file stays unrecognized.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = body;
    text.replace(text.find(from), from.size(), to);
    return text + "trailer\n<< /ID [<0\xa4> <0>] >>" + tail;
  };
  for (const std::string& text : {replaced("/Type /Catalog", "/Type /Katalog"),
                                  replaced("/Catalog /Pages 2 0 R", "/Catalog")}) {
    TdxPDFDocument document;
    try {
      document.LoadFromBytes(ToBytes(text), "name.pdf");
      ADD_FAILURE() << "loaded";
    } catch (const EdxPDFException& e) {
      EXPECT_STREQ(e.what(), kNotRecognized);
    }
    EXPECT_TRUE(document.IsEmpty());
  }
}

// A download cut short, or a producer that died before the end, leaves the
// objects without the trailer that names the root: the catalog is the last
// object of its type with /Pages, found at the top level or in an object
// stream, as mutool opens such files. Pages whose objects were cut off are
// blank, still counted by /Count.
TEST(Document, AFileCutBeforeItsTrailerOpensFromItsCatalog) {
  const std::string file = OnePageFile();
  const std::string beforeTable = file.substr(0, file.find("xref"));
  const std::string twoPages =
      MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                {2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>"},
                {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>"},
                {5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Contents 6 0 R >>"},
                {6, "stream:0 0 1 rg 0 0 10 10 re f"}});
  const std::string cutBeforePage = twoPages.substr(0, twoPages.find("5 0 obj"));
  const std::string cutInStream = twoPages.substr(0, twoPages.find("rg 0 0"));
  // An older catalog of another number, with no pages: the last one with pages counts.
  const std::string twoCatalogs = "%PDF-1.4\n9 0 obj\n<< /Type /Catalog >>\nendobj\n" +
                                  beforeTable.substr(beforeTable.find("1 0 obj"));
  // A file of object streams whose cross-reference stream was cut off.
  TPdfFileBuilder streams("1.5");
  streams.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  streams.AddObjectStream(10, {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                               {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}});
  streams.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});
  const std::string streamsText = streams.Text();
  const std::string cutStreams = streamsText.substr(0, streamsText.find("/Type /XRef"));
  struct TCase {
    const char* Name;
    std::string Text;
    int Pages;
  };
  const TCase cases[] = {
      {"cut before the table", beforeTable, 1},
      {"cut inside the table", file.substr(0, file.find("xref") + 12), 1},
      {"cut before a later page", cutBeforePage, 2},
      {"cut inside a content stream", cutInStream, 2},
      {"two catalogs", twoCatalogs, 1},
      {"the catalog in an object stream", cutStreams, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TdxPDFDocument> document;
    try {
      document = LoadDocument(c.Text);
    } catch (const EdxPDFException& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    EXPECT_TRUE(document->Repaired());
    ASSERT_EQ(document->PageCount(), c.Pages);
    EXPECT_EQ(document->RootObjectNumber(), 1);
    EXPECT_EQ(document->Catalog()->Pages()->GetPage(0)->Size().X, 200);
  }
}

// A linearized RC4 file cut short loses its last trailer; its first-page
// trailer alone names /Encrypt (the last one only /Size and /ID). The
// recovery pass takes /Encrypt and /ID from it: the pages decrypt, and a
// save writes them encrypted again, never the encrypted bytes as if plain.
TEST(Document, ACutLinearizedEncryptedFileStaysEncrypted) {
  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  TTemporaryFolder folder("qv-cut-linearized-");
  const std::string content = "BT /F1 24 Tf 20 100 Td (Hello secret) Tj ET";
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
  for (int page : {3, 5})
    builder.AddObject(page,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  builder.AddStream(4, "", content);
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string plain = folder.Path() + "plain.pdf", linearized = folder.Path() + "lin.pdf";
  std::ofstream(plain, std::ios::binary) << builder.Text();
  ASSERT_EQ(TestProcess::Run("qpdf --allow-weak-crypto --linearize --encrypt '' owner 40 -- " +
                             TestProcess::Quote(plain) + " " + TestProcess::Quote(linearized))
                .Status,
            0);
  std::string cut = TestProcess::ReadFile(linearized);
  ASSERT_GT(cut.size(), 14u);
  cut.resize(cut.size() - 14);

  auto pageContent = [](TdxPDFDocument& document, int index) {
    TdxPDFDictionary* page = document.Catalog()->Pages()->GetPage(index)->Dictionary();
    TdxPDFStream* stream = page ? page->GetStream("Contents") : nullptr;
    return stream ? BytesToString(stream->UncompressedData()) : std::string("?");
  };
  auto document = LoadDocument(cut);
  EXPECT_TRUE(document->Repaired());
  EXPECT_TRUE(document->IsEncrypted());
  ASSERT_EQ(document->PageCount(), 2);
  EXPECT_EQ(pageContent(*document, 1), content);

  TMemoryStream saved;
  document->SaveToStream(saved, true);
  const std::string written = BytesToString(saved.Bytes());
  EXPECT_NE(written.find("/Encrypt"), std::string::npos);
  auto reloaded = LoadDocument(written);
  EXPECT_TRUE(reloaded->IsEncrypted());
  EXPECT_FALSE(reloaded->Repaired());
  EXPECT_EQ(pageContent(*reloaded, 0), content);
  const std::string savedPath = folder.Path() + "saved.pdf";
  std::ofstream(savedPath, std::ios::binary) << written;
  EXPECT_EQ(TestProcess::Run("qpdf --check " + TestProcess::Quote(savedPath)).Status, 0);
}

// A trailer whose /Encrypt is no dictionary (an object that is missing): the
// file reads as plain, but its data may be encrypted, so a save is refused.
TEST(Document, AnEncryptionThatCannotBeReadIsNeverSavedAsPlain) {
  auto document = LoadDocument(OnePageFile("", "/Encrypt 9 0 R"));
  ASSERT_EQ(document->PageCount(), 1);
  EXPECT_FALSE(document->IsEncrypted());
  EXPECT_TRUE(document->EncryptionUnreadable());
  TMemoryStream saved;
  EXPECT_THROW(document->SaveToStream(saved, true), EdxPDFEncryptionException);
  EXPECT_FALSE(LoadDocument(OnePageFile())->EncryptionUnreadable());
}

// Kids whose objects the table lost (their rows made free) while the table
// still reads: the recovery pass finds the pages the scan sees, as qpdf does.
TEST(Document, PagesTheTablesLostAreFoundByTheRecoveryPass) {
  std::string text = PagesFile(3);
  for (int number : {11, 12}) {
    const size_t at = text.find("\n" + std::to_string(number) + " 0 obj") + 1;
    char row[32];
    std::snprintf(row, sizeof row, "%010zu 00000 n", at);
    const size_t where = text.find(row);
    ASSERT_NE(where, std::string::npos) << number;
    text.replace(where, 18, "0000000000 65535 f");
  }
  auto document = LoadDocument(text);
  EXPECT_TRUE(document->Repaired());
  EXPECT_EQ(PageNames(*document), (std::vector<std::string>{"P0", "P1", "P2"}));
  // A sound file is read without the recovery pass.
  EXPECT_FALSE(LoadDocument(PagesFile(3))->Repaired());
}

// A hybrid file of 30 pages kept in one object stream, 50 bytes cut. From the
// stream's compressed data: no page dictionary reads any more, and each kid
// keeps its place as a blank page, as qpdf and MuPDF keep it. From the root's
// /Kids, whose array no longer parses: the pages the recovery pass's scan
// finds naming the root as their parent (qpdf lists 30 too). Saves write them all.
TEST(Document, PagesOfACutHybridFileAreKept) {
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::vector<std::pair<int, std::string>> pages;
  std::string kids;
  for (int i = 0; i < 30; ++i) {
    pages.emplace_back(10 + i, "<< /Type /Page /Parent 2 0 R /Name /P" + std::to_string(i) + " >>");
    kids += std::to_string(10 + i) + " 0 R ";
  }
  builder.AddObject(2, "<< /Type /Pages /MediaBox [0 0 300 400] /Kids [" + kids + "] /Count 30 >>");
  builder.AddObjectStream(5, pages);
  builder.EndSection({.Kind = TPdfFileBuilder::skHybrid, .TrailerEntries = "/Root 1 0 R"});
  const std::string whole = builder.Text();
  ASSERT_EQ(PageNames(*LoadDocument(whole)).size(), 30u);
  std::vector<std::string> named;
  for (int i = 0; i < 30; ++i) named.push_back("P" + std::to_string(i));
  struct TCase {
    const char* Name;
    size_t Cut;
    std::vector<std::string> Pages;
  };
  const TCase cases[] = {
      {"in the object stream's data", whole.find("stream\n", whole.find("/ObjStm")) + 27,
       std::vector<std::string>(30, "")},
      // "... 12 0 R 13" and "0 R 21 0 R ...": "130 R" does not parse.
      {"inside /Kids", whole.find("/Kids [") + 7 + 23, named},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_LT(c.Cut + 100, whole.size());
    auto document = LoadDocument(whole.substr(0, c.Cut) + whole.substr(c.Cut + 50));
    EXPECT_TRUE(document->Repaired());
    EXPECT_EQ(PageNames(*document), c.Pages);
    ASSERT_EQ(document->PageCount(), 30);
    TdxPDFPage* last = document->Catalog()->Pages()->GetPage(29);
    EXPECT_EQ(last->Size().X, 300);
    EXPECT_EQ(last->Size().Y, 400);
    TMemoryStream saved;
    document->SaveToStream(saved, true);
    TdxPDFDocument reloaded;
    reloaded.LoadFromBytes(saved.Bytes());
    EXPECT_FALSE(reloaded.Repaired());
    EXPECT_EQ(PageNames(reloaded), c.Pages);
  }
}

// Pages numbered far past the others and past /Size, an update that frees an
// object and moves a page into an object stream: the save writes what the
// newest revision says, and the reloaded file agrees.
TEST(Document, FarNumbersAndUpdatesSurviveASave) {
  constexpr int kFar = 2147483000;
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2,
                    "<< /Type /Pages /Kids [" + std::to_string(kFar) + " 0 R 3 0 R] /Count 2 >>");
  builder.AddObject(kFar, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Name /Far >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 20] /Name /Old >>");
  builder.AddObject(4, "<< /Title (Gone) >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R /Info 4 0 R"});
  builder.AddFree(4);
  builder.AddObjectStream(
      5, {{3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 30 40] /Name /New >>"},
          {1000000, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 60] /Name /Million >>"}});
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + std::to_string(kFar) + " 0 R 3 0 R 1000000 0 R] /Count 3 >>");
  builder.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});
  std::string text = builder.Text();
  // The newest /Size claims fewer objects than the file numbers.
  const size_t size = text.rfind("/Size ");
  text.replace(size, text.find(' ', size + 6) - size, "/Size 6");

  const std::vector<std::string> names = {"Far", "New", "Million"};
  auto document = LoadDocument(text);
  EXPECT_FALSE(document->Repaired());
  EXPECT_EQ(PageNames(*document), names);
  EXPECT_EQ(document->Catalog()->Pages()->GetPage(2)->Size().X, 50);
  EXPECT_EQ(document->Repository()->GetObject(4), nullptr);
  TMemoryStream saved;
  document->SaveToStream(saved, true);
  TdxPDFDocument reloaded;
  reloaded.LoadFromBytes(saved.Bytes());
  EXPECT_FALSE(reloaded.Repaired());
  EXPECT_EQ(PageNames(reloaded), names);
  EXPECT_EQ(reloaded.Catalog()->Pages()->GetPage(0)->Size().Y, 300);
  EXPECT_EQ(reloaded.Information()->Title(), "");
}

// A file may number an object 2^31 - 1; a new object (an edit's appearance,
// a copied page) then has no number left. It is refused with a clear error
// instead of wrapping round onto the numbers the file holds.
TEST(Document, NoNumberPastTheLastIsANewObjectRefused) {
  constexpr int kLast = 2147483647;
  // Written here: the file builder itself counts past the last number.
  std::string text = "%PDF-1.5\n";
  std::vector<int64_t> offsets;
  const std::vector<std::string> objects = {
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n",
      "2 0 obj << /Type /Pages /Kids [" + std::to_string(kLast) + " 0 R] /Count 1 >> endobj\n",
      std::to_string(kLast) +
          " 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >> endobj\n"};
  for (const std::string& object : objects) {
    offsets.push_back(static_cast<int64_t>(text.size()));
    text += object;
  }
  const int64_t table = static_cast<int64_t>(text.size());
  auto row = [](int64_t offset) {
    char line[32];
    std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offset));
    return std::string(line);
  };
  text += "xref\n0 3\n0000000000 65535 f \n" + row(offsets[0]) + row(offsets[1]) +
          std::to_string(kLast) + " 1\n" + row(offsets[2]) +
          "trailer << /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  auto document = LoadDocument(text);
  ASSERT_EQ(document->PageCount(), 1);
  RefPtr<TdxPDFDictionary> added = MakeRef<TdxPDFDictionary>();
  EXPECT_THROW(document->Repository()->AddSlot(added.get()), EdxPDFException);
  EXPECT_EQ(TdxPDFDocumentRepository::NumberAfter(kLast - 1), kLast);
  EXPECT_THROW(TdxPDFDocumentRepository::NumberAfter(kLast - 2, 3), EdxPDFException);
  auto* catalog = dynamic_cast<TdxPDFDictionary*>(document->Repository()->GetObject(1));
  ASSERT_NE(catalog, nullptr);
  EXPECT_TRUE(catalog->Contains("Pages"));
}

TEST(Document, BadOptionalMembersAreLeftOut) {
  struct TCase {
    const char* Name;
    std::string Text;
  };
  const std::string pages = "/Pages 2 0 R";
  auto file = [&](const std::string& catalog, const std::map<int, std::string>& more = {},
                  const std::string& trailer = "") {
    std::map<int, std::string> objects = {{1, "<< /Type /Catalog " + catalog + " >>"},
                                          {2, "<< /Type /Pages /Kids [3 0 R] >>"},
                                          {3, "<< /Type /Page /MediaBox [0 0 10 10] >>"}};
    objects.insert(more.begin(), more.end());
    return MakeFile(objects, trailer);
  };
  const TCase cases[] = {
      {"open action that does not parse",
       file(pages + " /OpenAction 5 0 R", {{5, "<< /S /GoTo /D [ >>"}})},
      {"open action of another kind", file(pages + " /OpenAction 42")},
      {"XMP that does not parse",
       file(pages + " /Metadata 5 0 R", {{5, "stream:<x:xmpmeta><unclosed></x:xmpmeta"}})},
      {"metadata that is no stream", file(pages + " /Metadata 5 0 R", {{5, "(text)"}})},
      {"XFA array that is no array", file(pages + " /AcroForm << /Fields [] /XFA 7 >>")},
      {"form that does not parse", file(pages + " /AcroForm 5 0 R", {{5, "<< /Fields [ 1 2 >>"}})},
      {"/ID of one item", file(pages, {}, "/ID [<0102>]")},
      {"/ID that is no array", file(pages, {}, "/ID (one)")},
      {"/Info that does not parse",
       file(pages, {{5, "<< /Title (x) /Author [ >>"}}, "/Info 5 0 R")},
      {"/Info that is no dictionary", file(pages, {{5, "[1 2]"}}, "/Info 5 0 R")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto document = LoadDocument(c.Text);
    EXPECT_EQ(document->PageCount(), 1);
    EXPECT_FALSE(document->Repaired());
    EXPECT_TRUE(document->Catalog()->Metadata()->Data().IsEmpty());
  }
}

TEST(Document, InformationAndFileFacts) {
  TTemporaryFolder folder("qv-document-");
  const std::string path = folder.Path() + "one.pdf";
  const std::string text = OnePageFile();
  std::ofstream(path, std::ios::binary) << text;
  TdxPDFDocument document;
  std::string loadedName;
  document.OnLoaded = [&](TdxPDFDocument*, const TdxPDFDocumentLoadInfo& info) {
    loadedName = info.FileName;
  };
  document.LoadFromFile(path);
  EXPECT_EQ(loadedName, path);
  EXPECT_EQ(document.Information()->FileName(), path);
  EXPECT_EQ(document.Information()->FileSize(), static_cast<int64_t>(text.size()));
  EXPECT_EQ(document.Information()->Version(), v1_4);
  EXPECT_EQ(document.Information()->Title(), "The title");
  EXPECT_EQ(document.Information()->Author(), "Aut");
  EXPECT_FALSE(document.Modified());

  // A stream is read whole, from its first byte, whatever its position.
  TMemoryStream stream(ToBytes(text));
  stream.SetPosition(100);
  document.LoadFromStream(stream);
  EXPECT_EQ(document.PageCount(), 1);
  EXPECT_EQ(document.LoadInfo().FileName, "");
}

TEST(Document, NotificationsAndUpdates) {
  TdxPDFDocument document;
  TDocumentEvents events(document);
  document.LoadFromBytes(ToBytes(PagesFile(3)));
  EXPECT_EQ(events.Log, (std::vector<std::string>{"unloaded", "loaded"}));
  EXPECT_TRUE(events.Changes.empty());

  // Changes inside nested updates are delivered once, when the outermost ends.
  document.BeginUpdate();
  document.BeginUpdate();
  document.Catalog()->Pages()->GetPage(0)->Rotate(90);
  document.Information()->SetTitle("New");
  document.EndUpdate();
  EXPECT_TRUE(events.Changes.empty());
  document.EndUpdate();
  ASSERT_EQ(events.Changes.size(), 1u);
  EXPECT_EQ(events.Changes[0], (TdxPDFDocumentChanges{dcModified, dcLayout, dcData}));
  EXPECT_EQ(events.Log.back(), "changed");
  EXPECT_TRUE(document.Modified());
  // The same title again changes nothing.
  document.Information()->SetTitle("New");
  EXPECT_EQ(events.Changes.size(), 1u);

  // A handler of OnLoaded set after a load hears of it at the next change processing.
  TdxPDFDocument late;
  late.LoadFromBytes(ToBytes(PagesFile(1)));
  int loaded = 0;
  late.OnLoaded = [&](TdxPDFDocument*, const TdxPDFDocumentLoadInfo&) { ++loaded; };
  late.BeginUpdate();
  late.EndUpdate();
  EXPECT_EQ(loaded, 1);
  late.BeginUpdate();
  late.EndUpdate();
  EXPECT_EQ(loaded, 1);

  // Clearing unloads; the modified flag goes with the document.
  events.Log.clear();
  document.Clear();
  EXPECT_EQ(events.Log, std::vector<std::string>{"unloaded"});
  EXPECT_FALSE(document.Modified());
  EXPECT_TRUE(document.IsEmpty());
}

// The application leaves its documents' objects to the process's end at
// exit; the files their Type 1 fonts wrote into the document's temporary
// folder go all the same.
TEST(Document, ADocumentLeftToTheProcessEndRemovesItsTemporaryFolder) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler leftOnPurpose;
#endif
  std::string folder;
  {
    std::unique_ptr<TdxPDFDocument> document = LoadDocument(PagesFile(2));
    folder = document->Repository()->FolderName();
    std::ofstream(folder + "font.pfb") << "program";
    document->LeaveObjectsToProcessEnd();
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
