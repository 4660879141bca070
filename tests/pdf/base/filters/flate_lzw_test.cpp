#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>

#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/filters/flate_lzw_predictors.h"
#include "pdf/base/filters/lzw_decoder.h"
#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/base_limits.h"
#include "tests/pdf/base/filters/filter_test_support.h"

namespace {

TBytes Sample(size_t size) {
  TBytes data(size);
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245 + 12345;
    // Text-like: compressible but not trivially.
    data[i] =
        static_cast<uint8_t>("the quick brown fox jumps over a lazy dog "[(state >> 16) % 42]);
  }
  return data;
}

RefPtr<TdxPDFDictionary> Parameters(std::initializer_list<std::pair<const char*, int>> entries) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  for (const auto& [key, value] : entries) dictionary->Add(key, MakeRef<TdxPDFInteger>(value));
  return dictionary;
}

TBytes Decode(const char* name, const TBytes& data, TdxPDFDictionary* parameters = nullptr) {
  return TdxPDFStreamFilterFactory::Create(name, parameters)->Decode(data);
}

bool IsPrefix(const TBytes& prefix, const TBytes& whole) {
  return prefix.size() <= whole.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

TEST(FlateFilter, RoundTripAndHeader) {
  TBytes data = Sample(100000);
  TBytes encoded = TdxPDFFlateDecodeFilter::Encode(data);
  ASSERT_GE(encoded.size(), 2u);
  EXPECT_EQ(encoded[0], 0x78);
  EXPECT_EQ(encoded[1], 0x9C);  // zlib's default level
  EXPECT_EQ(Decode("FlateDecode", encoded), data);

  struct {
    TBytes Input;
    const char* Why;
  } empty[] = {
      {{}, "nothing"},
      {{0x78}, "one byte"},
      {{0x78, 0x9C}, "header only"},
      {{0x78, 0x9D, 0x01, 0x02, 0x03}, "header check fails"},
      {{0x79, 0x9C, 0x01}, "not deflate"},
      {{0x78, 0xBB, 0x00, 0x00, 0x00, 0x00, 0x00}, "preset dictionary"},
  };
  for (const auto& c : empty) EXPECT_TRUE(Decode("Fl", c.Input).empty()) << c.Why;
}

TEST(FlateFilter, DamageKeepsDecodedPrefix) {
  TBytes data = Sample(200000);
  TBytes encoded = TdxPDFFlateDecodeFilter::Encode(data);

  TBytes cut(encoded.begin(), encoded.begin() + static_cast<ptrdiff_t>(encoded.size() / 2));
  TBytes prefix = Decode("Fl", cut);
  EXPECT_TRUE(IsPrefix(prefix, data));
  EXPECT_GT(prefix.size(), data.size() / 3);

  TBytes corrupt = encoded;
  for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i) corrupt[i] = 0xFF;
  // Deflate may read damage as valid codes for a while; what came before it is intact.
  TBytes damaged = Decode("Fl", corrupt);
  size_t same = static_cast<size_t>(
      std::mismatch(damaged.begin(), damaged.end(), data.begin(), data.end()).first -
      damaged.begin());
  EXPECT_GT(same, data.size() / 3);

  TBytes badChecksum = encoded;
  badChecksum.back() ^= 0xFF;
  EXPECT_EQ(Decode("Fl", badChecksum), data);
  TBytes noChecksum(encoded.begin(), encoded.end() - 4);
  EXPECT_EQ(Decode("Fl", noChecksum), data);
}

TEST(FlateFilter, BombBeyondBudgetGivesNothing) {
  TBytes zeros(8 << 20, 0);
  TBytes encoded = TdxPDFFlateDecodeFilter::Encode(zeros);
  ASSERT_LT(encoded.size(), 16000u);
  EXPECT_EQ(Decode("Fl", encoded).size(), zeros.size());
  {
    TFilterBudget budget(1 << 20);
    EXPECT_TRUE(Decode("Fl", encoded).empty());
    // Damage is not a budget overrun: a short damaged stream still keeps its prefix.
    TBytes small = TdxPDFFlateDecodeFilter::Encode(Sample(50000));
    small.resize(small.size() / 2);
    EXPECT_FALSE(Decode("Fl", small).empty());
  }
  TFilterBudget exact(static_cast<int64_t>(zeros.size()));
  EXPECT_EQ(Decode("Fl", encoded).size(), zeros.size());
}

