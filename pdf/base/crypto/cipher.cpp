/*
 * Feeds a source through a key piece by piece and appends the results to the output. The four
 * public overloads end in Run, and the byte-array ones first wrap their arguments in memory
 * streams. The key carries the chaining state from one piece to the next, so pieces must be passed
 * in order.
 */
#include "pdf/base/crypto/cipher.h"

namespace {
// Stream ciphers are fed in pieces of this size.
constexpr int kCipherPieceSize = 512;
}  // namespace

void TdxCipher::Run(IdxCryptoKey& key, TStream& source, bool final, TMemoryStream& output,
                    bool encrypt) {
  int blockSize = key.GetBlockSize();
  if (blockSize == 0) blockSize = kCipherPieceSize;
  int64_t size = source.GetSize();
  TBytes buffer;
  do {
    buffer.resize(static_cast<size_t>(blockSize));
    int64_t read = source.Read(buffer.data(), blockSize);
    buffer.resize(static_cast<size_t>(read));
    // The position test spots the end on a full block: with 32 bytes and 16-byte blocks the second
    // read is already the final one, and no empty third block follows. An empty source still makes
    // one pass, which lets a final encryption emit its padding.
    bool atEnd = read < blockSize || source.GetPosition() >= size;
    bool isFinal = atEnd && final;
    bool ok = encrypt ? key.Encrypt(buffer, isFinal) : key.Decrypt(buffer, isFinal);
    if (!ok && (encrypt || !atEnd)) CheckCryptoAPIResult(false);
    output.WriteBytes(buffer);
    if (atEnd) break;
  } while (true);
}

void TdxCipher::Encrypt(IdxCryptoKey& key, TStream& source, bool final, TMemoryStream& output) {
  Run(key, source, final, output, true);
}

void TdxCipher::Decrypt(IdxCryptoKey& key, TStream& source, bool final, TMemoryStream& output) {
  Run(key, source, final, output, false);
}

void TdxCipher::Encrypt(IdxCryptoKey& key, const TBytes& source, TBytes& output, bool final) {
  TMemoryViewStream input(source.data(), static_cast<int64_t>(source.size()));
  TMemoryStream result(std::move(output));
  // Writing starts behind the bytes the caller already had in output.
  result.Seek(0, TSeekOrigin::soEnd);
  Run(key, input, final, result, true);
  output = std::move(result.Bytes());
}

void TdxCipher::Decrypt(IdxCryptoKey& key, const TBytes& source, TBytes& output, bool final) {
  TMemoryViewStream input(source.data(), static_cast<int64_t>(source.size()));
  TMemoryStream result(std::move(output));
  result.Seek(0, TSeekOrigin::soEnd);
  Run(key, input, final, result, false);
  output = std::move(result.Bytes());
}
