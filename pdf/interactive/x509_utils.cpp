/*
 * Turns certificate and store properties into short texts for display.
 */
#include "pdf/interactive/x509_utils.h"

#include <array>

namespace TdxX509Utils {

std::string CertificateKeyUsageFlagsToStr(const TdxX509CertificateKeyUsage& usage) {
  // Indexed by the flag's enum value, so the names must keep the enum's order and a new flag needs
  // an entry here.
  static constexpr std::array<const char*, 7> kNames = {
      "Digital Signature", "Non-Repudiation",     "Key Encipherment",    "Data Encipherment",
      "Key Agreement",     "Certificate Signing", "Off-line CRL Signing"};
  std::string text;
  for (TdxX509CertificateKeyUsageFlag flag : usage) {  // a std::set runs in flag order
    if (!text.empty()) text += ", ";
    text += kNames[static_cast<size_t>(flag)];
  }
  return text;
}

std::string CertificateVersionToStr(uint32_t version) {
  std::string result(1, 'V');
  // Widened to 64 bits before adding, so the largest stored value cannot wrap to "V0". A stored 2
  // gives "V3".
  result += std::to_string(uint64_t{version} + 1);
  return result;
}

std::string StoreLocationToStr(TdxX509StoreLocation location) {
  return location == slLocalMachine ? "LocalMachine" : "CurrentUser";
}

std::string StoreNameToStr(int storeName) {
  return TdxX509Store::StoreNameText(storeName);
}

}  // namespace TdxX509Utils
