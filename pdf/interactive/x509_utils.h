#pragma once

#include <cstdint>
#include <string>

#include "pdf/interactive/x509_certificate.h"
#include "pdf/interactive/x509_store.h"

// Texts that describe certificates.
namespace TdxX509Utils {

// The flags' names in flag order joined by ", " ("Digital Signature, Non-Repudiation").
std::string CertificateKeyUsageFlagsToStr(const TdxX509CertificateKeyUsage& usage);
// "V" and the version number (the stored version + 1).
std::string CertificateVersionToStr(uint32_t version);
// "CurrentUser" or "LocalMachine".
std::string StoreLocationToStr(TdxX509StoreLocation location);
// The store name of the number ("My" for numbers without one).
std::string StoreNameToStr(int storeName);
}  // namespace TdxX509Utils
