// A JPEG 2000 image drawn smaller than it is leaves out its finest
// resolution levels, all but the one finer than the size drawn; drawn larger
// afterwards it is decoded again whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "imaging/image_filters.h"
#include "imaging/jpx_image.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "platform/stream.h"
#include "tests/imaging/image_test_support.h"
#include "tests/imaging/jpx_test_support.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

constexpr int kJPXSide = 1600;

// Smooth gradients, a grid of bars and a disc, so that a misplaced or
// blurred reduction shows.
JPXTestSupport::TPixels JPXCover() {
  JPXTestSupport::TPixels picture{kJPXSide, kJPXSide, 3, {}};
  picture.Data.reserve(size_t(kJPXSide) * kJPXSide * 3);
  for (int y = 0; y < kJPXSide; ++y)
    for (int x = 0; x < kJPXSide; ++x) {
      const bool bar = (x / 40) % 5 == 0 || (y / 40) % 7 == 0;
      const int dx = x - 1000, dy = y - 600;
      const bool disc = dx * dx + dy * dy < 300 * 300;
      picture.Data.push_back(uint8_t(bar ? 20 : disc ? 240 : x * 255 / kJPXSide));
      picture.Data.push_back(uint8_t(bar ? 20 : disc ? 200 : y * 255 / kJPXSide));
      picture.Data.push_back(uint8_t(bar ? 120 : (x + y) * 255 / (2 * kJPXSide)));
    }
  return picture;
}

// A 400 × 400 page covered by the image.
TBytes JPXCoverPage(const TBytes& codestream) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] "
                    "/Resources << /XObject << /Im 10 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "q 400 0 0 400 0 0 cm /Im Do Q");
  builder.AddStream(10,
                    "/Type /XObject /Subtype /Image /Width 1600 /Height 1600 /BitsPerComponent 8 "
                    "/ColorSpace /DeviceRGB /Filter /JPXDecode",
                    std::string(codestream.begin(), codestream.end()));
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

RenderAgreement::TGrayImage DrawJPXPage(TdxPDFDocument& document, double zoom) {
  auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, zoom);
  if (!bitmap) return {};
  return {bitmap->Width(), bitmap->Height(), bitmap->ToGray()};
}

// Drawn at a quarter of its size, the image leaves out one level (the last
// halving is the chain's average) and agrees with the peers' drawing; drawn afterwards at its full
// size from the same document, the page is the one a fresh document draws at that size: the cached
// quarter raster does not serve the larger request.
TEST(JPXReducedDrawing, DecodedAtTheSizeDrawnAndAgainFinerWhenZoomedIn) {
  if (!JPXTestSupport::OpenJpegAvailable()) GTEST_SKIP() << "opj_compress not installed";
  const TBytes codestream = JPXTestSupport::Encode(JPXCover(), "-n 6");
  ASSERT_FALSE(codestream.empty());
  {
    auto image = TdxJPXImage::DecodeImage(codestream);
    auto* levels = dynamic_cast<TdxJPXCodestreamImage*>(image.get());
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->ChooseReduction({400, 400}), 1);
    EXPECT_EQ(levels->ChooseReduction({400, 401}), 0);
    EXPECT_EQ(levels->ChooseReduction({200, 150}), 2);
    EXPECT_EQ(levels->ChooseReduction({20, 20}), 5);
    EXPECT_EQ(levels->ChooseReduction({}), 0);
    // The filter's rows are made at the reduced size, and say so.
    TImageRepository repository;
    repository.AddImage(10,
                        "/Type /XObject /Subtype /Image /Width 1600 /Height 1600 "
                        "/BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /JPXDecode",
                        std::string(codestream.begin(), codestream.end()));
    RefPtr<TdxPDFDocumentImage> documentImage = repository.Image(10);
    ASSERT_TRUE(documentImage);
    auto filter = TdxPDFCustomStreamFilter::Create<TdxPDFJPXDecodeFilter>(nullptr);
    const struct {
      TdxSize Wanted, Made;
    } sizes[] = {{{400, 400}, {800, 800}}, {{200, 150}, {400, 400}}, {{401, 300}, {}}, {{}, {}}};
    for (const auto& size : sizes) {
      const TdxPDFScanlineTransformationResult rows =
          filter->CreateReducedScanlineSource(documentImage.get(), 3, codestream, size.Wanted);
      ASSERT_FALSE(rows.IsNull());
      EXPECT_EQ(rows.FSourceSize.Width, size.Made.Width);
      EXPECT_EQ(rows.FSourceSize.Height, size.Made.Height);
    }
  }
  {
    // One-bit samples and image masks are decoded whole, whatever the size drawn.
    JPXTestSupport::TPixels bits{256, 256, 1, {}};
    for (int y = 0; y < bits.Height; ++y)
      for (int x = 0; x < bits.Width; ++x) bits.Data.push_back(uint8_t((x / 8 + y / 8) % 2));
    const TBytes bilevel = JPXTestSupport::EncodeBits(bits, 1, "-n 6");
    ASSERT_FALSE(bilevel.empty());
    auto image = TdxJPXImage::DecodeImage(bilevel);
    auto* levels = dynamic_cast<TdxJPXCodestreamImage*>(image.get());
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->Header().MaxReduction(), 5);
    EXPECT_EQ(levels->ChooseReduction({16, 16}), 0);
    // An image mask of 8-bit samples: decoded whole too.
    const TBytes gray = JPXTestSupport::Encode(JPXTestSupport::MakePicture(256, 256, 1), "-n 6");
    ASSERT_FALSE(gray.empty());
    TImageRepository repository;
    repository.AddImage(11,
                        "/Type /XObject /Subtype /Image /Width 256 /Height 256 /ImageMask true "
                        "/Filter /JPXDecode",
                        std::string(gray.begin(), gray.end()));
    RefPtr<TdxPDFDocumentImage> mask = repository.Image(11);
    ASSERT_TRUE(mask);
    auto filter = TdxPDFCustomStreamFilter::Create<TdxPDFJPXDecodeFilter>(nullptr);
    const TdxPDFScanlineTransformationResult rows =
        filter->CreateReducedScanlineSource(mask.get(), 1, gray, {16, 16});
    ASSERT_FALSE(rows.IsNull());
    EXPECT_EQ(rows.FSourceSize.Width, 0);
  }
  const TBytes file = JPXCoverPage(codestream);
  TdxPDFDocument document;
  TMemoryStream stream(file);
  document.LoadFromStream(stream);
  const RenderAgreement::TGrayImage quarter = DrawJPXPage(document, 0.75);
  ASSERT_EQ(quarter.Width, 400);
  const RenderAgreement::TGrayImage whole = DrawJPXPage(document, 3.0);
  ASSERT_EQ(whole.Width, 1600);
  TdxPDFDocument fresh;
  TMemoryStream freshStream(file);
  fresh.LoadFromStream(freshStream);
  EXPECT_TRUE(DrawJPXPage(fresh, 3.0).Pixels == whole.Pixels);
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  const std::string path =
      ::testing::TempDir() + "qv_jpx_reduced_" + std::to_string(::getpid()) + ".pdf";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  for (const char* peer : {"mutool", "pdftoppm"}) {
    SCOPED_TRACE(peer);
    const RenderAgreement::TGrayImage drawn =
        RenderAgreement::RenderWithPeer(peer, path, 1, 72, ::testing::TempDir());
    ASSERT_FALSE(drawn.IsEmpty());
    EXPECT_LE(RenderAgreement::BlockDifference(quarter, drawn), RenderAgreement::Tolerance);
  }
  std::remove(path.c_str());
}

}  // namespace
