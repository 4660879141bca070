#include "platform/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

TGuid CreateGuid() {
  TGuid guid;
  // The kernel's generator: no library to start up, which a save would pay for
  // its temporary file name.
  size_t filled = 0;
  while (filled < guid.size()) {
    ssize_t n = ::getrandom(guid.data() + filled, guid.size() - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("Cannot create a GUID: the random generator failed");
    filled += static_cast<size_t>(n);
  }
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
