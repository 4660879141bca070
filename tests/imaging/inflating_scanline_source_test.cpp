// Flate samples too large to keep are inflated row by row as they are read;
// the rows must be the ones the whole-buffer decode gives, damage included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/utils/base_limits.h"

namespace {

class TSampleImage : public IdxPDFDocumentImage {
 public:
  TSampleImage(int width, int height, int bits) : FWidth(width), FHeight(height), FBits(bits) {}
  int GetBitsPerComponent() const override { return FBits; }
  int GetComponentCount() const override { return 3; }
  int GetHeight() const override { return FHeight; }
  int GetWidth() const override { return FWidth; }
  bool GetSMaskInData() const override { return false; }
  bool HasMask() const override { return false; }

 private:
  int FWidth, FHeight, FBits;
};

std::vector<std::vector<uint8_t>> ReadRows(IdxPDFImageScanlineSource& source, int width,
                                           int height) {
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row(size_t(width) * size_t(source.GetComponentCount()));
    source.ReadNextScanline(row);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Samples above 256 bytes are neither kept nor inflated whole: row by row.
class InflatingScanlineSource : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = TdxPDFBaseLimits::MaxStoredImageSamples;
    FSavedWhole = TdxPDFBaseLimits::MaxWholeInflatedSamples;
    TdxPDFBaseLimits::MaxStoredImageSamples = 256;
    TdxPDFBaseLimits::MaxWholeInflatedSamples = 256;
  }
  void TearDown() override {
    TdxPDFBaseLimits::MaxStoredImageSamples = FSaved;
    TdxPDFBaseLimits::MaxWholeInflatedSamples = FSavedWhole;
  }
  int64_t FSaved = 0, FSavedWhole = 0;
};

TEST_F(InflatingScanlineSource, RowsAreThoseOfTheWholeDecode) {
  struct TCase {
    const char* Name;
    int Width, Height, Bits;
    // What is done to the compressed bytes.
    enum { Intact, Truncated, BadHeader, Corrupted } Damage;
  } cases[] = {
      {"8-bit samples", 37, 29, 8, TCase::Intact},
      {"1-bit samples in rows of odd bits", 45, 30, 1, TCase::Intact},
      {"16-bit samples", 20, 16, 16, TCase::Intact},
      {"a stream cut in the middle", 37, 29, 8, TCase::Truncated},
      {"a stream without zlib header", 37, 29, 8, TCase::BadHeader},
      {"a stream damaged in the middle", 37, 29, 8, TCase::Corrupted},
  };
  for (const TCase& c : cases) {
    const size_t rowBytes = (size_t(c.Width) * 3 * size_t(c.Bits) + 7) / 8;
    TBytes raw(rowBytes * size_t(c.Height));
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 + i / 13);
    TBytes compressed = TdxPDFFlateDecodeFilter::Encode(raw);
    if (c.Damage == TCase::Truncated) compressed.resize(compressed.size() / 2);
    if (c.Damage == TCase::BadHeader) compressed[0] = 0x09;
    if (c.Damage == TCase::Corrupted)
      for (size_t i = compressed.size() / 2; i < compressed.size() / 2 + 8; ++i)
        compressed[i] = 0xFF;
    TSampleImage image(c.Width, c.Height, c.Bits);
    auto filter = TdxPDFCustomStreamFilter::Create<TdxPDFFlateDecodeFilter>(nullptr);
    TdxPDFScanlineTransformationResult streamed =
        filter->CreateScanlineSource(&image, 3, compressed);
    ASSERT_FALSE(streamed.IsNull()) << c.Name;
    EXPECT_NE(dynamic_cast<TdxPDFInflatingImageScanlineSource*>(streamed.FScanlineSource.get()),
              nullptr)
        << c.Name;
    auto whole = TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(
        filter->Decode(compressed), &image, 3);
    EXPECT_EQ(ReadRows(*streamed.FScanlineSource, c.Width, c.Height),
              ReadRows(*whole, c.Width, c.Height))
        << c.Name;
  }
}

// Rows read in parts of pixels (multiples of 8, then the rest of the row)
// and rows read past are those of the whole decode, from the streamed and
// the kept source alike, damage included.
TEST_F(InflatingScanlineSource, PartsAndSkippedRowsAreThoseOfTheWholeDecode) {
  struct TCase {
    const char* Name;
    int Width, Height, Bits, Part;
    bool Truncated;
  } cases[] = {
      {"8-bit samples in parts of 16 pixels", 37, 29, 8, 16, false},
      {"1-bit samples, rows of odd bits, parts of 8", 45, 30, 1, 8, false},
      {"4-bit samples in parts of 24", 61, 9, 4, 24, false},
      {"16-bit samples in parts of 8", 20, 16, 16, 8, false},
      {"a wide row in one large part and a small one", 70000, 3, 8, 69632, false},
      {"a stream cut in the middle", 37, 29, 8, 16, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const size_t rowBytes = (size_t(c.Width) * 3 * size_t(c.Bits) + 7) / 8;
    TBytes raw(rowBytes * size_t(c.Height));
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 + i / 13);
    TBytes compressed = TdxPDFFlateDecodeFilter::Encode(raw);
    if (c.Truncated) compressed.resize(compressed.size() / 2);
    TSampleImage image(c.Width, c.Height, c.Bits);
    auto filter = TdxPDFCustomStreamFilter::Create<TdxPDFFlateDecodeFilter>(nullptr);
    auto whole = TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(
        filter->Decode(compressed), &image, 3);
    const std::vector<std::vector<uint8_t>> expected = ReadRows(*whole, c.Width, c.Height);
    auto streamed = TdxPDFInflatingImageScanlineSource::Create(compressed, &image, 3);
    auto kept = TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(
        filter->Decode(compressed), &image, 3);
    for (IdxPDFImageScanlineSource* source : {streamed.get(), kept.get()}) {
      ASSERT_TRUE(source->ReadsPixelParts());
      // Rows 0 and 1 in parts, rows 2 to 4 read past, the rest in parts.
      for (int y = 0; y < c.Height; ++y) {
        if (y == 2) {
          source->SkipScanlines(3, 0);
          y = 4;
          continue;
        }
        std::vector<uint8_t> row;
        for (int x = 0; x < c.Width; x += c.Part) {
          std::vector<uint8_t> part(size_t(std::min(c.Part, c.Width - x)) * 3);
          source->ReadNextPixels(part, x + c.Part >= c.Width);
          row.insert(row.end(), part.begin(), part.end());
        }
        ASSERT_EQ(row, expected[size_t(y)]) << "row " << y;
      }
    }
  }
}

