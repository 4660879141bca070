// Pictures as PDF image data: the rows, palettes, masks and choices of the
// converters, and the size limits they keep.
#include "imaging/bitmap_data_converters.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/resources/image_xobject_converter.h"
#include "pdf/document/resources/xobject.h"
#include "platform/gdip_exception.h"
#include "platform/gp_image_handle.h"
#include "tests/imaging/image_test_support.h"

namespace {

// The output buffer is fixed at 1 MiB, ample for these small pictures. A failed inflate returns an
// empty array, which matches none of the expected rows and so shows up as a failed comparison.
TBytes Inflate(const TBytes& data) {
  TBytes out(1 << 20);
  uLongf size = out.size();
  if (uncompress(out.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// A picture of 32-bit pixels given as 0xAARRGGBB, row by row.
// A JPEG file of 8 x 8 pixels of one colour of 1 or 4 components.
TBytes OneColorJPEG(const std::vector<uint8_t>& color) {
  std::vector<uint8_t> pixels;
  // One colour for all 64 pixels; the length of the colour sets the number of components handed to
  // the JPEG writer.
  for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), color.begin(), color.end());
  std::string jpeg = CompressJPEG(8, 8, static_cast<int>(color.size()), pixels);
  return TBytes(jpeg.begin(), jpeg.end());
}

// Each colour is stored as blue, green, red, alpha, so 0x8000FF00 becomes the bytes 0, 255, 0,
// 128.
TdxGPImageHandle ARGB(int width, int height, const std::vector<TdxAlphaColor>& pixels) {
  TBytes bits;
  for (TdxAlphaColor c : pixels)
    bits.insert(bits.end(), {dxGetBlue(c), dxGetGreen(c), dxGetRed(c), dxGetAlpha(c)});
  return TdxGPImageHandle(width, height, gipf32bppARGB, bits);
}

}  // namespace

TEST(BitmapDataConverters, RowsOfA24BitPictureArePNGUpPredicted) {
  // Red, blue: stored blue, green, red.
  TdxGPImageHandle image(2, 1, gipf24bppRGB, {0, 0, 255, 255, 0, 0});
  auto converter = TdxImageToBitmapDataConverter::CreateConverter(image, true, false, true, 0);
  ASSERT_NE(converter, nullptr);
  // The leading 2 is the PNG filter type Up, which stores each byte as its difference from the
  // byte above. The first row has nothing above it, counts zeros there and so keeps its values.
  EXPECT_EQ(Inflate(converter->ImageData()), (TBytes{2, 255, 0, 0, 0, 0, 255}));
  EXPECT_EQ(converter->ColorSpaceName(), "DeviceRGB");
  EXPECT_EQ(converter->BitsPerComponent(), 8);
  EXPECT_TRUE(converter->SoftMaskData().empty());
  // Without deflating: the plain samples.
  converter = TdxImageToBitmapDataConverter::CreateConverter(image, false, false, true, 0);
  // The samples are still turned from blue, green, red into red, green, blue, but no filter byte
  // precedes the row.
  EXPECT_EQ(converter->ImageData(), (TBytes{255, 0, 0, 0, 0, 255}));
}

TEST(BitmapDataConverters, SecondRowIsTheDifferenceFromTheFirst) {
  // Rows are packed without padding: a row one pixel wide takes three bytes.
  TdxGPImageHandle image(1, 2, gipf24bppRGB, {10, 20, 30, 11, 25, 20});
  auto converter = TdxImageToBitmapDataConverter::CreateConverter(image, true, false, true, 0);
  // Rows red, green, blue: (30, 20, 10) then (20, 25, 11) as differences mod 256.
  EXPECT_EQ(Inflate(converter->ImageData()), (TBytes{2, 30, 20, 10, 2, 246, 5, 1}));
}

TEST(BitmapDataConverters, AlphaBecomesASoftMaskOnlyWhenSomePixelIsNotOpaque) {
  auto opaque = TdxImageToBitmapDataConverter::CreateConverter(ARGB(2, 1, {0xFFFF0000, 0xFF00FF00}),
                                                               true, false, true, 0);
  EXPECT_TRUE(opaque->SoftMaskData().empty());
  auto translucent = TdxImageToBitmapDataConverter::CreateConverter(
      ARGB(2, 2, {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF}), true, false, true, 0);
  // The alphas are 255, 128 in the first row and 0, 255 in the second. The second row is stored as
  // differences: 0 - 255 wraps to 1 and 255 - 128 is 127.
  EXPECT_EQ(Inflate(translucent->SoftMaskData()), (TBytes{2, 255, 128, 2, 1, 127}));
  // Colours are not multiplied by alpha: the half transparent green keeps 255, and the fully
  // transparent blue still shows as 255 in the second row.
  EXPECT_EQ(Inflate(translucent->ImageData()),
            (TBytes{2, 255, 0, 0, 0, 255, 0, 2, 1, 0, 255, 255, 0, 255}));
  // Not asked for: no mask.
  auto unasked = TdxImageToBitmapDataConverter::CreateConverter(
      ARGB(2, 2, {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF}), true, false, false, 0);
  EXPECT_TRUE(unasked->SoftMaskData().empty());
}

TEST(BitmapDataConverters, IndexedPicturesKeepTheirPaletteAndColorKey) {
  // 8 bits per index, the third entry fully transparent.
  TdxGPImageHandle image(3, 1, gipf8bppIndexed, {0, 1, 2},
                         {0xFFFF0000, 0xFF00FF00, 0x000000FF, 0x000000FF});
  auto converter = TdxImageToBitmapDataConverter::CreateConverter(image, true, false, true, 0);
  auto* indexed = dynamic_cast<TdxIndexedImageBitmapConverter*>(converter.get());
  ASSERT_NE(indexed, nullptr);
  EXPECT_EQ(indexed->ColorSpaceName(), "Indexed");
  EXPECT_EQ(indexed->BaseColorSpace(), TdxImageToBitmapDataConverter::csRGB);
  EXPECT_EQ(indexed->MaxValue(), 4);
  // Three bytes, red, green, blue, for each of the four palette entries; the alpha of an entry
  // does not appear here.
  EXPECT_EQ(indexed->LookupTable(), (TBytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255}));
  // Transparency of a whole entry is expressed as a range of masked indexes, here from 2 to 2, so
  // no soft mask is needed.
  EXPECT_EQ(indexed->ColorKeyMask(), (std::vector<TdxDoubleRange>{{2, 2}}));
  // For indexed pictures the range spans the possible index values, 2^8 - 1 = 255 here and 2^4 - 1
  // = 15 for the 4-bit picture below, not 0 to 1.
  EXPECT_EQ(indexed->DecodeRanges(), (std::vector<TdxDoubleRange>{{0, 255}}));
  EXPECT_TRUE(indexed->SoftMaskData().empty());
  // Index rows are deflated as they are, without the filter byte that the 24-bit rows carry.
  EXPECT_EQ(Inflate(indexed->ImageData()), (TBytes{0, 1, 2}));

