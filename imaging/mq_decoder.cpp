/*
 * Reads big-endian numbers from a stream and primes the arithmetic decoder's registers; both
 * constructors set the data and its size before Initialize takes the first bytes.
 */
#include "imaging/mq_decoder.h"

uint8_t TdxBigEndianStreamReader::ReadByte() {
  uint8_t value = 0;
  return FStream->Read(&value, 1) == 1 ? value : 0xFF;
}

uint16_t TdxBigEndianStreamReader::ReadInt16() {
  // A statement of its own, since the operands of | have no fixed order.
  uint16_t high = ReadByte();
  return static_cast<uint16_t>((high << 8) | ReadByte());
}

int64_t TdxBigEndianStreamReader::ReadInteger(int byteCount) {
  if (IsEOF()) return -1;
  int count = byteCount < 2 ? 1 : (byteCount == 2 ? 2 : 4);
  // Unsigned, so four 0xFF bytes give 4294967295, not the -1 of the end.
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | ReadByte();
  return value;
}

TBytes TdxBigEndianStreamReader::ReadBytes(int64_t count) {
  TBytes result(static_cast<size_t>(count < 0 ? 0 : count));
  FStream->ReadBuffer(result.data(), static_cast<int64_t>(result.size()));
  return result;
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
  // C holds complemented code bytes, so 0xFF adds nothing: 0x84 gives 0x7B0000.
  FC = static_cast<uint32_t>(FBuffer0 ^ 0xFF) << 16;
  TRun run = BeginRun();
  ByteIn(run);
  EndRun(run);
  FC <<= 7;
  // Shifts left before the next ByteIn: 8 becomes 1, or 7 (after a 0xFF) becomes 0.
  FCt -= 7;
}
