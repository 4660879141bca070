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

inline const std::array<TdxArithmeticQe, TdxArithmeticQeConsts::Count>&
TdxArithmeticQeConsts::Values() {
  // Qe, NMPS, NLPS, SWITCH of the standard table, stored as the rows want them.
  struct TRow {
    uint16_t Qe;
    uint8_t Nmps, Nlps, Switch;
  };
  static constexpr TRow Rows[Count] = {
      {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
      {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
      {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
      {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
      {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
      {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
      {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
      {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
      {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
      {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
      {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
      {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0}};
  static constexpr std::array<TdxArithmeticQe, Count> Table = [] {
    std::array<TdxArithmeticQe, Count> table{};
    for (int i = 0; i < Count; ++i)
      table[i] = {static_cast<uint8_t>(Rows[i].Nlps * 2), static_cast<uint8_t>(Rows[i].Nmps * 2),
                  Rows[i].Switch, static_cast<uint32_t>(Rows[i].Qe) << 16};
    return table;
  }();
  return Table;
}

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

  // The registers a loop of many decisions holds as its own (BeginRun,
  // Decode with the run, EndRun), so that the loop's stores to rows and
  // contexts do not make the compiler reload and store them at every decision.
  struct TRun {
    uint32_t A, C;
    int Ct;
  };
  TRun BeginRun() const { return {FA, FC, FCt}; }
  void EndRun(const TRun& run) {
    FA = run.A;
    FC = run.C;
    FCt = run.Ct;
  }

  // One decision in contexts[index] (state × 2 + MPS), updating that byte.
  // Inline: region decoders make one call per pixel.
  inline int Decode(TRun& run, uint8_t* contexts, int index);
  int Decode(uint8_t* contexts, int index) {
    TRun run = BeginRun();
    int decision = Decode(run, contexts, index);
    EndRun(run);
    return decision;
  }
  // Bytes consumed so far (B1 included), for callers that resume after the segment.
  int64_t GetPosition() const { return FPosition; }

  uint32_t GetA() const { return FA; }
  uint32_t GetC() const { return FC; }

 private:
  void Initialize();
  uint8_t NextByte() { return FPosition < FSize ? FData[FPosition++] : 0xFF; }
  inline void ByteIn(TRun& run);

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

void TdxArithmeticState::ByteIn(TRun& run) {
  if (FBuffer0 != 0xFF) {
    FBuffer0 = FBuffer1;
    FBuffer1 = NextByte();
    run.C += 0xFF00u - (static_cast<uint32_t>(FBuffer0) << 8);
    run.Ct = 8;
  } else if (FBuffer1 < 0x90) {
    FBuffer0 = FBuffer1;
    FBuffer1 = NextByte();
    run.C += 0xFE00u - (static_cast<uint32_t>(FBuffer0) << 9);
    run.Ct = 7;
  } else {
    run.Ct = 8;  // a marker: 1-bits from here on
  }
}

int TdxArithmeticState::Decode(TRun& run, uint8_t* contexts, int index) {
  uint8_t& cx = contexts[index];
  const TdxArithmeticQe& qe = TdxArithmeticQeConsts::GetValue(cx >> 1);
  int mps = cx & 1;
  int decision;
  run.A -= qe.FQe;
  if (run.C < run.A) {
    if (run.A & 0x80000000u) return mps;
    if (run.A < qe.FQe) {
      decision = 1 - mps;
      cx = static_cast<uint8_t>((qe.FLpsXor | mps) ^ qe.FSwitch);
    } else {
      decision = mps;
      cx = static_cast<uint8_t>(qe.FMpsXor | mps);
    }
  } else {
    run.C -= run.A;
    if (run.A < qe.FQe) {
      decision = mps;
      cx = static_cast<uint8_t>(qe.FMpsXor | mps);
    } else {
      decision = 1 - mps;
      cx = static_cast<uint8_t>((qe.FLpsXor | mps) ^ qe.FSwitch);
    }
    run.A = qe.FQe;
  }
  do {
    if (run.Ct == 0) ByteIn(run);
    run.A <<= 1;
    run.C <<= 1;
    --run.Ct;
  } while ((run.A & 0x80000000u) == 0);
  return decision;
}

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
