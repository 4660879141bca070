#pragma once

#include <cstdint>

#include "platform/bytes.h"

// Encryption of the strings and streams of one object, given by number and generation.
class IdxPDFEncryptionInfo {
 public:
  virtual ~IdxPDFEncryptionInfo() = default;
  virtual TBytes Decrypt(const TBytes& data, int32_t number, int32_t generation) = 0;
  virtual TBytes Encrypt(const TBytes& data, int32_t number, int32_t generation) = 0;
  // Strings may use another crypt filter than streams; by default the same.
  virtual TBytes DecryptString(const TBytes& data, int32_t number, int32_t generation) {
    return Decrypt(data, number, generation);
  }
  virtual TBytes EncryptString(const TBytes& data, int32_t number, int32_t generation) {
    return Encrypt(data, number, generation);
  }
  // False when the document's metadata streams are stored unencrypted.
  virtual bool EncryptMetadata() const { return true; }
  // False when this encryption can be read but not written (AES): what is
  // made in memory for such a document is kept in the clear.
  virtual bool CanEncrypt() const { return true; }
};
