/*
 * Signs content with certificates from PFX files and lets the openssl command line judge the
 * message, so an encoding mistake is not confirmed by the code that made it. The first test signs,
 * writes the message to a file, verifies it and then inspects its printed structure. The second
 * pins that signing without a key gives empty bytes.
 */
#include "pdf/interactive/x509_signer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/process.h"
#include "tests/support/x509_test_files.h"

namespace {

using X509TestFiles::Path;

// openssl cms checks the message against the test CAs (the message carries only
// the signer's certificate) and gives back the content it carries.
TEST(X509SignerTest, OpensslVerifiesTheMessageAndItsContent) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  // The space after \x01 ends the escape; a hexadecimal digit there would become part of it.
  const std::string content = "twenty bytes digest\x01 and a little more";
  for (const char* pfx : {"signer.pfx", "ecsigner.pfx"}) {
    SCOPED_TRACE(pfx);
    TdxX509Certificate certificate(Path(pfx), X509TestFiles::kPassword);
    TBytes message = SignWithCertificate(ToBytes(content), &certificate);
    ASSERT_FALSE(message.empty());
    std::string messageFile = Path(std::string(pfx) + ".p7");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before openssl opens it.
    std::ofstream(messageFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(message.data()), std::streamsize(message.size()));
    TestProcess::TResult result =
        TestProcess::Run("openssl cms -verify -inform DER -in " + TestProcess::Quote(messageFile) +
                         " -CAfile " + TestProcess::Quote(Path("chain.pem")));
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, content);
    // SHA-1, no authenticated attributes, the signer's certificate embedded.
    std::string dump = TestProcess::Run("openssl cms -cmsout -print -inform DER -in " +
                                        TestProcess::Quote(messageFile))
                           .Out;
    EXPECT_NE(dump.find("algorithm: sha1"), std::string::npos);
    size_t attributes = dump.find("signedAttrs:");
    ASSERT_NE(attributes, std::string::npos);
    // 12 is the length of "signedAttrs:". The two positions agree when the first text after the
    // label, past spaces and line breaks, is <ABSENT>, and not one from a later field.
    EXPECT_EQ(dump.find_first_not_of(" \n", attributes + 12), dump.find("<ABSENT>", attributes));
    EXPECT_NE(dump.find(certificate.IssuedTo()), std::string::npos);
  }
}

TEST(X509SignerTest, GivesNothingWithoutAKey) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TdxX509Certificate noKey(Path("nokey.pfx"), X509TestFiles::kPassword);
  TdxX509Certificate none;
  EXPECT_TRUE(SignWithCertificate(ToBytes("data"), &noKey).empty());
  EXPECT_TRUE(SignWithCertificate(ToBytes("data"), &none).empty());
  EXPECT_TRUE(SignWithCertificate(ToBytes("data"), nullptr).empty());
}

}  // namespace
