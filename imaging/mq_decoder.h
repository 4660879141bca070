#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "platform/stream.h"

// Big-endian numbers from a stream the reader does not own; bytes past the
// end read as 0xFF, as the arithmetic-coded formats expect.
class TdxBigEndianStreamReader {
 public:
  explicit TdxBigEndianStreamReader(TStream* stream) : FStream(stream) {}
  ~TdxBigEndianStreamReader() { FStream = nullptr; }
  TdxBigEndianStreamReader(const TdxBigEndianStreamReader&) = delete;
  TdxBigEndianStreamReader& operator=(const TdxBigEndianStreamReader&) = delete;

  int64_t GetLength() const { return FStream->GetSize(); }
  int64_t GetPosition() const { return FStream->GetPosition(); }
  void SetPosition(int64_t position) { FStream->SetPosition(position); }
  bool IsEOF() const { return GetPosition() >= GetLength(); }

  // The next byte, or 255 at the end.
  uint8_t ReadByte();
  // Two bytes, high first; each byte past the end reads as 255.
  uint16_t ReadInt16();
  // An integer of 1, 2 or 4 bytes (any larger count reads 4), high byte
  // first; -1 when already at the end, each missing byte read as 255.
  int64_t ReadInteger(int byteCount);
  // Exactly count bytes; a short stream raises EStreamError.
  TBytes ReadBytes(int64_t count);
  // Moves the position by count (which may be negative).
  void Skip(int64_t count) { FStream->Seek(count, TSeekOrigin::soCurrent); }

 private:
  TStream* FStream;
};

// One row of the probability-estimation table: next states times 2, so that
// a context byte (state × 2 + MPS) is updated with one or.
struct TdxArithmeticQe {
  uint8_t FLpsXor;
  uint8_t FMpsXor;
  uint8_t FSwitch;
  uint32_t FQe;  // Qe shifted left by 16
};

// The 47-row table shared by every decoder (built once, read-only).
class TdxArithmeticQeConsts {
 public:
  static constexpr int Count = 47;
  static const TdxArithmeticQe& GetValue(int index) { return Values()[index]; }
  static const std::array<TdxArithmeticQe, Count>& Values();
};

// The MQ decoder's registers for one coded segment (a code-block, a region).
// Data past the end of the segment reads as 0xFF, which acts as a marker and
// feeds 1-bits: a truncated segment decodes to something and never fails.
class TdxArithmeticState {
 public:
  // Over bytes that outlive the state.
  explicit TdxArithmeticState(TByteSpan data);
  // Over the rest of the reader's stream (copied).
  explicit TdxArithmeticState(TdxBigEndianStreamReader& reader);
  TdxArithmeticState(const TdxArithmeticState&) = delete;
  TdxArithmeticState& operator=(const TdxArithmeticState&) = delete;

  // One decision in contexts[index] (state × 2 + MPS), updating that byte.
  int Decode(uint8_t* contexts, int index);
  // Bytes consumed so far (B1 included), for callers that resume after the segment.
  int64_t GetPosition() const { return FPosition; }

  uint32_t GetA() const { return FA; }
  uint32_t GetC() const { return FC; }

 private:
  void Initialize();
  uint8_t NextByte() { return FPosition < FSize ? FData[FPosition++] : 0xFF; }
  void ByteIn();

  TBytes FOwnedData;
  const uint8_t* FData;
  int64_t FSize;
  int64_t FPosition = 0;
  uint32_t FA = 0x80000000u;
  uint32_t FC = 0;
  int FCt = 0;
  uint8_t FBuffer0 = 0;
  uint8_t FBuffer1 = 0;
};

// A set of contexts over a shared state.
class TdxArithmeticContext {
 public:
  // 2^bitCount contexts, all state 0 with MPS 0.
  TdxArithmeticContext(TdxArithmeticState* state, int bitCount)
      : FState(state), FContext(size_t{1} << bitCount, 0) {}
  // Contexts with the given initial bytes (copied).
  TdxArithmeticContext(TdxArithmeticState* state, std::vector<uint8_t> initial)
      : FState(state), FContext(std::move(initial)) {}

  int DecodeBit(int index) { return FState->Decode(FContext.data(), index); }
  TdxArithmeticState* GetState() const { return FState; }
  std::vector<uint8_t>& Contexts() { return FContext; }
  // Back to state 0 with MPS 0 everywhere.
  void Reset() { std::fill(FContext.begin(), FContext.end(), 0); }

 private:
  TdxArithmeticState* FState;
  std::vector<uint8_t> FContext;
};
