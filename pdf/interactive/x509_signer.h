#pragma once

#include <string>

#include "pdf/interactive/x509_certificate.h"
#include "platform/bytes.h"

// Signs data as a PKCS#7 SignedData message that carries the data itself and
// the signer's certificate, without authenticated attributes.
class TdxCustomSigner {
 public:
  virtual ~TdxCustomSigner() = default;
  // The hash algorithm's OID.
  virtual std::string HashAlgorithmOID() const = 0;
  // The DER-encoded message; empty without a certificate or key, or when
  // signing fails (callers check for that; nothing is raised).
  TBytes Sign(TByteSpan data, const TdxX509Certificate* certificate) const;
};

class TdxX509SHA1Signer : public TdxCustomSigner {
 public:
  std::string HashAlgorithmOID() const override { return "1.2.840.113549.1.1.5"; }
};

// Signs with TdxX509SHA1Signer.
TBytes SignWithCertificate(TByteSpan data, const TdxX509Certificate* certificate);
