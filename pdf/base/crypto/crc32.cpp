/*
 * Computes CRC-32 a byte at a time from a table built on first use. Both overloads run Update from
 * an all-ones register and invert the result, so they agree on the same bytes.
 */
#include "pdf/base/crypto/crc32.h"

#include <algorithm>
#include <array>

#include "platform/bytes.h"

namespace {

constexpr int64_t kCrcPieceSize = 65535;

const std::array<uint32_t, 256>& Table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // One step for each bit of the index: 128 is shifted down to 1 in seven steps, and the
      // eighth makes it 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t Update(uint32_t crc, const uint8_t* p, size_t size) {
  const auto& table = Table();
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace

uint32_t dxCRC32(const void* data, size_t size) {
  return ~Update(0xFFFFFFFFu, static_cast<const uint8_t*>(data), size);
}

uint32_t dxCRC32(TStream& stream, int64_t start, int64_t length) {
  int64_t position = stream.GetPosition();
  stream.SetPosition(start);
  uint32_t crc = 0xFFFFFFFFu;
  TBytes buffer(static_cast<size_t>(kCrcPieceSize));
  while (length > 0) {
    int64_t read = stream.Read(buffer.data(), std::min(length, kCrcPieceSize));
    // A source that ends early stops the loop, and the checksum covers what was read.
    if (read <= 0) break;
    crc = Update(crc, buffer.data(), static_cast<size_t>(read));
    length -= read;
  }
  stream.SetPosition(position);
  return ~crc;
}
