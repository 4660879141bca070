#pragma once

#include <cstdint>
#include <string>

#include "pdf/interactive/x509_certificate.h"

// Texts that describe certificates.
namespace TdxX509Utils {

// The flags' names in flag order joined by ", " ("Digital Signature, Non-Repudiation").
std::string CertificateKeyUsageFlagsToStr(const TdxX509CertificateKeyUsage& usage);
// "V" and the version number (the stored version + 1).
std::string CertificateVersionToStr(uint32_t version);
}  // namespace TdxX509Utils
