#pragma once
// The running-key cipher that protects the private part of a Type 1 program,
// read as binary bytes or as hexadecimal text.
#include <cstdint>
#include <memory>

#include "platform/bytes.h"

class TdxPDFType1FontCipher {
 public:
  explicit TdxPDFType1FontCipher(const TBytes& data);
  // The range is clamped to the data.
  TdxPDFType1FontCipher(const TBytes& data, int64_t startPosition, int64_t dataLength);
  virtual ~TdxPDFType1FontCipher() = default;
  TdxPDFType1FontCipher(const TdxPDFType1FontCipher&) = delete;
  TdxPDFType1FontCipher& operator=(const TdxPDFType1FontCipher&) = delete;

  // The plain text from the position to the end, without the lead bytes.
  TBytes Decrypt();
  // The next plain byte, or -1 at the end.
  int DecryptByte();
  // The next raw byte below the end, or -1.
  int ReadByte();
  uint8_t EncryptByte(uint8_t p);
  uint16_t Key() const { return FR; }

 protected:
  virtual uint16_t GetInitialKey() const = 0;
  virtual int GetSkipLength() const { return 0; }
  virtual int ReadNextByte() = 0;

  const TBytes& FData;
  int64_t FCurrentPosition = 0;
  int64_t FEndPosition = 0;
  uint16_t FR = 0;
};

class TdxPDFType1FontEexecCipher : public TdxPDFType1FontCipher {
 public:
  explicit TdxPDFType1FontEexecCipher(const TBytes& data);
  TdxPDFType1FontEexecCipher(const TBytes& data, int64_t startPosition, int64_t dataLength);

  static constexpr uint16_t EexecKey = 55665;
  static bool IsASCIISymbol(uint8_t c);
  // The four bytes from the start are hexadecimal digits or white space.
  static bool IsASCIICipher(const TBytes& data, int64_t startPosition);
  // Null for fewer than four bytes (no encrypted part).
  static std::unique_ptr<TdxPDFType1FontEexecCipher> CreateCipher(const TBytes& data,
                                                                  int64_t startPosition,
                                                                  int64_t dataLength);

 protected:
  uint16_t GetInitialKey() const override { return EexecKey; }
  int GetSkipLength() const override { return 4; }
};

class TdxPDFType1FontEexecASCIICipher : public TdxPDFType1FontEexecCipher {
 public:
  using TdxPDFType1FontEexecCipher::TdxPDFType1FontEexecCipher;

 protected:
  // Two hexadecimal digits, white space skipped; -1 at the end or at a foreign byte.
  int ReadNextByte() override;

 private:
  int ReadNonSpace();
};

class TdxPDFType1FontEexecBinaryCipher : public TdxPDFType1FontEexecCipher {
 public:
  using TdxPDFType1FontEexecCipher::TdxPDFType1FontEexecCipher;
  // The cipher text of the data with four random lead bytes that never look
  // like hexadecimal text.
  TBytes Encrypt();

 protected:
  int ReadNextByte() override { return ReadByte(); }
};
