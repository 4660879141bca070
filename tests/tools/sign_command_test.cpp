/*
 * Signs small documents with the tool's sign command and lets other programs judge the result:
 * openssl verifies the embedded message, qpdf checks the file and pdfsig, if present, the
 * signature. The helpers form a chain: WriteDocument makes the input, SignArguments the command
 * line, ReadSigned finds the signature's place in the output, and OpensslVerify checks the message
 * that MessageOf decodes. Helper files have fixed names in the test's temporary folder, so a
 * result such as content.bin must be read before the next call overwrites it. All tests need the
 * certificate test files and are skipped without them.
 */
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gp_bitmap.h"
#include "platform/temporary_folder.h"
#include "tests/support/process.h"
#include "tests/support/x509_test_files.h"
#include "tests/tools/tool_test_support.h"

namespace {

namespace fs = std::filesystem;
using TestProcess::Quote;
using TestProcess::ReadFile;

void SignCommandWriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A two-page document to sign.
std::string WriteDocument(const std::string& folder) {
  TPdfFileBuilder builder("1.6");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 200] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  // The stream has no filter, so its text stands readable in the file; a later test finds (Signed)
  // there and changes one letter.
  builder.AddStream(4, "", "BT /F1 12 Tf 20 100 Td (Signed) Tj ET");
  builder.AddObject(5, "<< /Type /Page /Parent 2 0 R >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  const std::string path = folder + "in.pdf";
  SignCommandWriteText(path, builder.Text());
  return path;
}

struct TSignedFile {
  std::string Text;
  size_t ContentsStart = 0, ContentsEnd = 0;  // the "<" and one past the ">"
};

// The /Contents run the /ByteRange leaves out.
bool ReadSigned(const std::string& path, TSignedFile& file) {
  file.Text = ReadFile(path);
  size_t at = file.Text.find("/ByteRange [ 0 ");
  if (at == std::string::npos) return false;
  long long c = 0, a = 0, b = 0;
  // The numbers after 0 are the length of the first range, then the start and length of the
  // second. With [ 0 1000 9000 500] the run goes from 1000 up to 9000.
  if (std::sscanf(file.Text.c_str() + at, "/ByteRange [ 0 %lld %lld %lld]", &c, &a, &b) != 3)
    return false;
  file.ContentsStart = static_cast<size_t>(c);
  file.ContentsEnd = static_cast<size_t>(a);
  // The second range must reach the end of the file: in that example 9000 + 500 must equal a size
  // of 9500. Otherwise bytes at the end would stand outside the signature.
  return static_cast<size_t>(a + b) == file.Text.size();
}

// The DER message of the /Contents run: its hexadecimal digits.
std::string MessageOf(const TSignedFile& file) {
  std::string der;
  std::string digits;
  for (size_t i = file.ContentsStart + 1; i + 1 < file.ContentsEnd; ++i)
    if (std::isxdigit(static_cast<unsigned char>(file.Text[i]))) digits += file.Text[i];
  // Two digits make one byte, 3 and 0 giving 0x30; a lone last digit is dropped. Any filler digits
  // after the message are decoded as well; DER states its own length, so a reader can tell where
  // the message ends.
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    der += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return der;
}

// Returns the 20 raw bytes of the digest, not hexadecimal text, so that it can be compared
// directly with what openssl writes.
std::string Sha1(const std::string& data) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// What openssl makes of the message: its status and the content it carries.
TestProcess::TResult OpensslVerify(const std::string& folder, const TSignedFile& file) {
  // Leaves two files in the folder: message.der, the decoded message, and content.bin, the content
  // openssl takes from it. The message carries that content itself, so openssl is not shown the
  // signed PDF, and the callers must compare content.bin with the digest of the ranges themselves.
  SignCommandWriteText(folder + "message.der", MessageOf(file));
  return TestProcess::Run(
      "openssl cms -verify -inform DER -binary -in " + Quote(folder + "message.der") + " -CAfile " +
      Quote(X509TestFiles::Path("chain.pem")) + " -out " + Quote(folder + "content.bin"));
}

// The in, passwordFile and out arguments are used as given, while pfx is a name in the certificate
// test folder. Options can be added after the returned text, as the image test does. A
// passwordFile of - makes the tool read standard input.
std::string SignArguments(const std::string& in, const std::string& pfx,
                          const std::string& passwordFile, const std::string& out) {
  return "sign " + Quote(in) + " --pfx " + Quote(X509TestFiles::Path(pfx)) + " --password-file " +
         Quote(passwordFile) +
         " --reason 'Approved' --location 'Beograd' --contact 'pera@example.org' --out " +
         Quote(out);
}

// A signed file passes qpdf's check, openssl verifies its PKCS#7 message over
// the SHA-1 digest of the byte ranges, pdfsig lists it with its signer, and a
// byte changed inside a signed range breaks it for both.
TEST(QvpdfTool, SignedFilesVerifyWithTheOracles) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TTemporaryFolder folder("qv-sign-");
  const std::string in = WriteDocument(folder.Path());
  const std::string passwordFile = folder.Path() + "password.txt";
  SignCommandWriteText(passwordFile, std::string(X509TestFiles::kPassword) + "\n");
  const bool pdfsig = TestProcess::Run("pdfsig -v").Status == 0;
  struct TCase {
    const char* Pfx;
    const char* Signer;
  } cases[] = {{"signer.pfx", "Pera Signer"},
               {"ecsigner.pfx", "Elliptic Signer"},
               {"legacy.pfx", "Elliptic Signer"}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Pfx);
    const std::string out = folder.Path() + "signed.pdf";
    TestProcess::TResult run = RunTool(SignArguments(in, test.Pfx, passwordFile, out));
    ASSERT_EQ(run.Status, 0) << run.Err;
    TSignedFile file;
    ASSERT_TRUE(ReadSigned(out, file));
    if (TestProcess::QpdfAvailable()) {
      TestProcess::TResult check = TestProcess::Run("qpdf --check " + Quote(out));
      EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    }
    TestProcess::TResult verify = OpensslVerify(folder.Path(), file);
    EXPECT_EQ(verify.Status, 0) << verify.Err;
    const std::string ranges =
        file.Text.substr(0, file.ContentsStart) + file.Text.substr(file.ContentsEnd);
    // For this signature type the message's content is the SHA-1 digest of the signed bytes. A
    // match ties the message openssl verified to this very file.
    EXPECT_EQ(ReadFile(folder.Path() + "content.bin"), Sha1(ranges));
    // Our own listing.
    TestProcess::TResult listed = RunTool("signatures " + Quote(out));
    EXPECT_NE(listed.Out.find(std::string("  Signer: ") + test.Signer + "\n"), std::string::npos)
        << listed.Out;
    EXPECT_NE(listed.Out.find("  Sub-filter: adbe.pkcs7.sha1\n"), std::string::npos);
    EXPECT_NE(listed.Out.find("  Covers the whole file but the contents: yes\n"),
              std::string::npos);
    if (pdfsig) {
      TestProcess::TResult oracle = TestProcess::Run("pdfsig " + Quote(out));
      EXPECT_NE(oracle.Out.find(std::string("Signer Certificate Common Name: ") + test.Signer),
                std::string::npos)
          << oracle.Out;
      EXPECT_NE(oracle.Out.find("Signature Validation: Signature is Valid."), std::string::npos)
          << oracle.Out;
      // The reserved run is all of the gap the ranges leave, whatever the message's length.
      EXPECT_NE(oracle.Out.find("- Total document signed"), std::string::npos) << oracle.Out;
    }

