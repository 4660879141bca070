// The own decoder of JPEGs drawn far smaller than they are, against
// libjpeg: the same pixels (within rounding) at libjpeg's scales, the means
// of libjpeg's finer pixels where a side is reduced more than the other, and
// every file it does not take (or takes with any doubt) left to libjpeg.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/dct_decoder.h"
#include "imaging/reduced_jpeg_decoder.h"
#include "tests/imaging/image_test_support.h"

namespace {

struct TReducedEncoding {
  const char* Name;
  int Width = 203, Height = 117;
  int Components = 3;
  // The first component's sampling factors (the others' are 1 × 1).
  int H = 1, V = 1;
  // Restart interval in MCUs (0: none).
  int Restart = 0;
  // Stored as RGB (with Adobe's marker saying so) rather than YCbCr.
  bool RGB = false;
  bool Progressive = false;
  bool Arithmetic = false;
  int Quality = 90;
};

// Gradients, bars and a fine checker, so that both the smooth part and the
// high frequencies of the blocks weigh in.
std::vector<uint8_t> ReducedPicture(const TReducedEncoding& encoding) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < encoding.Height; ++y)
    for (int x = 0; x < encoding.Width; ++x) {
      const bool bar = (x / 13) % 4 == 0;
      const bool checker = (x / 2 + y / 2) % 2 == 0 && y > encoding.Height / 2;
      for (int c = 0; c < encoding.Components; ++c) {
        int value = (x * (3 + c) + y * (5 - c)) % 256;
        if (bar) value = 40 + 60 * c;
        if (checker) value = 255 - value / 3;
        pixels.push_back(uint8_t(value));
      }
    }
  return pixels;
}

TBytes ReducedEncode(const TReducedEncoding& encoding) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(encoding.Width);
  info.image_height = JDIMENSION(encoding.Height);
  info.input_components = encoding.Components;
  info.in_color_space = encoding.Components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  if (encoding.RGB) jpeg_set_colorspace(&info, JCS_RGB);
  jpeg_set_quality(&info, encoding.Quality, TRUE);
  info.comp_info[0].h_samp_factor = encoding.H;
  info.comp_info[0].v_samp_factor = encoding.V;
  for (int c = 1; c < encoding.Components; ++c)
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  info.restart_interval = unsigned(encoding.Restart);
  info.arith_code = encoding.Arithmetic ? TRUE : FALSE;
  if (encoding.Progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  const std::vector<uint8_t> pixels = ReducedPicture(encoding);
  const size_t stride = size_t(encoding.Width) * size_t(encoding.Components);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&pixels[info.next_scanline * stride]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  TBytes data(buffer, buffer + size);
  std::free(buffer);
  return data;
}

int LargestDifference(const TBytes& a, const TBytes& b) {
  int largest = a.size() == b.size() ? 0 : 256;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
  return largest;
}

const TReducedEncoding kReducedKinds[] = {
    {"gray", 203, 117, 1},
    {"gray, a size of whole blocks", 64, 48, 1},
    {"YCbCr 4:4:4"},
    {"YCbCr 4:2:0", 203, 117, 3, 2, 2},
    {"YCbCr 4:2:0, restart every MCU", 203, 117, 3, 2, 2, 1},
    {"YCbCr 4:4:4, restart every 7 MCUs", 203, 117, 3, 1, 1, 7},
    {"gray, restart every 5 blocks", 203, 117, 1, 1, 1, 5},
    {"RGB stored", 203, 117, 3, 1, 1, 0, true},
    {"low quality", 203, 117, 3, 2, 2, 0, false, false, false, 20},
    {"a single pixel", 1, 1, 3, 2, 2},
};

const TReducedEncoding& ReducedKind(std::string_view name) {
  for (const TReducedEncoding& kind : kReducedKinds)
    if (kind.Name == name) return kind;
  ADD_FAILURE() << "no kind " << name;
  return kReducedKinds[0];
}

// At libjpeg's scales 1/8, 2/8 and 4/8 the rows are libjpeg's, but for the
// rounding of its fixed-point transform (a unit, three after the colour
// conversion), also when the image is cropped to less than its frame. A
// subsampled component at 4/8 along its subsampled side (whole blocks'
// pixels) is libjpeg's to decode.
TEST(ReducedJPEGDecoder, GivesLibjpegsPixelsAtItsScales) {
  for (const TReducedEncoding& kind : kReducedKinds) {
    const TBytes jpeg = ReducedEncode(kind);
    for (int scale : {1, 2, 4})
      for (bool cropped : {false, true}) {
        SCOPED_TRACE(std::string(kind.Name) + ", scale " + std::to_string(scale) +
                     (cropped ? ", cropped" : ""));
        const int width = cropped ? std::max(1, kind.Width - 9) : kind.Width;
        const int height = cropped ? std::max(1, kind.Height - 17) : kind.Height;
        TdxPDFDCTDecodeResult ours;
        const bool taken =
            TdxReducedJPEGDecoder::Decode(jpeg, width, height, kind.Components, scale, scale, ours);
        ASSERT_EQ(taken, scale < 4 || (kind.H == 1 && kind.V == 1));
        if (!taken) continue;
        const TdxPDFDCTDecodeResult theirs =
            TdxPDFDCTDecodeService::Decode(jpeg, width, height, kind.Components, scale);
        EXPECT_EQ(ours.ComponentCount, theirs.ComponentCount);
        EXPECT_EQ(ours.Stride, theirs.Stride);
        EXPECT_LE(LargestDifference(ours.Data, theirs.Data), kind.Components == 1 ? 1 : 3);
      }
  }
}

