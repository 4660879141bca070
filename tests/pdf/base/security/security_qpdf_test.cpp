// The security handler against files that qpdf encrypts at test time, and
// files encrypted by our handler checked by qpdf.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/security/pdf_encryption_info.h"
#include "pdf/base/writer/pdf_writer.h"
#include "platform/stream.h"
#include "tests/pdf/base/security/mini_pdf.h"

namespace {

using MiniPdf::Quote;

// Expected rights of fixtures encrypted without restrictions. It is also the full set that an
// owner key must grant.
const TdxPDFDocumentPermissions kAllPermissions = TdxPDFDocumentPermissions::All();

// Pairs the arguments given to qpdf with what our handler must then read back. A change to one
// side needs the matching change to the other.
struct Fixture {
  const char* name;
  std::string arguments;  // key length and restrictions
  // An empty user password means that the file opens without asking, so the tests branch on it.
  std::string user, owner;
  // Expected /V and /R of the encryption dictionary.
  int version, revision;
  // Rights under the user password; the owner password lifts the restrictions.
  TdxPDFDocumentPermissions permissions;
};

// A 152-byte password; conforming writers hash its first 127 bytes.
const std::string kLongPassword = "\xC3\xA9" + std::string(150, 'x');

// The name is the output file name and also a key: two tests look up "aes-128-clear-metadata" and
// "aes-256-long" by it. The rights depend on the revision. At revision 3, "--extract=n" removes
// copying but leaves extraction for accessibility, while at revision 2 one bit governs both, so
// rc4-40-empty loses both.
std::vector<Fixture> Fixtures() {
  return {
      {"rc4-40",
       "40 --print=n --modify=n",
       "user",
       "owner",
       1,
       2,
       {pdpAllowCopyContent, pdpAllowExtractContent, pdpAllowAddOrModifyTextAnnotations,
        pdpAllowFillFields}},
      {"rc4-40-empty",
       "40 --extract=n --annotate=n",
       "",
       "owner",
       1,
       2,
       {pdpAllowPrint, pdpAllowPrintHighResolution, pdpAllowEditContent, pdpAllowAssembleDocument}},
      {"rc4-128",
       "128 --extract=n",
       "user",
       "owner",
       2,
       3,
       {pdpAllowPrint, pdpAllowPrintHighResolution, pdpAllowEditContent, pdpAllowExtractContent,
        pdpAllowAddOrModifyTextAnnotations, pdpAllowFillFields, pdpAllowAssembleDocument}},
      {"rc4-128-empty",
       "128 --print=low --extract=n --accessibility=n",
       "",
       "owner",
       2,
       3,
       {pdpAllowPrint, pdpAllowEditContent, pdpAllowAddOrModifyTextAnnotations, pdpAllowFillFields,
        pdpAllowAssembleDocument}},
      {"rc4-128-v4",
       "128 --force-V4 --assemble=n",
       "user",
       "owner",
       4,
       4,
       {pdpAllowPrint, pdpAllowPrintHighResolution, pdpAllowCopyContent, pdpAllowEditContent,
        pdpAllowExtractContent, pdpAllowAddOrModifyTextAnnotations, pdpAllowFillFields}},
      {"aes-128",
       "128 --use-aes=y --modify=form",
       "user",
       "owner",
       4,
       4,
       {pdpAllowPrint, pdpAllowPrintHighResolution, pdpAllowCopyContent, pdpAllowExtractContent,
        pdpAllowFillFields, pdpAllowAssembleDocument}},
      {"aes-128-empty",
       "128 --use-aes=y --print=none",
       "",
       "owner",
       4,
       4,
       {pdpAllowCopyContent, pdpAllowEditContent, pdpAllowExtractContent,
        pdpAllowAddOrModifyTextAnnotations, pdpAllowFillFields, pdpAllowAssembleDocument}},
      {"aes-128-clear-metadata", "128 --use-aes=y --cleartext-metadata", "user", "owner", 4, 4,
       kAllPermissions},
      {"aes-256-r5", "256 --force-R5", "user", "owner", 5, 5, kAllPermissions},
      {"aes-256",
       "256 --print=low --annotate=n",
       "user",
       "owner",
       5,
       6,
       {pdpAllowPrint, pdpAllowCopyContent, pdpAllowEditContent, pdpAllowExtractContent,
        pdpAllowFillFields, pdpAllowAssembleDocument}},
      {"aes-256-empty",
       "256 --extract=n",
       "",
       "owner",
       5,
       6,
       {pdpAllowPrint, pdpAllowPrintHighResolution, pdpAllowEditContent, pdpAllowExtractContent,
        pdpAllowAddOrModifyTextAnnotations, pdpAllowFillFields, pdpAllowAssembleDocument}},
      {"aes-256-long", "256", kLongPassword.substr(0, 127), "owner", 5, 6, kAllPermissions},
  };
}

// A handler that gives the answers in turn and then cancels.
TdxGetPasswordEvent QpdfAnswers(std::vector<std::string> answers) {
  // The counter sits behind a shared pointer so that copies of the handler go on from the same
  // answer, and so that a lambda without mutable can advance it.
  auto index = std::make_shared<size_t>(0);
  return [answers, index](TdxPDFCustomEncryptionAlgorithm*, std::string& password) {
    if (*index >= answers.size()) return false;
    password = answers[(*index)++];
    return true;
  };
}

// Runs qpdf once for the whole suite and keeps the parsed results in FFiles. The tests share those
// files and must not change them.
class QpdfEncrypted : public ::testing::Test {
 protected:
  struct Made {
    Fixture fixture;
    MiniPdf::TFile file;
  };

