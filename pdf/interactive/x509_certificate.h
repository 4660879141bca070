#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/utils/pdf_date_time.h"
#include "platform/bytes.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

enum class TdxX509CertificateKeyUsageFlag {
  kufDigitalSignature,
  kufNonRepudiation,
  kufKeyEncipherment,
  kufDataEncipherment,
  kufKeyAgreement,
  kufKeyCertSign,
  kufOfflineCRLSign,
};
using TdxX509CertificateKeyUsage = std::set<TdxX509CertificateKeyUsageFlag>;

// A certificate with, when it came from PKCS#12 data, its private key. The key
// lives only in this object's memory (shared with its copies) and is freed with
// the last of them; it is never written anywhere.
class TdxX509Certificate {
 public:
  // No certificate.
  TdxX509Certificate();
  // The certificate and key of PKCS#12 data opened with the password: the
  // certificate that matches the key, not the last one of a chain. A wrong
  // password or damaged data raises EdxX509Exception.
  TdxX509Certificate(TByteSpan pfx, std::string_view password);
  // The same from a file, whose name is kept.
  TdxX509Certificate(const std::string& fileName, std::string_view password);
  // A certificate without a key, sharing the handle.
  explicit TdxX509Certificate(X509* handle);
  // A copy sharing the certificate and the key.
  TdxX509Certificate(const TdxX509Certificate& other);
  // A copy that names the file it came from.
  TdxX509Certificate(const TdxX509Certificate& other, const std::string& fileName);
  TdxX509Certificate& operator=(const TdxX509Certificate& other);
  ~TdxX509Certificate();

  // Every certificate of PKCS#12 data: the one that matches the key, with the
  // key, first; then the rest of the chain. EdxX509Exception as above.
  static std::vector<TdxX509Certificate> LoadChain(TByteSpan pfx, std::string_view password);

  bool IsEmpty() const { return FCertificate == nullptr; }
  X509* Handle() const { return FCertificate; }
  // Borrowed; null without a private key.
  EVP_PKEY* PrivateKey() const { return FPrivateKey; }
  bool HasPrivateKey() const { return FPrivateKey != nullptr; }

  const std::string& FileName() const { return FFileName; }
  // The friendly name stored with the certificate in the PKCS#12 data.
  std::string FriendlyName() const;
  // Distinguished names as "C=RS, O=Org, CN=Name", in the order they are encoded.
  std::string Subject() const;
  std::string Issuer() const;
  // The simple display names: the common name, else the unit, organisation or e-mail.
  std::string IssuedTo() const;
  std::string IssuedBy() const;
  // Upper-case hexadecimal, most significant byte first.
  std::string SerialNumber() const;
  // The SHA-1 hash of the encoded certificate, upper-case hexadecimal.
  std::string Thumbprint() const;
  // 0 for X.509 version 1, 1 for version 2, 2 for version 3.
  uint32_t Version() const;
  // Local time; the null date without a certificate.
  TdxPDFDateTime ValidFrom() const;
  TdxPDFDateTime ValidTo() const;
  // The key-usage extension's flags; empty without the extension.
  TdxX509CertificateKeyUsage KeyUsage() const;
  std::string PublicKeyAlgorithmName() const;
  std::string SignatureAlgorithmName() const;
  // In bits; 0 without a certificate.
  int32_t PublicKeyLength() const;

 private:
  void Load(TByteSpan pfx, std::string_view password);
  void Clear();

  X509* FCertificate = nullptr;
  EVP_PKEY* FPrivateKey = nullptr;
  std::string FFileName;
};

// True when there is a certificate, its key usage allows digital signatures and
// it has a private key.
bool IsCertificateUsableForSigning(const TdxX509Certificate* certificate);
