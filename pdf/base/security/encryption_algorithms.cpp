/*
 * Chooses the algorithm class of a document, by its /V number when reading and by the requested
 * type when writing, and hands the new object over to the caller.
 */
#include "pdf/base/security/encryption_algorithms.h"

#include "pdf/base/security/aes_encryption_algorithm.h"

std::unique_ptr<TdxPDFCustomEncryptionAlgorithm> TdxPDFEncryptionAlgorithms::CreateForReading(
    int64_t version) {
  switch (version) {
    case 1:
      return std::make_unique<TdxPDF40BitEncryptionAlgorithm>();
    case 2:
      return std::make_unique<TdxPDFGreater40BitEncryptionAlgorithm>();
    case 4:
      return std::make_unique<TdxPDFMixedEncryptionAlgorithm>();
    case 5:
      return std::make_unique<TdxPDFAESEncryptionAlgorithm>();
  }
  // Any other /V, 3 included, gives null, which the caller must check before using the result.
  return nullptr;
}

std::unique_ptr<TdxPDFCustomEncryptionAlgorithm> TdxPDFEncryptionAlgorithms::CreateForWriting(
    TdxPDFEncryptionAlgorithmType type) {
  switch (type) {
    case eatRC40Bit:
      return std::make_unique<TdxPDF40BitEncryptionAlgorithm>();
    case eatRC128Bit:
      return std::make_unique<TdxPDFGreater40BitEncryptionAlgorithm>();
    case eatAES:
      return std::make_unique<TdxPDFAESEncryptionAlgorithm>();
  }
  return nullptr;
}
