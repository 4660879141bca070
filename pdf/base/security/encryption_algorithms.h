#pragma once

#include <memory>

#include "pdf/base/security/encryption_algorithm.h"

// Chooses the algorithm class: by /V for reading, by algorithm type for writing.
class TdxPDFEncryptionAlgorithms {
 public:
  // Null for a /V other than 1, 2, 4 or 5.
  static std::unique_ptr<TdxPDFCustomEncryptionAlgorithm> CreateForReading(int64_t version);
  static std::unique_ptr<TdxPDFCustomEncryptionAlgorithm> CreateForWriting(
      TdxPDFEncryptionAlgorithmType type);
};
