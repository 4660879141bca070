/*
 * Computes SHA-256, SHA-384 and SHA-512 with one shared buffering and padding layer over two block
 * functions, for 32-bit and 64-bit words. Add collects input in FBuffer and passes each full block
 * to ProcessBlock, which folds it into FHash. GetHash pads once, sets FFinalized and copies the
 * state out, so later calls return the same digest, while Add refuses more data until Reset. The
 * concrete classes supply only the start values and the digest size.
 */
#include "pdf/base/crypto/sha2.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// One constant per round, indexed by t in ProcessBlock; values and order are fixed by the SHA-2
// standard, so a change here breaks the digests.
const uint32_t K256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

const uint64_t K512[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc,
    0x3956c25bf348b538, 0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118,
    0xd807aa98a3030242, 0x12835b0145706fbe, 0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2,
    0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235, 0xc19bf174cf692694,
    0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5,
    0x983e5152ee66dfab, 0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4,
    0xc6e00bf33da88fc2, 0xd5a79147930aa725, 0x06ca6351e003826f, 0x142929670a0e6e70,
    0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed, 0x53380d139d95b3df,
    0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30,
    0xd192e819d6ef5218, 0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8,
    0x19a4c116b8d2d0c8, 0x1e376c085141ab53, 0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8,
    0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373, 0x682e6ff3d6b2b8a3,
    0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b,
    0xca273eceea26619c, 0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178,
    0x06f067aa72176fba, 0x0a637dc5a2c898a6, 0x113f9804bef90dae, 0x1b710b35131c471b,
    0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc, 0x431d67c49c100d4c,
    0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// n must stay between 1 and 31, since a shift by 32 is undefined; the callers pass constants in
// that range.
inline uint32_t Rotr32(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}
inline uint64_t Rotr64(uint64_t x, int n) {
  return (x >> n) | (x << (64 - n));
}

inline uint32_t LoadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint64_t LoadBE64(const uint8_t* p) {
  return (uint64_t(LoadBE32(p)) << 32) | LoadBE32(p + 4);
}

}  // namespace

// TdxSHA2HashAlgorithm

void TdxSHA2HashAlgorithm::Add(const void* data, size_t size) {
  if (FFinalized) throw std::runtime_error("Hash is already finalized");
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Counts message bits only: PadAndFinish writes its padding straight into FBuffer, so the total
  // needs no correction there.
  FBitLength += static_cast<uint64_t>(size) * 8;
  int blockSize = BlockSize();
  while (size > 0) {
    size_t n = std::min(size, static_cast<size_t>(blockSize - FBufferIndex));
    std::memcpy(FBuffer + FBufferIndex, p, n);
    FBufferIndex += static_cast<int>(n);
    p += n;
    size -= n;
    // A full block is processed at once, so between calls FBufferIndex stays below the block size
    // and PadAndFinish has room for its 0x80 byte.
    if (FBufferIndex == blockSize) {
      ProcessBlock(FBuffer);
      FBufferIndex = 0;
    }
  }
}

void TdxSHA2HashAlgorithm::PadAndFinish() {
  int blockSize = BlockSize();
  // The length field is 8 bytes for 64-byte blocks and 16 (high half zero) for 128-byte blocks.
  int lengthSize = blockSize / 8;
  FBuffer[FBufferIndex++] = 0x80;
  // With 64-byte blocks the limit is 56: 55 buffered bytes become 56 with the marker and the
  // length still fits, while 56 become 57 and the length moves to an extra block. With 128-byte
  // blocks the limit is 112.
  if (FBufferIndex > blockSize - lengthSize) {
    std::memset(FBuffer + FBufferIndex, 0, static_cast<size_t>(blockSize - FBufferIndex));
    ProcessBlock(FBuffer);
    FBufferIndex = 0;
  }
  // Clears leftovers of earlier blocks, and with 128-byte blocks also supplies the zero high half
  // of the length field.
  std::memset(FBuffer + FBufferIndex, 0, static_cast<size_t>(blockSize - FBufferIndex));
  for (int i = 0; i < 8; ++i)
    FBuffer[blockSize - 1 - i] = static_cast<uint8_t>(FBitLength >> (8 * i));
  ProcessBlock(FBuffer);
  FBufferIndex = 0;
}

TBytes TdxSHA2HashAlgorithm::GetHash() {
  if (!FFinalized) {
    PadAndFinish();
    FFinalized = true;
  }
  TBytes digest(static_cast<size_t>(HashSize()));
  // Sized for the eight 64-bit words; CopyDigest writes the whole state, and the copy below keeps
  // the first HashSize bytes, 48 of 64 for SHA-384.
  uint8_t state[64];
  CopyDigest(state);
  std::memcpy(digest.data(), state, digest.size());
  return digest;
}

