#include "pdf/interactive/x509_signer.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>

#include <memory>

namespace {

// The digest named by the signer's OID: a signature algorithm's OID names its hash.
const EVP_MD* DigestFor(const std::string& oid) {
  ASN1_OBJECT* object = OBJ_txt2obj(oid.c_str(), 1);
  if (object == nullptr) return nullptr;
  int nid = OBJ_obj2nid(object);
  ASN1_OBJECT_free(object);
  int digestNid = NID_undef;
  if (OBJ_find_sigid_algs(nid, &digestNid, nullptr) != 1) digestNid = nid;
  return EVP_get_digestbynid(digestNid);
}

TBytes SignedData(const EVP_MD* digest, TByteSpan data, const TdxX509Certificate& certificate) {
  TBytes message;
  if (digest == nullptr || data.size() > static_cast<size_t>(INT32_MAX)) return message;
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

TBytes SignWithCertificate(TByteSpan data, const TdxX509Certificate* certificate) {
  return TdxX509SHA1Signer().Sign(data, certificate);
}
