/*
 * Checks JPEG decoding of PDF images by comparing it with the djpeg tool, and checks repair of the
 * frame height and recognition of image formats. Most decoding tests make a computed sample
 * pattern, compress it, wrap the JPEG in an image object and run that through the decoding chain.
 * The tool's output is brought to the same layout, red, green and blue per pixel, so that the two
 * vectors compare directly. Other tests hand short byte sequences straight to the repair and
 * sniffing services. The comparisons need djpeg to be runnable from the shell.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/dct_decoder.h"
#include "imaging/imaging_services.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "platform/invalid_graphic.h"
#include "tests/imaging/image_test_support.h"
#include "tests/support/process.h"

namespace {

// Samples are interleaved by pixel, row after row, and depend on position and component, so
// swapped channels or shifted rows show up. For x = 2, y = 1, c = 1 the sample is 58 + 53 + 71 + 6
// = 188; larger sums wrap at 256.
std::vector<uint8_t> Pattern(int width, int height, int components) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c)
        pixels.push_back(uint8_t((x * 29 + y * 53 + c * 71 + x * y * 3) % 256));
  return pixels;
}

// djpeg's pixels as red, green, blue triplets (gray repeated).
std::vector<int> Djpeg(const std::string& jpeg, const std::string& name) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before djpeg opens it.
  std::ofstream(path, std::ios::binary) << jpeg;
  TestProcess::TResult result = TestProcess::Run("djpeg -pnm " + TestProcess::Quote(path));
  std::filesystem::remove(path);
  const std::string& pnm = result.Out;
  std::vector<int> pixels;
  // Without output the result is empty, and the size assertions in the callers stop the test
  // there.
  if (pnm.size() < 2) return pixels;
  size_t position = 0;
  std::string fields[4];
  // The header is four fields parted by white space: magic, width, height and maximum.
  for (std::string& field : fields) {
    while (position < pnm.size() && std::isspace(static_cast<unsigned char>(pnm[position])))
      ++position;
    while (position < pnm.size() && !std::isspace(static_cast<unsigned char>(pnm[position])))
      field += pnm[position++];
  }
  // Just one byte of white space ends the header. Skipping more would eat samples whose value
  // happens to be that of a space or a line break.
  ++position;
  for (; position < pnm.size(); ++position) {
    int value = static_cast<unsigned char>(pnm[position]);
    pixels.push_back(value);
    // P5 holds one gray byte per pixel, so 90 becomes 90, 90, 90.
    if (fields[0] == "P5") pixels.insert(pixels.end(), {value, value});
  }
  return pixels;
}

// Runs the JPEG as image object 1 through the whole chain and returns red, green, blue triplets.
// An image refused with EdxInvalidGraphic gives an empty vector, which the tests use as the sign
// of refusal; other exceptions leave the function and fail the test.
std::vector<int> DctDecode(const std::string& jpeg, const std::string& colorSpace, int width,
                           int height, const std::string& more = {}) {
  TImageRepository files;
  files.AddImage(1,
                 "/Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                     " /BitsPerComponent 8 /ColorSpace " + colorSpace + " /Filter /DCTDecode " +
                     more,
                 jpeg);
  auto image = files.Image(1);
  try {
    return ChainPixels(image.get(), {width, height});
  } catch (const EdxInvalidGraphic&) {
    return {};
  }
}

// Catches a different exception from DctDecode: true means that the engine's own error came
// through the chain.
bool RepairRaises(const std::string& jpeg) {
  TImageRepository files;
  files.AddImage(
      1, "/Width 8 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg);
  try {
    ChainPixels(files.Image(1).get(), {8, 4});
  } catch (const EdxPDFException&) {
    return true;
  }
  return false;
}

// Neither 13 nor 7 is a multiple of the 8-sample JPEG block, so the edge blocks are only partly
// visible. Both rounds expect 13 * 7 * 3 = 273 values, as gray is repeated.
TEST(DCTDecoder, GrayAndRGBEqualDjpeg) {
  for (int components : {1, 3}) {
    std::string jpeg = CompressJPEG(13, 7, components, Pattern(13, 7, components));
    std::vector<int> expected = Djpeg(jpeg, "qv-dct-" + std::to_string(components) + ".jpg");
    ASSERT_EQ(expected.size(), 13u * 7 * 3);
    EXPECT_EQ(DctDecode(jpeg, components == 1 ? "/DeviceGray" : "/DeviceRGB", 13, 7), expected);
  }
}

TEST(DCTDecoder, TruncatedDataEqualsDjpeg) {
  std::string jpeg = CompressJPEG(40, 24, 3, Pattern(40, 24, 3));
  // Keeps the first 60 percent, so the compressed data stops inside the picture. The decoder must
  // still give full-size output, with the part that was lost filled as djpeg fills it.
  jpeg.resize(jpeg.size() * 6 / 10);
  std::vector<int> expected = Djpeg(jpeg, "qv-dct-truncated.jpg");
  ASSERT_EQ(expected.size(), 40u * 24 * 3);
  EXPECT_EQ(DctDecode(jpeg, "/DeviceRGB", 40, 24), expected);
}

// A frame height below /Height (or 0, as with a DNL marker) is repaired to /Height.
TEST(DCTDecoder, WrongFrameHeightIsRepaired) {
  std::string jpeg = CompressJPEG(16, 16, 1, Pattern(16, 16, 1));
  std::vector<int> expected = Djpeg(jpeg, "qv-dct-height.jpg");
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  for (int height : {0, 3}) {
    std::string wrong = jpeg;
    // After the two marker bytes come two of segment length and one of precision, so the height is
    // at offsets 5 and 6, high byte first.
    wrong[sof + 5] = char(height >> 8);
    wrong[sof + 6] = char(height & 0xFF);
    EXPECT_EQ(DctDecode(wrong, "/DeviceGray", 16, 16), expected) << "frame height " << height;
  }
  // A frame taller than /Height is cropped, as the locked rectangle is.
  std::vector<int> top(expected.begin(), expected.begin() + 16 * 5 * 3);
  EXPECT_EQ(DctDecode(jpeg, "/DeviceGray", 16, 5), top);
}

TEST(DCTDecoder, HeightRepairStaysInsideTheData) {
  // One well-formed segment and then the end marker: there is no frame header to repair, so the
  // result is empty.
  TBytes noFrame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9};
  EXPECT_TRUE(TdxPDFDCTDecodeService::RepairHeight(noFrame, 10).empty());
  // The frame header stops after its precision byte, before the height.
  TBytes cutFrame = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08};
  EXPECT_TRUE(TdxPDFDCTDecodeService::RepairHeight(cutFrame, 10).empty());
  // The segment claims 65535 bytes, and following that length would lead far past the end of the
  // data.
  TBytes longSegment = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0x00};
  EXPECT_TRUE(TdxPDFDCTDecodeService::RepairHeight(longSegment, 10).empty());
  TBytes notMarker = {0xFF, 0xD8, 0x12, 0x34};
  EXPECT_THROW(TdxPDFDCTDecodeService::RepairHeight(notMarker, 10), EdxPDFException);
  // The height is at indexes 7 and 8. The segment declares 11 bytes and only 7 are there, yet the
  // height bytes are among them, so the repair succeeds and keeps the size.
  TBytes frame = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x00, 0x00, 0x10};
  TBytes repaired = TdxPDFDCTDecodeService::RepairHeight(frame, 0x1234);
  ASSERT_EQ(repaired.size(), frame.size());
  EXPECT_EQ(repaired[7], 0x12);
  EXPECT_EQ(repaired[8], 0x34);
}

TEST(DCTDecoder, CMYKIsDeliveredAsStoredAndConverted) {
  std::vector<uint8_t> ink = Pattern(8, 8, 4);
  std::string jpeg = CompressJPEG(8, 8, 4, ink);
  TdxPDFImagingServices::TFormatInfo info = TdxPDFImagingServices::SniffImageFormat(
      std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()));
  EXPECT_EQ(info.FFormat, TdxPDFImagingServices::ifJPEGCMYK);
  EXPECT_EQ(info.FSize, (TdxSize{8, 8}));
  TdxPDFDCTDecodeResult result = TdxPDFDCTDecodeService::DecodeWithRepair(ToBytes(jpeg), 8, 8, 4);
  ASSERT_EQ(result.ComponentCount, 4);
  TdxPDFDCTImageScanlineSource source(result, 8, {});
  std::vector<uint8_t> row(32);
  source.ReadNextScanline(row);
  // The row is 8 pixels of 4 inks. JPEG is lossy, hence a tolerance of 6 instead of equality.
  for (size_t i = 0; i < row.size(); ++i) EXPECT_NEAR(row[i], ink[i], 6) << i;
  EXPECT_EQ(DctDecode(jpeg, "/DeviceCMYK", 8, 8).size(), 8u * 8 * 3);
}

TEST(DCTDecoder, ComponentsAndColourSpaceThatDisagree) {
  std::string rgb = CompressJPEG(8, 4, 3, Pattern(8, 4, 3));
  std::string gray = CompressJPEG(8, 4, 1, Pattern(8, 4, 1));
  // Three components under CMYK: no colour link reads past the pixel.
  EXPECT_TRUE(DctDecode(rgb, "/DeviceCMYK", 8, 4).empty());
  // libjpeg turns gray into RGB and RGB into gray where asked.
  std::vector<int> asRGB = DctDecode(gray, "/DeviceRGB", 8, 4);
  ASSERT_EQ(asRGB.size(), 8u * 4 * 3);
  EXPECT_EQ(asRGB, DctDecode(gray, "/DeviceGray", 8, 4));
  EXPECT_EQ(DctDecode(rgb, "/DeviceGray", 8, 4).size(), 8u * 4 * 3);
  // Not a JPEG at all: the repair finds no marker and raises the engine's error.
  EXPECT_TRUE(RepairRaises("not a jpeg"));
  // A /Width wider than the frame.
  EXPECT_TRUE(DctDecode(rgb, "/DeviceRGB", 9, 4).empty());
}

TEST(DCTDecoder, ColourKeyAddsAMaskByte) {
  std::vector<uint8_t> flat(16 * 2, 0);
  // The first row is black and the second white, so that the colour key 0 to 10 matches one row
  // only.
  for (size_t i = 16; i < flat.size(); ++i) flat[i] = 255;
  std::string jpeg = CompressJPEG(16, 2, 1, flat);
  std::vector<int> pixels = DctDecode(jpeg, "/DeviceGray", 16, 2, "/Mask [0 10]");
  TImageRepository files;
  files.AddImage(1,
                 "/Width 16 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                 "/Filter /DCTDecode /Mask [0 10]",
                 jpeg);
  std::vector<int> rgba = ChainPixels(files.Image(1).get(), {16, 2}, true);
  ASSERT_EQ(rgba.size(), 16u * 2 * 4);
  // Alpha is the fourth byte of a pixel: index 3 is the first pixel of the masked row, and 16 * 4
  // + 3 = 67 the first of the opaque one.
  EXPECT_EQ(rgba[3], 0);
  EXPECT_EQ(rgba[16 * 4 + 3], 255);
}

TEST(ImagingServices, SniffsFormats) {
  struct TCase {
    std::vector<uint8_t> Data;
    TdxPDFImagingServices::TFormat Format;
  };
  // The JPEG entries hold just the headers up to the component count, without picture data. The
  // one whose frame length runs past its end, and the empty one, must give ifUnknown without
  // reading beyond the data.
  const TCase cases[] = {
      {{0x01, 0x00, 0x09, 0x00}, TdxPDFImagingServices::ifMetafile},
      {{0xD7, 0xCD, 0xC6, 0x9A}, TdxPDFImagingServices::ifMetafile},
      {{'I', 'I', 0x2A, 0x00}, TdxPDFImagingServices::ifTIFF},
      {{'M', 'M', 0x00, 0x2A}, TdxPDFImagingServices::ifTIFF},
      {{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x02, 0x00, 0x03, 0x03},
       TdxPDFImagingServices::ifJPEGRGB},
      // An Adobe segment with transform 1 is no plain RGB JPEG.
      {{0xFF, 0xD8, 0xFF, 0xEE, 0x00, 0x0E, 'A',  'd',  'o',  'b',  'e',  0,    0x64, 0,
        0,    0,    0,    1,    0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x02, 0x00, 0x03, 0x03},
       TdxPDFImagingServices::ifUnknown},
      {{0xFF, 0xD8, 0xFF, 0xC0, 0xFF, 0xFF}, TdxPDFImagingServices::ifUnknown},
      {{'%', 'P', 'D', 'F'}, TdxPDFImagingServices::ifUnknown},
      {{}, TdxPDFImagingServices::ifUnknown},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TdxPDFImagingServices::SniffImageFormat(c.Data).FFormat, c.Format) << c.Data.size();
}

}  // namespace
