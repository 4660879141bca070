// An image too large for the decoded-image cache is read and drawn in bands
// of rows. Here the cache and the band are made small, so that a modest image
// is drawn in some thirty bands through a skewed parallelogram, and the page
// is compared with MuPDF and poppler where their picture is flat: a band in
// the wrong place, or a seam between bands, shows there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "imaging/imaging_limits.h"
#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

namespace {

constexpr int kWidth = 600, kHeight = 300;

std::string ImageBandingCompressed(const std::string& raw) {
  TBytes data = TdxPDFFlateDecodeFilter::Encode(
      TByteSpan(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
  return std::string(data.begin(), data.end());
}

// Four quadrants of different colours.
std::string QuadrantSamples() {
  std::string raw;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      raw += static_cast<char>(x < kWidth / 2 ? 200 : 40);
      raw += static_cast<char>(y < kHeight / 2 ? 60 : 180);
      raw += static_cast<char>(120);
    }
  return raw;
}

// Opaque on the left, half transparent on the right.
std::string HalfMaskSamples() {
  std::string raw;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) raw += static_cast<char>(x < kWidth / 2 ? 255 : 128);
  return raw;
}

// One bit a pixel: painted (0) on the top half and the left quarter.
std::string StencilSamples() {
  std::string raw;
  for (int y = 0; y < kHeight; ++y)
    for (int byte = 0; byte < kWidth / 8; ++byte)
      raw += static_cast<char>(y < kHeight / 2 || byte < kWidth / 32 ? 0x00 : 0xFF);
  return raw;
}

// A page of the size whose content draws the Flate image 10 (with the
// entries and samples given), and the soft-mask image 11 when it has samples.
TBytes PageFile(const std::string& size, const std::string& content,
                const std::string& imageEntries, const std::string& samples,
                const std::string& maskEntries = "", const std::string& maskSamples = "") {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size +
                           "] /Resources << /XObject << /Im 10 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", content);
  const std::string image = "/Type /XObject /Subtype /Image /Filter /FlateDecode ";
  builder.AddStream(10, image + imageEntries, ImageBandingCompressed(samples));
  if (!maskSamples.empty())
    builder.AddStream(11, image + maskEntries, ImageBandingCompressed(maskSamples));
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

TBytes FixtureFile(const std::string& imageEntries, const std::string& samples,
                   const std::string& maskSamples) {
  const std::string geometry =
      "/Width " + std::to_string(kWidth) + " /Height " + std::to_string(kHeight) + " ";
  // A skewed parallelogram: band edges fall inside device pixels.
  return PageFile("400 300", "0.9 0.2 0.1 rg q 330 40 -50 220 60.3 20.7 cm /Im Do Q",
                  geometry + imageEntries, samples,
                  geometry + "/ColorSpace /DeviceGray /BitsPerComponent 8", maskSamples);
}

// The page at 72 dpi in gray, drawn with a cache too small for the image.
RenderAgreement::TGrayImage RenderBanded(const TBytes& file) {
  TdxPDFDocument document;
  TMemoryStream stream(file);
  document.LoadFromStream(stream);
  document.Repository()->ImageDataStorage().Cache().SetCapacity(64 * 1024);
  auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  if (!bitmap) return {};
  RenderAgreement::TGrayImage image{bitmap->Width(), bitmap->Height(), bitmap->ToGray()};
  return image;
}

RenderAgreement::TGrayImage PeerImage(const std::string& peer, const TBytes& file) {
  // Tests of this file run side by side in separate processes: a name of their own each.
  const std::string stem = ::testing::TempDir() + "qv_banding_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(::getpid());
  const std::string path = stem + ".pdf";
  const std::string image = stem;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return {};
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  const std::string command =
      peer == "mutool" ? "mutool draw -q -r 72 -c gray -o " + TestProcess::Quote(image + ".pgm") +
                             " " + TestProcess::Quote(path) + " 1"
                       : "pdftoppm -r 72 -gray -singlefile " + TestProcess::Quote(path) + " " +
                             TestProcess::Quote(image);
  TestProcess::TResult result = TestProcess::Run(command);
  RenderAgreement::TGrayImage gray =
      result.Status == 0 ? RenderAgreement::ReadPnm(image + ".pgm") : RenderAgreement::TGrayImage();
  std::remove(path.c_str());
  std::remove((image + ".pgm").c_str());
  return gray;
}

// Pixels where the peer's picture is flat (5 × 5 neighbourhood within 2
// levels) but ours is more than 8 levels off it; -1 when the sizes differ.
int FlatMismatches(const RenderAgreement::TGrayImage& ours,
                   const RenderAgreement::TGrayImage& peer) {
  if (ours.Width != peer.Width || ours.Height != peer.Height) return -1;
  int mismatches = 0;
  for (int y = 2; y + 2 < peer.Height; ++y)
    for (int x = 2; x + 2 < peer.Width; ++x) {
      int low = 255, high = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          low = std::min<int>(low, peer.At(x + dx, y + dy));
          high = std::max<int>(high, peer.At(x + dx, y + dy));
        }
      if (high - low <= 2 && std::abs(int(ours.At(x, y)) - int(peer.At(x, y))) > 8) ++mismatches;
    }
  return mismatches;
}