    // A byte changed inside the first range (in the page content).
    std::string flipped = file.Text;
    size_t at = flipped.find("(Signed)");
    // This also catches a missing text, as find then returns npos, the largest value, which is
    // never below the start.
    ASSERT_LT(at, file.ContentsStart);
    // Turns Signed into Zigned. The length stays the same, so the byte range still fits and
    // ReadSigned still accepts the file; only the digest changes.
    flipped[at + 1] = 'Z';
    const std::string broken = folder.Path() + "broken.pdf";
    SignCommandWriteText(broken, flipped);
    TSignedFile brokenFile;
    ASSERT_TRUE(ReadSigned(broken, brokenFile));
    verify = OpensslVerify(folder.Path(), brokenFile);
    const std::string brokenRanges =
        flipped.substr(0, brokenFile.ContentsStart) + flipped.substr(brokenFile.ContentsEnd);
    // The message is untouched and still carries the old digest, so the change shows only when it
    // is compared with the digest of the new ranges.
    EXPECT_NE(ReadFile(folder.Path() + "content.bin"), Sha1(brokenRanges));
    if (pdfsig) {
      TestProcess::TResult oracle = TestProcess::Run("pdfsig " + Quote(broken));
      EXPECT_EQ(oracle.Out.find("Signature Validation: Signature is Valid."), std::string::npos)
          << oracle.Out;
    }
  }
}

