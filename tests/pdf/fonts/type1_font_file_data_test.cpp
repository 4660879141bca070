/*
 * Splits a Type 1 font program into its clear text, encrypted and trailing zero segments, starting
 * from the three lengths a font file claims. The claimed lengths are corrected where the data
 * shows better ones: at "eexec", at the zeros before "cleartomark", or in the segment headers of a
 * PFB image. Lengths that cannot fit the data must raise an abort exception instead.
 */
#include "pdf/fonts/type1_font_file_data.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/base/utils/pdf_exceptions.h"

namespace {

// 990 clear bytes, "eexec" and a carriage return, encrypted bytes, 512 zeros
// in lines of 64 and "cleartomark" ending at 6000.
TBytes Program() {
  // The clear text ends after "eexec\r" at 990 + 6 = 996. The encrypted part runs to 5469, which
  // is 4473 bytes, and the trailer takes 8 * 65 + 11 = 531, so the whole is 6000 bytes.
  std::string text(990, 'A');
  text += "eexec\r";
  text += std::string(5469 - text.size(), 'x');
  for (int i = 0; i < 8; ++i) text += std::string(64, '0') + "\n";
  text += "cleartomark";
  return TBytes(text.begin(), text.end());
}

// Puts a six-byte header before each segment: 0x80, the type and the length, low byte first.
// claimedL3 goes into the third header only, so it can differ from the l3 bytes really copied.
TBytes Pfb(const TBytes& data, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t claimedL3) {
  TBytes result;
  size_t offset = 0;
  auto segment = [&](uint8_t type, uint32_t length, uint32_t claimed) {
    result.insert(result.end(), {0x80, type, uint8_t(claimed), uint8_t(claimed >> 8),
                                 uint8_t(claimed >> 16), uint8_t(claimed >> 24)});
    result.insert(result.end(), data.begin() + offset, data.begin() + offset + length);
    offset += length;
  };
  segment(1, l1, l1);
  segment(2, l2, l2);
  segment(1, l3, claimedL3);
  return result;
}

struct TSplitCase {
  const char* Name;
  TBytes Data;
  int64_t P, C, N;
  int32_t ExpectedP, ExpectedC, ExpectedN;
  size_t ExpectedSize;
};

class Type1FontFileDataTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(Type1FontFileDataTest, Splits) {
  const TSplitCase& c = GetParam();
  TdxPDFType1FontFileData data = TdxPDFType1FontFileData::Create(c.Data, c.P, c.C, c.N);
  EXPECT_FALSE(data.IsNull());
  EXPECT_EQ(data.FPlainTextLength, c.ExpectedP);
  EXPECT_EQ(data.FCipherTextLength, c.ExpectedC);
  EXPECT_EQ(data.FNullSegmentLength, c.ExpectedN);
  EXPECT_EQ(data.Data().size(), c.ExpectedSize);
}

TBytes Bytes(size_t n, char c) {
  return TBytes(n, uint8_t(c));
}

// In the first two cases a claimed clear length of 1000 is pulled back to 996, where "eexec" ends,
// and the encrypted part grows to 6000 - 996 - 531 = 4473. Without "eexec" the lengths stay as
// given, and the 40 bytes beyond their sum are kept. For a PFB image the headers overrule the
// arguments, the 18 header bytes are dropped (578 to 560), and a third length of 600 is cut to the
// 530 bytes present.
const TSplitCase kSplitCases[] = {
    {"TrailerSearched", Program(), 1000, 5000, 0, 996, 4473, 531, 6000},
    {"TrailerGiven", Program(), 1000, 4469, 531, 996, 4473, 531, 6000},
    {"NoEexec", Bytes(100, 'z'), 10, 20, 30, 10, 20, 30, 100},
    {"PfbSegments", Pfb(Bytes(560, 'z'), 10, 20, 530, 530), 566, 0, 0, 10, 20, 530, 560},
    {"PfbThirdClaimsTooMuch", Pfb(Bytes(560, 'z'), 10, 20, 530, 600), 10, 0, 0, 10, 20, 530, 560},
};

INSTANTIATE_TEST_SUITE_P(Programs, Type1FontFileDataTest, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Type1FontFileDataAbortTest, BadLengthsAreNoProgram) {
  struct TCase {
    TBytes Data;
    int64_t P, C, N;
  };
  const TCase cases[] = {
      {Bytes(100, 'z'), -1, 50, 0},                           // negative
      {Bytes(100, 'z'), 50, -2147483647, 0},                  // the undefined number
      {Bytes(100, 'z'), 2147483647, 2147483647, 2147483647},  // sum overflows 32 bits
      {Bytes(100, 'z'), 60, 41, 0},                           // more than the data
  };
  for (const TCase& c : cases)
    EXPECT_THROW(TdxPDFType1FontFileData::Create(c.Data, c.P, c.C, c.N), EdxPDFAbortException);
  // A PFB image cut inside its second segment: the next header lies past the data.
  TBytes cut = Pfb(Bytes(30, 'z'), 10, 10, 10, 10);
  // The first segment ends at 6 + 10 = 16, so 20 bytes keep only four of the second header's six.
  cut.resize(20);
  EXPECT_THROW(TdxPDFType1FontFileData::Create(cut, 0, 0, 0), EdxPDFAbortException);
}

// Recognition needs two bytes, 0x80 and the type 1 of a clear text segment; a lone marker or an
// image starting with type 2 does not count.
TEST(Type1FontFileDataAbortTest, PfbRecognised) {
  EXPECT_TRUE(TdxPDFType1FontFileData::IsPfbData({0x80, 0x01}));
  EXPECT_FALSE(TdxPDFType1FontFileData::IsPfbData({0x80}));
  EXPECT_FALSE(TdxPDFType1FontFileData::IsPfbData({0x80, 0x02}));
}

}  // namespace
