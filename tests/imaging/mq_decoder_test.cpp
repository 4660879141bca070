/*
 * Tests the MQ arithmetic decoder and the big-endian reader. Decisions coded by the test encoder
 * are decoded again with contexts that start from the same bytes, since both sides must adapt in
 * step. Other tests fix the behaviour at the end of the data, where decoding goes on without
 * failing, and pin two rows of the probability table.
 */
#include "imaging/mq_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/imaging/mq_encoder.h"

namespace {

struct TRoundTripCase {
  const char* Name;
  int Contexts;
  double OneShare;  // probability of a 1 decision
  int Count;
};

// Decisions coded by the encoder come back unchanged, over skewed and even
// sources, one context and many (so that every table row and switch is used).
TEST(MQDecoder, DecodesWhatTheEncoderCoded) {
  const TRoundTripCase cases[] = {{"skewed, one context", 1, 0.02, 20000},
                                  {"even, one context", 1, 0.5, 20000},
                                  {"mostly ones, 16 contexts", 16, 0.9, 50000},
                                  {"mixed, 256 contexts", 256, 0.3, 50000},
                                  {"all zeros", 4, 0.0, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The fixed seed repeats the same decisions on every run.
    std::mt19937 random(42);
    std::bernoulli_distribution bit(c.OneShare);
    std::uniform_int_distribution<int> context(0, c.Contexts - 1);
    std::vector<std::pair<int, int>> decisions;
    std::vector<uint8_t> encoderContexts(c.Contexts, 0);
    TMQEncoder encoder;
    for (int i = 0; i < c.Count; ++i) {
      // Context-dependent skew so that contexts learn different states.
      int cx = context(random);
      // Contexts divisible by 3 get the inverted share. With OneShare 0.0 and four contexts, 0 and
      // 3 receive only ones while 1 and 2 receive only zeros.
      int d = (cx % 3 == 0) ? 1 - int(bit(random)) : int(bit(random));
      decisions.emplace_back(cx, d);
      encoder.Encode(encoderContexts, cx, d);
    }
    std::vector<uint8_t> data = encoder.Finish();
    TdxArithmeticState state(data);
    TdxArithmeticContext contexts(&state, std::vector<uint8_t>(c.Contexts, 0));
    int mismatches = 0;
    for (auto [cx, d] : decisions) mismatches += contexts.DecodeBit(cx) != d;
    EXPECT_EQ(mismatches, 0);
    // The adapted context bytes must match too, which shows a state that drifted without yet
    // causing a wrong decision.
    EXPECT_EQ(contexts.Contexts(), encoderContexts);
  }
}

TEST(MQDecoder, EmptyAndTruncatedSegmentsDecodeWithoutFailing) {
  TdxArithmeticState empty(TByteSpan{});
  EXPECT_EQ(empty.GetA(), 0x80000000u);
  EXPECT_EQ(empty.GetC(), 0u);

  // All 0xFF: the first two bytes form a marker, nothing further is read.
  std::vector<uint8_t> ones(64, 0xFF);
  TdxArithmeticState state(ones);
  // The argument 4 goes with the indices 0 to 15 used below, as the 0 given to cutContexts goes
  // with index 0 alone.
  TdxArithmeticContext contexts(&state, 4);
  for (int i = 0; i < 10000; ++i) contexts.DecodeBit(i % 16);
  EXPECT_EQ(state.GetPosition(), 2);

  // A segment cut in the middle decodes the rest from 1-bits.
  TMQEncoder encoder;
  std::vector<uint8_t> cx(1, 0);
  for (int i = 0; i < 4000; ++i) encoder.Encode(cx, 0, i % 7 == 0);
  std::vector<uint8_t> data = encoder.Finish();
  data.resize(data.size() / 2);
  TdxArithmeticState cut(data);
  TdxArithmeticContext cutContexts(&cut, 0);
  // The decoded values are not checked, since those after the cut need not match; only the
  // position is bounded.
  for (int i = 0; i < 4000; ++i) cutContexts.DecodeBit(0);
  EXPECT_LE(cut.GetPosition(), int64_t(data.size()));
}

TEST(MQDecoder, TableRowsAsStored) {
  const auto& first = TdxArithmeticQeConsts::GetValue(0);
  // The 16-bit probability 0x5601 is held in the upper half of the word, the same scale as the
  // initial A of 0x80000000.
  EXPECT_EQ(first.FQe, 0x56010000u);
  EXPECT_EQ(first.FMpsXor, 2);
  EXPECT_EQ(first.FLpsXor, 2);
  EXPECT_EQ(first.FSwitch, 1);
  const auto& last = TdxArithmeticQeConsts::GetValue(46);
  EXPECT_EQ(last.FQe, 0x56010000u);
  EXPECT_EQ(last.FMpsXor, 92);
  EXPECT_EQ(last.FLpsXor, 92);
  EXPECT_EQ(last.FSwitch, 0);
}

TEST(BigEndianStreamReader, ReadsPastTheEndAs255) {
  TMemoryStream stream(TBytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
  TdxBigEndianStreamReader reader(&stream);
  EXPECT_EQ(reader.ReadInteger(4), 0x12345678);
  // Reading from offset 4 takes 9A BC and fills the two missing low bytes with FF.
  EXPECT_EQ(reader.ReadInteger(4), int64_t(0x9ABCFFFF));  // two bytes left
  EXPECT_TRUE(reader.IsEOF());
  // At the end a one-byte ReadInteger gives -1, whereas ReadByte and ReadInt16 give all one bits.
  EXPECT_EQ(reader.ReadInteger(1), -1);
  EXPECT_EQ(reader.ReadByte(), 255);
  EXPECT_EQ(reader.ReadInt16(), 0xFFFF);
  reader.SetPosition(1);
  EXPECT_EQ(reader.ReadInteger(2), 0x3456);
  // A count of 3 is expected to give a four-byte value: 78 9A BC from offset 3, then one FF of
  // fill. The position is then 6, and Skip(-2) goes back to 4.
  EXPECT_EQ(reader.ReadInteger(3), int64_t(0x789ABCFF));
  reader.Skip(-2);
  EXPECT_EQ(reader.ReadInt16(), 0x9ABC);
  reader.SetPosition(4);
  // Unlike the integer reads, ReadBytes does not fill: three bytes asked with two left raises. The
  // position is set again afterwards, so the next read does not depend on where the failed one
  // left it.
  EXPECT_THROW(reader.ReadBytes(3), EStreamError);
  reader.SetPosition(4);
  EXPECT_EQ(reader.ReadBytes(2), (TBytes{0x9A, 0xBC}));
}

}  // namespace