// An RC4-encrypted document signed: the signature dictionary says it is one
// (/Type /Sig), and its /Contents run stays in the clear, so that readers
// that decrypt every other string (qpdf, pdfsig) read the message as written.
TEST(QvpdfTool, SignedRc4DocumentKeepsTheMessageInTheClear) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf missing";
  TTemporaryFolder folder("qv-sign-");
  const std::string plain = WriteDocument(folder.Path());
  const std::string in = folder.Path() + "rc4.pdf";
  // The user password is empty, so the tool and the checkers open the file without being given
  // one.
  TestProcess::TResult encrypt =
      TestProcess::Run("qpdf --allow-weak-crypto --encrypt '' owner 128 --use-aes=n -- " +
                       Quote(plain) + " " + Quote(in));
  ASSERT_EQ(encrypt.Status, 0) << encrypt.Err;
  const std::string passwordFile = folder.Path() + "password.txt";
  SignCommandWriteText(passwordFile, std::string(X509TestFiles::kPassword) + "\n");
  const std::string out = folder.Path() + "signed.pdf";
  TestProcess::TResult run = RunTool(SignArguments(in, "signer.pfx", passwordFile, out));
  ASSERT_EQ(run.Status, 0) << run.Err;
  TestProcess::TResult check = TestProcess::Run("qpdf --check " + Quote(out));
  EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
  // R = 3 is the revision that 128-bit RC4 encryption uses, so the signed file must still be
  // encrypted and not saved in the clear.
  EXPECT_NE(TestProcess::Run("qpdf --show-encryption " + Quote(out)).Out.find("R = 3"),
            std::string::npos);
  TSignedFile file;
  ASSERT_TRUE(ReadSigned(out, file));
  // The raw run is the message: openssl verifies it over the ranges' digest.
  TestProcess::TResult verify = OpensslVerify(folder.Path(), file);
  EXPECT_EQ(verify.Status, 0) << verify.Err;
  EXPECT_EQ(ReadFile(folder.Path() + "content.bin"),
            Sha1(file.Text.substr(0, file.ContentsStart) + file.Text.substr(file.ContentsEnd)));
  TestProcess::TResult listed = RunTool("signatures " + Quote(out));
  EXPECT_NE(listed.Out.find("  Signer: Pera Signer\n"), std::string::npos) << listed.Out;
  EXPECT_NE(listed.Out.find("  Covers the whole file but the contents: yes\n"), std::string::npos);
  // qpdf, which decrypts the file's strings, shows the run's own digits.
  std::string digits = file.Text.substr(file.ContentsStart + 1, 40);
  // qpdf prints hexadecimal strings in lower case, so the 40 digits taken from the file are
  // brought to the same case. Forty digits are the first 20 bytes, enough to notice if the run had
  // been decrypted.
  std::transform(digits.begin(), digits.end(), digits.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  TestProcess::TResult shown =
      TestProcess::Run("qpdf --qdf --object-streams=disable " + Quote(out) + " -");
  EXPECT_NE(shown.Out.find("/Contents <" + digits), std::string::npos) << digits;
  if (TestProcess::Run("pdfsig -v").Status == 0) {
    TestProcess::TResult oracle = TestProcess::Run("pdfsig " + Quote(out));
    EXPECT_NE(oracle.Out.find("Signer Certificate Common Name: Pera Signer"), std::string::npos)
        << oracle.Out;
    EXPECT_NE(oracle.Out.find("Signature Validation: Signature is Valid."), std::string::npos)
        << oracle.Out;
    EXPECT_NE(oracle.Out.find("- Total document signed"), std::string::npos) << oracle.Out;
  }
}

