/*
 * Loads PFX files through TdxX509Certificate and compares what it reports with a table of expected
 * texts and with openssl's own fingerprint of the matching PEM file. Tests that need the files run
 * on a fixture that skips them when the folder is unavailable, while the text helpers are tested
 * without files. Beyond plain properties, the tests pin that a copy outlives its original, that
 * wrong passwords, missing files and damaged bytes raise EdxX509Exception, and that an empty
 * certificate gives neutral values.
 */
#include "pdf/interactive/x509_certificate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "pdf/interactive/x509_exception.h"
#include "pdf/interactive/x509_utils.h"
#include "tests/support/process.h"
#include "tests/support/x509_test_files.h"

namespace {

using X509TestFiles::Path;
using enum TdxX509CertificateKeyUsageFlag;

// A skip in SetUp keeps the test body from running, so a TEST_F here may call Path without
// checking the folder itself. A plain TEST has no such guard.
class X509CertificateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  }
};

// openssl's own SHA-1 fingerprint of a certificate file, colons dropped.
std::string OpensslThumbprint(const std::string& pem) {
  std::string out =
      TestProcess::Run("openssl x509 -noout -fingerprint -sha1 -in " + TestProcess::Quote(pem)).Out;
  // The digest follows the first '='. Without one, find gives npos, npos + 1 wraps to 0 and the
  // whole output is kept, so a failed openssl run shows up as a mismatch in the caller and not as
  // an exception here.
  out = out.substr(out.find('=') + 1);
  // Letter case stays as openssl prints it, so Thumbprint has to give upper-case digits: AB:CD and
  // a newline become ABCD.
  std::erase_if(out, [](char c) { return c == ':' || c == '\n'; });
  return out;
}

TEST_F(X509CertificateTest, DescribesCertificatesFromPfxFiles) {
  struct TCase {
    const char* Pfx;
    const char* Pem;  // the certificate the PFX must give
    const char* Subject;
    const char* Issuer;
    const char* IssuedTo;
    const char* IssuedBy;
    // Hexadecimal with two digits for each encoded byte, so a serial of 5 reads 05.
    const char* Serial;
    const char* Version;
    const char* KeyUsage;
    const char* KeyAlgorithm;
    // What the issuer signed with, so it need not match KeyAlgorithm: the ECC certificates here
    // read sha256RSA.
    const char* SignatureAlgorithm;
    // In bits.
    int KeyLength;
    bool HasKey;
    // Needs both the private key and a digital signature usage. encipher.pfx has a key but the
    // wrong usage, nokey.pfx the usage but no key, and a certificate without the extension counts
    // as not usable.
    bool Usable;
  };
  const TCase cases[] = {
      // A chain of three: the certificate matching the key, not the root listed last.
      {"signer.pfx", "signer.pem", "C=RS, S=Beograd, O=\"QV Test, d.o.o.\", CN=Pera Signer",
       "C=RS, O=QV Test, OU=Signing, CN=QV Test Intermediate", "Pera Signer",
       "QV Test Intermediate", "0A0201", "V3", "Digital Signature, Non-Repudiation", "RSA",
       "sha256RSA", 2048, true, true},
      // The serial's leading zero byte stays, as encoded.
      {"ecsigner.pfx", "ecsigner.pem", "C=RS, O=QV Test, CN=Elliptic Signer",
       "C=RS, O=QV Test, CN=QV Test Root", "Elliptic Signer", "QV Test Root", "008A01", "V3",
       "Digital Signature", "ECC", "sha256RSA", 256, true, true},
      // RC2-encrypted certificates, as older tools write them.
      {"legacy.pfx", "ecsigner.pem", "C=RS, O=QV Test, CN=Elliptic Signer",
       "C=RS, O=QV Test, CN=QV Test Root", "Elliptic Signer", "QV Test Root", "008A01", "V3",
       "Digital Signature", "ECC", "sha256RSA", 256, true, true},
      {"encipher.pfx", "encipher.pem", "O=QV Test, OU=Mail", "C=RS, O=QV Test, CN=QV Test Root",
       "Mail", "QV Test Root", "05", "V3", "Key Encipherment, Data Encipherment", "RSA",
       "sha256RSA", 2048, true, false},
      // A key but no key-usage extension.
      {"nousage.pfx", "nousage.pem", "CN=No Usage", "C=RS, O=QV Test, CN=QV Test Root", "No Usage",
       "QV Test Root", "06", "V3", "", "ECC", "sha256RSA", 256, true, false},
      {"v1.pfx", "v1.pem", "CN=Version One", "C=RS, O=QV Test, CN=QV Test Root", "Version One",
       "QV Test Root", "07", "V1", "", "ECC", "sha256RSA", 256, true, false},
      // Digital signature usage but no private key.
      {"nokey.pfx", "signer.pem", "C=RS, S=Beograd, O=\"QV Test, d.o.o.\", CN=Pera Signer",
       "C=RS, O=QV Test, OU=Signing, CN=QV Test Intermediate", "Pera Signer",
       "QV Test Intermediate", "0A0201", "V3", "Digital Signature, Non-Repudiation", "RSA",
       "sha256RSA", 2048, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pfx);
    TdxX509Certificate certificate(Path(c.Pfx), X509TestFiles::kPassword);
    ASSERT_FALSE(certificate.IsEmpty());
    EXPECT_EQ(certificate.FileName(), Path(c.Pfx));
    EXPECT_EQ(certificate.Subject(), c.Subject);
    EXPECT_EQ(certificate.Issuer(), c.Issuer);
    EXPECT_EQ(certificate.IssuedTo(), c.IssuedTo);
    EXPECT_EQ(certificate.IssuedBy(), c.IssuedBy);
    EXPECT_EQ(certificate.SerialNumber(), c.Serial);
    EXPECT_EQ(TdxX509Utils::CertificateVersionToStr(certificate.Version()), c.Version);
    EXPECT_EQ(TdxX509Utils::CertificateKeyUsageFlagsToStr(certificate.KeyUsage()), c.KeyUsage);
    EXPECT_EQ(certificate.PublicKeyAlgorithmName(), c.KeyAlgorithm);
    EXPECT_EQ(certificate.SignatureAlgorithmName(), c.SignatureAlgorithm);
    EXPECT_EQ(certificate.PublicKeyLength(), c.KeyLength);
    EXPECT_EQ(certificate.HasPrivateKey(), c.HasKey);
    EXPECT_EQ(IsCertificateUsableForSigning(&certificate), c.Usable);
    // The names alone could match another certificate; the digest ties the result to the exact one
    // in the PEM file.
    EXPECT_EQ(certificate.Thumbprint(), OpensslThumbprint(Path(c.Pem)));
    // Made with a 30-day validity a moment ago.
    EXPECT_EQ(certificate.ValidTo().UnixTime() - certificate.ValidFrom().UnixTime(), 30 * 86400);
    // An hour of slack covers the time since the files were made, yet a UTC time misread as local
    // in a zone many hours away would still fail.
    EXPECT_LT(std::abs(certificate.ValidFrom().UnixTime() - TdxPDFDateTime::Now().UnixTime()),
              3600);
  }
}

