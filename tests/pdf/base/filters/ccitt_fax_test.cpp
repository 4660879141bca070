/*
 * Checks CCITT fax decoding against libtiff and against short hand-written bit streams. For the
 * libtiff tests a synthetic bitmap is written to a temporary TIFF, its raw strip is read back, and
 * a filter built from a matching parameter dictionary decodes that strip for comparison with the
 * bitmap. A 1 bit in the bitmap is black, so output decoded with BlackIs1 false is compared
 * inverted. The hand-written streams cover data that ends early, end markers and extreme sizes.
 */
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pdf/base/filters/ccitt_fax_decoder.h"
#include "pdf/base/filters/ccitt_fax_filter.h"
#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"
#include "tests/pdf/base/filters/filter_test_support.h"

namespace {

// A 1-bit image, rows of whole bytes, 1 = black (as a fax's "min is white" TIFF).
struct TBitmap {
  int Width = 0, Height = 0;
  TBytes Bits;
  int Stride() const { return (Width + 7) / 8; }
  // Bits must already have its full size, as nothing here checks the range. Pixel (10, 0) sets
  // mask 0x80 >> 2 = 0x20 in byte 1.
  void Set(int x, int y) {
    Bits[static_cast<size_t>(y * Stride() + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
};

// Text-like strokes, noise, full rows and runs longer than the make-up codes.
TBitmap TestBitmap(int width, int height) {
  TBitmap bitmap{width, height, TBytes(static_cast<size_t>((width + 7) / 8 * height), 0)};
  // The fixed seed gives the same noise on each run. The shift drops the low bits, which repeat
  // quickly in such a generator.
  uint32_t state = 7;
  auto next = [&] { return (state = state * 1664525 + 1013904223) >> 8; };
  for (int y = 0; y < height; ++y) {
    // Full rows are tested before blank ones, so row 39, which matches both conditions, is black.
    // At width 2600 its run is coded in one dimension as make-up 2560 plus terminating 40.
    if (y % 17 == 5) {
      for (int x = 0; x < width; ++x) bitmap.Set(x, y);
      continue;
    }
    if (y % 13 == 0) continue;
    for (int x = 0; x < width; ++x) {
      // Strokes three pixels wide recur every 28 pixels and move 7 pixels left every five rows,
      // farther than the 3 pixels a vertical mode code can reach, so two-dimensional coding needs
      // its other modes too.
      bool stroke = (x / 7 + y / 5) % 4 == 0 && (x % 7) < 3;
      bool noise = next() % 23 == 0;
      bool band = y % 11 < 3 && x > width / 3;
      if (stroke || noise || band) bitmap.Set(x, y);
    }
  }
  return bitmap;
}

// The raw strip libtiff writes for the bitmap with the given compression and options.
TBytes EncodeWithLibtiff(const TBitmap& bitmap, int compression, uint32_t group3Options,
                         int faxMode) {
  char path[] = "/tmp/qv_ccitt_XXXXXX";
  int fd = mkstemp(path);
  // An empty result stands for failure here and when the strip cannot be read.
  if (fd < 0) return {};
  close(fd);
  TBytes raw;
  if (TIFF* tiff = TIFFOpen(path, "w")) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, bitmap.Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, bitmap.Height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    // One strip holds the whole image, so reading strip 0 below gets all the rows.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, bitmap.Height);
    // For two-dimensional Group 3, libtiff derives K from the vertical resolution: 4 above 150
    // dpi, otherwise 2.
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 196.0);
    // The compression has to be set before the fax options, because libtiff registers those tags
    // with the codec.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3)
      TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, group3Options);
    // FAXMODE_CLASSIC is 0, so only a negative value can mean "keep the codec's default".
    if (faxMode >= 0) TIFFSetField(tiff, TIFFTAG_FAXMODE, faxMode);
    TBytes row(static_cast<size_t>(bitmap.Stride()));
    for (int y = 0; y < bitmap.Height; ++y) {
      // TIFFWriteScanline takes a writable buffer and the bitmap is const, hence the copy.
      std::copy_n(bitmap.Bits.begin() + y * bitmap.Stride(), bitmap.Stride(), row.begin());
      TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    }
    // Closing flushes the strip and the directory, which the reopening below depends on.
    TIFFClose(tiff);
  }
  if (TIFF* tiff = TIFFOpen(path, "r")) {
    raw.resize(static_cast<size_t>(TIFFRawStripSize(tiff, 0)));
    // A failed read returns -1; the clamp to 0 makes that an empty result instead of a huge size.
    raw.resize(static_cast<size_t>(std::max<tmsize_t>(
        TIFFReadRawStrip(tiff, 0, raw.data(), static_cast<tmsize_t>(raw.size())), 0)));
    TIFFClose(tiff);
  }
  std::remove(path);
  return raw;
}

RefPtr<TdxPDFDictionary> FaxParameters(int k, int columns, int rows, bool blackIs1,
                                       bool byteAlign) {
  auto parameters = MakeRef<TdxPDFDictionary>();
  parameters->Add("K", MakeRef<TdxPDFInteger>(k));
  parameters->Add("Columns", MakeRef<TdxPDFInteger>(columns));
  // Rows of 0 leaves the entry out, so the decoder has to find the end of the image from the data.
  if (rows) parameters->Add("Rows", MakeRef<TdxPDFInteger>(rows));
  parameters->Add("BlackIs1", MakeRef<TdxPDFBoolean>(blackIs1));
  parameters->Add("EncodedByteAlign", MakeRef<TdxPDFBoolean>(byteAlign));
  return parameters;
}

// Compares the decoded rows with the bitmap, pad bits aside; BlackIs1 false gives black as 0.
::testing::AssertionResult SameImage(const TBytes& decoded, const TBitmap& bitmap, bool blackIs1) {
  if (decoded.size() != bitmap.Bits.size())
    return ::testing::AssertionFailure()
           << "size " << decoded.size() << " instead of " << bitmap.Bits.size();
  int stride = bitmap.Stride();
  // Width 203 leaves 3 pixels in the last byte, giving 0xE0. The outer % 8 matters for width 1728:
  // a shift by 8 would make the mask 0 and leave the last byte of each row unchecked.
  uint8_t lastMask = static_cast<uint8_t>(0xFF << ((8 - bitmap.Width % 8) % 8));
  for (int y = 0; y < bitmap.Height; ++y)
    for (int i = 0; i < stride; ++i) {
      uint8_t mask = i == stride - 1 ? lastMask : 0xFF;
      uint8_t expected = bitmap.Bits[static_cast<size_t>(y * stride + i)];
      if (!blackIs1) expected = static_cast<uint8_t>(~expected);
      if ((decoded[static_cast<size_t>(y * stride + i)] & mask) != (expected & mask))
        return ::testing::AssertionFailure() << "row " << y << " byte " << i;
    }
  return ::testing::AssertionSuccess();
}

// Pairs the settings libtiff encodes with and the K and byte alignment the filter must be given to
// read the result.
struct TFaxCase {
  const char* Name;
  int Compression;
  uint32_t Group3Options;
  int FaxMode;
  int K;
  bool ByteAlign;
};

const TFaxCase kFaxCases[] = {
    {"G3 1-D", COMPRESSION_CCITTFAX3, 0, -1, 0, false},
    {"G3 1-D with fill bits", COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS, -1, 0, false},
    {"G3 1-D with RTC", COMPRESSION_CCITTFAX3, 0, FAXMODE_CLASSIC, 0, false},
    {"G3 2-D", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, -1, 4, false},
    {"G3 2-D with RTC", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, FAXMODE_CLASSIC, 4, false},
    {"G4", COMPRESSION_CCITTFAX4, 0, -1, -1, false},
    {"Modified Huffman, byte-aligned rows", COMPRESSION_CCITTRLE, 0, -1, 0, true},
};

// Width 203 ends in a partial byte, while 1728 and 2600 fill whole bytes. Each encoding is decoded
// with both polarities, and with the row count given and left out.
TEST(CCITTFaxFilter, DecodesLibtiffDataBitForBit) {
  for (int width : {1728, 203, 2600}) {
    TBitmap bitmap = TestBitmap(width, 70);
    for (const TFaxCase& c : kFaxCases) {
      TBytes encoded = EncodeWithLibtiff(bitmap, c.Compression, c.Group3Options, c.FaxMode);
      ASSERT_FALSE(encoded.empty()) << c.Name;
      for (bool blackIs1 : {true, false})
        for (int rows : {bitmap.Height, 0}) {
          auto parameters = FaxParameters(c.K, width, rows, blackIs1, c.ByteAlign);
          auto filter = TdxPDFStreamFilterFactory::Create("CCITTFaxDecode", parameters.get());
          EXPECT_TRUE(SameImage(filter->Decode(encoded), bitmap, blackIs1))
              << c.Name << ", width " << width << ", BlackIs1 " << blackIs1 << ", Rows " << rows;
          // Decoded at the first attempt, not through the retry.
          EXPECT_EQ(static_cast<TdxPDFCCITTFaxDecodeFilter*>(filter.get())->EncodedByteAlign(),
                    c.ByteAlign)
              << c.Name;
        }
    }
  }
}

TEST(CCITTFaxFilter, WrongByteAlignmentRetriedOnce) {
  TBitmap bitmap = TestBitmap(203, 40);
  struct {
    const char* Name;
    int Compression, FaxMode, K;
  } cases[] = {
      {"Modified Huffman", COMPRESSION_CCITTRLE, -1, 0},
  };
  for (const auto& c : cases) {
    TBytes encoded = EncodeWithLibtiff(bitmap, c.Compression, 0, c.FaxMode);
    // The rows were written byte-aligned, but the parameters say they are not, so the first
    // attempt uses the wrong setting.
    auto parameters = FaxParameters(c.K, 203, 40, true, false);
    auto filter = TdxPDFStreamFilterFactory::Create("CCF", parameters.get());
    EXPECT_TRUE(SameImage(filter->Decode(encoded), bitmap, true)) << c.Name;
    // The flag stays as the retry left it.
    EXPECT_TRUE(static_cast<TdxPDFCCITTFaxDecodeFilter*>(filter.get())->EncodedByteAlign())
        << c.Name;
    // Decoding again with the same filter shows that the changed flag does not spoil later calls.
    EXPECT_TRUE(SameImage(filter->Decode(encoded), bitmap, true)) << c.Name;
  }
}

TEST(CCITTFaxFilter, BlackIs1InvertsEveryByte) {
  TBitmap bitmap = TestBitmap(10, 12);  // rows of two bytes with six pad bits
  TBytes encoded = EncodeWithLibtiff(bitmap, COMPRESSION_CCITTFAX4, 0, -1);
  TBytes white =
      TdxPDFStreamFilterFactory::Create("CCF", FaxParameters(-1, 10, 12, false, false).get())
          ->Decode(encoded);
  TBytes black =
      TdxPDFStreamFilterFactory::Create("CCF", FaxParameters(-1, 10, 12, true, false).get())
          ->Decode(encoded);
  ASSERT_EQ(white.size(), 24u);
  ASSERT_EQ(black.size(), white.size());
  for (size_t i = 0; i < white.size(); ++i) {
    EXPECT_EQ(black[i], static_cast<uint8_t>(~white[i]));
    // Odd indexes are the second byte of a row, where only the top two bits are pixels. The pad
    // bits are 0 with BlackIs1 false and so 1 with it true, since whole bytes are inverted.
    if (i % 2 == 1) {
      EXPECT_EQ(white[i] & 0x3F, 0) << "pad bits are not decoded";
    }
  }
}

// A white row of 1728 columns is 216 bytes of 0xFF. In the end-of-block data, the row's code 1 is
// followed by fourteen zeros and a 1, then eleven zeros and a 1: two end-of-line codes, the first
// with three extra zeros.
TEST(CCITTFaxDecoder, Group4EdgeCases) {
  TdxPDFCCITTFaxParameters parameters;
  parameters.EncodingScheme = fesTwoDimensional;
  parameters.Columns = 1728;
  // An all-white row is the single mode code 1 (vertical 0 against the white row above).
  parameters.Rows = 1;
  EXPECT_EQ(TdxPDFCCITTFaxDecoder::Decode(parameters, TBytes{0x80}), TBytes(216, 0xFF));
  // Rows 10, data for eight rows that simply ends: the last row repeats.
  parameters.Rows = 10;
  // The eight 1 bits give eight rows and two more are filled in: 10 * 216 = 2160 bytes.
  EXPECT_EQ(TdxPDFCCITTFaxDecoder::Decode(parameters, TBytes{0xFF}), TBytes(2160, 0xFF));
  // Zero bits up to the end read as an end of line: one row.
  parameters.Rows = 2;
  EXPECT_EQ(TdxPDFCCITTFaxDecoder::Decode(parameters, TBytes{0x80}), TBytes(216, 0xFF));
  // An end of block after the row: one row.
  EXPECT_EQ(TdxPDFCCITTFaxDecoder::Decode(parameters, TBytes{0x80, 0x01, 0x00, 0x10}),
            TBytes(216, 0xFF));
  // Columns of 0 or less end cleanly with nothing.
  auto filter =
      TdxPDFStreamFilterFactory::Create("CCF", FaxParameters(-1, 0, 1, false, false).get());
  EXPECT_TRUE(filter->Decode(TBytes{0x80}).empty());
  filter = TdxPDFStreamFilterFactory::Create("CCF", FaxParameters(-1, -8, 1, false, false).get());
  EXPECT_TRUE(filter->Decode(TBytes{0x80}).empty());
}

TEST(CCITTFaxDecoder, OneDimensionalEndOfBlock) {
  // EOL, white 1728 (make-up 1728 + terminating 0), EOL, EOL: one row, then the end.
  // 000000000001 010011011 00110101 000000000001 000000000001
  TBytes data = {0x00, 0x14, 0xD9, 0xA8, 0x00, 0x80, 0x08};
  // The codes take 53 bits, so the last three bits of the data are padding.
  TdxPDFCCITTFaxParameters parameters;
  parameters.Columns = 1728;
  EXPECT_EQ(TdxPDFCCITTFaxDecoder::Decode(parameters, data), TBytes(216, 0xFF));
}

// A few bytes with a huge /Rows must not synthesise rows without end.
TEST(CCITTFaxDecoder, RowsAfterTheDataAreBounded) {
  TdxPDFCCITTFaxParameters parameters;
  parameters.EncodingScheme = fesTwoDimensional;
  parameters.Columns = 1728;
  parameters.Rows = 2000000000;
  TBytes decoded = TdxPDFCCITTFaxDecoder::Decode(parameters, TBytes{0xFF});  // eight rows
  // At least one row is added after the eight decoded ones, and the upper limit keeps the output
  // far below the 432 GB that Rows asks for.
  EXPECT_GE(decoded.size(), 216u * 9);
  EXPECT_LE(decoded.size(), 216u * (8 + TdxPDFCCITTFaxDecoder::kMaxRowsAfterDataEnd + 1));

  // Wide rows hit the output budget first: nothing, not a partial huge image.
  parameters.Columns = 2000000000;
  // A single row of 2000000000 columns takes 250000000 bytes, already more than this budget of
  // 67108864.
  TFilterBudget budget(64 << 20);
  auto filter = TdxPDFStreamFilterFactory::Create(
      "CCF", FaxParameters(-1, 2000000000, 2000000000, false, false).get());
  EXPECT_TRUE(filter->Decode(TBytes{0xFF}).empty());
}

}  // namespace