  // A gray palette of 16 entries, 4 bits per index: one byte per entry over DeviceGray.
  std::vector<TdxAlphaColor> grays;
  // Steps of 17 spread 16 entries evenly from 0 to 255. Red, green and blue are equal in each
  // entry, which lets the palette shrink to one byte per entry.
  for (int i = 0; i < 16; ++i) grays.push_back(dxMakeAlphaColor(255, i * 17, i * 17, i * 17));
  // Three indexes of 4 bits, 1, 15 and 3, fill a byte and a half; the low half of 0x30 is padding.
  TdxGPImageHandle gray(3, 1, gipf4bppIndexed, {0x1F, 0x30}, grays);
  converter = TdxImageToBitmapDataConverter::CreateConverter(gray, false, false, true, 0);
  indexed = dynamic_cast<TdxIndexedImageBitmapConverter*>(converter.get());
  ASSERT_NE(indexed, nullptr);
  EXPECT_EQ(indexed->BaseColorSpace(), TdxImageToBitmapDataConverter::csGray);
  EXPECT_EQ(indexed->BitsPerComponent(), 4);
  EXPECT_EQ(indexed->LookupTable().size(), 16u);
  EXPECT_EQ(indexed->DecodeRanges(), (std::vector<TdxDoubleRange>{{0, 15}}));
  EXPECT_TRUE(indexed->ColorKeyMask().empty());

  // A 1-bit picture 10 pixels wide has rows of 2 bytes.
  TdxGPImageHandle bits(10, 2, gipf1bppIndexed, {0xFF, 0xC0, 0x00, 0x40}, {0xFF000000, 0xFFFFFFFF});
  converter = TdxImageToBitmapDataConverter::CreateConverter(bits, false, false, true, 0);
  // Rows keep their padding bits: ten pixels use two bits of the second byte, and the next row
  // starts on a new byte.
  EXPECT_EQ(converter->ImageData(), (TBytes{0xFF, 0xC0, 0x00, 0x40}));
}

