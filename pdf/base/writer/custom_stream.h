#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/stream.h"

// Big-endian reading and writing over a seekable stream. Reads past the end
// never fail: a missing byte counts as -1 in the arithmetic.
class TdxPDFCustomStream {
 public:
  TdxPDFCustomStream(TStream* stream, bool freeStream);
  virtual ~TdxPDFCustomStream();
  TdxPDFCustomStream(const TdxPDFCustomStream&) = delete;
  TdxPDFCustomStream& operator=(const TdxPDFCustomStream&) = delete;

  int64_t Position() const { return FStream->GetPosition(); }
  void SetPosition(int64_t value) { FStream->SetPosition(value); }
  int64_t Size() const { return FStream->GetSize(); }
  TStream* Stream() const { return FStream; }

  int ReadByte();
  int16_t ReadShort();
  uint16_t ReadUShort();
  int32_t ReadInt();
  int64_t ReadLong();
  float ReadFixed();
  int32_t ReadOffset(int size);
  TBytes ReadArray(int length);
  std::vector<int16_t> ReadShortArray(int length);
  // One character per byte; a byte past the end gives 0xFF.
  std::string ReadString(int length);
  TBytes ToAlignedArray();

  void WriteByte(int value);
  void WriteShort(int value);
  void WriteShortArray(const std::vector<int16_t>& values);
  void WriteShortArrayEx(const std::vector<uint16_t>& values);
  void WriteInt(int32_t value);
  void WriteLong(int64_t value);
  void WriteFixed(double value);
  void WriteDouble(double value);
  void WriteString(std::string_view text);
  void WriteSpace() { WriteByte(' '); }
  void WriteArray(const TBytes& bytes);
  void WriteArray(const void* buffer, int64_t count);
  void WriteEmptyArray(int64_t count);

 protected:
  TdxPDFCustomStream(TStream* stream, bool freeStream, TMemoryStream* memory);

 private:
  TStream* FStream;
  bool FFreeStream;
  // Direct access when the stream is memory, since fonts are read byte by byte.
  TMemoryStream* FMemory;
};

// The writer's output stream.
class TdxPDFDocumentCustomStream : public TdxPDFCustomStream {
 public:
  using TdxPDFCustomStream::TdxPDFCustomStream;
  void WriteOpenBracket() { WriteByte('['); }
  void WriteCloseBracket() { WriteByte(']'); }
};

// Owns a growable in-memory buffer.
class TdxPDFMemoryStream : public TdxPDFDocumentCustomStream {
 public:
  TdxPDFMemoryStream();
  explicit TdxPDFMemoryStream(const TBytes& bytes);
  // A copy of the whole buffer, whatever the position.
  TBytes Data() const { return FBuffer->Bytes(); }
  TMemoryStream* GetBytesStream() const { return FBuffer; }

 private:
  explicit TdxPDFMemoryStream(TMemoryStream* buffer);
  TMemoryStream* FBuffer;
};
