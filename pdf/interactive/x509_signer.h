#pragma once

#include <cstdint>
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
  // The most bytes a message of this signer for a 20-byte digest can take
  // with the certificate's key, from a trial signing: RSA signatures always
  // have the key's size, ECDSA and DSA ones vary up to the key's maximum
  // signature size. 0 when the trial signs nothing.
  int64_t MaxMessageLength(const TdxX509Certificate* certificate) const;
};

class TdxX509SHA1Signer : public TdxCustomSigner {
 public:
  std::string HashAlgorithmOID() const override { return "1.2.840.113549.1.1.5"; }
};

// The certificate of a PKCS#7 SignedData message's first signer (trailing
// bytes after the message are ignored); an empty certificate when the message
// does not read or does not carry it.
TdxX509Certificate MessageSignerCertificate(TByteSpan message);

// Signs with TdxX509SHA1Signer.
TBytes SignWithCertificate(TByteSpan data, const TdxX509Certificate* certificate);
