// Images far larger than the page shows them are reduced while they are
// read: one-bit masks by counting their bits over each device pixel, the
// image under a finer soft mask made at the size drawn rather than at the
// mask's grid, and JPEG images decoded at a reduced scale (each side its
// own). Drawn against MuPDF.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "imaging/dct_decoder.h"
#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "platform/gp_image_handle.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

constexpr int kMaskSide = 8000;

std::string DecodeScalingCompressed(const std::string& raw) {
  TBytes data = TdxPDFFlateDecodeFilter::Encode(
      TByteSpan(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
  return std::string(data.begin(), data.end());
}

// 8000 × 8000 bits in blocks of 1000: clear, set, every other bit (a
// checkerboard), one bit in four, so that the reduced blocks are flat grays.
std::string MaskBits() {
  const int rowBytes = kMaskSide / 8;
  std::string raw;
  raw.reserve(size_t(rowBytes) * kMaskSide);
  for (int y = 0; y < kMaskSide; ++y)
    for (int byte = 0; byte < rowBytes; ++byte) {
      const int kind = (byte * 8 / 1000 + y / 1000) % 4;
      const char values[4] = {0x00, char(0xFF), char(y % 2 ? 0xAA : 0x55), char(0x88)};
      raw += values[kind];
    }
  return raw;
}

// A 400 × 400 page drawing the mask over the whole page: as a stencil
// painted blue, or as the soft mask of a 1 × 1 red image.
TBytes MaskPage(bool stencil) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] "
                    "/Resources << /XObject << /Im 10 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "0 0 1 rg q 400 0 0 400 0 0 cm /Im Do Q");
  const std::string size =
      "/Width " + std::to_string(kMaskSide) + " /Height " + std::to_string(kMaskSide);
  const std::string bits = DecodeScalingCompressed(MaskBits());
  if (stencil) {
    builder.AddStream(10,
                      "/Type /XObject /Subtype /Image /ImageMask true /BitsPerComponent 1 "
                      "/Filter /FlateDecode " +
                          size,
                      bits);
  } else {
    builder.AddStream(10,
                      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                      "/ColorSpace /DeviceRGB /SMask 11 0 R",
                      std::string("\xFF\0\0", 3));
    builder.AddStream(11,
                      "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray "
                      "/BitsPerComponent 1 /Filter /FlateDecode " +
                          size,
                      bits);
  }
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

RenderAgreement::TGrayImage RenderPage(TdxPDFDocument& document, double zoom) {
  auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, zoom);
  if (!bitmap) return {};
  return {bitmap->Width(), bitmap->Height(), bitmap->ToGray()};
}

// The page at 72 dpi.
RenderAgreement::TGrayImage RenderPage(const TBytes& file) {
  TdxPDFDocument document;
  TMemoryStream stream(file);
  document.LoadFromStream(stream);
  return RenderPage(document, 0.75);
}

constexpr int kPhotoSide = 1600;

// A page (400 × 400 unless said) covered by a 1600 × 1600 JPEG: smooth
// gradients, a grid of bars and a disc, so that a misplaced or blurred
// reduction shows.
TBytes PhotoPage(int pageWidth = 400, int pageHeight = 400) {
  std::vector<uint8_t> pixels;
  pixels.reserve(size_t(kPhotoSide) * kPhotoSide * 3);
  for (int y = 0; y < kPhotoSide; ++y)
    for (int x = 0; x < kPhotoSide; ++x) {
      const bool bar = (x / 40) % 5 == 0 || (y / 40) % 7 == 0;
      const int dx = x - 1000, dy = y - 600;
      const bool disc = dx * dx + dy * dy < 300 * 300;
      pixels.push_back(uint8_t(bar ? 20 : disc ? 240 : x * 255 / kPhotoSide));
      pixels.push_back(uint8_t(bar ? 20 : disc ? 200 : y * 255 / kPhotoSide));
      pixels.push_back(uint8_t(bar ? 120 : (x + y) * 255 / (2 * kPhotoSide)));
    }
  const TBytes jpeg = TdxGPImageHandle(kPhotoSide, kPhotoSide, gipf24bppRGB, pixels).SaveToJPEG(90);
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const std::string width = std::to_string(pageWidth), height = std::to_string(pageHeight);
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
                           "] /Resources << /XObject << /Im 10 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "q " + width + " 0 0 " + height + " 0 0 cm /Im Do Q");
  builder.AddStream(10,
                    "/Type /XObject /Subtype /Image /Width 1600 /Height 1600 /BitsPerComponent 8 "
                    "/ColorSpace /DeviceRGB /Filter /DCTDecode",
                    std::string(jpeg.begin(), jpeg.end()));
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

std::string WriteFixture(const TBytes& file, const std::string& name) {
  const std::string path = ::testing::TempDir() + "qv_decode_scaling_" + name + "_" +
                           std::to_string(::getpid()) + ".pdf";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return {};
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  return path;
}

TEST(ImageDecodeScaling, MasksReducedFromTheirBitsAgreeWithThePeers) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  for (bool stencil : {true, false}) {
    SCOPED_TRACE(stencil ? "stencil mask" : "soft mask");
    const TBytes file = MaskPage(stencil);
    const std::string path = WriteFixture(file, stencil ? "stencil" : "soft");
    ASSERT_FALSE(path.empty());
    const RenderAgreement::TGrayImage ours = RenderPage(file);
    ASSERT_EQ(ours.Width, 400);
    const RenderAgreement::TGrayImage peer =
        RenderAgreement::RenderWithPeer("mutool", path, 1, 72, ::testing::TempDir());
    ASSERT_FALSE(peer.IsEmpty());
    EXPECT_LE(RenderAgreement::BlockDifference(ours, peer), RenderAgreement::Tolerance);
    // The blocks' middles: flat grays of the averaged bits.
    for (int by = 0; by < 8; ++by)
      for (int bx = 0; bx < 8; ++bx) {
        const int x = bx * 50 + 25, y = by * 50 + 25;
        EXPECT_NEAR(ours.At(x, y), peer.At(x, y), 6) << "block " << bx << "," << by;
      }
    std::remove(path.c_str());
  }
}

