#include "imaging/mq_decoder.h"

uint8_t TdxBigEndianStreamReader::ReadByte() {
  uint8_t value = 0;
  return FStream->Read(&value, 1) == 1 ? value : 0xFF;
}

uint16_t TdxBigEndianStreamReader::ReadInt16() {
  uint16_t high = ReadByte();
  return static_cast<uint16_t>((high << 8) | ReadByte());
}

int64_t TdxBigEndianStreamReader::ReadInteger(int byteCount) {
  if (IsEOF()) return -1;
  int count = byteCount < 2 ? 1 : (byteCount == 2 ? 2 : 4);
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | ReadByte();
  return value;
}

TBytes TdxBigEndianStreamReader::ReadBytes(int64_t count) {
  TBytes result(static_cast<size_t>(count < 0 ? 0 : count));
  FStream->ReadBuffer(result.data(), static_cast<int64_t>(result.size()));
  return result;
}

const std::array<TdxArithmeticQe, TdxArithmeticQeConsts::Count>& TdxArithmeticQeConsts::Values() {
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

TdxArithmeticState::TdxArithmeticState(TByteSpan data)
    : FData(data.data()), FSize(static_cast<int64_t>(data.size())) {
  Initialize();
}

TdxArithmeticState::TdxArithmeticState(TdxBigEndianStreamReader& reader) {
  int64_t rest = reader.GetLength() - reader.GetPosition();
  FOwnedData = reader.ReadBytes(rest > 0 ? rest : 0);
  FData = FOwnedData.data();
  FSize = static_cast<int64_t>(FOwnedData.size());
  Initialize();
}

void TdxArithmeticState::Initialize() {
  if (FSize == 0) return;  // an empty segment: no INITDEC
  FBuffer0 = NextByte();
  FBuffer1 = NextByte();
  FC = static_cast<uint32_t>(FBuffer0 ^ 0xFF) << 16;
  ByteIn();
  FC <<= 7;
  FCt -= 7;
}

void TdxArithmeticState::ByteIn() {
  if (FBuffer0 != 0xFF) {
    FBuffer0 = FBuffer1;
    FBuffer1 = NextByte();
    FC += 0xFF00u - (static_cast<uint32_t>(FBuffer0) << 8);
    FCt = 8;
  } else if (FBuffer1 < 0x90) {
    FBuffer0 = FBuffer1;
    FBuffer1 = NextByte();
    FC += 0xFE00u - (static_cast<uint32_t>(FBuffer0) << 9);
    FCt = 7;
  } else {
    FCt = 8;  // a marker: 1-bits from here on
  }
}

int TdxArithmeticState::Decode(uint8_t* contexts, int index) {
  uint8_t& cx = contexts[index];
  const TdxArithmeticQe& qe = TdxArithmeticQeConsts::GetValue(cx >> 1);
  int mps = cx & 1;
  int decision;
  FA -= qe.FQe;
  if (FC < FA) {
    if (FA & 0x80000000u) return mps;
    if (FA < qe.FQe) {
      decision = 1 - mps;
      cx = static_cast<uint8_t>((qe.FLpsXor | mps) ^ qe.FSwitch);
    } else {
      decision = mps;
      cx = static_cast<uint8_t>(qe.FMpsXor | mps);
    }
  } else {
    FC -= FA;
    if (FA < qe.FQe) {
      decision = mps;
      cx = static_cast<uint8_t>(qe.FMpsXor | mps);
    } else {
      decision = 1 - mps;
      cx = static_cast<uint8_t>((qe.FLpsXor | mps) ^ qe.FSwitch);
    }
    FA = qe.FQe;
  }
  do {
    if (FCt == 0) ByteIn();
    FA <<= 1;
    FC <<= 1;
    --FCt;
  } while ((FA & 0x80000000u) == 0);
  return decision;
}
