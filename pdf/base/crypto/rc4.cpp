/*
 * Generates the RC4 key stream from a 256-byte permutation that the constructor shuffles with the
 * key, and XORs it over data; the permutation and both indices persist, so splitting data over
 * several Process calls gives the same bytes as one call.
 */
#include "pdf/base/crypto/rc4.h"

#include <utility>

TdxRC4Cipher::TdxRC4Cipher(const uint8_t* key, size_t keyLength) {
  static const uint8_t kZero = 0;
  if (keyLength == 0) {
    key = &kZero;
    keyLength = 1;
  }
  for (int i = 0; i < 256; ++i) FState[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    // The cast wraps j modulo 256; a short key repeats from its first byte.
    j = static_cast<uint8_t>(j + FState[i] + key[static_cast<size_t>(i) % keyLength]);
    std::swap(FState[i], FState[j]);
  }
}

void TdxRC4Cipher::Process(const uint8_t* input, uint8_t* output, size_t count) {
  uint8_t i = FI, j = FJ;
  for (size_t n = 0; n < count; ++n) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + FState[i]);
    std::swap(FState[i], FState[j]);
    output[n] = input[n] ^ FState[static_cast<uint8_t>(FState[i] + FState[j])];
  }
  FI = i;
  FJ = j;
}

TBytes TdxRC4Cipher::Crypt(const TBytes& key, const TBytes& data) {
  TBytes result(data.size());
  TdxRC4Cipher cipher(key);
  if (!data.empty()) cipher.Process(data.data(), result.data(), data.size());
  return result;
}
