#pragma once

#include <cstdint>

#include "pdf/base/crypto/crypto_provider.h"
#include "pdf/base/crypto/hash_algorithm.h"

struct evp_md_ctx_st;

// A hash computed by the crypto library, chosen by its algorithm identifier. After the
// digest is taken the hash accepts no more data until Reset; failures raise EdxCryptoError.
class TdxCustomCryptoHashAlgorithm : public TdxHashAlgorithm {
 public:
  ~TdxCustomCryptoHashAlgorithm() override;
  TdxCustomCryptoHashAlgorithm(const TdxCustomCryptoHashAlgorithm&) = delete;
  TdxCustomCryptoHashAlgorithm& operator=(const TdxCustomCryptoHashAlgorithm&) = delete;

  using TdxHashAlgorithm::Add;
  int HashSize() override;
  void Add(const void* data, size_t size) override;
  TBytes GetHash() override;
  void Reset() override;

 protected:
  // No provider: a new one of type PROV_RSA_FULL.
  TdxCustomCryptoHashAlgorithm(uint32_t algorithm, IdxCryptoProviderPtr provider);
  virtual void Initialize(uint32_t algorithm, IdxCryptoProviderPtr provider);

 private:
  void Release();

  evp_md_ctx_st* FHandle = nullptr;
  IdxCryptoProviderPtr FProvider;
  uint32_t FAlgorithm = 0;
  TBytes FDigest;
  bool FFinalized = false;
};

// Any hash of the library by identifier (CALG_MD5, CALG_SHA1, ...).
class TdxCryptoHashAlgorithm : public TdxCustomCryptoHashAlgorithm {
 public:
  TdxCryptoHashAlgorithm(uint32_t algorithm, IdxCryptoProviderPtr provider = nullptr)
      : TdxCustomCryptoHashAlgorithm(algorithm, std::move(provider)) {}
};

class TdxMD5HashAlgorithm : public TdxCustomCryptoHashAlgorithm,
                            public TdxHashCalculator<TdxMD5HashAlgorithm> {
 public:
  explicit TdxMD5HashAlgorithm(IdxCryptoProviderPtr provider = nullptr)
      : TdxCustomCryptoHashAlgorithm(CALG_MD5, std::move(provider)) {}
};

class TdxSHA1HashAlgorithm : public TdxCustomCryptoHashAlgorithm,
                             public TdxHashCalculator<TdxSHA1HashAlgorithm> {
 public:
  explicit TdxSHA1HashAlgorithm(IdxCryptoProviderPtr provider = nullptr)
      : TdxCustomCryptoHashAlgorithm(CALG_SHA1, std::move(provider)) {}
};