// Samples inflated at once, those the image keeps and larger ones of bytes
// up to the whole-inflate size, give the rows of zlib's inflate, damage
// included: a stream that is damaged, stops early or gives more than the room
// set for it is inflated by zlib after all (row by row when too large to
// keep, as are larger samples of fewer bits).
TEST_F(InflatingScanlineSource, SamplesInflatedAtOnceAreThoseOfZlibsInflate) {
  struct TCase {
    const char* Name;
    int Width, Height, Bits;
    enum { Intact, Truncated, BadHeader, Corrupted, AFewBytesOver, FarOver } Damage;
    bool AtOnce;
  } cases[] = {
      {"8-bit samples", 37, 29, 8, TCase::Intact, true},
      {"1-bit samples in rows of odd bits", 45, 30, 1, TCase::Intact, true},
      {"16-bit samples", 20, 16, 16, TCase::Intact, true},
      {"a stream cut in the middle", 37, 29, 8, TCase::Truncated, false},
      {"a stream without zlib header", 37, 29, 8, TCase::BadHeader, false},
      {"a stream damaged in the middle", 37, 29, 8, TCase::Corrupted, false},
      {"a stream giving a few bytes more than the image", 37, 29, 8, TCase::AFewBytesOver, true},
      {"a stream giving far more than the image", 37, 29, 8, TCase::FarOver, false},
  };
  for (bool kept : {true, false}) {
    TdxPDFBaseLimits::MaxStoredImageSamples = kept ? int64_t(1) << 20 : 256;
    TdxPDFBaseLimits::MaxWholeInflatedSamples = int64_t(1) << 20;
    for (const TCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << (kept ? ", kept" : ", larger than kept"));
      const size_t rowBytes = (size_t(c.Width) * 3 * size_t(c.Bits) + 7) / 8;
      TBytes raw(rowBytes * size_t(c.Height));
      if (c.Damage == TCase::AFewBytesOver) raw.resize(raw.size() + 100);
      if (c.Damage == TCase::FarOver) raw.resize(raw.size() * 2 + 8192);
      for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 + i / 13);
      TBytes compressed = TdxPDFFlateDecodeFilter::Encode(raw);
      if (c.Damage == TCase::Truncated) compressed.resize(compressed.size() / 2);
      if (c.Damage == TCase::BadHeader) compressed[0] = 0x09;
      if (c.Damage == TCase::Corrupted)
        for (size_t i = compressed.size() / 2; i < compressed.size() / 2 + 8; ++i)
          compressed[i] = 0xFF;
      TSampleImage image(c.Width, c.Height, c.Bits);
      auto filter = TdxPDFCustomStreamFilter::Create<TdxPDFFlateDecodeFilter>(nullptr);
      TdxPDFScanlineTransformationResult result =
          filter->CreateScanlineSource(&image, 3, compressed);
      ASSERT_FALSE(result.IsNull());
      // Damage or more than the room set: zlib's inflate, row by row unless kept.
      EXPECT_EQ(dynamic_cast<TdxPDFInflatingImageScanlineSource*>(result.FScanlineSource.get()) ==
                    nullptr,
                kept || (c.AtOnce && c.Bits >= 8));
      // Decode inflates by zlib alone (its size is not known).
      auto zlib = TdxPDFCommonImageScanlineSource::CreateImageScanlineSource(
          filter->Decode(compressed), &image, 3);
      EXPECT_EQ(ReadRows(*result.FScanlineSource, c.Width, c.Height),
                ReadRows(*zlib, c.Width, c.Height));
    }
  }
}

// Samples the image may keep are still decoded whole (and can be read again).
TEST_F(InflatingScanlineSource, SmallSamplesAreDecodedWhole) {
  TBytes raw(4 * 3 * 4, 0x40);
  TSampleImage image(4, 4, 8);
  auto filter = TdxPDFCustomStreamFilter::Create<TdxPDFFlateDecodeFilter>(nullptr);
  TdxPDFScanlineTransformationResult result =
      filter->CreateScanlineSource(&image, 3, TdxPDFFlateDecodeFilter::Encode(raw));
  ASSERT_FALSE(result.IsNull());
  EXPECT_NE(dynamic_cast<TdxPDFCommonImageScanlineSource*>(result.FScanlineSource.get()), nullptr);
}

}  // namespace
