/*
 * Implements AES keys on OpenSSL, along with error reporting, an algorithm table and random bytes.
 * Encrypt and Decrypt share one context: Start prepares it when no pass is running in that
 * direction, Process transforms the buffer in place, and Finish makes the next call start over
 * from the initialisation vector. A pass can thus span many calls, and it ends with the final
 * block, a failure, or a change of mode or vector.
 */
#include "pdf/base/crypto/crypto_provider.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

void CheckCryptoAPIResult(bool result) {
  if (result) return;
  // Takes the oldest queued error for the message; the rest are cleared so that they are not
  // reported for some later failure. With an empty queue the general text stays.
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  char text[256] = "crypto operation failed";
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  throw EdxCryptoError(text);
}

TdxCryptoProvider::TdxCryptoProvider(const std::string&, uint32_t providerType) {
  // The default library context serves both provider types.
  if (providerType != PROV_RSA_FULL && providerType != PROV_RSA_AES)
    throw EdxCryptoError("Invalid provider type specified.");
}

// TdxCryptoKey

namespace {

const char* AESCipherName(size_t keySize, uint32_t mode) {
  bool ecb = mode == CRYPT_MODE_ECB;
  switch (keySize) {
    case 16:
      return ecb ? "AES-128-ECB" : "AES-128-CBC";
    case 24:
      return ecb ? "AES-192-ECB" : "AES-192-CBC";
    case 32:
      return ecb ? "AES-256-ECB" : "AES-256-CBC";
  }
  return nullptr;
}

// Returns the key length in bytes, and 0 for an algorithm that is not AES, which the constructor
// rejects.
size_t AESKeySize(uint32_t algorithm) {
  switch (algorithm) {
    case CALG_AES_128:
      return 16;
    case CALG_AES_192:
      return 24;
    case CALG_AES_256:
      return 32;
  }
  return 0;
}

bool HasValidPadding(const TBytes& block, int blockSize) {
  if (block.empty()) return false;
  uint8_t count = block.back();
  // The count must be checked against the buffer before it is used to step back from the end. With
  // 16-byte blocks a last byte of 3 requires three trailing 3s, while 0 and 17 are refused.
  if (count == 0 || count > blockSize || count > block.size()) return false;
  return std::all_of(block.end() - count, block.end(), [count](uint8_t b) { return b == count; });
}

}  // namespace

TdxCryptoKey::TdxCryptoKey(IdxCryptoProviderPtr provider, const TBytes& key, uint32_t algorithm)
    : FProvider(std::move(provider)), FKey(key), FIV(kBlockSize, 0) {
  size_t size = AESKeySize(algorithm);
  if (size == 0) throw EdxCryptoError("Invalid algorithm specified.");
  if (key.size() != size) throw EdxCryptoError("Bad key length.");
  FContext = EVP_CIPHER_CTX_new();
  CheckCryptoAPIResult(FContext != nullptr);
}

TdxCryptoKey::~TdxCryptoKey() {
  std::fill(FKey.begin(), FKey.end(), 0);
  EVP_CIPHER_CTX_free(FContext);
}

void TdxCryptoKey::SetChainingMode(uint32_t mode) {
  if (mode != CRYPT_MODE_CBC && mode != CRYPT_MODE_ECB)
    throw EdxCryptoError("Invalid chaining mode.");
  FChainingMode = mode;
  // Forces the next call through a fresh initialisation; a running context would keep the old
  // mode.
  FRunning = false;
}

void TdxCryptoKey::SetIV(const TBytes& iv) {
  if (static_cast<int>(iv.size()) != kBlockSize)
    throw EdxCryptoError("Bad initialization vector length.");
  FIV = iv;
  FRunning = false;
}

bool TdxCryptoKey::Start(bool encrypt) {
  // Keeping the running context is what chains CBC blocks across calls. Changing direction starts
  // a new pass.
  if (FRunning && FEncrypting == encrypt) return true;
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(FProvider ? FProvider->GetHandle() : nullptr,
                                        AESCipherName(FKey.size(), FChainingMode), nullptr);
  if (!cipher) return false;
  bool ok = EVP_CipherInit_ex2(FContext, cipher, FKey.data(),
                               FChainingMode == CRYPT_MODE_ECB ? nullptr : FIV.data(),
                               encrypt ? 1 : 0, nullptr) == 1;
  // The context holds its own reference after initialisation, so this one is released whether or
  // not that succeeded.
  EVP_CIPHER_free(cipher);
  // Padding is ours, so that every block comes out of the call that takes it in.
  ok = ok && EVP_CIPHER_CTX_set_padding(FContext, 0) == 1;
  FRunning = ok;
  FEncrypting = encrypt;
  return ok;
}

