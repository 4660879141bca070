/*
 * Computes digests with OpenSSL's EVP interface. Initialize picks the digest and opens a context,
 * Add feeds it, and GetHash closes it and caches the result. Reset runs Initialize again with the
 * stored algorithm and provider, which is the way back to accepting data.
 */
#include "pdf/base/crypto/crypto_hash.h"

#include <openssl/evp.h>

namespace {

// An identifier outside this list gives null, which Initialize turns into an exception.
const char* DigestName(uint32_t algorithm) {
  switch (algorithm) {
    case CALG_MD2:
      return "MD2";
    case CALG_MD4:
      return "MD4";
    case CALG_MD5:
      return "MD5";
    case CALG_SHA1:
      return "SHA1";
    case CALG_SHA_256:
      return "SHA256";
    case CALG_SHA_384:
      return "SHA384";
    case CALG_SHA_512:
      return "SHA512";
  }
  return nullptr;
}

}  // namespace

TdxCustomCryptoHashAlgorithm::TdxCustomCryptoHashAlgorithm(uint32_t algorithm,
                                                           IdxCryptoProviderPtr provider) {
  // Called here and not by a derived constructor; the virtual call reaches this class.
  TdxCustomCryptoHashAlgorithm::Initialize(algorithm, std::move(provider));
}

TdxCustomCryptoHashAlgorithm::~TdxCustomCryptoHashAlgorithm() {
  Release();
}

void TdxCustomCryptoHashAlgorithm::Release() {
  EVP_MD_CTX_free(FHandle);
  // Cleared so that a later Release or the destructor does not free the same context twice;
  // freeing null does nothing.
  FHandle = nullptr;
}

void TdxCustomCryptoHashAlgorithm::Initialize(uint32_t algorithm, IdxCryptoProviderPtr provider) {
  FProvider = provider ? std::move(provider) : TdxCryptoProvider::Create({}, PROV_RSA_FULL);
  FAlgorithm = algorithm;
  const char* name = DigestName(algorithm);
  if (!name) throw EdxCryptoError("Invalid algorithm specified.");
  EVP_MD* md = EVP_MD_fetch(FProvider->GetHandle(), name, nullptr);
  CheckCryptoAPIResult(md != nullptr);
  // The previous context goes only after the new digest has been fetched. On the first call the
  // handle is still null.
  Release();
  FHandle = EVP_MD_CTX_new();
  bool ok = FHandle != nullptr && EVP_DigestInit_ex2(FHandle, md, nullptr) == 1;
  // Dropped before the result is checked, so a failed initialisation does not leak it; an
  // initialised context keeps its own reference.
  EVP_MD_free(md);
  CheckCryptoAPIResult(ok);
  FDigest.clear();
  FFinalized = false;
}

int TdxCustomCryptoHashAlgorithm::HashSize() {
  int size = EVP_MD_CTX_get_size(FHandle);
  CheckCryptoAPIResult(size > 0);
  return size;
}

void TdxCustomCryptoHashAlgorithm::Add(const void* data, size_t size) {
  if (FFinalized) throw EdxCryptoError("Hash not valid for use in specified state.");
  CheckCryptoAPIResult(EVP_DigestUpdate(FHandle, data, size) == 1);
}

TBytes TdxCustomCryptoHashAlgorithm::GetHash() {
  // A context can be finalised only once, so later calls return the stored digest.
  if (!FFinalized) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    CheckCryptoAPIResult(EVP_DigestFinal_ex(FHandle, digest, &size) == 1);
    FDigest.assign(digest, digest + size);
    FFinalized = true;
  }
  return FDigest;
}

void TdxCustomCryptoHashAlgorithm::Reset() {
  // The provider is passed by value, so Initialize moves from a copy and not from the member it
  // assigns to.
  Initialize(FAlgorithm, FProvider);
}