TEST(LZWFilter, Codes) {
  EXPECT_EQ(
      TdxLZWDecoder::Decode(PackCodes({{256, 9}, {65, 9}, {66, 9}, {258, 9}, {257, 9}}), 9, true),
      ToBytes("ABAB"));
  // The code being defined: previous string plus its first byte.
  EXPECT_EQ(TdxLZWDecoder::Decode(PackCodes({{65, 9}, {258, 9}, {257, 9}}), 9, true),
            ToBytes("AAA"));
  // A code beyond the one being defined has no string: decoding ends there.
  EXPECT_EQ(TdxLZWDecoder::Decode(PackCodes({{65, 9}, {66, 9}, {300, 9}, {67, 9}}), 9, true),
            ToBytes("AB"));
  // Running out of data in the middle of a code ends decoding.
  EXPECT_EQ(TdxLZWDecoder::Decode(TBytes{0x20, 0xA0}, 9, true), ToBytes("A"));
  // Widths outside 3..9 leave the data as it is.
  EXPECT_EQ(TdxLZWDecoder::Decode(ToBytes("xyz"), 10, true), ToBytes("xyz"));
}

TEST(LZWFilter, RoundTripsAndEarlyChange) {
  TBytes data = Sample(60000);  // several table resets
  EXPECT_EQ(Decode("LZWDecode", EncodeLZW(data, true)), data);
  auto late = MakeRef<TdxPDFDictionary>();
  late->Add("EarlyChange", MakeRef<TdxPDFInteger>(0));
  EXPECT_EQ(Decode("LZW", EncodeLZW(data, false), late.get()), data);
  EXPECT_NE(Decode("LZW", EncodeLZW(data, false)), data);
}

// Codes that define ever longer strings of one byte and then repeat the longest:
// a few kilobytes ask for megabytes, and no clear code ever comes.
TBytes LZWBomb(int repeats) {
  std::vector<std::pair<int, int>> codes = {{65, 9}};
  int next = 258, width = 9;
  for (int code = 258; code < 4096 + 200; ++code) {
    codes.push_back({std::min(code, 4095), width});
    if (next < 4096) ++next;
    if (next + 1 >= (1 << width) && width < 12) ++width;
  }
  for (int i = 0; i < repeats; ++i) codes.push_back({4095, 12});
  return PackCodes(codes);
}

TEST(LZWFilter, TableStopsAt4096AndBudgetHolds) {
  TBytes bomb = LZWBomb(1000);
  TBytes decoded = Decode("LZW", bomb);
  ASSERT_GT(decoded.size(), 1000000u);
  EXPECT_EQ(std::count(decoded.begin(), decoded.end(), 'A'),
            static_cast<ptrdiff_t>(decoded.size()));
  TFilterBudget budget(1 << 20);
  EXPECT_TRUE(Decode("LZW", bomb).empty());
}

// Outputs near the budget are held once at their size: the room does not
// double past the budget (to twice it, near a 1 GiB budget), and one past the
// budget fails after counting, before it is held.
TEST(FlateAndLZWFilters, OutputsNearTheBudgetAreHeldAtTheirSize) {
  struct TCountAhead {
    int64_t Saved = TdxPDFBaseLimits::DecodeCountAheadSize;
    TCountAhead() { TdxPDFBaseLimits::DecodeCountAheadSize = 1 << 20; }
    ~TCountAhead() { TdxPDFBaseLimits::DecodeCountAheadSize = Saved; }
  } countAhead;
  const TBytes zeros((3 << 20) - 1000, 0);
  struct {
    const char* Filter;
    TBytes Encoded;
  } cases[] = {{"FlateDecode", TdxPDFFlateDecodeFilter::Encode(zeros)},
               {"LZWDecode", LZWBomb(800)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Filter);
    const size_t size = Decode(c.Filter, c.Encoded).size();
    ASSERT_GT(size, 2u << 20);
    {
      TFilterBudget budget(static_cast<int64_t>(size) + 1);
      const TBytes decoded = Decode(c.Filter, c.Encoded);
      EXPECT_EQ(decoded.size(), size);
      EXPECT_LE(decoded.capacity(), size + 1);
    }
    TFilterBudget budget(static_cast<int64_t>(size) - 1);
    EXPECT_TRUE(Decode(c.Filter, c.Encoded).empty());
  }
}