void TdxSHA2HashAlgorithm::Reset() {
  std::memset(FBuffer, 0, sizeof FBuffer);
  FBufferIndex = 0;
  FBitLength = 0;
  FFinalized = false;
  // The constructors rely on this too: each concrete class calls Reset from its own constructor,
  // where the virtual call already reaches that class's start values.
  InitializeState();
}

// 32-bit words

void TdxSHA2HashAlgorithm32Bit::CopyDigest(uint8_t* output) {
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) output[4 * i + k] = static_cast<uint8_t>(FHash[i] >> (24 - 8 * k));
}

void TdxSHA2HashAlgorithm32Bit::ProcessBlock(const uint8_t* block) {
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = LoadBE32(block + 4 * t);
  // Expands the 16 words of the block to one per round; each new word draws on those 2, 7, 15 and
  // 16 places back, so the loop must run upwards.
  for (int t = 16; t < 64; ++t) {
    uint32_t s0 = Rotr32(w[t - 15], 7) ^ Rotr32(w[t - 15], 18) ^ (w[t - 15] >> 3);
    uint32_t s1 = Rotr32(w[t - 2], 17) ^ Rotr32(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = FHash[0], b = FHash[1], c = FHash[2], d = FHash[3];
  uint32_t e = FHash[4], f = FHash[5], g = FHash[6], h = FHash[7];
  for (int t = 0; t < 64; ++t) {
    uint32_t t1 =
        h + (Rotr32(e, 6) ^ Rotr32(e, 11) ^ Rotr32(e, 25)) + ((e & f) ^ (~e & g)) + K256[t] + w[t];
    uint32_t t2 = (Rotr32(a, 2) ^ Rotr32(a, 13) ^ Rotr32(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The moves run from h down so that each variable takes its neighbour's old value; t1 and t2
    // were computed from the old set.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The result is added to the state the block started from, not stored over it; unsigned overflow
  // wraps modulo 2^32, as the algorithm needs.
  FHash[0] += a;
  FHash[1] += b;
  FHash[2] += c;
  FHash[3] += d;
  FHash[4] += e;
  FHash[5] += f;
  FHash[6] += g;
  FHash[7] += h;
}

void TdxSHA256HashAlgorithm::InitializeState() {
  static const uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(FHash, kInitial, sizeof FHash);
}

// 64-bit words

void TdxSHA2HashAlgorithm64Bit::CopyDigest(uint8_t* output) {
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 8; ++k) output[8 * i + k] = static_cast<uint8_t>(FHash[i] >> (56 - 8 * k));
}

void TdxSHA2HashAlgorithm64Bit::ProcessBlock(const uint8_t* block) {
  // 80 rounds need 80 schedule words, against 64 in the 32-bit version; the rotation counts differ
  // as well.
  uint64_t w[80];
  for (int t = 0; t < 16; ++t) w[t] = LoadBE64(block + 8 * t);
  for (int t = 16; t < 80; ++t) {
    uint64_t s0 = Rotr64(w[t - 15], 1) ^ Rotr64(w[t - 15], 8) ^ (w[t - 15] >> 7);
    uint64_t s1 = Rotr64(w[t - 2], 19) ^ Rotr64(w[t - 2], 61) ^ (w[t - 2] >> 6);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint64_t a = FHash[0], b = FHash[1], c = FHash[2], d = FHash[3];
  uint64_t e = FHash[4], f = FHash[5], g = FHash[6], h = FHash[7];
  for (int t = 0; t < 80; ++t) {
    uint64_t t1 =
        h + (Rotr64(e, 14) ^ Rotr64(e, 18) ^ Rotr64(e, 41)) + ((e & f) ^ (~e & g)) + K512[t] + w[t];
    uint64_t t2 = (Rotr64(a, 28) ^ Rotr64(a, 34) ^ Rotr64(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  FHash[0] += a;
  FHash[1] += b;
  FHash[2] += c;
  FHash[3] += d;
  FHash[4] += e;
  FHash[5] += f;
  FHash[6] += g;
  FHash[7] += h;
}

// SHA-384 runs the same rounds as SHA-512 from different start values, so its digest is not simply
// a shortened SHA-512 one.
void TdxSHA384HashAlgorithm::InitializeState() {
  static const uint64_t kInitial[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                       0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                       0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
  std::memcpy(FHash, kInitial, sizeof FHash);
}

void TdxSHA512HashAlgorithm::InitializeState() {
  static const uint64_t kInitial[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                       0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                       0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
  std::memcpy(FHash, kInitial, sizeof FHash);
}
