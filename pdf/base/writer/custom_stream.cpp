/*
 * Reads and writes big-endian numbers, raw bytes and text over a TStream, which it may own.
 * Multi-byte reads are assembled from ReadByte, which bypasses the stream's Read when the stream
 * is in memory; both ways move the same stream position, so they can be mixed freely. Reading past
 * the end raises nothing here, so a caller that must notice truncation has to compare Position
 * with Size.
 */
#include "pdf/base/writer/custom_stream.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/utils/pdf_utils.h"

// The cast is done once here; for a stream of another kind it gives null, and ReadByte then uses
// the general path.
TdxPDFCustomStream::TdxPDFCustomStream(TStream* stream, bool freeStream)
    : TdxPDFCustomStream(stream, freeStream, dynamic_cast<TMemoryStream*>(stream)) {}

TdxPDFCustomStream::TdxPDFCustomStream(TStream* stream, bool freeStream, TMemoryStream* memory)
    : FStream(stream), FFreeStream(freeStream), FMemory(memory) {}

TdxPDFCustomStream::~TdxPDFCustomStream() {
  // Without ownership the stream must outlive this object, which keeps only the pointer.
  if (FFreeStream) delete FStream;
}

int TdxPDFCustomStream::ReadByte() {
  if (FMemory) {
    int64_t position = FMemory->GetPosition();
    const TBytes& bytes = FMemory->Bytes();
    // At the end the position stays where it is, so repeated reads keep giving -1.
    if (position >= static_cast<int64_t>(bytes.size())) return -1;
    FMemory->SetPosition(position + 1);
    return bytes[static_cast<size_t>(position)];
  }
  uint8_t b;
  return FStream->Read(&b, 1) == 1 ? b : -1;
}

int16_t TdxPDFCustomStream::ReadShort() {
  return static_cast<int16_t>(ReadUShort());
}

uint16_t TdxPDFCustomStream::ReadUShort() {
  // Separate statements fix the order of the two reads; inside one expression it would be
  // unspecified. Past the end, -1 * 256 - 1 = -257 becomes 0xFEFF.
  int b1 = ReadByte();
  int b2 = ReadByte();
  return static_cast<uint16_t>(b1 * 256 + b2);
}

int32_t TdxPDFCustomStream::ReadInt() {
  // 64-bit operands, since a first byte of 128 or more times 16777216 exceeds a signed 32-bit
  // value.
  int64_t b1 = ReadByte(), b2 = ReadByte(), b3 = ReadByte(), b4 = ReadByte();
  return static_cast<int32_t>(static_cast<uint32_t>(b1 * 16777216 + b2 * 65536 + b3 * 256 + b4));
}

int64_t TdxPDFCustomStream::ReadLong() {
  uint64_t value = 0;
  // The cast turns a missing byte into 0xFF, so unlike in ReadInt it does not borrow from the
  // bytes before it.
  for (int i = 0; i < 8; ++i) value = (value << 8) | static_cast<uint8_t>(ReadByte());
  return static_cast<int64_t>(value);
}

float TdxPDFCustomStream::ReadFixed() {
  // 16.16 fixed point: the bytes 00 01 80 00 are 98304, which gives 1.5.
  return static_cast<float>(ReadInt() / 65536.0);
}

int32_t TdxPDFCustomStream::ReadOffset(int size) {
  switch (size) {
    case 2:
      return ReadUShort();
    case 3: {
      int b1 = ReadByte(), b2 = ReadByte(), b3 = ReadByte();
      return b1 * 65536 + b2 * 256 + b3;
    }
    case 4:
      return ReadInt();
    default:
      // Sizes other than 2, 3 and 4 read a single byte, 0 and negative ones included.
      return ReadByte();
  }
}

TBytes TdxPDFCustomStream::ReadArray(int length) {
  // Zero-filled to the full length beforehand, so a short read leaves zeros at the tail and the
  // size does not reveal it.
  TBytes result(static_cast<size_t>(std::max(length, 0)), 0);
  if (!result.empty()) FStream->Read(result.data(), static_cast<int64_t>(result.size()));
  return result;
}

