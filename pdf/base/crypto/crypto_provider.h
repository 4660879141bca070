#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/bytes.h"

// A failing call of the crypto library, with the library's own error text.
class EdxCryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises EdxCryptoError with the crypto library's last error when the result is false.
void CheckCryptoAPIResult(bool result);

// Provider types and algorithm identifiers of the crypto layer.
inline constexpr uint32_t PROV_RSA_FULL = 1;
inline constexpr uint32_t PROV_RSA_AES = 24;
inline constexpr uint32_t CALG_MD2 = 0x8001;
inline constexpr uint32_t CALG_MD4 = 0x8002;
inline constexpr uint32_t CALG_MD5 = 0x8003;
inline constexpr uint32_t CALG_SHA1 = 0x8004;
inline constexpr uint32_t CALG_SHA_256 = 0x800C;
inline constexpr uint32_t CALG_SHA_384 = 0x800D;
inline constexpr uint32_t CALG_SHA_512 = 0x800E;
inline constexpr uint32_t CALG_RC4 = 0x6801;
inline constexpr uint32_t CALG_AES_128 = 0x660E;
inline constexpr uint32_t CALG_AES_192 = 0x660F;
inline constexpr uint32_t CALG_AES_256 = 0x6610;
// Chaining modes of block cipher keys.
inline constexpr uint32_t CRYPT_MODE_CBC = 1;
inline constexpr uint32_t CRYPT_MODE_ECB = 2;

struct ossl_lib_ctx_st;

// A crypto provider context; keys and hashes keep theirs alive.
class IdxCryptoProvider {
 public:
  virtual ~IdxCryptoProvider() = default;
  // The library context the provider's algorithms come from (null: the default one).
  virtual ossl_lib_ctx_st* GetHandle() const = 0;
};

using IdxCryptoProviderPtr = std::shared_ptr<IdxCryptoProvider>;

class TdxCryptoProvider : public IdxCryptoProvider {
 public:
  // The name may be empty; a provider type other than PROV_RSA_FULL or PROV_RSA_AES fails.
  TdxCryptoProvider(const std::string& name, uint32_t providerType);
  ossl_lib_ctx_st* GetHandle() const override { return FHandle; }

  static IdxCryptoProviderPtr Create(const std::string& name, uint32_t providerType) {
    return std::make_shared<TdxCryptoProvider>(name, providerType);
  }

 private:
  ossl_lib_ctx_st* FHandle = nullptr;
};

// A symmetric key with its chaining state. Encryption and decryption run block
// by block: the state carries over between calls until a call marked final.
class IdxCryptoKey {
 public:
  virtual ~IdxCryptoKey() = default;
  // Bytes per block; 0 for a stream cipher.
  virtual int GetBlockSize() const = 0;
  virtual uint32_t GetChainingMode() const = 0;
  virtual void SetChainingMode(uint32_t mode) = 0;
  virtual TBytes GetIV() const = 0;
  virtual void SetIV(const TBytes& iv) = 0;
  virtual IdxCryptoProviderPtr GetProvider() const = 0;
  // In place. False when the data cannot be processed (a partial block where whole ones
  // are needed, a bad padding); a final decryption with a bad padding leaves the
  // block decrypted with its padding in.
  virtual bool Encrypt(TBytes& buffer, bool final) = 0;
  virtual bool Decrypt(TBytes& buffer, bool final) = 0;
};

using IdxCryptoKeyPtr = std::shared_ptr<IdxCryptoKey>;

struct evp_cipher_ctx_st;

// An AES key (128, 192 or 256 bits) imported from raw bytes; CBC with a zero IV by default.
class TdxCryptoKey : public IdxCryptoKey {
 public:
  TdxCryptoKey(IdxCryptoProviderPtr provider, const TBytes& key, uint32_t algorithm);
  ~TdxCryptoKey() override;
  TdxCryptoKey(const TdxCryptoKey&) = delete;
  TdxCryptoKey& operator=(const TdxCryptoKey&) = delete;

  static IdxCryptoKeyPtr Create(IdxCryptoProviderPtr provider, const TBytes& key,
                                uint32_t algorithm) {
    return std::make_shared<TdxCryptoKey>(std::move(provider), key, algorithm);
  }

  int GetBlockSize() const override { return kBlockSize; }
  uint32_t GetChainingMode() const override { return FChainingMode; }
  void SetChainingMode(uint32_t mode) override;
  TBytes GetIV() const override { return FIV; }
  void SetIV(const TBytes& iv) override;
  IdxCryptoProviderPtr GetProvider() const override { return FProvider; }
  bool Encrypt(TBytes& buffer, bool final) override;
  bool Decrypt(TBytes& buffer, bool final) override;

 private:
  static constexpr int kBlockSize = 16;
  bool Start(bool encrypt);
  bool Process(TBytes& buffer);
  void Finish();

  IdxCryptoProviderPtr FProvider;
  TBytes FKey;
  TBytes FIV;
  uint32_t FChainingMode = CRYPT_MODE_CBC;
  evp_cipher_ctx_st* FContext = nullptr;
  // The direction of the pass under way, if any.
  bool FRunning = false;
  bool FEncrypting = false;
};

// Rows of the algorithm table: the provider type and identifier for a name and key size.
class TdxCryptoAlgorithms {
 public:
  // The first row with this name (case-sensitive) and key size; false (outputs untouched) when
  // none.
  static bool GetInfo(const std::string& name, int keySize, uint32_t& providerType,
                      uint32_t& algorithm);
};

// Cryptographically random bytes, none of them 0.
TBytes dxGenerateRandomBytes(size_t count);
