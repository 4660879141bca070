/*
 * Decrypts and encrypts the eexec part of a Type 1 font with a 16-bit key that changes after each
 * byte. CreateCipher picks the hexadecimal or the binary reader from the first four bytes, and
 * Decrypt pulls bytes through that reader's ReadNextByte and drops the lead bytes. Position and
 * key only move forward during decryption, so a cipher object serves one pass. The source bytes
 * are held by reference and must outlive the object.
 */
#include "fontfile/type1_eexec_cipher.h"

#include <algorithm>
#include <random>

#include "pdf/base/utils/pdf_utils.h"

namespace {
// Unsigned 32-bit constants keep the key product in range: (255 + 65535) * 52845 exceeds a signed
// 32-bit integer but fits an unsigned one.
constexpr uint32_t C1 = 52845;
constexpr uint32_t C2 = 22719;

// Each thread draws lead bytes from its own generator, so encryptions on
// several threads never share state.
std::mt19937& LeadGenerator() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return generator;
}
}  // namespace

TdxPDFType1FontCipher::TdxPDFType1FontCipher(const TBytes& data)
    : FData(data), FEndPosition(static_cast<int64_t>(data.size())) {}

TdxPDFType1FontCipher::TdxPDFType1FontCipher(const TBytes& data, int64_t startPosition,
                                             int64_t dataLength)
    : FData(data) {
  int64_t size = static_cast<int64_t>(data.size());
  FCurrentPosition = std::clamp<int64_t>(startPosition, 0, size);
  // The end is computed from the unclamped start: for 100 bytes, start -10 and length 30 give the
  // range 0 to 20.
  FEndPosition =
      std::clamp<int64_t>(startPosition + std::max<int64_t>(dataLength, 0), FCurrentPosition, size);
}

int TdxPDFType1FontCipher::ReadByte() {
  if (FCurrentPosition >= FEndPosition) return -1;
  return FData[static_cast<size_t>(FCurrentPosition++)];
}

int TdxPDFType1FontCipher::DecryptByte() {
  int c = ReadNextByte();
  if (c < 0) return c;
  int p = (c ^ (FR >> 8)) & 0xFF;
  // The key advances with the cipher byte, not the plain one, so both directions run through the
  // same keys. From key 55665, cipher byte 217 leads to 54849.
  FR = static_cast<uint16_t>((c + FR) * C1 + C2);
  return p;
}

uint8_t TdxPDFType1FontCipher::EncryptByte(uint8_t p) {
  uint8_t c = static_cast<uint8_t>(p ^ (FR >> 8));
  FR = static_cast<uint16_t>((c + FR) * C1 + C2);
  return c;
}

TBytes TdxPDFType1FontCipher::Decrypt() {
  TBytes result;
  result.reserve(static_cast<size_t>(std::max<int64_t>(FEndPosition - FCurrentPosition, 0)));
  // Lead bytes are decrypted like the rest, because the key for the first real byte depends on
  // them.
  int skip = GetSkipLength();
  for (int b = DecryptByte(); b >= 0; b = DecryptByte()) {
    if (skip > 0)
      --skip;
    else
      result.push_back(static_cast<uint8_t>(b));
  }
  return result;
}

TdxPDFType1FontEexecCipher::TdxPDFType1FontEexecCipher(const TBytes& data)
    : TdxPDFType1FontCipher(data) {
  // Set here because a base class constructor cannot reach the derived GetInitialKey.
  FR = EexecKey;
}

TdxPDFType1FontEexecCipher::TdxPDFType1FontEexecCipher(const TBytes& data, int64_t startPosition,
                                                       int64_t dataLength)
    : TdxPDFType1FontCipher(data, startPosition, dataLength) {
  FR = EexecKey;
}

bool TdxPDFType1FontEexecCipher::IsASCIISymbol(uint8_t c) {
  return TdxPDFUtils::IsWhiteSpace(c) || TdxPDFUtils::IsHexDigit(c);
}

bool TdxPDFType1FontEexecCipher::IsASCIICipher(const TBytes& data, int64_t startPosition) {
  if (startPosition < 0 || startPosition + 4 > static_cast<int64_t>(data.size())) return false;
  for (int64_t i = startPosition; i < startPosition + 4; ++i)
    if (!IsASCIISymbol(data[static_cast<size_t>(i)])) return false;
  return true;
}

std::unique_ptr<TdxPDFType1FontEexecCipher> TdxPDFType1FontEexecCipher::CreateCipher(
    const TBytes& data, int64_t startPosition, int64_t dataLength) {
  int64_t size = static_cast<int64_t>(data.size());
  if (startPosition < 0 || startPosition > size) return nullptr;
  // The length is cut to the bytes available; a negative length or a start at the very end then
  // falls under the minimum of four and gives null.
  dataLength = std::min(dataLength, size - startPosition);
  if (dataLength < 4) return nullptr;
  if (IsASCIICipher(data, startPosition))
    return std::make_unique<TdxPDFType1FontEexecASCIICipher>(data, startPosition, dataLength);
  return std::make_unique<TdxPDFType1FontEexecBinaryCipher>(data, startPosition, dataLength);
}

int TdxPDFType1FontEexecASCIICipher::ReadNonSpace() {
  for (;;) {
    int b = ReadByte();
    if (b < 0 || !TdxPDFUtils::IsWhiteSpace(static_cast<uint8_t>(b))) return b;
  }
}

// White space may fall between the two digits of a byte. A lone last digit is dropped, and a
// foreign character ends decryption just as the end of data does.
int TdxPDFType1FontEexecASCIICipher::ReadNextByte() {
  int high = ReadNonSpace();
  int low = ReadNonSpace();
  if (high < 0 || low < 0) return -1;
  uint8_t h = static_cast<uint8_t>(high), l = static_cast<uint8_t>(low);
  if (!TdxPDFUtils::IsHexDigit(h) || !TdxPDFUtils::IsHexDigit(l)) return -1;
  return TdxPDFUtils::ByteToHexDigit(h) * 16 + TdxPDFUtils::ByteToHexDigit(l);
}

TBytes TdxPDFType1FontEexecBinaryCipher::Encrypt() {
  std::uniform_int_distribution<int> draw(0, 254);
  TBytes result;
  do {
    result.clear();
    // Each attempt restarts the key, since the rejected lead bytes have already advanced it.
    FR = GetInitialKey();
    for (int i = 0; i < GetSkipLength(); ++i)
      result.push_back(EncryptByte(static_cast<uint8_t>(draw(LeadGenerator()))));
  } while (IsASCIICipher(result, 0));
  // Continues with the key left by the lead bytes; the result is four bytes longer than the input
  // read.
  for (int b = ReadByte(); b >= 0; b = ReadByte())
    result.push_back(EncryptByte(static_cast<uint8_t>(b)));
  return result;
}