TEST(BitmapDataConverters, IndexedSoftMaskTakesEachPixelsEntryAlpha) {
  TdxGPImageHandle image(10, 1, gipf1bppIndexed, {0xA0, 0x40}, {0x80000000, 0xFFFFFFFF});
  TdxIndexedImageBitmapToSoftMaskConverter mask(image, false);
  // The highest bit is the leftmost pixel. 0xA0 gives the indexes 1, 0, 1 and five zeros, and the
  // top two bits of 0x40 give 0 and 1. Index 0 has alpha 128 and index 1 has 255, one mask byte
  // per pixel.
  EXPECT_EQ(mask.ImageData(), (TBytes{255, 128, 255, 128, 128, 128, 128, 128, 128, 255}));
  EXPECT_EQ(mask.ColorSpaceName(), "DeviceGray");
}

TEST(BitmapDataConverters, DecodeRangesAsText) {
  EXPECT_EQ(TdxDecodeColorRanges::ConvertToString(TdxDecodeColorRanges::RGB()), "0 1 0 1 0 1");
  // The CMYK pairs run from 1 to 0, which inverts the samples; the CMYK JPEG test further down
  // expects the same text.
  EXPECT_EQ(TdxDecodeColorRanges::ConvertToString(TdxDecodeColorRanges::CMYK()), "1 0 1 0 1 0 1 0");
  EXPECT_EQ(TdxDecodeColorRanges::ConvertToString(TdxDecodeColorRanges::Gray()), "0 1");
}

// With a quality below 100 the shorter of JPEG and deflated samples wins.
TEST(BitmapDataConverters, JPEGIsChosenOnlyWhenShorter) {
  // Noise deflates badly; a flat picture deflates to almost nothing.
  TBytes noise(64 * 64 * 3), flat(64 * 64 * 3, 200);
  uint32_t seed = 12345;
  // A fixed seed makes the noise the same in each run. The unsigned arithmetic wraps by
  // definition, and the shift takes the middle bits of the state as the sample.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  auto photo = TdxImageToBitmapDataConverter::CreateConverter(
      TdxGPImageHandle(64, 64, gipf24bppRGB, noise), true, true, true, 75);
  EXPECT_NE(dynamic_cast<TdxImageToDCTImageConverter*>(photo.get()), nullptr);
  // The flags and the quality equal those of the noise picture, so only the content decides which
  // converter comes back.
  auto plain = TdxImageToBitmapDataConverter::CreateConverter(
      TdxGPImageHandle(64, 64, gipf24bppRGB, flat), true, true, true, 75);
  EXPECT_NE(dynamic_cast<TdxImage24bppBitmapConverter*>(plain.get()), nullptr);
}

TEST(BitmapDataConverters, JPEGFilesKeepTheirData) {
  TdxGPImageHandle picture(8, 8, gipf24bppRGB, TBytes(8 * 8 * 3, 90));
  // The quality here is that of the file being made; the converter below gets 0 and must pass the
  // file through untouched.
  TBytes jpeg = picture.SaveToJPEG(90);
  auto loaded = TdxGPImageHandle::LoadFromBytes(jpeg);
  ASSERT_EQ(loaded->DataFormat(), dxImageJpeg);
  auto converter = TdxImageToBitmapDataConverter::CreateConverter(*loaded, true, false, true, 0);
  EXPECT_NE(dynamic_cast<TdxImageToDCTImageConverter*>(converter.get()), nullptr);
  // Byte equality rules out decoding and encoding again, which would cost quality.
  EXPECT_EQ(converter->ImageData(), jpeg);
  EXPECT_EQ(converter->ColorSpaceName(), "DeviceRGB");
}

TEST(BitmapDataConverters, TIFFSourcesAreNotConverted) {
  TdxGPImageHandle image(1, 1, gipf24bppRGB, {1, 2, 3});
  // Only the recorded source format marks the picture as TIFF; its pixels are an ordinary 24-bit
  // sample.
  image.SetSource(dxImageTiff, {});
  EXPECT_EQ(TdxImageToBitmapDataConverter::CreateConverter(image, true, false, true, 0), nullptr);
  try {
    // The null converter above has to surface as an exception here. Reaching the next line means
    // that none was thrown.
    TdxPDFImageToXObjectConverter::Convert(image);
    ADD_FAILURE() << "a TIFF source was converted";
  } catch (const EdxPDFException& e) {
    EXPECT_STREQ(e.what(), "Not implemented");
  }
}

