// The encrypted files of the corpus's qpdf suite open with their passwords, with the
// owner rights and permissions that qpdf reports for them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/security/pdf_encryption_info.h"
#include "tests/pdf/base/security/mini_pdf.h"
#include "tests/support/corpus.h"

namespace {

using MiniPdf::Quote;

// A file and one password that opens it. A file with two passwords is listed once for each, so
// that user and owner access are both checked.
struct CorpusFile {
  const char* name;
  const char* password;
};

const CorpusFile kFiles[] = {
    {"qpdf__V4-aes-clearmeta.pdf", ""},
    {"qpdf__V4-aes.pdf", ""},
    {"qpdf__enc-R2,V1,U=view,O=view.pdf", "view"},
    {"qpdf__enc-R3,V2,U=view,O=master.pdf", "view"},
    {"qpdf__enc-R3,V2,U=view,O=master.pdf", "master"},
    {"qpdf__enc-R3,V2,U=view,O=view.pdf", "view"},
    {"qpdf__enc-R3,V2.pdf", ""},
    {"qpdf__enc-XI-R6,V5,U=attachment,encrypted-attachments.pdf", "attachment"},
    {"qpdf__enc-XI-R6,V5,U=wwwww,O=wwwww.pdf", "wwwww"},
    {"qpdf__metadata-crypt-filter.pdf", ""},
    {"qpdf__nontrivial-crypt-filter.pdf", "asdfqwer"},
    {"qpdf__pages-copy-encryption.pdf", "user"},
    {"qpdf__pages-copy-encryption.pdf", "owner"},
    {"qpdf__unfilterable-with-crypt.pdf", "attachment"},
    {"qpdf__copied-positive-P.pdf", ""},
    {"qpdf__invalid-id-xref.pdf", ""},
    {"qpdf__leading-junk.pdf", ""},
    {"qpdf__minimal-signed-restricted.pdf", ""},
};

// qpdf's permission lines and the members they stand for.
const std::pair<const char*, TdxPDFDocumentPermission> kPermissionLines[] = {
    {"print low resolution", pdpAllowPrint},
    {"print high resolution", pdpAllowPrintHighResolution},
    {"extract for any purpose", pdpAllowCopyContent},
    {"modify other", pdpAllowEditContent},
    {"modify annotations", pdpAllowAddOrModifyTextAnnotations},
    {"modify forms", pdpAllowFillFields},
    {"modify document assembly", pdpAllowAssembleDocument},
};

// Lets qpdf find and print the object, so corpus files may have a structure that MiniPdf::ReadFile
// cannot read. The exit code is not looked at: without any output ParseObject throws, and output
// that is not a dictionary gives null.
RefPtr<TdxPDFDictionary> ShowObject(const std::string& path, const std::string& password,
                                    const std::string& object) {
  std::string output;
  MiniPdf::Run(
      "qpdf --password=" + Quote(password) + " --show-object=" + object + " " + Quote(path),
      &output);
  auto value = MiniPdf::ParseObject(output);
  return RefPtr<TdxPDFDictionary>(PDFCast<TdxPDFDictionary>(value.get()));
}

TEST(SecurityCorpus, EncryptedFilesOpenWithTheirPasswords) {
  QV_REQUIRE_CORPUS();
  if (!MiniPdf::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  for (const auto& f : kFiles) {
    SCOPED_TRACE(std::string(f.name) + " / " + f.password);
    std::string path = TestCorpus::Root() + "/qpdf/" + f.name;
    auto trailer = ShowObject(path, f.password, "trailer");
    ASSERT_NE(trailer, nullptr);
    // /Encrypt has to be an indirect reference here, since its number is what qpdf is asked for
    // next.
    auto* reference = PDFCast<TdxPDFReference>(trailer->GetObject("Encrypt"));
    ASSERT_NE(reference, nullptr);
    auto encrypt = ShowObject(path, f.password, std::to_string(reference->Number()));
    ASSERT_NE(encrypt, nullptr);
    TdxPDFDocumentID id = MiniPdf::ReadID(trailer.get());

    std::string report;
    MiniPdf::Run("qpdf --password=" + Quote(f.password) + " --show-encryption " + Quote(path),
                 &report);
    // The expected rights come from qpdf and not from the table, which matters where one password
    // serves as both user and owner password.
    bool owner = report.find("Supplied password is owner password") != std::string::npos;

    TdxPDFEncryptionInfo info(id, encrypt.get());
    int calls = 0;
    // Answers once and cancels on a second call, so a refused password fails at once instead of
    // being tried up to the limit of 3.
    ASSERT_TRUE(info.CheckPassword(3, [&](TdxPDFCustomEncryptionAlgorithm*, std::string& password) {
      password = f.password;
      return ++calls == 1;
    }));
    EXPECT_EQ(info.IsOwnerKey(), owner);
    for (const auto& [line, member] : kPermissionLines) {
      // The colon and the word must follow the line's name directly, so a line that reads
      // otherwise, or is missing from the report, counts as not allowed.
      bool allowed = report.find(std::string(line) + ": allowed") != std::string::npos;
      EXPECT_EQ(info.Permissions().Contains(member), allowed) << line;
    }
    // Left out for an empty password: the handler tries that one without asking, so a wrong answer
    // would never be requested.
    if (*f.password) {
      TdxPDFEncryptionInfo wrong(id, encrypt.get());
      EXPECT_FALSE(
          wrong.CheckPassword(1, [](TdxPDFCustomEncryptionAlgorithm*, std::string& password) {
            password = "not the password";
            return true;
          }));
    }
  }
}

}  // namespace
