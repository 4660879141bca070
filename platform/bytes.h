#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Binary data. Texts are UTF-8 std::string; PDF string and name values are
// std::string holding raw bytes.
using TBytes = std::vector<uint8_t>;
// Bytes read in place, owned by someone else.
using TByteSpan = std::span<const uint8_t>;

inline TBytes ToBytes(std::string_view s) {
  return TBytes(s.begin(), s.end());
}
inline std::string BytesToString(TByteSpan b) {
  return std::string(b.begin(), b.end());
}