// Every refusal says why and leaves the target as it was; the password never
// comes from the command line but from a file or standard input.
TEST(QvpdfTool, SignRefusalsLeaveTheTargetUntouched) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TTemporaryFolder folder("qv-sign-");
  const std::string in = WriteDocument(folder.Path());
  const std::string passwordFile = folder.Path() + "password.txt";
  const std::string wrongFile = folder.Path() + "wrong.txt";
  // Written without a line end here but with one in the tests above; the tool must accept both.
  SignCommandWriteText(passwordFile, X509TestFiles::kPassword);
  SignCommandWriteText(wrongFile, "not the password\n");
  const std::string out = folder.Path() + "out.pdf";
  SignCommandWriteText(out, "the old file");
  // An empty Message means that the error text is not compared. Status 1 stands for a signing that
  // fails and 2 for arguments the command does not take, here --password and a rectangle of three
  // numbers. The case with --reason R has no --contact and so is incomplete.
  struct TCase {
    std::string Arguments;
    int Status;
    std::string Message;
  } cases[] = {
      {SignArguments(in, "signer.pfx", wrongFile, out), 1,
       "The certificate cannot be opened: wrong password or damaged data\n"},
      {SignArguments(in, "encipher.pfx", passwordFile, out), 1,
       "The certificate cannot be used for the digital signature\n"},
      {SignArguments(in, "nokey.pfx", passwordFile, out), 1,
       "The certificate cannot be used for the digital signature\n"},
      {SignArguments(in, "edsigner.pfx", passwordFile, out), 1,
       "Cannot sign the document. The certificate's private key produced no signature.\n"},
      {"sign " + Quote(in) + " --pfx " + Quote(X509TestFiles::Path("signer.pfx")) +
           " --password-file " + Quote(passwordFile) + " --reason R --location L --out " +
           Quote(out),
       1, "Cannot sign the document. The signature information is incomplete.\n"},
      {SignArguments(in, "signer.pfx", folder.Path() + "missing.txt", out), 1,
       "The password file \"" + folder.Path() + "missing.txt\" cannot be read.\n"},
      {SignArguments(in, "signer.pfx", passwordFile, out) + " --password x", 2, ""},
      {SignArguments(in, "signer.pfx", passwordFile, out) + " --image " +
           Quote(folder.Path() + "none.png") + " --rect 1,2,3",
       2, ""},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Arguments);
    TestProcess::TResult run = RunTool(test.Arguments);
    EXPECT_EQ(run.Status, test.Status);
    if (!test.Message.empty()) {
      EXPECT_EQ(run.Err, test.Message);
    }
    EXPECT_EQ(ReadFile(out), "the old file");
  }
  // A signed document is not signed again over its signature.
  const std::string signedFile = folder.Path() + "signed.pdf";
  ASSERT_EQ(RunTool(SignArguments(in, "signer.pfx", passwordFile, signedFile)).Status, 0);
  TestProcess::TResult again = RunTool(SignArguments(signedFile, "signer.pfx", passwordFile, out));
  EXPECT_EQ(again.Status, 1);
  EXPECT_NE(again.Err.find("The document has a digital signature and cannot be saved."),
            std::string::npos);
  EXPECT_EQ(ReadFile(out), "the old file");
  // The password from standard input.
  TestProcess::TResult piped =
      TestProcess::Run("printf '%s\\n' " + Quote(X509TestFiles::kPassword) + " | " +
                       std::string(QV_TOOL_PATH) + " " + SignArguments(in, "signer.pfx", "-", out));
  // This comes last because it succeeds and replaces the old text that the checks above compare
  // with.
  EXPECT_EQ(piped.Status, 0) << piped.Err;
  EXPECT_EQ(ReadFile(out).rfind("%PDF-1.6", 0), 0u);
}

// The image shows where it was asked to, as poppler draws the signed page.
TEST(QvpdfTool, SignWithAnImageDrawsItInItsRectangle) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  if (TestProcess::Run("pdftoppm -v").Status != 0) GTEST_SKIP() << "pdftoppm not installed";
  TTemporaryFolder folder("qv-sign-");
  const std::string in = WriteDocument(folder.Path());
  const std::string passwordFile = folder.Path() + "password.txt";
  SignCommandWriteText(passwordFile, X509TestFiles::kPassword);
  const std::string png = folder.Path() + "red.png";
  // Twenty by ten has the same shape as the 100 by 50 rectangle, so the image fills it whether or
  // not its proportions are kept.
  ASSERT_TRUE(TdxGPBitmap(20, 10, 0xFFFF0000).SaveToPNG(png));
  const std::string out = folder.Path() + "signed.pdf";
  TestProcess::TResult run = RunTool(SignArguments(in, "signer.pfx", passwordFile, out) +
                                     " --image " + Quote(png) + " --page 2 --rect 50,50,150,100");
  ASSERT_EQ(run.Status, 0) << run.Err;
  // At 72 dots per inch one point is one pixel, so the 300 by 200 page gives an image of that
  // size, and PDF coordinates can be used after turning y over.
  ASSERT_EQ(TestProcess::Run("pdftoppm -r 72 -f 2 -l 2 " + Quote(out) + " " +
                             Quote(folder.Path() + "page"))
                .Status,
            0);
  std::string ppm;
  // pdftoppm adds the page number to the name, so the file is found by its ending; only one page
  // was drawn.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    if (entry.path().extension() == ".ppm") ppm = ReadFile(entry.path().string());
  ASSERT_EQ(ppm.rfind("P6\n300 200\n255\n", 0), 0u);
  const size_t header = std::string("P6\n300 200\n255\n").size();
  auto pixel = [&](int x, int y) {
    // Three bytes a pixel, rows from the top: for 100, 125 this is 15 + (125 * 300 + 100) * 3 =
    // 112815.
    const size_t at = header + (static_cast<size_t>(y) * 300 + static_cast<size_t>(x)) * 3;
    return std::string(ppm, at, 3);
  };
  // Inside the rectangle (y from the top: 200 - 75), and outside it.
  EXPECT_EQ(pixel(100, 125), std::string("\xFF\x00\x00", 3));
  // Five points inside the lower left corner: 145 from the top is 200 - 55 in PDF terms.
  EXPECT_EQ(pixel(55, 145), std::string("\xFF\x00\x00", 3));
  EXPECT_EQ(pixel(20, 20), std::string("\xFF\xFF\xFF", 3));
  EXPECT_EQ(pixel(160, 125), std::string("\xFF\xFF\xFF", 3));
}

}  // namespace