bool TdxCryptoKey::Process(TBytes& buffer) {
  if (buffer.empty()) return true;
  // EVP_CipherUpdate takes the length as an int.
  if (buffer.size() > static_cast<size_t>(INT32_MAX)) return false;
  // Whole blocks without library padding: the output has the input's size, so in place.
  int written = 0;
  return EVP_CipherUpdate(FContext, buffer.data(), &written, buffer.data(),
                          static_cast<int>(buffer.size())) == 1 &&
         written == static_cast<int>(buffer.size());
}

// The next call starts a new pass from the key's initialisation vector.
void TdxCryptoKey::Finish() {
  FRunning = false;
}

bool TdxCryptoKey::Encrypt(TBytes& buffer, bool final) {
  if (final) {
    // There is at least one byte of padding: with 16-byte blocks, 20 bytes get 12 bytes of value
    // 12, and 32 bytes get a whole block of 16s. Decrypt depends on this to find the count in the
    // last byte.
    uint8_t count = static_cast<uint8_t>(kBlockSize - buffer.size() % kBlockSize);
    buffer.insert(buffer.end(), count, count);
  } else if (buffer.size() % kBlockSize != 0) {
    // A refused block also ends the pass, so later data does not continue a broken chain.
    Finish();
    return false;
  }
  bool ok = Start(true) && Process(buffer);
  if (final || !ok) Finish();
  return ok;
}

bool TdxCryptoKey::Decrypt(TBytes& buffer, bool final) {
  // A partial block cannot be decrypted; it is left as it is.
  if (buffer.size() % kBlockSize != 0 || (final && buffer.empty())) {
    Finish();
    return false;
  }
  bool ok = Start(false) && Process(buffer);
  if (final || !ok) Finish();
  if (!ok || !final) return ok;
  // The buffer already holds decrypted bytes at this point, so false with final set can mean only
  // that the padding did not fit. TdxCipher relies on the bytes being left there.
  if (!HasValidPadding(buffer, kBlockSize)) return false;
  buffer.resize(buffer.size() - buffer.back());
  return true;
}

// TdxCryptoAlgorithms

namespace {

struct TdxCryptoAlgorithmInfo {
  const char* Name;
  uint32_t ProviderType;
  uint32_t Algorithm;
  int KeySize;
};

// Name and size are matched together, which is why AES has one row per key length. Sizes are in
// bits, and for the hashes they are the digest length.
const TdxCryptoAlgorithmInfo kAlgorithms[] = {
    {"RC4", PROV_RSA_FULL, CALG_RC4, 64},        {"AES", PROV_RSA_AES, CALG_AES_128, 128},
    {"AES", PROV_RSA_AES, CALG_AES_192, 192},    {"AES", PROV_RSA_AES, CALG_AES_256, 256},
    {"SHA1", PROV_RSA_AES, CALG_SHA1, 160},      {"SHA256", PROV_RSA_AES, CALG_SHA_256, 256},
    {"SHA384", PROV_RSA_AES, CALG_SHA_384, 384}, {"SHA512", PROV_RSA_AES, CALG_SHA_512, 512},
};

}  // namespace

bool TdxCryptoAlgorithms::GetInfo(const std::string& name, int keySize, uint32_t& providerType,
                                  uint32_t& algorithm) {
  for (const auto& info : kAlgorithms) {
    if (name == info.Name && keySize == info.KeySize) {
      providerType = info.ProviderType;
      algorithm = info.Algorithm;
      return true;
    }
  }
  // Without a match the two output parameters are left untouched.
  return false;
}

TBytes dxGenerateRandomBytes(size_t count) {
  TBytes result;
  result.reserve(count);
  uint8_t buffer[64];
  // Each round draws 64 bytes and may use fewer, so the loop runs until the result is full; a
  // count of 0 draws nothing. Adding one maps 0..254 to 1..255, so the result contains no zero
  // byte.
  while (result.size() < count) {
    CheckCryptoAPIResult(RAND_bytes(buffer, sizeof buffer) == 1);
    // Drawing again for 255 keeps the values 1..255 uniform.
    for (uint8_t b : buffer)
      if (b != 255 && result.size() < count) result.push_back(static_cast<uint8_t>(b + 1));
  }
  return result;
}