class ImageBanding : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = TdxImagingLimits::ImageSectionBytes;
    // The reduced image is about 333 × 226 pixels of 3 bytes: nine rows a band.
    TdxImagingLimits::ImageSectionBytes = 9 * 1000;
  }
  void TearDown() override { TdxImagingLimits::ImageSectionBytes = FSaved; }
  int64_t FSaved = 0;
};

TEST_F(ImageBanding, BandsMeetWithoutSeamsWhereThePeersDrawThem) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  struct TCase {
    const char* Name;
    std::string Entries, Samples, MaskSamples;
  } cases[] = {
      {"opaque colour image", "/ColorSpace /DeviceRGB /BitsPerComponent 8", QuadrantSamples(), ""},
      {"soft-masked image", "/ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 11 0 R",
       QuadrantSamples(), HalfMaskSamples()},
      {"stencil mask in the fill colour", "/ImageMask true", StencilSamples(), ""},
  };
  for (const TCase& c : cases) {
    TBytes file = FixtureFile(c.Entries, c.Samples, c.MaskSamples);
    RenderAgreement::TGrayImage ours = RenderBanded(file);
    ASSERT_FALSE(ours.IsEmpty()) << c.Name;
    int best = -1;
    for (const char* peer : {"mutool", "pdftoppm"}) {
      int mismatches = FlatMismatches(ours, PeerImage(peer, file));
      if (mismatches >= 0 && (best < 0 || mismatches < best)) best = mismatches;
    }
    ASSERT_GE(best, 0) << c.Name << ": no peer drew the page at our size";
    EXPECT_LE(best, 10) << c.Name;
  }
}

// A huge image of stripes (8000 × 1000 RGB: a small file, 24 MB of samples,
// inflated row by row) reduced on the page: the stripes' middles against the peers.
TEST(HugeImage, ReducedStripesMatchThePeers) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  constexpr int width = 8000, height = 1000;
  std::string row, inverse;
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < 3; ++c) row += static_cast<char>(x / 50 % 2 ? 200 : 0);
  for (char value : row) inverse += static_cast<char>(255 - static_cast<uint8_t>(value));
  std::string raw;
  for (int y = 0; y < height; ++y) raw += y / 100 % 2 ? inverse : row;
  const TBytes file = PageFile("800 100", "q 800 0 0 100 0 0 cm /Im Do Q",
                               "/Width 8000 /Height 1000 /ColorSpace /DeviceRGB "
                               "/BitsPerComponent 8",
                               raw);
  TdxPDFDocument document;
  TMemoryStream stream(file);
  document.LoadFromStream(stream);
  auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  ASSERT_TRUE(bitmap);
  // Stripes 5 device pixels wide and 10 high: probe their middles.
  const std::vector<std::pair<int, int>> probes = {{2, 5},    {7, 5},    {2, 15},   {7, 15},
                                                   {402, 55}, {797, 95}, {502, 45}, {457, 65}};
  bool anyPeer = false;
  for (const char* name : {"mutool", "pdftoppm"}) {
    RenderAgreement::TGrayImage peer = PeerImage(name, file);
    if (peer.IsEmpty()) continue;
    anyPeer = true;
    ASSERT_EQ(peer.Width, bitmap->Width()) << name;
    for (const auto& [x, y] : probes) {
      TdxAlphaColor pixel = bitmap->GetPixel(x, y);
      EXPECT_NEAR(dxGetRed(pixel), peer.At(x, y), 8) << name << " at " << x << "," << y;
    }
  }
  EXPECT_TRUE(anyPeer);
}

