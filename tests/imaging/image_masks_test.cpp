/*
 * Decodes tiny PDF images with colour-key, stencil, gray and soft masks and compares the pixels
 * with values worked out by hand. Each test fills its own repository, where an image names its
 * mask by object number, so the mask's number must match the reference in the image's entries.
 * Other tests ask only for the parameters an image chooses for a requested size, or check that
 * malformed images come out empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/imaging/image_test_support.h"

namespace {

// Gives four numbers a pixel: red, green, blue, alpha. The colour is not multiplied by alpha, so a
// fully transparent pixel can still show its colour, as in 5, 0, 15, 0 below.
std::vector<int> MaskDecode(TdxPDFDocumentImage* image, TdxSize size) {
  return RasterPixels(TdxPDFImageRasterizer::DecodeImage(image, size));
}

TEST(ImageMasks, ColorKeyMasksOutSamplesInsideTheRanges) {
  TImageRepository files;
  // The length is passed because the samples contain zero bytes, at which a plain literal would
  // end. Samples 0 fall in the range [0 0] and get alpha 0; 10 and 255 stay opaque.
  files.AddImage(1, "/Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask [0 0]",
                 std::string("\x00\x0A\x00\xFF", 4));
  EXPECT_EQ(MaskDecode(files.Image(1).get(), {4, 1}),
            (std::vector<int>{0, 0, 0, 0, 10, 10, 10, 255, 0, 0, 0, 0, 255, 255, 255, 255}));
  // Ranges are clamped to the samples' range and ordered.
  files.AddImage(2,
                 "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                 "/Mask [-5 300 0 0 20 10]",
                 std::string("\x05\x00\x0F", 3));
  auto image = files.Image(2);
  EXPECT_EQ(image->GetColorKeyMask(), (std::vector<TdxDoubleRange>{{0, 255}, {0, 0}, {10, 20}}));
  // The pixel is masked because 5, 0 and 15 each lie in their own component's range.
  EXPECT_EQ(MaskDecode(image.get(), {1, 1}), (std::vector<int>{5, 0, 15, 0}));
  // A 16-bit key compares whole samples.
  files.AddImage(3,
                 "/Width 2 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceGray "
                 "/Mask [256 256]",
                 std::string("\x01\x00\x01\x01", 4));
  // The samples are 256 and 257, and both become 1 when cut to a byte. Comparing after that cut
  // could not tell them apart; only the first matches the key.
  EXPECT_EQ(MaskDecode(files.Image(3).get(), {2, 1}), (std::vector<int>{1, 1, 1, 0, 1, 1, 1, 255}));
}

TEST(ImageMasks, StencilSampleOneMakesThePixelTransparent) {
  TImageRepository files;
  // The top bits of 0x80 are 1 and 0, so the first pixel is masked out and the second is painted.
  files.AddImage(2, "/Width 2 /Height 1 /ImageMask true", "\x80");
  files.AddImage(1, "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask 2 0 R",
                 std::string("\xFF\x00\x00\x00\xFF\x00", 6));
  EXPECT_EQ(MaskDecode(files.Image(1).get(), {2, 1}),
            (std::vector<int>{255, 0, 0, 0, 0, 255, 0, 255}));
}

// A 1-bit gray image given as the mask without /ImageMask is read as other
// readers read it: the image shows where the mask is white.
TEST(ImageMasks, GrayImageGivenAsTheMaskShowsTheImageWhereItIsWhite) {
  TImageRepository files;
  const std::string image = "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB ";
  const std::string samples("\xFF\x00\x00\x00\xFF\x00", 6);
  files.AddImage(2, "/Width 2 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray", "\x80");
  files.AddImage(1, image + "/Mask 2 0 R", samples);
  // The mask bits equal those of the stencil test, but the alphas are swapped: sample 1 is white
  // here and shows the red pixel.
  EXPECT_EQ(MaskDecode(files.Image(1).get(), {2, 1}),
            (std::vector<int>{255, 0, 0, 255, 0, 255, 0, 0}));
  // Decode [1 0] turns sample 1 into black, so the same bits now hide the first pixel.
  files.AddImage(4, "/Width 2 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray /Decode [1 0]",
                 "\x80");
  files.AddImage(3, image + "/Mask 4 0 R", samples);
  EXPECT_EQ(MaskDecode(files.Image(3).get(), {2, 1}),
            (std::vector<int>{255, 0, 0, 0, 0, 255, 0, 255}));
}

TEST(ImageMasks, SoftMaskBytesBecomeAlphaAndMatteIsRemoved) {
  TImageRepository files;
  files.AddImage(2, "/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                 std::string("\xFF\x80\x00", 3));
  files.AddImage(1, "/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 2 0 R",
                 std::string("\x40\x40\x40", 3));
  // The mask bytes 255, 128 and 0 arrive as alpha unchanged, and without a matte the gray 64 is
  // kept even under alpha 0.
  EXPECT_EQ(MaskDecode(files.Image(1).get(), {3, 1}),
            (std::vector<int>{64, 64, 64, 255, 64, 64, 64, 128, 64, 64, 64, 0}));
  // With a black matte: 64 stays under alpha 255, becomes 127 under 128, and
  // a fully transparent pixel is white.
  files.AddImage(4, "/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [0 0 0]",
                 std::string("\xFF\x80\x00", 3));
  files.AddImage(3, "/Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 4 0 R",
                 std::string(9, '\x40'));
  // With a black matte the colour is divided by its alpha: 64 × 255 / 128 = 127.5, expected as
  // 127. Alpha 0 leaves nothing to divide by, hence the fixed white.
  EXPECT_EQ(MaskDecode(files.Image(3).get(), {3, 1}),
            (std::vector<int>{64, 64, 64, 255, 127, 127, 127, 128, 255, 255, 255, 0}));
}

TEST(ImageMasks, MasksLargerThanTheImageSetTheDecodedSize) {
  TImageRepository files;
  // Each row of four bits takes one byte, and only its high half counts: the top two rows are
  // opaque, the bottom two masked out.
  files.AddImage(2, "/Width 4 /Height 4 /ImageMask true", std::string("\x00\x00\xF0\xF0", 4));
  files.AddImage(1, "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask 2 0 R",
                 "\x20");
  auto image = files.Image(1);
  TdxPDFImageParameters parameters =
      image->GetImageParameters(TdxPDFImageParameters::Create({1, 1}, true, true));
  // The one-pixel image was asked for at 1 × 1, yet the small mask's whole grid is kept.
  EXPECT_EQ(parameters.FSize, (TdxSize{4, 4}));
  EXPECT_FALSE(parameters.FScalable);
  std::vector<int> pixels = MaskDecode(image.get(), {1, 1});
  // 4 × 4 pixels of four values. The size must hold before the indexes below are used: 3 is the
  // first pixel's alpha, 63 the last one's.
  ASSERT_EQ(pixels.size(), 64u);
  EXPECT_EQ(pixels[3], 255);
  EXPECT_EQ(pixels[63], 0);
  EXPECT_EQ(pixels[0], 32);
  // A large mask's grid is taken no finer than drawn (but not below the
  // image's own size): the image is not enlarged to 600 × 600 to be shrunk.
  files.AddImage(4, "/Width 600 /Height 600 /ImageMask true", "");
  files.AddImage(3, "/Width 20 /Height 80 /BitsPerComponent 8 /ColorSpace /DeviceGray /Mask 4 0 R",
                 "");
  // 50 × 90 lies between the image's 20 × 80 and the mask's 600 × 600, so it is taken as asked;
  // 900 × 700 below is cut to the mask's size.
  EXPECT_EQ(
      files.Image(3)->GetImageParameters(TdxPDFImageParameters::Create({50, 90}, true, true)).FSize,
      (TdxSize{50, 90}));
  EXPECT_EQ(files.Image(3)
                ->GetImageParameters(TdxPDFImageParameters::Create({900, 700}, true, true))
                .FSize,
            (TdxSize{600, 600}));
}

TEST(ImageMasks, ParametersFollowTheSizeRules) {
  struct TCase {
    TdxSize Image, Requested, Expected;
    // True where the request may set the size, even if capping leads back to the image's own size,
    // as for 400 × 300 asked at 800 × 600.
    bool Scalable;
  };
  // Images of up to 90,000 pixels keep their full size whatever is asked. Larger ones take the
  // request with each side capped by the image's own: 400 × 300 asked at 800 × 50 gives 400 × 50.
  const TCase cases[] = {
      {{400, 300}, {200, 100}, {200, 100}, true},  {{200, 200}, {100, 100}, {200, 200}, false},
      {{300, 300}, {100, 100}, {300, 300}, false},  // exactly 90,000 pixels
      {{301, 300}, {100, 100}, {100, 100}, true},  {{400, 300}, {800, 50}, {400, 50}, true},
      {{400, 300}, {800, 600}, {400, 300}, true},
  };
  for (const TCase& c : cases) {
    TImageRepository files;
    files.AddImage(1,
                   "/Width " + std::to_string(c.Image.Width) + " /Height " +
                       std::to_string(c.Image.Height) +
                       " /BitsPerComponent 8 /ColorSpace /DeviceGray",
                   "");
    TdxPDFImageParameters parameters =
        files.Image(1)->GetImageParameters(TdxPDFImageParameters::Create(c.Requested, true, true));
    EXPECT_EQ(parameters.FSize, c.Expected) << c.Image.Width << "x" << c.Image.Height;
    EXPECT_EQ(parameters.FScalable, c.Scalable) << c.Image.Width << "x" << c.Image.Height;
  }
}

TEST(ImageMasks, HugeOrBrokenImagesGiveNoImage) {
  // The sizes include a product too big for 32 bits, a width of 2^32 + 1 that would wrap to 1, and
  // negative and zero sides. The Decode and Mask arrays are too short for three components, and
  // the last two entries have a Pattern colour space or none.
  const char* cases[] = {
      "/Width 100000 /Height 100000 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
      "/Width 2147483647 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
      "/Width 4294967297 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
      "/Width -4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray",
      "/Width 0 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray",
      "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Decode [0 1 0 1]",
      "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [0 1]",
      "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /Pattern",
      "/Width 2 /Height 2 /BitsPerComponent 8",
  };
  for (const char* entries : cases) {
    TImageRepository files;
    files.AddImage(1, entries, std::string(16, '\x7F'));
    auto image = files.Image(1);
    ASSERT_NE(image, nullptr);
    // A zero or negative side is raised to 1, so the request itself is valid and the empty result
    // comes from the image.
    TdxSize size{std::max(image->GetWidth(), 1), std::max(image->GetHeight(), 1)};
    EXPECT_TRUE(TdxPDFImageRasterizer::DecodeImage(image.get(), size).IsEmpty()) << entries;
    EXPECT_TRUE(
        image->GetImageData(TdxPDFImageParameters::Create({1 << 20, 1 << 20}, true, true), true)
            .IsEmpty())
        << entries;
  }
}

}  // namespace
