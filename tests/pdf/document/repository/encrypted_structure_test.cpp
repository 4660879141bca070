// Encrypted files written by qpdf (an independent writer) read through the
// repository: strings and streams decrypted for their own objects, while the
// object streams' contents, the cross-reference stream, the /Encrypt
// dictionary and clear-text metadata are read as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/parser/document_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "platform/temporary_folder.h"
#include "tests/pdf/document/repository/structure_test_support.h"
#include "tests/support/process.h"

namespace {

// The source stores this text Flate-compressed, so getting it back equal takes both decryption and
// decompression.
const char* const kContent = "BT /F1 12 Tf 72 720 Td (Hello) Tj ET";
// The packet id in the first part doubles as a marker: the test looks for it in the raw bytes of
// the encrypted file to tell that clear-text metadata was left readable.
const char* const kMetadata =
    "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta><?xpacket end=\"w\"?>";

// Gives the plain file that qpdf then encrypts. It holds one of each thing a reader has to
// decrypt: a literal string, a hexadecimal string, a compressed stream and an unfiltered one.
std::string SourceFile() {
  TPdfFileBuilder builder("1.7");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                    "/Resources << >> /Annots [7 0 R] >>");
  builder.AddFlateStream(4, "", kContent);
  builder.AddObject(5, "<< /Title (Secret Title) /Producer (qv test) >>");
  builder.AddStream(6, "/Type /Metadata /Subtype /XML", kMetadata);
  // /NM is written in hexadecimal: 4E 6F 74 65 are the characters of "Note", which the test
  // expects after decryption.
  builder.AddObject(7,
                    "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Contents (A note) "
                    "/NM <4E6F7465> >>");
  // The 40-bit and 128-bit security handlers hash the first /ID string into the file key, so the
  // source carries an /ID.
  builder.EndSection({.TrailerEntries = "/Root 1 0 R /Info 5 0 R /ID [<0011> <0011>]"});
  return builder.Text();
}

