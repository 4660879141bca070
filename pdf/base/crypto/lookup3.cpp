/*
 * Hashes a byte range into 32 bits by running three words, a, b and c, over the data: Mix stirs
 * them after each 12-byte piece but the last, Final scrambles them after that one, and c is the
 * result.
 */
#include "pdf/base/crypto/lookup3.h"

namespace {

inline uint32_t Rot(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= c;
  a ^= Rot(c, 4);
  c += b;
  b -= a;
  b ^= Rot(a, 6);
  a += c;
  c -= b;
  c ^= Rot(b, 8);
  b += a;
  a -= c;
  a ^= Rot(c, 16);
  c += b;
  b -= a;
  b ^= Rot(a, 19);
  a += c;
  c -= b;
  c ^= Rot(b, 4);
  b += a;
}

inline void Final(uint32_t& a, uint32_t& b, uint32_t& c) {
  c ^= b;
  c -= Rot(b, 14);
  a ^= c;
  a -= Rot(c, 11);
  b ^= a;
  b -= Rot(a, 25);
  c ^= b;
  c -= Rot(b, 16);
  a ^= c;
  a -= Rot(c, 4);
  b ^= a;
  b -= Rot(a, 14);
  c ^= b;
  c -= Rot(b, 24);
}

// Little-endian word of up to four bytes.
inline uint32_t Word(const uint8_t* k, size_t count) {
  uint32_t w = 0;
  for (size_t i = 0; i < count; ++i) w |= uint32_t(k[i]) << (8 * i);
  return w;
}

}  // namespace

uint32_t HashBytesJenkins(const void* data, size_t length, uint32_t initialValue) {
  const uint8_t* k = static_cast<const uint8_t*>(data);
  uint32_t a, b, c;
  a = b = c = 0xdeadbeef + static_cast<uint32_t>(length) + initialValue;
  // Strictly greater, so a last piece of exactly 12 bytes is left for Final: 24 bytes take one Mix
  // and one Final.
  while (length > 12) {
    a += Word(k, 4);
    b += Word(k + 4, 4);
    c += Word(k + 8, 4);
    Mix(a, b, c);
    length -= 12;
    k += 12;
  }
  // Reached only for empty input, since the loop leaves 1 to 12 bytes of anything longer.
  if (length == 0) return c;
  // The last 1..12 bytes, missing bytes counting as zero.
  a += Word(k, length < 4 ? length : 4);
  if (length > 4) b += Word(k + 4, length < 8 ? length - 4 : 4);
  if (length > 8) c += Word(k + 8, length - 8);
  Final(a, b, c);
  return c;
}