// A side reduced more than the other: each pixel is the mean of the two or
// four pixels libjpeg makes of its area at the other side's scale.
TEST(ReducedJPEGDecoder, ASideReducedFurtherIsTheMeanOfTheFinerPixels) {
  struct TCase {
    int ScaleX, ScaleY;
  };
  for (const TReducedEncoding& kind :
       {ReducedKind("gray"), ReducedKind("YCbCr 4:4:4"), ReducedKind("YCbCr 4:2:0")})
    for (const TCase& c : {TCase{1, 2}, TCase{2, 1}, TCase{1, 4}, TCase{4, 2}}) {
      SCOPED_TRACE(std::string(kind.Name) + ", " + std::to_string(c.ScaleX) + " × " +
                   std::to_string(c.ScaleY));
      const TBytes jpeg = ReducedEncode(kind);
      TdxPDFDCTDecodeResult ours;
      const bool taken = TdxReducedJPEGDecoder::Decode(jpeg, kind.Width, kind.Height,
                                                       kind.Components, c.ScaleX, c.ScaleY, ours);
      ASSERT_EQ(taken, (c.ScaleX < 4 || kind.H == 1) && (c.ScaleY < 4 || kind.V == 1));
      if (!taken) continue;
      const int fine = std::max(c.ScaleX, c.ScaleY);
      const TdxPDFDCTDecodeResult theirs =
          TdxPDFDCTDecodeService::Decode(jpeg, kind.Width, kind.Height, kind.Components, fine);
      const int stepX = fine / c.ScaleX, stepY = fine / c.ScaleY;
      const int width = TdxPDFDCTDecodeService::ScaledSide(kind.Width, c.ScaleX);
      const int height = TdxPDFDCTDecodeService::ScaledSide(kind.Height, c.ScaleY);
      const int fineWidth = TdxPDFDCTDecodeService::ScaledSide(kind.Width, fine);
      const int fineHeight = TdxPDFDCTDecodeService::ScaledSide(kind.Height, fine);
      ASSERT_EQ(ours.Stride, int64_t(width) * kind.Components);
      ASSERT_EQ(ours.Data.size(), size_t(ours.Stride) * size_t(height));
      int largest = 0;
      // Whole cells only: the last column or row may lie partly past the image.
      for (int y = 0; (y + 1) * stepY <= fineHeight; ++y)
        for (int x = 0; (x + 1) * stepX <= fineWidth; ++x)
          for (int component = 0; component < kind.Components; ++component) {
            int sum = 0;
            for (int j = 0; j < stepY; ++j)
              for (int i = 0; i < stepX; ++i)
                sum += theirs.Data[size_t((y * stepY + j) * theirs.Stride +
                                          (x * stepX + i) * kind.Components + component)];
            const int mean = (sum + stepX * stepY / 2) / (stepX * stepY);
            const int value = ours.Data[size_t(y * ours.Stride + x * kind.Components + component)];
            largest = std::max(largest, std::abs(mean - value));
          }
      EXPECT_LE(largest, kind.Components == 1 ? 1 : 4);
    }
}