TEST(EncryptedStructure, QpdfFilesOpenWithTheirPasswords) {
  // The encrypted input is made at run time, so without qpdf there is nothing to read. The macro
  // also returns from the test.
  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  TTemporaryFolder folder("qv-encrypted-");
  const std::string source = folder.Path() + "source.pdf";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before qpdf opens it.
  std::ofstream(source, std::ios::binary) << SourceFile();
  // A null Password means that the file is loaded without giving a password at all, which is how
  // the case with the empty user password has to open.
  struct {
    const char* Name;
    const char* Options;
    const char* Password;
    bool ClearMetadata;
  } cases[] = {
      {"AES-256 with object streams and clear-text metadata",
       "--object-streams=generate --encrypt user owner 256 --cleartext-metadata --", "user", true},
      {"AES-256, owner password", "--object-streams=generate --encrypt user owner 256 --", "owner",
       false},
      {"RC4 128 with a table", "--allow-weak-crypto --encrypt user owner 128 --use-aes=n --",
       "user", false},
      {"AES-128 with an empty user password",
       "--object-streams=generate --encrypt '' owner 128 --use-aes=y --cleartext-metadata --",
       nullptr, true},
      {"RC4 40", "--allow-weak-crypto --encrypt user owner 40 --", "user", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string target = folder.Path() + "encrypted.pdf";
    // The command goes through a shell: the quotes protect the paths, and the '' inside one of the
    // option strings reaches qpdf as an empty argument.
    std::string command = "qpdf '" + source + "' " + c.Options + " '" + target + "' 2>/dev/null";
    // An assertion that fails here ends the whole test, not just this case, so the later cases are
    // not run.
    ASSERT_EQ(TestProcess::Run(command).Status, 0) << command;
    const std::string text = TestProcess::ReadFile(target);
    const std::string password = c.Password ? c.Password : "";
    TLoadedFile file(text, c.Password ? &password : nullptr);
    TdxPDFDocumentRepository& repository = *file.Repository;
    EXPECT_TRUE(file.Structure.Encrypted);
    EXPECT_FALSE(file.Structure.Repaired);

    // qpdf renumbers objects when it writes, so the numbers 5 and 1 of the source cannot be used
    // here; they come from the loaded trailer.
    TdxPDFReaderDictionary* info = repository.GetDictionary(file.Structure.InfoObjectNumber);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetString("Title"), "Secret Title");
    TdxPDFReaderDictionary* catalog = repository.GetDictionary(file.Structure.RootObjectNumber);
    ASSERT_NE(catalog, nullptr);
    TdxPDFStream* metadata = catalog->GetStream("Metadata");
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(BytesToString(metadata->UncompressedData()), kMetadata);
    if (c.ClearMetadata) {
      // Checked in one direction only: for the other cases nothing is claimed about the raw bytes,
      // just that the decoded metadata is equal.
      EXPECT_NE(text.find("W5M0MpCehiHzreSzNTczkc9d"), std::string::npos);
    }
    TdxPDFDictionary* pages = catalog->GetDictionary("Pages");
    ASSERT_NE(pages, nullptr);
    // The elements of /Kids are references; Number() gives the object number, which the repository
    // turns into the page.
    TdxPDFDictionary* page =
        repository.GetDictionary(pages->GetArray("Kids")->GetElement(0)->Number());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(BytesToString(page->GetStream("Contents")->UncompressedData()), kContent);
    TdxPDFDictionary* note = PDFCast<TdxPDFDictionary>(
        repository.GetObject(page->GetArray("Annots")->GetElement(0)->Number()));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetString("Contents"), "A note");
    EXPECT_EQ(note->GetString("NM"), "Note");

    // Every object, the cross-reference and object streams among them, decodes.
    TdxPDFObjectSummary summary = ReadEveryObject(repository, 1 << 20);
    EXPECT_EQ(summary.Errors, 0);
    // Data decrypted with a wrong key, or decrypted when it was in the clear, would as a rule no
    // longer inflate, so a stream handled wrongly shows up as a difference between the two counts.
    EXPECT_EQ(summary.DecodedStreams, summary.Streams);

    // The /Encrypt dictionary read again after the handler exists is still in the clear.
    size_t key = text.find("/Encrypt ");
    ASSERT_NE(key, std::string::npos);
    // "/Encrypt " is 9 characters long and stoi stops at the first character that is no digit, so
    // "/Encrypt 12 0 R" gives 12.
    int32_t number = std::stoi(text.substr(key + 9));
    TdxPDFDictionary* encrypt = repository.GetDictionary(number);
    ASSERT_NE(encrypt, nullptr);
    auto* ownerKey = PDFCast<TdxPDFString>(encrypt->GetValue("O"));
    ASSERT_NE(ownerKey, nullptr);
    // Copied before the parsed dictionary is replaced below, because ownerKey points into that
    // dictionary.
    const std::string owner = ownerKey->Value();
    int64_t offset = 0;
    ASSERT_TRUE(repository.Parser()->TryFindObjectOffset(number, 0, offset));
    // Puts an unread reference in place of the parsed dictionary, so that the next GetDictionary
    // parses the object from the file again, this time with decryption set up.
    repository.Add(number, new TdxPDFReference(number, 0, offset, false, true), true);
    TdxPDFDictionary* again = repository.GetDictionary(number);
    ASSERT_NE(again, nullptr);
    // Had the second read decrypted the strings of this dictionary, /O would differ from the first
    // value.
    EXPECT_EQ(PDFCast<TdxPDFString>(again->GetValue("O"))->Value(), owner);
  }
}

TEST(EncryptedStructure, AWrongPasswordIsAnEncryptionError) {
  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  TTemporaryFolder folder("qv-encrypted-");
  const std::string source = folder.Path() + "source.pdf";
  const std::string target = folder.Path() + "encrypted.pdf";
  std::ofstream(source, std::ios::binary) << SourceFile();
  std::string command =
      "qpdf '" + source + "' --encrypt user owner 128 --use-aes=y -- '" + target + "' 2>/dev/null";
  ASSERT_EQ(TestProcess::Run(command).Status, 0);
  const std::string wrong = "not the password";
  EXPECT_THROW(TLoadedFile(TestProcess::ReadFile(target), &wrong), EdxPDFEncryptionException);
  // With no password given the load fails as well, since the user password here is "user" and not
  // empty.
  EXPECT_THROW(TLoadedFile(TestProcess::ReadFile(target)), EdxPDFEncryptionException);
}

}  // namespace
