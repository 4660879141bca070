/*
 * Computes MD5 digests over data that arrives in pieces of any size. dxMD5Init sets the start
 * state, dxMD5Update gathers bytes in the context's 64-byte buffer and hands each full block to
 * ProcessBlock, and dxMD5Final pads through dxMD5Update and writes out the state. The context
 * keeps the padded state afterwards, so it needs dxMD5Init before it hashes anything else. The
 * dxMD5Calc functions run that sequence on a context of their own.
 */
#include "pdf/base/crypto/md5.h"

#include <algorithm>
#include <cstring>

#include "pdf/base/crypto/hash_algorithm.h"

namespace {

const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

const int kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                         5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                         4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                         6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

inline uint32_t Rotl(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

void ProcessBlock(uint32_t state[4], const uint8_t* block) {
  uint32_t m[16];
  // Words are assembled byte by byte, low byte first, so the result depends neither on the host's
  // byte order nor on the block's alignment.
  for (int i = 0; i < 16; ++i)
    m[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) |
           (uint32_t(block[4 * i + 2]) << 16) | (uint32_t(block[4 * i + 3]) << 24);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each group of 16 rounds reads all 16 words once, in its own order; here i = 16, 17, 18
      // pick words 1, 6, 11.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // Computed before the variables move along, because it needs the old a and b.
    uint32_t next = b + Rotl(a + f + kSines[i] + m[g], kShifts[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void dxMD5Init(TdxMD5Context& context) {
  context.State[0] = 0x67452301;
  context.State[1] = 0xefcdab89;
  context.State[2] = 0x98badcfe;
  context.State[3] = 0x10325476;
  context.Count = 0;
  std::memset(context.Buffer, 0, sizeof context.Buffer);
}

void dxMD5Update(TdxMD5Context& context, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Read before Count moves on: this is the fill level that earlier calls left in Buffer, from 0
  // to 63.
  size_t used = static_cast<size_t>(context.Count % 64);
  context.Count += size;
  while (size > 0) {
    size_t n = std::min(size, 64 - used);
    std::memcpy(context.Buffer + used, p, n);
    used += n;
    p += n;
    size -= n;
    if (used == 64) {
      ProcessBlock(context.State, context.Buffer);
      used = 0;
    }
  }
}

void dxMD5Final(TdxMD5Context& context, uint8_t digest[16]) {
  // Saved before padding, because the dxMD5Update calls below add the padding to Count as well.
  uint64_t bits = context.Count * 8;
  size_t used = static_cast<size_t>(context.Count % 64);
  uint8_t padding[72] = {0x80};
  // Brings the fill to 56 modulo 64, leaving room for the 8 length bytes: 55 used bytes take 1
  // byte of padding, while 56 take 64 and spill into a second block.
  size_t padLength = used < 56 ? 56 - used : 120 - used;
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
  dxMD5Update(context, padding, padLength);
  dxMD5Update(context, length, 8);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k)
      digest[4 * i + k] = static_cast<uint8_t>(context.State[i] >> (8 * k));
}

TBytes dxMD5Calc(const void* data, size_t size) {
  TdxMD5Context context;
  dxMD5Init(context);
  dxMD5Update(context, data, size);
  TBytes digest(16);
  dxMD5Final(context, digest.data());
  return digest;
}

TBytes dxMD5Calc(const TBytes& data) {
  return dxMD5Calc(data.data(), data.size());
}

std::string dxMD5CalcStr(std::string_view text) {
  std::string bytes = dxAnsiBytes(text);
  return TdxHashAlgorithm::ToString(dxMD5Calc(bytes.data(), bytes.size()));
}