TEST_F(X509CertificateTest, KeepsTheFriendlyNameAndSharesTheKeyWithCopies) {
  // Held by pointer so that the original can be destroyed before the copy is used.
  auto original =
      std::make_unique<TdxX509Certificate>(Path("ecsigner.pfx"), X509TestFiles::kPassword);
  EXPECT_EQ(original->FriendlyName(), "QV ecsigner");
  TdxX509Certificate copy(*original);
  original.reset();  // the copy keeps the certificate and key alive
  EXPECT_EQ(copy.IssuedTo(), "Elliptic Signer");
  EXPECT_TRUE(IsCertificateUsableForSigning(&copy));
  // Assigning an empty certificate replaces all the copy held. The signing check answers false for
  // it and for a null pointer alike, so callers need no null check first.
  copy = TdxX509Certificate();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_FALSE(IsCertificateUsableForSigning(&copy));
  EXPECT_FALSE(IsCertificateUsableForSigning(nullptr));
}

TEST_F(X509CertificateTest, RefusesWrongPasswordsAndDamagedData) {
  EXPECT_THROW(TdxX509Certificate(Path("signer.pfx"), "wrong"), EdxX509Exception);
  EXPECT_THROW(TdxX509Certificate(Path("signer.pfx"), ""), EdxX509Exception);
  EXPECT_THROW(TdxX509Certificate(Path("missing.pfx"), "x"), EdxX509Exception);
  // A PEM certificate is readable but is no PKCS#12 container, so this constructor has to refuse
  // it even with the right password.
  EXPECT_THROW(TdxX509Certificate(Path("signer.pem"), X509TestFiles::kPassword), EdxX509Exception);
  TBytes pfx = ToBytes(TestProcess::ReadFile(Path("signer.pfx")));
  // The steps below index the middle byte and cut the data, which needs a file that was really
  // read.
  ASSERT_GT(pfx.size(), 100u);
  // Flips four bits of one byte. Length and password stay right, so only the container's structure
  // or integrity check can notice.
  pfx[pfx.size() / 2] ^= 0x55;
  EXPECT_THROW(TdxX509Certificate(pfx, X509TestFiles::kPassword), EdxX509Exception);
  // Keeps the first third, which no longer holds the changed byte, so this case tests truncation
  // alone: 3000 bytes would be changed at 1500 and cut to 1000.
  pfx.resize(pfx.size() / 3);
  EXPECT_THROW(TdxX509Certificate(pfx, X509TestFiles::kPassword), EdxX509Exception);
}

TEST(X509UtilsTest, DescriptionTexts) {
  using TdxX509Utils::CertificateKeyUsageFlagsToStr;
  EXPECT_EQ(CertificateKeyUsageFlagsToStr({}), "");
  // The flags are passed in the reverse of the expected order, so the text cannot simply follow
  // the caller's order.
  EXPECT_EQ(CertificateKeyUsageFlagsToStr({kufNonRepudiation, kufDigitalSignature}),
            "Digital Signature, Non-Repudiation");
  EXPECT_EQ(CertificateKeyUsageFlagsToStr({kufOfflineCRLSign, kufKeyCertSign, kufKeyAgreement,
                                           kufDataEncipherment, kufKeyEncipherment}),
            "Key Encipherment, Data Encipherment, Key Agreement, Certificate Signing, "
            "Off-line CRL Signing");
  // The number counts from zero, as a certificate encodes it, so 2 means version 3.
  EXPECT_EQ(TdxX509Utils::CertificateVersionToStr(0), "V1");
  EXPECT_EQ(TdxX509Utils::CertificateVersionToStr(2), "V3");
  TdxX509Certificate none;
  EXPECT_EQ(none.Subject(), "");
  EXPECT_EQ(none.SerialNumber(), "");
  EXPECT_EQ(none.PublicKeyLength(), 0);
  EXPECT_TRUE(none.ValidFrom().IsNull());
}

}  // namespace