// Sizes are computed in 64 bits against the image limits: a picture past
// them is refused with an error, never converted into a short buffer.
TEST(BitmapDataConverters, SizesPastTheLimitsAreRefused) {
  struct TCase {
    int64_t Width, Height, Components, Bits;
    bool Accepted;
  };
  // 32767 is the longest side accepted: 32768 x 1 is refused although it needs just 32768 bytes.
  // The area counts too: 32767 x 8192 makes 268427264 bytes and passes, 20000 x 20000 makes
  // 400000000 and does not. 32767 x 32767 x 4 is 4294705156, which would be negative in signed 32
  // bits, and 2^40 cut to 32 bits would be 0.
  const TCase cases[] = {
      {100, 100, 4, 8, true},      {32767, 8192, 1, 8, true},
      {32768, 1, 1, 8, false},     {0, 10, 3, 8, false},
      {10, -1, 3, 8, false},       {32767, 32767, 4, 8, false},
      {20000, 20000, 1, 8, false}, {int64_t(1) << 40, 1, 3, 8, false},
  };
  for (const TCase& c : cases) {
    bool accepted = true;
    try {
      TdxImageToBitmapDataConverter::CheckImageSize(c.Width, c.Height, c.Components, c.Bits);
    } catch (const EdxPDFException&) {
      // Only the PDF exception counts as a refusal; another type would escape and fail the test.
      accepted = false;
    }
    EXPECT_EQ(accepted, c.Accepted) << c.Width << " x " << c.Height;
  }
  // Pictures themselves refuse rows shorter than their size and palettes longer than their indexes.
  EXPECT_THROW(TdxGPImageHandle(4, 4, gipf24bppRGB, TBytes(47)), EdxGdipException);
  // One bit can address two entries, so a palette of three is too long.
  EXPECT_THROW(TdxGPImageHandle(1, 1, gipf1bppIndexed, {0}, {0, 0, 0}), EdxGdipException);
  // The data has the right length, one byte for each of 40000 pixels; the width lies beyond the
  // 32767 accepted above.
  EXPECT_THROW(TdxGPImageHandle(40000, 1, gipf8bppIndexed, TBytes(40000)), EdxGdipException);
}

// A CMYK JPEG file keeps its data as DeviceCMYK with the inverted decode
// array; a gray one is made an RGB JPEG anew.
TEST(BitmapDataConverters, CMYKAndGrayJPEGFiles) {
  TBytes cmyk = OneColorJPEG({255, 0, 0, 255});
  auto image = TdxGPImageHandle::LoadFromBytes(cmyk);
  // The pixel format is checked first because the expectations on colour space and decode array
  // below hold for a CMYK picture.
  ASSERT_EQ(image->PixelFormat(), gipf32bppCMYK);
  auto converter = TdxImageToBitmapDataConverter::CreateConverter(*image, true, false, true, 0);
  ASSERT_NE(dynamic_cast<TdxImageToDCTImageConverter*>(converter.get()), nullptr);
  EXPECT_EQ(converter->ColorSpaceName(), "DeviceCMYK");
  EXPECT_EQ(TdxDecodeColorRanges::ConvertToString(converter->DecodeRanges()), "1 0 1 0 1 0 1 0");
  // The samples stay as the file has them; the inversion is left to the decode array.
  EXPECT_EQ(converter->ImageData(), cmyk);

  TBytes gray = OneColorJPEG({100});
  image = TdxGPImageHandle::LoadFromBytes(gray);
  EXPECT_EQ(image->ColorSpace(), gicsGray);
  converter = TdxImageToBitmapDataConverter::CreateConverter(*image, true, false, true, 0);
  ASSERT_NE(dynamic_cast<TdxImageToDCTImageConverter*>(converter.get()), nullptr);
  // The colour space shows that the one-component data was not passed through, so the bytes are
  // decoded again below to check the picture itself.
  EXPECT_EQ(converter->ColorSpaceName(), "DeviceRGB");
  auto reencoded = TdxGPImageHandle::LoadFromBytes(converter->ImageData());
  EXPECT_EQ(reencoded->PixelFormat(), gipf24bppRGB);
  // JPEG is lossy, so the gray of 100 may come back up to 2 off.
  EXPECT_NEAR(dxGetGreen(reencoded->GetPixel(4, 4)), 100, 2);
}
