/*
 * Builds and reads PKCS#7 SignedData messages with OpenSSL. Sign turns the signer's OID into a
 * digest, and SignedData assembles the message and encodes it as DER; an empty result is the only
 * sign of failure. MaxMessageLength runs a whole trial Sign and widens its length for signatures
 * that can come out longer. MessageSignerCertificate goes the other way and looks up the first
 * signer's certificate in a finished message.
 */
#include "pdf/interactive/x509_signer.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// The digest named by the signer's OID: a signature algorithm's OID names its hash.
const EVP_MD* DigestFor(const std::string& oid) {
  // The 1 makes OpenSSL accept dotted numbers only, not algorithm names.
  ASN1_OBJECT* object = OBJ_txt2obj(oid.c_str(), 1);
  if (object == nullptr) return nullptr;
  int nid = OBJ_obj2nid(object);
  ASN1_OBJECT_free(object);
  int digestNid = NID_undef;
  // 1.2.840.113549.1.1.5 (SHA-1 with RSA) gives SHA-1 here. An OID that is no signature algorithm
  // is tried as a digest itself, and an unknown one ends as null, which SignedData refuses.
  if (OBJ_find_sigid_algs(nid, &digestNid, nullptr) != 1) digestNid = nid;
  return EVP_get_digestbynid(digestNid);
}

TBytes SignedData(const EVP_MD* digest, TByteSpan data, const TdxX509Certificate& certificate) {
  TBytes message;
  if (digest == nullptr || data.size() > static_cast<size_t>(INT32_MAX)) return message;
  // PKCS7_PARTIAL leaves the message open, so that a signer with a chosen digest can be added
  // before PKCS7_final. PKCS7_BINARY keeps line ends in the data untouched.
  const int flags = PKCS7_BINARY | PKCS7_NOATTR | PKCS7_NOSMIMECAP | PKCS7_PARTIAL;
  std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(
      PKCS7_sign(nullptr, nullptr, nullptr, nullptr, flags), PKCS7_free);
  if (!p7) return message;
  if (PKCS7_sign_add_signer(p7.get(), certificate.Handle(), certificate.PrivateKey(), digest,
                            flags) == nullptr)
    return message;
  std::unique_ptr<BIO, decltype(&BIO_free)> in(
      BIO_new_mem_buf(data.data(), static_cast<int>(data.size())), BIO_free);
  if (!in || PKCS7_final(p7.get(), in.get(), flags) != 1) return message;
  // The first call only measures. The second writes and advances its pointer, hence the separate
  // variable out.
  int length = i2d_PKCS7(p7.get(), nullptr);
  if (length <= 0) return message;
  message.resize(static_cast<size_t>(length));
  unsigned char* out = message.data();
  if (i2d_PKCS7(p7.get(), &out) != length) message.clear();
  return message;
}

}  // namespace

TBytes TdxCustomSigner::Sign(TByteSpan data, const TdxX509Certificate* certificate) const {
  if (certificate == nullptr || certificate->IsEmpty() || !certificate->HasPrivateKey()) return {};
  TBytes message = SignedData(DigestFor(HashAlgorithmOID()), data, *certificate);
  // A refusal leaves nothing behind in the thread's error queue.
  if (message.empty()) ERR_clear_error();
  return message;
}

int64_t TdxCustomSigner::MaxMessageLength(const TdxX509Certificate* certificate) const {
  const TBytes trial = Sign(TBytes(20, 0), certificate);
  if (trial.empty()) return 0;
  int64_t reserve = static_cast<int64_t>(trial.size());
  const unsigned char* p = trial.data();
  std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(
      d2i_PKCS7(nullptr, &p, static_cast<long>(trial.size())), PKCS7_free);
  STACK_OF(PKCS7_SIGNER_INFO)* signers = p7 ? PKCS7_get_signer_info(p7.get()) : nullptr;
  PKCS7_SIGNER_INFO* signer =
      sk_PKCS7_SIGNER_INFO_num(signers) > 0 ? sk_PKCS7_SIGNER_INFO_value(signers, 0) : nullptr;
  // The trial's signature may be shorter than the longest one. With a 256-bit ECDSA key the
  // maximum is 72 bytes, so a trial signature of 70 adds 2 here and 8 more below.
  const int maxSize = EVP_PKEY_get_size(certificate->PrivateKey());
  if (signer != nullptr && signer->enc_digest != nullptr) {
    const int used = ASN1_STRING_length(signer->enc_digest);
    if (maxSize > used) reserve += maxSize - used;
  }
  // A signature of varying length can move the DER lengths around it across
  // a size boundary, which costs a length byte at each of the enclosing levels.
  if (EVP_PKEY_get_base_id(certificate->PrivateKey()) != EVP_PKEY_RSA) reserve += 8;
  return reserve;
}

TdxX509Certificate MessageSignerCertificate(TByteSpan message) {
  if (message.empty() || message.size() > static_cast<size_t>(INT32_MAX))
    return TdxX509Certificate();
  // Read as CMS, which also knows signers named by their subject key identifier.
  const unsigned char* p = message.data();
  std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
      d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(message.size())), CMS_ContentInfo_free);
  TdxX509Certificate result;
  if (cms) {
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
    // This list carries its own references and is freed below, while signers is borrowed from cms
    // and must not be.
    STACK_OF(X509)* certificates = CMS_get1_certs(cms.get());
    if (sk_CMS_SignerInfo_num(signers) > 0) {
      CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, 0);
      // A null list counts as -1 entries, so a message without certificates skips the loop.
      for (int i = 0; i < sk_X509_num(certificates); ++i)
        if (CMS_SignerInfo_cert_cmp(signer, sk_X509_value(certificates, i)) == 0) {
          result = TdxX509Certificate(sk_X509_value(certificates, i));
          break;
        }
    }
    sk_X509_pop_free(certificates, X509_free);
  }
  ERR_clear_error();
  return result;
}

TBytes SignWithCertificate(TByteSpan data, const TdxX509Certificate* certificate) {
  return TdxX509SHA1Signer().Sign(data, certificate);
}