  // Without qpdf, FFiles stays null, which SetUp takes as the signal to skip. An empty vector
  // would mean something else: qpdf is there but every command failed.
  static void SetUpTestSuite() {
    if (!MiniPdf::QpdfAvailable()) return;
    FFiles = new std::vector<Made>();
    MiniPdf::TTempDir dir;
    std::string input = dir.Path("plain.pdf");
    // The temporary stream ends with this statement, before qpdf reads the file.
    TFileStream(input, TFileMode::fmCreate).WriteBytes(MiniPdf::PlainDocument());
    for (const auto& fixture : Fixtures()) {
      std::string output = dir.Path(std::string(fixture.name) + ".pdf");
      // Recent qpdf versions refuse to write RC4 without --allow-weak-crypto. Uncompressed streams
      // let the decrypted bytes be compared with the plain content directly, and disabled object
      // streams keep the objects at top level. After --encrypt come the user password, the owner
      // password, the key length and the restrictions, closed by "--".
      std::string command =
          "qpdf --allow-weak-crypto --compress-streams=n --object-streams=disable --encrypt " +
          Quote(fixture.user) + " " + Quote(fixture.owner) + " " + fixture.arguments + " -- " +
          Quote(input) + " " + Quote(output);
      int code = MiniPdf::Run(command);
      // qpdf exits with 3 when it succeeded with warnings. On a real failure the loop goes on with
      // the next fixture, and the size check in the first test reports the gap too.
      if (code != 0 && code != 3) {
        ADD_FAILURE() << "qpdf failed: " << command;
        continue;
      }
      FFiles->push_back({fixture, MiniPdf::ReadFile(ReadFileBytes(output))});
    }
  }

  // delete accepts the null left when qpdf is missing.
  static void TearDownTestSuite() {
    delete FFiles;
    FFiles = nullptr;
  }

  // A skip in SetUp keeps the test body from running, so the bodies can dereference FFiles
  // unchecked.
  void SetUp() override {
    if (!FFiles) GTEST_SKIP() << "qpdf is not installed";
  }

  static const TdxPDFDictionary* Encrypt(const Made& made) {
    return made.file.Dictionary(made.file.Reference("Encrypt"));
  }

  // Makes a fresh handler and offers it one password; null means it was refused. When the file's
  // user password is empty, the handler opens without asking, so a result does not prove that the
  // given password was used. A caller may pass its own dictionary in place of the file's.
  static RefPtr<TdxPDFEncryptionInfo> Open(const Made& made, const std::string& password,
                                           const TdxPDFDictionary* encrypt = nullptr) {
    auto info = MakeRef<TdxPDFEncryptionInfo>(made.file.ID, encrypt ? encrypt : Encrypt(made));
    return info->CheckPassword(1, QpdfAnswers({password})) ? info : nullptr;
  }

  // The raw title string of the information dictionary and its object.
  static TBytes RawTitle(const Made& made, int32_t& number) {
    // The object number goes back to the caller because decrypting the title needs it. The
    // returned bytes are still encrypted.
    number = made.file.Reference("Info");
    auto* title = PDFCast<TdxPDFString>(made.file.Dictionary(number)->GetObject("Title"));
    return title ? ToBytes(title->Value()) : TBytes{};
  }