std::vector<int16_t> TdxPDFCustomStream::ReadShortArray(int length) {
  std::vector<int16_t> result;
  result.reserve(static_cast<size_t>(std::max(length, 0)));
  for (int i = 0; i < length; ++i) result.push_back(ReadShort());
  return result;
}

std::string TdxPDFCustomStream::ReadString(int length) {
  std::string result;
  for (int i = 0; i < length; ++i) {
    int b = ReadByte();
    result += static_cast<char>(b < 0 ? 0xFF : b);
  }
  return result;
}

TBytes TdxPDFCustomStream::ToAlignedArray() {
  FStream->SetPosition(0);
  TBytes result = FStream->ReadRest();
  // Pads with zeros to a multiple of four: 5 bytes become 8, and 8 stay 8.
  result.resize((result.size() + 3) / 4 * 4, 0);
  return result;
}

void TdxPDFCustomStream::WriteByte(int value) {
  uint8_t b = static_cast<uint8_t>(value);
  FStream->WriteBuffer(&b, 1);
}

void TdxPDFCustomStream::WriteShort(int value) {
  // High byte first; only the low 16 bits are kept, so signed and unsigned values share this
  // method: -2 is written as FF FE.
  uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  FStream->WriteBuffer(b, 2);
}

void TdxPDFCustomStream::WriteShortArray(const std::vector<int16_t>& values) {
  for (int16_t v : values) WriteShort(v);
}

void TdxPDFCustomStream::WriteShortArrayEx(const std::vector<uint16_t>& values) {
  for (uint16_t v : values) WriteShort(v);
}

void TdxPDFCustomStream::WriteInt(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  FStream->WriteBuffer(b, 4);
}

void TdxPDFCustomStream::WriteLong(int64_t value) {
  uint64_t v = static_cast<uint64_t>(value);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
  FStream->WriteBuffer(b, 8);
}

void TdxPDFCustomStream::WriteFixed(double value) {
  // The low 32 bits of the rounded value; NaN gives 0 and magnitudes beyond
  // 64 bits are clamped first, since converting them is undefined.
  double scaled = std::nearbyint(value * 65536);
  int64_t bits = 0;
  if (std::isfinite(scaled)) bits = static_cast<int64_t>(std::clamp(scaled, -9.2e18, 9.2e18));
  // Keeps the low 32 bits, so 1.5 is written as 00 01 80 00 and 32768 wraps to the bytes of
  // -32768.
  WriteInt(static_cast<int32_t>(bits));
}

void TdxPDFCustomStream::WriteDouble(double value) {
  // Written as decimal text, not in a binary format.
  WriteString(TdxPDFUtils::FormatPDFNumber(value));
}

void TdxPDFCustomStream::WriteString(std::string_view text) {
  FStream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TdxPDFCustomStream::WriteArray(const TBytes& bytes) {
  FStream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TdxPDFCustomStream::WriteArray(const void* buffer, int64_t count) {
  FStream->WriteBuffer(buffer, count);
}

void TdxPDFCustomStream::WriteEmptyArray(int64_t count) {
  static const uint8_t zeros[4096] = {};
  while (count > 0) {
    // Goes out in blocks of at most 4096: 10000 bytes take writes of 4096, 4096 and 1808.
    int64_t n = std::min<int64_t>(count, sizeof zeros);
    FStream->WriteBuffer(zeros, n);
    count -= n;
  }
}

TdxPDFMemoryStream::TdxPDFMemoryStream() : TdxPDFMemoryStream(new TMemoryStream()) {}

TdxPDFMemoryStream::TdxPDFMemoryStream(const TBytes& bytes)
    : TdxPDFMemoryStream(new TMemoryStream(bytes)) {}

// The base owns and deletes the buffer; FBuffer is a second, typed pointer to the same object and
// must not be deleted.
TdxPDFMemoryStream::TdxPDFMemoryStream(TMemoryStream* buffer)
    : TdxPDFDocumentCustomStream(buffer, true), FBuffer(buffer) {}