// Drawn at a quarter of its size, the JPEG is decoded at a quarter (scale
// 2/8) and agrees with MuPDF's drawing; drawn afterwards at its full size
// from the same document, the page is the one a fresh document draws at that
// size: the cached quarter raster does not serve the larger request.
TEST(ImageDecodeScaling, JPEGDecodedAtTheSizeDrawnAndAgainFinerWhenZoomedIn) {
  const TBytes file = PhotoPage();
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseScale(kPhotoSide, kPhotoSide, {400, 400}), 2);
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseScale(kPhotoSide, kPhotoSide, {401, 400}), 3);
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseScale(kPhotoSide, kPhotoSide, {1600, 1600}), 8);
  TdxPDFDocument document;
  TMemoryStream stream(file);
  document.LoadFromStream(stream);
  const RenderAgreement::TGrayImage quarter = RenderPage(document, 0.75);
  ASSERT_EQ(quarter.Width, 400);
  const RenderAgreement::TGrayImage whole = RenderPage(document, 3.0);
  ASSERT_EQ(whole.Width, 1600);
  TdxPDFDocument fresh;
  TMemoryStream freshStream(file);
  fresh.LoadFromStream(freshStream);
  EXPECT_TRUE(RenderPage(fresh, 3.0).Pixels == whole.Pixels);
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  const std::string path = WriteFixture(file, "photo");
  ASSERT_FALSE(path.empty());
  const RenderAgreement::TGrayImage peer =
      RenderAgreement::RenderWithPeer("mutool", path, 1, 72, ::testing::TempDir());
  std::remove(path.c_str());
  ASSERT_FALSE(peer.IsEmpty());
  EXPECT_LE(RenderAgreement::BlockDifference(quarter, peer), RenderAgreement::Tolerance);
}

// Drawn four times narrower than it is tall (1600 × 1600 on 100 × 400
// pixels), the JPEG is decoded at 1/8 across and 2/8 down, and agrees
// with MuPDF's drawing.
TEST(ImageDecodeScaling, JPEGReducedFurtherAcrossThanDownAgreesWithThePeer) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseReducedScale(kPhotoSide, 100), 1);
  EXPECT_EQ(TdxPDFDCTDecodeService::ChooseReducedScale(kPhotoSide, 400), 2);
  const TBytes file = PhotoPage(100, 400);
  const RenderAgreement::TGrayImage ours = RenderPage(file);
  ASSERT_EQ(ours.Width, 100);
  ASSERT_EQ(ours.Height, 400);
  const std::string path = WriteFixture(file, "narrow");
  ASSERT_FALSE(path.empty());
  const RenderAgreement::TGrayImage peer =
      RenderAgreement::RenderWithPeer("mutool", path, 1, 72, ::testing::TempDir());
  std::remove(path.c_str());
  ASSERT_FALSE(peer.IsEmpty());
  EXPECT_LE(RenderAgreement::BlockDifference(ours, peer), RenderAgreement::Tolerance);
}

}  // namespace