  static const MiniPdf::TObject* ContentStream(const Made& made, int32_t& number) {
    // Takes the first object that has stream data, which assumes that the content stream comes
    // before any other. When none is found, number keeps the caller's value.
    for (const auto& [n, object] : made.file.Objects) {
      if (object.StreamData.empty()) continue;
      number = n;
      return &object;
    }
    return nullptr;
  }

  // Strings and streams of the file decrypt to what was encrypted.
  static void ExpectDecrypts(const Made& made, TdxPDFEncryptionInfo& info) {
    int32_t titleNumber = 0, contentNumber = 0;
    TBytes title = RawTitle(made, titleNumber);
    // RC4 and 128-bit AES mix the object and generation numbers into the key, so a wrong number
    // would give garbage. 256-bit AES uses the file key as it is.
    EXPECT_EQ(BytesToString(info.DecryptString(title, titleNumber, 0)), MiniPdf::kTitle);
    const MiniPdf::TObject* content = ContentStream(made, contentNumber);
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(BytesToString(info.Decrypt(content->StreamData, contentNumber, content->Generation)),
              MiniPdf::kContent);
  }

  // Owned by SetUpTestSuite and TearDownTestSuite; null while there is nothing to test.
  static std::vector<Made>* FFiles;
};

std::vector<QpdfEncrypted::Made>* QpdfEncrypted::FFiles = nullptr;

TEST_F(QpdfEncrypted, UserAndOwnerPasswordsOpenWithTheirRights) {
  // A failed qpdf command leaves a shorter vector, and the loop alone would pass over the lost
  // fixture in silence.
  ASSERT_EQ(FFiles->size(), Fixtures().size());
  for (const auto& made : *FFiles) {
    const Fixture& f = made.fixture;
    SCOPED_TRACE(f.name);
    const TdxPDFDictionary* encrypt = Encrypt(made);
    ASSERT_NE(encrypt, nullptr);
    EXPECT_EQ(PDFCast<TdxPDFInteger>(encrypt->GetObject("V"))->Value(), f.version);
    EXPECT_EQ(PDFCast<TdxPDFInteger>(encrypt->GetObject("R"))->Value(), f.revision);

    // The empty password opens exactly the files whose user password is empty.
    TdxPDFEncryptionInfo empty(made.file.ID, encrypt);
    EXPECT_EQ(empty.CheckPassword(-1, nullptr), f.user.empty());

    auto user = Open(made, f.user);
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->IsOwnerKey());
    EXPECT_EQ(user->Permissions(), f.permissions);
    EXPECT_EQ(user->AllowPrinting(),
              f.permissions.Contains({pdpAllowPrint, pdpAllowPrintHighResolution}));
    // Copying is tested apart from extraction for accessibility: rc4-128 grants the second but not
    // the first, so false is expected there.
    EXPECT_EQ(user->AllowContentExtraction(), f.permissions.Contains(pdpAllowCopyContent));
    ExpectDecrypts(made, *user);

    // An empty user password opens without asking; the owner password is then tried directly.
    auto owner = MakeRef<TdxPDFEncryptionInfo>(made.file.ID, encrypt);
    ASSERT_TRUE(owner->Algorithm()->TryPassword(f.owner));
    EXPECT_TRUE(owner->IsOwnerKey());
    EXPECT_TRUE(owner->AllowPrinting());
    EXPECT_TRUE(owner->AllowContentExtraction());
    // The owner key overrides the file's restrictions, for example in aes-256, which denies
    // annotations to the user.
    EXPECT_TRUE(owner->Allow(kAllPermissions));
    ExpectDecrypts(made, *owner);

    // These files open before any answer is asked for, so no answer could count as wrong.
    if (f.user.empty()) continue;
    TdxPDFEncryptionInfo wrong(made.file.ID, encrypt);
    try {
      // Near misses: a missing letter, a different case and an extra first byte. For aes-256-long
      // the last one has 128 bytes and is cut to 127, but it still differs because the added byte
      // is at the front.
      wrong.CheckPasswordOrRaise(3, QpdfAnswers({"usr", "Owner", "x" + f.user}));
      ADD_FAILURE() << "opened with a wrong password";
    } catch (const EdxPDFEncryptionException& e) {
      EXPECT_STREQ(e.what(), "The password you supplied is not correct.");
    }
  }
}

