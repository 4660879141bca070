#pragma once

#include <cstdint>

#include "pdf/base/crypto/hash_algorithm.h"

// The SHA-2 family, our own code. Adding data after the digest was taken raises
// "Hash is already finalized"; the digest itself may be taken again.
class TdxSHA2HashAlgorithm : public TdxHashAlgorithm {
 public:
  using TdxHashAlgorithm::Add;
  void Add(const void* data, size_t size) override;
  TBytes GetHash() override;
  void Reset() override;

 protected:
  virtual int BlockSize() const = 0;
  // The state in big-endian byte order, HashSize bytes of it.
  virtual void CopyDigest(uint8_t* output) = 0;
  virtual void InitializeState() = 0;
  virtual void ProcessBlock(const uint8_t* block) = 0;
  // Pads the buffered tail with the bit count and processes the last block(s).
  void PadAndFinish();

  uint8_t FBuffer[128] = {};
  int FBufferIndex = 0;
  uint64_t FBitLength = 0;
  bool FFinalized = false;
};

class TdxSHA2HashAlgorithm32Bit : public TdxSHA2HashAlgorithm {
 protected:
  int BlockSize() const override { return 64; }
  void CopyDigest(uint8_t* output) override;
  void ProcessBlock(const uint8_t* block) override;
  uint32_t FHash[8] = {};
};

class TdxSHA2HashAlgorithm64Bit : public TdxSHA2HashAlgorithm {
 protected:
  int BlockSize() const override { return 128; }
  void CopyDigest(uint8_t* output) override;
  void ProcessBlock(const uint8_t* block) override;
  uint64_t FHash[8] = {};
};

class TdxSHA256HashAlgorithm : public TdxSHA2HashAlgorithm32Bit,
                               public TdxHashCalculator<TdxSHA256HashAlgorithm> {
 public:
  TdxSHA256HashAlgorithm() { Reset(); }
  int HashSize() override { return 32; }

 protected:
  void InitializeState() override;
};

class TdxSHA384HashAlgorithm : public TdxSHA2HashAlgorithm64Bit,
                               public TdxHashCalculator<TdxSHA384HashAlgorithm> {
 public:
  TdxSHA384HashAlgorithm() { Reset(); }
  int HashSize() override { return 48; }

 protected:
  void InitializeState() override;
};

class TdxSHA512HashAlgorithm : public TdxSHA2HashAlgorithm64Bit,
                               public TdxHashCalculator<TdxSHA512HashAlgorithm> {
 public:
  TdxSHA512HashAlgorithm() { Reset(); }
  int HashSize() override { return 64; }

 protected:
  void InitializeState() override;
};
