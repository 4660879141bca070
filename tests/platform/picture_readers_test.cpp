// Picture files read into image handles: PNG (libpng), JPEG (libjpeg-turbo)
// and TIFF (libtiff), each written here by an independent encoder.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdip_exception.h"
#include "platform/gp_bitmap.h"
#include "platform/gp_image_handle.h"

namespace {

void PutUInt32(TBytes& out, uint32_t value) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(TBytes& out, const char* type, const TBytes& data) {
  PutUInt32(out, static_cast<uint32_t>(data.size()));
  TBytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutUInt32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG of the rows (each led by filter type 0 here), with a palette and
// its alphas when given.
TBytes MakePNG(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType,
               const TBytes& rows, const TBytes& palette = {}, const TBytes& alphas = {}) {
  TBytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  TBytes header;
  PutUInt32(header, width);
  PutUInt32(header, height);
  header.insert(header.end(), {depth, colorType, 0, 0, 0});
  PutChunk(out, "IHDR", header);
  if (!palette.empty()) PutChunk(out, "PLTE", palette);
  if (!alphas.empty()) PutChunk(out, "tRNS", alphas);
  TBytes compressed(compressBound(static_cast<uLong>(rows.size())));
  uLongf size = compressed.size();
  compress(compressed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
  compressed.resize(size);
  PutChunk(out, "IDAT", compressed);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace

TEST(PictureReaders, PalettePNGKeepsItsIndexesAndAlphas) {
  // 4 bits per index, 3 x 2 pixels; entry 1 half transparent.
  TBytes rows = {0, 0x01, 0x20, 0, 0x21, 0x00};
  TBytes png = MakePNG(3, 2, 4, 3, rows, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 128});
  auto image = TdxGPImageHandle::LoadFromBytes(png);
  EXPECT_EQ(image->PixelFormat(), gipf4bppIndexed);
  EXPECT_EQ(image->DataFormat(), dxImagePng);
  ASSERT_EQ(image->Palette().size(), 3u);
  EXPECT_EQ(image->Palette()[1], 0x8000FF00u);
  EXPECT_EQ(image->Palette()[2], 0xFF0000FFu);
  EXPECT_EQ(image->GetPixel(1, 0), 0x8000FF00u);
  EXPECT_EQ(image->GetPixel(0, 1), 0xFF0000FFu);
  EXPECT_TRUE(image->HasAlpha());
}

TEST(PictureReaders, GrayPNGBecomesAGrayPalette) {
  TBytes png = MakePNG(2, 1, 8, 0, {0, 10, 250});
  auto image = TdxGPImageHandle::LoadFromBytes(png);
  EXPECT_EQ(image->PixelFormat(), gipf8bppIndexed);
  EXPECT_TRUE(image->IsGrayScalePalette());
  EXPECT_EQ(image->ColorSpace(), gicsGray);
  EXPECT_EQ(image->GetPixel(1, 0), 0xFFFAFAFAu);
  // Gray with alpha: 32-bit ARGB.
  auto alpha = TdxGPImageHandle::LoadFromBytes(MakePNG(1, 1, 8, 4, {0, 100, 50}));
  EXPECT_EQ(alpha->PixelFormat(), gipf32bppARGB);
  EXPECT_EQ(alpha->GetPixel(0, 0), 0x32646464u);
}

TEST(PictureReaders, CanvasPNGAndTIFFReadBackTheirPixels) {
  TdxGPBitmap bitmap(5, 3, dxMakeAlphaColor(255, 10, 20, 30));
  bitmap.SetPixel(4, 2, dxMakeAlphaColor(255, 200, 100, 0));
  // A translucent pixel: PNG keeps its alpha (TIFF lays it over white).
  bitmap.SetPixel(2, 1, dxMakeAlphaColor(128, 200, 100, 50));
  const std::string png = ::testing::TempDir() + "qv_picture.png";
  const std::string tiff = ::testing::TempDir() + "qv_picture.tif";
  ASSERT_TRUE(bitmap.SaveToPNG(png));
  ASSERT_TRUE(TdxGPBitmap::SaveToTIFF(tiff, {&bitmap}));
  for (const std::string& file : {png, tiff}) {
    auto image = TdxGPImageHandle::LoadFromFile(file);
    std::remove(file.c_str());
    ASSERT_EQ(image->Width(), 5) << file;
    ASSERT_EQ(image->Height(), 3) << file;
    EXPECT_EQ(image->GetPixel(0, 0) | 0xFF000000u, 0xFF0A141Eu) << file;
    EXPECT_EQ(image->GetPixel(4, 2) | 0xFF000000u, 0xFFC86400u) << file;
    if (file == png) {
      EXPECT_EQ(image->GetPixel(2, 1), bitmap.GetPixel(2, 1));
    }
    // The canvas bitmap made of it shows the same.
    EXPECT_EQ(image->CreateBitmap()->GetPixel(4, 2) | 0xFF000000u, 0xFFC86400u) << file;
  }
}

// A bitmap of opaque pixels only is written without alpha; one translucent
// pixel keeps it. Either way the pixels read back as drawn.
TEST(PictureReaders, OpaqueCanvasPNGHasNoAlpha) {
  for (bool translucent : {false, true}) {
    SCOPED_TRACE(translucent ? "one translucent pixel" : "opaque");
    // Wide enough for the rows' vector conversion and its tail.
    TdxGPBitmap bitmap(37, 2, dxMakeAlphaColor(255, 10, 20, 30));
    bitmap.SetPixel(36, 1, dxMakeAlphaColor(255, 200, 100, 0));
    bitmap.SetPixel(5, 0, dxMakeAlphaColor(255, 1, 2, 3));
    if (translucent) bitmap.SetPixel(2, 1, dxMakeAlphaColor(128, 200, 100, 50));
    const std::string png = ::testing::TempDir() + "qv_opaque.png";
    ASSERT_TRUE(bitmap.SaveToPNG(png));
    std::ifstream in(png, std::ios::binary);
    TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(png.c_str());
    // The colour type in IHDR: 2 for RGB, 6 for RGB with alpha.
    ASSERT_GT(bytes.size(), 25u);
    EXPECT_EQ(bytes[25], translucent ? 6 : 2);
    auto image = TdxGPImageHandle::LoadFromBytes(bytes);
    EXPECT_EQ(image->HasAlpha(), translucent);
    for (auto [x, y] : {std::pair{0, 0}, {36, 1}, {5, 0}, {35, 1}, {2, 1}})
      EXPECT_EQ(image->GetPixel(x, y), bitmap.GetPixel(x, y)) << x << "," << y;
  }
}

TEST(PictureReaders, JPEGKeepsItsBytesAndDecodesNearTheSource) {
  TBytes bits;
  for (int i = 0; i < 16 * 16; ++i) bits.insert(bits.end(), {40, 120, 200});
  TdxGPImageHandle picture(16, 16, gipf24bppRGB, bits);
  TBytes jpeg = picture.SaveToJPEG(95);
  auto image = TdxGPImageHandle::LoadFromBytes(jpeg);
  EXPECT_EQ(image->DataFormat(), dxImageJpeg);
  EXPECT_EQ(image->SourceData(), jpeg);
  EXPECT_EQ(image->PixelFormat(), gipf24bppRGB);
  TdxAlphaColor c = image->GetPixel(7, 7);
  EXPECT_NEAR(dxGetRed(c), 200, 4);
  EXPECT_NEAR(dxGetGreen(c), 120, 4);
  EXPECT_NEAR(dxGetBlue(c), 40, 4);
}

TEST(PictureReaders, DamagedOrUnknownFilesRaise) {
  TBytes png = MakePNG(3, 2, 4, 3, {0, 0x01, 0x20, 0, 0x21, 0x00}, {255, 0, 0, 0, 255, 0});
  const std::vector<TBytes> files = {
      {},
      {'G', 'I', 'F', '8', '9', 'a'},
      TBytes(png.begin(), png.begin() + 40),        // cut inside the header chunks
      MakePNG(100000, 1, 8, 0, TBytes(100001, 0)),  // wider than any picture
      {0xFF, 0xD8, 0xFF, 0xE0, 0, 16},              // a JPEG that ends at once
      {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0},          // a TIFF without directory entries
  };
  for (size_t i = 0; i < files.size(); ++i)
    EXPECT_THROW(TdxGPImageHandle::LoadFromBytes(files[i]), EdxGdipException) << i;
}
