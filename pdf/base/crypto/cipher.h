#pragma once

#include "pdf/base/crypto/crypto_provider.h"
#include "platform/bytes.h"
#include "platform/stream.h"

// Block-by-block encryption and decryption with a key. With the final flag the last
// block gets PKCS#7 padding on encryption and loses it on decryption; without it the
// data must be whole blocks.
class TdxCipher {
 public:
  // Appends to output; a failing block raises EdxCryptoError, except the last one of a
  // decryption, whose bytes are appended as the key left them.
  static void Encrypt(IdxCryptoKey& key, const TBytes& source, TBytes& output, bool final);
  static void Decrypt(IdxCryptoKey& key, const TBytes& source, TBytes& output, bool final);
  // The same over streams: from the source's position to its end, appended to output.
  static void Encrypt(IdxCryptoKey& key, TStream& source, bool final, TMemoryStream& output);
  static void Decrypt(IdxCryptoKey& key, TStream& source, bool final, TMemoryStream& output);

 private:
  static void Run(IdxCryptoKey& key, TStream& source, bool final, TMemoryStream& output,
                  bool encrypt);
};