TEST(Predictors, PNGRows) {
  // Colors 3, 8 bits, Columns 2: rows of a tag and six bytes.
  auto parameters = Parameters({{"Predictor", 12}, {"Colors", 3}, {"Columns", 2}});
  TBytes rows = {
      0, 10, 20, 30, 40, 50, 60,  // None
      1, 1,  2,  3,  1,  1,  1,   // Sub: left is one pixel (3 bytes) back
      2, 1,  1,  1,  1,  1,  1,   // Up
      3, 2,  2,  2,  2,  2,  2,   // Average
      4, 1,  1,  1,  1,  1,  1,   // Paeth
      2, 5,                       // short last row: the rest stays zero
  };
  TBytes expected = {
      10, 20, 30, 40, 50, 60, 1, 2, 3, 2, 3, 4, 2, 3, 4, 3, 4, 5,
      3,  3,  4,  5,  5,  6,  4, 4, 5, 6, 6, 7, 9, 0, 0, 0, 0, 0,
  };
  EXPECT_EQ(Decode("Fl", TdxPDFFlateDecodeFilter::Encode(rows), parameters.get()), expected);
  // An LZW stream's predictor is undone the same way.
  EXPECT_EQ(Decode("LZW", EncodeLZW(rows, true), parameters.get()), expected);

  // Paeth's ties: the left byte wins a tie with the upper-left, the upper a tie
  // with the upper-left. Columns 2, one byte each: the second byte of each
  // Paeth row is predicted with left a, upper b, upper-left c.
  auto single = Parameters({{"Predictor", 15}, {"Colors", 1}, {"Columns", 2}});
  TBytes ties = {
      0, 10,  11,  // c = 10, b = 11
      4, 254, 0,   // a = 8 (10 - 2): |p - a| = |p - c| = 1 < |p - b| = 2, so a
      0, 10,  8,   // c = 10, b = 8
      4, 1,   0,   // a = 11: |p - b| = |p - c| = 1 < |p - a| = 2, so b
  };
  EXPECT_EQ(Decode("Fl", TdxPDFFlateDecodeFilter::Encode(ties), single.get()),
            (TBytes{10, 11, 8, 8, 10, 8, 11, 8}));

  rows[7] = 5;  // an unknown row tag
  EXPECT_TRUE(Decode("Fl", TdxPDFFlateDecodeFilter::Encode(rows), parameters.get()).empty());
}

TEST(Predictors, TIFF) {
  // 16 bits: sums wrap modulo 65536.
  EXPECT_EQ(TdxPDFFlateLZWDecodeFilterPredictor::Apply(
                {0xFF, 0xFF, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01}, 2, 1, 16, 2),
            (TBytes{0xFF, 0xFF, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02}));
  // 8 bits, two colours: each byte adds the byte one pixel to its left, per row.
  EXPECT_EQ(TdxPDFFlateLZWDecodeFilterPredictor::Apply({1, 2, 1, 1, 255, 1, 7, 7, 1, 1, 1, 1}, 2, 2,
                                                       8, 3),
            (TBytes{1, 2, 2, 3, 1, 4, 7, 7, 8, 8, 9, 9}));
  // 1 bit: samples are differenced, not bytes (01000000 -> 01111111).
  EXPECT_EQ(TdxPDFFlateLZWDecodeFilterPredictor::Apply({0x40}, 2, 1, 1, 8), (TBytes{0x7F}));
  // 4 bits, 10 columns = 5 bytes per row: nibbles 1,1,1,... add up.
  EXPECT_EQ(TdxPDFFlateLZWDecodeFilterPredictor::Apply({0x11, 0x11, 0x11, 0x11, 0x1F}, 2, 1, 4, 10),
            (TBytes{0x12, 0x34, 0x56, 0x78, 0x98}));
}

// Row sizes come from file numbers: no 32-bit wrap and no huge allocation for a few bytes.
TEST(Predictors, HostileGeometry) {
  TBytes rows = TdxPDFFlateDecodeFilter::Encode(TBytes{2, 1, 2, 3});
  struct {
    int Columns, Colors, BitsPerComponent;
  } cases[] = {
      {2147483647, 2147483647, 16},
      {1 << 30, 4, 8},  // 4 GiB rows: above the budget
      {0, 1, 8},
      {4, -3, 8},
      {4, 1, 3},          // no row length for 3 bits
      {65536, 65536, 8},  // wraps to 0 in 32 bits
  };
  for (const auto& c : cases) {
    auto parameters = Parameters({{"Predictor", 12},
                                  {"Columns", c.Columns},
                                  {"Colors", c.Colors},
                                  {"BitsPerComponent", c.BitsPerComponent}});
    EXPECT_TRUE(Decode("Fl", rows, parameters.get()).empty()) << c.Columns << " " << c.Colors;
    parameters->Add("Predictor", MakeRef<TdxPDFInteger>(2));
    EXPECT_TRUE(Decode("Fl", rows, parameters.get()).empty()) << c.Columns << " " << c.Colors;
  }
  // Predictor numbers that name no predictor leave the data as it is.
  auto other = Parameters({{"Predictor", 7}, {"Columns", 0}});
  EXPECT_EQ(Decode("Fl", rows, other.get()), (TBytes{2, 1, 2, 3}));
}

}  // namespace
