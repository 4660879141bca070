#include "platform/guid.h"

#include <openssl/rand.h>

#include <stdexcept>

TGuid CreateGuid() {
  TGuid guid;
  if (RAND_bytes(guid.data(), static_cast<int>(guid.size())) != 1)
    throw std::runtime_error("Cannot create a GUID: the random generator failed");
  guid[6] = static_cast<uint8_t>((guid[6] & 0x0F) | 0x40);  // version 4
  guid[8] = static_cast<uint8_t>((guid[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return guid;
}

std::string GuidToHex(const TGuid& guid) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(guid.size() * 2);
  for (uint8_t b : guid) {
    result += kHex[b >> 4];
    result += kHex[b & 15];
  }
  return result;
}