TEST_F(QpdfEncrypted, MetadataFlag) {
  for (const auto& made : *FFiles) {
    auto info = Open(made, made.fixture.owner);
    ASSERT_NE(info, nullptr);
    // One fixture was made with --cleartext-metadata; the others must report that metadata is
    // encrypted.
    EXPECT_EQ(info->EncryptMetadata(), std::string(made.fixture.name) != "aes-128-clear-metadata")
        << made.fixture.name;
  }
}

// Revision 6 passwords count with their first 127 bytes of UTF-8.
TEST_F(QpdfEncrypted, LongPasswordsAreCutTo127Bytes) {
  for (const auto& made : *FFiles) {
    if (std::string(made.fixture.name) != "aes-256-long") continue;
    // The file was encrypted with 127 bytes, the two of the accented letter and 125 times x. The
    // 152-byte password opens it if the handler cuts at the same place.
    auto info = Open(made, kLongPassword);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->IsOwnerKey());
    ExpectDecrypts(made, *info);
    // One byte less must fail, which shows that the whole 127 bytes count.
    EXPECT_EQ(Open(made, kLongPassword.substr(0, 126)), nullptr);
    return;
  }
  // Reached when the fixture is missing, so the test cannot pass without having checked anything.
  FAIL() << "no long-password fixture";
}

// Strings follow /StrF and streams /StmF, whatever the other says.
TEST_F(QpdfEncrypted, CryptFiltersApplySeparately) {
  for (const auto& made : *FFiles) {
    // Crypt filters exist from version 4 on; older files have neither entry.
    if (made.fixture.version < 4) continue;
    SCOPED_TRACE(made.fixture.name);
    int32_t titleNumber = 0, contentNumber = 0;
    TBytes title = RawTitle(made, titleNumber);
    const MiniPdf::TObject* content = ContentStream(made, contentNumber);
    ASSERT_NE(content, nullptr);
    for (const char* identity : {"StrF", "StmF"}) {
      auto encrypt = MakeRef<TdxPDFDictionary>();
      // The entries go into a new dictionary because the fixture's own one is shared with other
      // tests.
      for (const auto& [key, value] : Encrypt(made)->Entries()) encrypt->Add(key, value);
      // This must replace the copied entry of the same key. Identity means that the data passes
      // through unchanged.
      encrypt->Add(identity, MakeRef<TdxPDFName>("Identity"));
      auto info = Open(made, made.fixture.owner, encrypt.get());
      ASSERT_NE(info, nullptr);
      // The kind that was not switched to Identity still decrypts. With StmF replaced, the title
      // comes out readable and the stream keeps its encrypted bytes; with StrF replaced it is the
      // reverse.
      bool strings = std::string(identity) == "StmF";
      EXPECT_EQ(info->DecryptString(title, titleNumber, 0),
                strings ? ToBytes(MiniPdf::kTitle) : title);
      EXPECT_EQ(info->Decrypt(content->StreamData, contentNumber, 0),
                strings ? content->StreamData : ToBytes(MiniPdf::kContent));
    }
  }
}