// Images 1 pixel wide and 2 million high, or the other way round, of eight
// runs alternately 0 and 200, drawn on the page a few hundred points long,
// and drawn 4 million points long with the page showing where two runs
// meet; and a 1 x 1 image under a soft mask of those runs. The long ones are
// far larger than any bitmap: only the part the page shows is decoded and
// drawn, and the mask's grid is not made longer than the page shows (they
// were drawn as nothing). Probed against poppler (MuPDF refuses images this
// long) away from the runs' edges.
TEST(ThinImage, DrawnWherePopplerDrawsThem) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  constexpr int kLong = 2000000;
  std::string runs;
  for (int i = 0; i < 8; ++i) runs.append(kLong / 8, static_cast<char>(i % 2 ? 200 : 0));
  const std::string gray = " /ColorSpace /DeviceGray /BitsPerComponent 8";
  const std::string tall = "/Width 1 /Height 2000000" + gray;
  const std::string wide = "/Width 2000000 /Height 1" + gray;
  struct TCase {
    const char* Name;
    std::string Entries;
    const char* Matrix;
    std::vector<std::pair<int, int>> Probes;
    bool Masked = false;
  } cases[] = {
      {"tall, on the page", tall, "40 0 0 400 100 100", {{120, 317}, {120, 367}, {120, 617}}},
      {"wide, on the page", wide, "400 0 0 40 100 100", {{125, 672}, {175, 672}, {475, 672}}},
      // Run 6 meets run 5 at a quarter of the height from the bottom: y 400.
      {"tall, 4 million points high",
       tall,
       "40 0 0 4000000 100 -999600",
       {{120, 300}, {120, 380}, {120, 420}, {120, 500}}},
      // Run 2 meets run 3 at a quarter of the width: x 300.
      {"wide, 4 million points wide",
       wide,
       "4000000 0 0 40 -999700 100",
       {{250, 672}, {290, 672}, {310, 672}, {350, 672}}},
      {"a pixel under a tall soft mask",
       "/Width 1 /Height 1" + gray + " /SMask 11 0 R",
       "40 0 0 400 100 100",
       {{120, 317}, {120, 367}, {120, 617}, {120, 667}},
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes file =
        c.Masked
            ? PageFile("612 792", std::string("q ") + c.Matrix + " cm /Im Do Q", c.Entries,
                       std::string(1, '\x40'), tall, runs)
            : PageFile("612 792", std::string("q ") + c.Matrix + " cm /Im Do Q", c.Entries, runs);
    TdxPDFDocument document;
    TMemoryStream stream(file);
    document.LoadFromStream(stream);
    auto bitmap =
        TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
    ASSERT_TRUE(bitmap);
    RenderAgreement::TGrayImage peer = PeerImage("pdftoppm", file);
    ASSERT_EQ(peer.Width, bitmap->Width());
    int covered = 0;
    for (const auto& [x, y] : c.Probes) {
      EXPECT_NEAR(dxGetRed(bitmap->GetPixel(x, y)), peer.At(x, y), 8) << "at " << x << "," << y;
      covered += peer.At(x, y) < 250;
    }
    EXPECT_GT(covered, 0) << "the probes miss the image";
  }
}

}  // namespace
