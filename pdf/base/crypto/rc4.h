#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

// The RC4 stream cipher; encryption and decryption are the same operation.
class TdxRC4Cipher {
 public:
  // An empty key acts as the single byte 0.
  TdxRC4Cipher(const uint8_t* key, size_t keyLength);
  explicit TdxRC4Cipher(const TBytes& key) : TdxRC4Cipher(key.data(), key.size()) {}

  // XORs the next count bytes of the key stream into data; input and output may be the same.
  void Process(const uint8_t* input, uint8_t* output, size_t count);
  // A fresh key stream over the data.
  static TBytes Crypt(const TBytes& key, const TBytes& data);

 private:
  uint8_t FState[256];
  uint8_t FI = 0;
  uint8_t FJ = 0;
};