// Files encrypted with our RC4 handler open in qpdf with the same passwords and permissions.
class OurEncryptionInQpdf : public ::testing::TestWithParam<TdxPDFEncryptionAlgorithmType> {
 protected:
  void SetUp() override {
    if (!MiniPdf::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  }

  // The plain document's objects, strings and stream encrypted, with our /Encrypt as object 6.
  static TBytes EncryptedDocument(TdxPDFEncryptionInfo& info, const TdxPDFDocumentID& id) {
    // Hexadecimal form carries any byte without escaping, which encrypted strings and identifiers
    // need. The text is copied out before the writer goes out of scope.
    auto hex = [](const TBytes& bytes) {
      auto* memory = new TdxPDFMemoryStream();
      TdxPDFWriter writer(memory, true);
      writer.WriteHexadecimalString(bytes);
      return BytesToString(memory->Data());
    };
    auto encrypt = MakeRef<TdxPDFDictionary>();
    info.WriteDictionary(encrypt.get());
    auto* memory = new TdxPDFMemoryStream();
    {
      TdxPDFWriter writer(memory, true);
      encrypt->Write(writer);
      // The number 4 must be the object's place in the list below, and 5 that of the title, since
      // both enter the key. /Length then counts the encrypted bytes.
      TBytes content = info.Encrypt(ToBytes(MiniPdf::kContent), 4, 0);
      // Entry i is written as object i + 1. The references inside these texts and in the trailer
      // rely on this order.
      std::vector<std::string> objects = {
          "<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
          "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
              BytesToString(content) + "\nendstream",
          "<< /Title " + hex(info.EncryptString(ToBytes(MiniPdf::kTitle), 5, 0)) + " >>",
          BytesToString(memory->Data()),
      };
      std::string out = "%PDF-1.4\n";
      std::vector<size_t> offsets;
      for (size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at its number. The first
        // one is 9, the length of the header line.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
      }
      size_t xref = out.size();
      // Seven entries: the free entry 0 and the six objects.
      out += "xref\n0 7\n0000000000 65535 f \n";
      for (size_t offset : offsets) {
        char line[32];
        // A cross-reference entry must be exactly 20 bytes, hence the space before the line feed.
        // Offset 9 gives "0000000009 00000 n ".
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
      }
      // The first identifier enters the RC4 file key, so the trailer must carry the same pair that
      // the handler was built with.
      out += "trailer\n<< /Size 7 /Root 1 0 R /Info 5 0 R /Encrypt 6 0 R /ID [" + hex(id.First) +
             " " + hex(id.Second) + "] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
      return ToBytes(out);
    }
  }
};

TEST_P(OurEncryptionInQpdf, OpensWithTheSamePasswordsAndPermissions) {
  TdxPDFDocumentID id = {ToBytes("0123456789abcdef"), ToBytes("fedcba9876543210")};
  TdxPDFDocumentPermissions permissions = {pdpAllowPrint, pdpAllowFillFields};
  // The owner password comes first here, while qpdf's --encrypt takes the user password first.
  TdxPDFEncryptionInfo info(id, permissions, "owner pw", "user pw", GetParam());
  MiniPdf::TTempDir dir;
  std::string path = dir.Path("ours.pdf");
  TFileStream(path, TFileMode::fmCreate).WriteBytes(EncryptedDocument(info, id));

  std::string output;
  // Shows that qpdf can decrypt a string; the next command does the same for the stream.
  EXPECT_EQ(MiniPdf::Run("qpdf --password='user pw' --show-object=5 " + Quote(path), &output), 0);
  EXPECT_NE(output.find("(Secret Title)"), std::string::npos) << output;
  EXPECT_EQ(MiniPdf::Run(
                "qpdf --password='user pw' --show-object=4 --filtered-stream-data " + Quote(path),
                &output),
            0);
  EXPECT_EQ(output, MiniPdf::kContent);
  EXPECT_EQ(MiniPdf::Run("qpdf --password='owner pw' --show-encryption " + Quote(path), &output),
            0);
  EXPECT_NE(output.find("Supplied password is owner password"), std::string::npos) << output;
  EXPECT_EQ(MiniPdf::Run("qpdf --password='user pw' --show-encryption " + Quote(path), &output), 0);
  EXPECT_NE(output.find("Supplied password is user password"), std::string::npos) << output;
  // The user password must not pass as the owner's as well.
  EXPECT_EQ(output.find("Supplied password is owner password"), std::string::npos) << output;
  // 40-bit RC4 writes revision 2, whose coarser permission bits change what qpdf reports.
  bool revision2 = GetParam() == eatRC40Bit;
  // At revision 2 the fill-in bit is the annotation bit.
  for (const char* line :
       {"print low resolution: allowed", "extract for any purpose: not allowed",
        revision2 ? "modify annotations: allowed" : "modify forms: allowed",
        revision2 ? "modify anything: not allowed" : "modify other: not allowed"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  // Revision 2 has no separate bits for high-resolution printing and form filling, so these
  // denials can be tested from revision 3 on.
  if (!revision2) {
    EXPECT_NE(output.find("print high resolution: not allowed"), std::string::npos) << output;
    EXPECT_NE(output.find("modify annotations: not allowed"), std::string::npos) << output;
  }
  // Reads through the whole file. Unlike the setup above, a result of 3 fails here: our file must
  // not even cause warnings.
  int code = MiniPdf::Run("qpdf --password='user pw' --check " + Quote(path), &output);
  EXPECT_TRUE(code == 0) << output;
}

INSTANTIATE_TEST_SUITE_P(RC4, OurEncryptionInQpdf, ::testing::Values(eatRC40Bit, eatRC128Bit));

}  // namespace
