/*
 * Fixes the byte layout of the stream classes: numbers go out and come in with the most
 * significant byte first. Writing is checked through a helper that collects the bytes of a fresh
 * memory stream, reading through streams built over given bytes. Reads at the end of data do not
 * throw but yield fixed filler values, and the tests pin these down exactly. The last test wraps
 * streams of other kinds and checks that an unowned one outlives its wrapper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "pdf/base/writer/custom_stream.h"

namespace {

// Runs the calls on an empty stream and returns everything written, so each table row starts at
// position 0 and sees only its own bytes.
TBytes Written(const std::function<void(TdxPDFMemoryStream&)>& write) {
  TdxPDFMemoryStream stream;
  write(stream);
  return stream.Data();
}

// WriteFixed stores 16.16 fixed point: 1.5 * 65536 = 98304 = 0x00018000. A value of 2.5 units
// becomes 2, since halves go to the even neighbour, and NaN is written as zero. WriteShort keeps
// the low 16 bits, so 0x12345 leaves 23 45.
TEST(CustomStream, Writing) {
  struct Case {
    const char* what;
    TBytes got, expected;
  } cases[] = {
      {"WriteInt", Written([](auto& s) { s.WriteInt(-2); }), {0xFF, 0xFF, 0xFF, 0xFE}},
      {"WriteShort", Written([](auto& s) { s.WriteShort(0x1234); }), {0x12, 0x34}},
      {"WriteShort low 16 bits", Written([](auto& s) { s.WriteShort(0x12345); }), {0x23, 0x45}},
      {"WriteLong",
       Written([](auto& s) { s.WriteLong(0x0102030405060708); }),
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"WriteFixed", Written([](auto& s) { s.WriteFixed(1.5); }), {0x00, 0x01, 0x80, 0x00}},
      {"WriteFixed half to even",
       Written([](auto& s) { s.WriteFixed(2.5 / 65536); }),
       {0, 0, 0, 2}},
      {"WriteFixed NaN", Written([](auto& s) { s.WriteFixed(std::nan("")); }), {0, 0, 0, 0}},
      {"WriteDouble", Written([](auto& s) { s.WriteDouble(0.125); }), {'0', '.', '1', '2', '5'}},
      {"WriteString", Written([](auto& s) { s.WriteString("a\xE9"); }), {'a', 0xE9}},
      {"WriteSpace and brackets",
       Written([](auto& s) {
         s.WriteOpenBracket();
         s.WriteSpace();
         s.WriteCloseBracket();
       }),
       {'[', ' ', ']'}},
      {"WriteShortArray",
       Written([](auto& s) {
         // Elements follow each other with no count in front, so a reader has to know the length
         // from elsewhere.
         s.WriteShortArray({-1, 2});
       }),
       {0xFF, 0xFF, 0x00, 0x02}},
      {"WriteShortArrayEx", Written([](auto& s) { s.WriteShortArrayEx({0xFFFE}); }), {0xFF, 0xFE}},
      {"WriteEmptyArray", Written([](auto& s) { s.WriteEmptyArray(3); }), {0, 0, 0}},
      {"WriteArray",
       Written([](auto& s) {
         s.WriteArray(TBytes{9, 8});
       }),
       {9, 8}},
  };
  // All cases are already computed when the table is built, and EXPECT lets the loop report every
  // mismatch instead of the first one.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// A missing byte enters the sum as -1. ReadShort on the lone byte 0x12 gives 0x12 * 256 - 1 =
// 0x11FF, on nothing -256 - 1 = -257, and ReadInt on nothing -(2^24 + 2^16 + 2^8 + 1) = -16843009.
TEST(CustomStream, Reading) {
  struct Case {
    const char* what;
    TBytes data;
    // The wide return type holds the result of each read without loss, so the sign of ReadShort
    // and ReadUShort can be told apart: FF FE is -2 or 65534.
    std::function<int64_t(TdxPDFCustomStream&)> read;
    int64_t expected;
  } cases[] = {
      {"ReadShort", {0xFF, 0xFE}, [](auto& s) { return s.ReadShort(); }, -2},
      {"ReadUShort", {0xFF, 0xFE}, [](auto& s) { return s.ReadUShort(); }, 65534},
      {"ReadShort at the last byte", {0x12}, [](auto& s) { return s.ReadShort(); }, 0x11FF},
      {"ReadShort past the end", {}, [](auto& s) { return s.ReadShort(); }, -257},
      {"ReadInt", {0x80, 0, 0, 1}, [](auto& s) { return s.ReadInt(); }, INT32_MIN + 1},
      {"ReadInt past the end", {}, [](auto& s) { return s.ReadInt(); }, -16843009},
      {"ReadLong",
       {1, 2, 3, 4, 5, 6, 7, 8},
       [](auto& s) { return s.ReadLong(); },
       0x0102030405060708},
      {"ReadOffset 1", {0xFE, 1}, [](auto& s) { return s.ReadOffset(1); }, 0xFE},
      {"ReadOffset 2", {0xFE, 1}, [](auto& s) { return s.ReadOffset(2); }, 0xFE01},
      {"ReadOffset 3", {1, 2, 3}, [](auto& s) { return s.ReadOffset(3); }, 66051},
      {"ReadOffset 4", {0, 1, 2, 3}, [](auto& s) { return s.ReadOffset(4); }, 66051},
      {"ReadByte past the end", {}, [](auto& s) { return s.ReadByte(); }, -1},
  };
  for (const auto& c : cases) {
    TdxPDFMemoryStream stream(c.data);
    EXPECT_EQ(c.read(stream), c.expected) << c.what;
  }

  // 0x00018000 / 65536 is 1.5, which a float holds exactly, so plain equality is enough.
  TdxPDFMemoryStream fixed(TBytes{0x00, 0x01, 0x80, 0x00});
  EXPECT_EQ(fixed.ReadFixed(), 1.5f);
}

TEST(CustomStream, ReadsNearTheEndNeverFail) {
  TdxPDFMemoryStream stream(TBytes{'a', 'b', 'c'});
  stream.SetPosition(1);
  // Two bytes remain after position 1. The array still has the requested length, filled up with
  // zeros, but the position stops at the end, 3, and not at 5.
  EXPECT_EQ(stream.ReadArray(4), (TBytes{'b', 'c', 0, 0}));
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_EQ(stream.ReadByte(), -1);
  EXPECT_EQ(stream.Position(), 3);  // nothing consumed
  stream.SetPosition(2);
  // In a string the missing byte shows as 0xFF, which is -1 cut to one byte, unlike the zeros of
  // ReadArray.
  EXPECT_EQ(stream.ReadString(2), "c\xFF");
  stream.SetPosition(0);
  // The missing byte counts as -1: 0x63 * 256 - 1.
  EXPECT_EQ(stream.ReadShortArray(2), (std::vector<int16_t>{0x6162, 0x62FF}));
  stream.SetPosition(10);  // beyond the end: reads give nothing, a write extends
  EXPECT_EQ(stream.ReadByte(), -1);
  stream.WriteByte('z');
  // The byte written at position 10 is the eleventh, so the gap between the old end and the write
  // counts in the size.
  EXPECT_EQ(stream.Size(), 11);
}

TEST(CustomStream, AlignedArrayAndData) {
  TdxPDFMemoryStream five(TBytes{1, 2, 3, 4, 5});
  // Five bytes are filled up with zeros to eight. The filling exists only in the returned array,
  // and the stream stands at its own end, 5, afterwards.
  EXPECT_EQ(five.ToAlignedArray(), (TBytes{1, 2, 3, 4, 5, 0, 0, 0}));
  EXPECT_EQ(five.Position(), 5);

  TdxPDFMemoryStream stream;
  stream.WriteEmptyArray(10);
  // With the position in the middle, Data and GetBytesStream must still cover all ten bytes, not
  // just those before or after it.
  stream.SetPosition(3);
  EXPECT_EQ(stream.Data().size(), 10u);
  EXPECT_EQ(stream.GetBytesStream()->GetSize(), 10);
}

TEST(CustomStream, OverAnyStreamOwnedOrNot) {
  TMemoryStream memory;
  {
    // False means the wrapper does not own the stream. The inner scope destroys the wrapper first,
    // so the check below really reads the memory stream after that.
    TdxPDFCustomStream stream(&memory, false);
    stream.WriteInt(0x01020304);
  }
  EXPECT_EQ(memory.Bytes(), (TBytes{1, 2, 3, 4}));  // still alive: not owned

  // A stream that is not memory goes through the plain read path.
  TMemoryViewStream view(memory.Bytes().data(), 4);
  TdxPDFCustomStream reader(&view, false);
  EXPECT_EQ(reader.ReadInt(), 0x01020304);
  // The end is reported as -1 on this path too, so callers need not know what kind of stream lies
  // underneath.
  EXPECT_EQ(reader.ReadByte(), -1);
}

}  // namespace