// What the decoder does not take, it refuses whole, and the DCT decoder then
// gives libjpeg's rows: other kinds of JPEG, other output, other scales and
// every kind of damage it cannot be sure libjpeg reads as it would.
TEST(ReducedJPEGDecoder, LeavesEverythingElseToLibjpeg) {
  const TBytes plain = ReducedEncode(ReducedKind("YCbCr 4:2:0"));
  const TBytes restarts = ReducedEncode(ReducedKind("YCbCr 4:2:0, restart every MCU"));
  auto damaged = [](TBytes data, size_t at, uint8_t value, int more = -1) {
    data[at] = value;
    if (more >= 0) data[at + 1] = uint8_t(more);
    return data;
  };
  auto find = [](const TBytes& data, uint8_t marker, size_t from = 0) {
    for (size_t i = from; i + 1 < data.size(); ++i)
      if (data[i] == 0xFF && data[i + 1] == marker) return i;
    return data.size();
  };
  const size_t scan = find(plain, 0xDA);
  const size_t huffman = find(plain, 0xC4);
  const size_t quant = find(plain, 0xDB);
  const size_t restart = find(restarts, 0xD1);
  struct TCase {
    const char* Name;
    TBytes Data;
    int Components = 3;
    int Scale = 2;
  };
  const TCase cases[] = {
      {"progressive", ReducedEncode({"", 203, 117, 3, 2, 2, 0, false, true})},
      {"arithmetic coding", ReducedEncode({"", 203, 117, 3, 2, 2, 0, false, false, true})},
      {"chroma subsampled across only (4:2:2)", ReducedEncode({"", 203, 117, 3, 2, 1})},
      {"chroma subsampled down only (4:4:0)", ReducedEncode({"", 203, 117, 3, 1, 2})},
      {"gray asked of a colour image", plain, 1},
      {"scale 3/8", plain, 3, 3},
      {"scale 8/8", plain, 3, 8},
      {"cut in the scan", TBytes(plain.begin(), plain.begin() + long(scan + 600))},
      {"cut before the scan", TBytes(plain.begin(), plain.begin() + long(scan))},
      {"a Huffman code too long for its length",
       damaged(plain, huffman + 5 + 1, uint8_t(plain[huffman + 5 + 1] + 3))},
      {"a restart marker out of turn", damaged(restarts, restart + 1, 0xD3)},
      {"a restart marker missing", damaged(restarts, restart + 1, 0x00)},
      {"another marker inside the scan", damaged(plain, scan + 300, 0xFF, 0xC4)},
      // libjpeg's transform at 1/8 wraps such values round instead of limiting them.
      {"DC values far past the samples' range", damaged(plain, quant + 5, 255), 3, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TdxPDFDCTDecodeResult ours;
    EXPECT_FALSE(
        TdxReducedJPEGDecoder::Decode(c.Data, 203, 117, c.Components, c.Scale, c.Scale, ours));
    EXPECT_TRUE(ours.Data.empty());
  }
  TdxPDFDCTDecodeResult ours;
  EXPECT_FALSE(TdxReducedJPEGDecoder::Decode(plain, 204, 117, 3, 2, 2, ours))
      << "a frame smaller than the image";
}

// Fill bytes (0xFF) may stand before a stuffed zero and before a restart
// marker: libjpeg passes over them, and so does the decoder.
TEST(ReducedJPEGDecoder, PassesOverFillBytesAsLibjpegDoes) {
  const TBytes jpeg = ReducedEncode(ReducedKind("YCbCr 4:2:0, restart every MCU"));
  size_t scan = 0;
  while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) ++scan;
  TBytes filled(jpeg.begin(), jpeg.begin() + long(scan + 2));
  int stuffed = 0, restarts = 0;
  for (size_t i = scan + 2; i < jpeg.size(); ++i) {
    const bool marker = jpeg[i] == 0xFF && i + 1 < jpeg.size();
    if (marker && jpeg[i + 1] == 0x00) ++stuffed;
    if (marker && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7) ++restarts;
    if (marker && i > scan + 20) filled.insert(filled.end(), {0xFF, 0xFF});
    filled.push_back(jpeg[i]);
  }
  ASSERT_GT(stuffed, 0);
  ASSERT_GT(restarts, 0);
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    TdxPDFDCTDecodeResult ours;
    ASSERT_TRUE(TdxReducedJPEGDecoder::Decode(filled, 203, 117, 3, scale, scale, ours));
    const TdxPDFDCTDecodeResult theirs = TdxPDFDCTDecodeService::Decode(filled, 203, 117, 3, scale);
    EXPECT_LE(LargestDifference(ours.Data, theirs.Data), 3);
    TdxPDFDCTDecodeResult plain;
    ASSERT_TRUE(TdxReducedJPEGDecoder::Decode(jpeg, 203, 117, 3, scale, scale, plain));
    EXPECT_EQ(ours.Data, plain.Data);
  }
}

// An image drawn at a quarter of its size takes the own decoder's rows; one
// it does not take (progressive) libjpeg's at the same scale.
TEST(ReducedJPEGDecoder, TheImageChainDecodesThroughItOrLibjpeg) {
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const TBytes jpeg = ReducedEncode({"", 203, 117, 3, 2, 2, 0, false, progressive});
    TImageRepository files;
    files.AddImage(1,
                   "/Width 203 /Height 117 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                   "/Filter /DCTDecode",
                   std::string(jpeg.begin(), jpeg.end()));
    const std::vector<int> chain = ChainPixels(files.Image(1).get(), {51, 30});
    TdxPDFDCTDecodeResult expected;
    if (progressive)
      expected = TdxPDFDCTDecodeService::Decode(jpeg, 203, 117, 3, 2);
    else
      ASSERT_TRUE(TdxReducedJPEGDecoder::Decode(jpeg, 203, 117, 3, 2, 2, expected));
    EXPECT_EQ(chain, std::vector<int>(expected.Data.begin(), expected.Data.end()));
  }
}

TEST(ReducedJPEGDecoder, EachSideTakesTheSmallestScaleThatKeepsIt) {
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseReducedScale(6000, 432), 1);
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseReducedScale(4000, 648), 2);
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseReducedScale(4000, 1000), 2);
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseReducedScale(4000, 1001), 4);
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseReducedScale(4001, 501), 1);
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseReducedScale(4000, 2001), 0);
}

}  // namespace
