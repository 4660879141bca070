// An image drawn at a small fraction of its pixels is averaged, as MuPDF and
// poppler draw it: a 290 x 290 image (under the size above which the image
// is decoded smaller) of white with 2-pixel black lines every 13 pixels,
// drawn as a 24.2-point square at 72 dpi, is an even gray. Sampled with
// bilinear interpolation alone, most lines fall between the samples and
// some land on them: black and white columns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

constexpr int kStripedSide = 290;

TBytes StripedImagePage() {
  std::string raw;
  for (int y = 0; y < kStripedSide; ++y)
    for (int x = 0; x < kStripedSide; ++x) raw.append(3, static_cast<char>(x % 13 < 2 ? 0 : 255));
  TBytes packed = TdxPDFFlateDecodeFilter::Encode(
      TByteSpan(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] /Resources "
                    "<< /XObject << /Im 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "q 24.2 0 0 24.2 10 10 cm /Im Do Q");
  builder.AddStream(5,
                    "/Type /XObject /Subtype /Image /Width 290 /Height 290 /ColorSpace "
                    "/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                    std::string(packed.begin(), packed.end()));
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

// The square's inner 22 x 22 pixels (a pixel in from each side): the
// darkest pixel, and the standard deviation and mean of the column means.
struct TColumnSpread {
  int Darkest = 255;
  double Spread = 0, Mean = 0;
};

TColumnSpread ColumnSpread(const RenderAgreement::TGrayImage& image) {
  TColumnSpread result;
  if (image.Width != 50 || image.Height != 50) return {0, 1000, 0};
  double sum = 0, squares = 0;
  for (int x = 11; x < 33; ++x) {
    double column = 0;
    for (int y = 17; y < 39; ++y) {
      column += image.At(x, y);
      result.Darkest = std::min<int>(result.Darkest, image.At(x, y));
    }
    column /= 22;
    sum += column, squares += column * column;
  }
  result.Mean = sum / 22;
  result.Spread = std::sqrt(std::max(0.0, squares / 22 - result.Mean * result.Mean));
  return result;
}

TEST(ImageReduction, SmallImageDrawnMuchSmallerIsAveraged) {
  TBytes file = StripedImagePage();
  TdxPDFDocument document;
  document.LoadFromBytes(file);
  auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  ASSERT_TRUE(bitmap);
  const TColumnSpread ours = ColumnSpread({bitmap->Width(), bitmap->Height(), bitmap->ToGray()});
  // The peers: a spread of about 11, nothing darker than 191, mean 215
  // (2 of every 13 pixels black).
  EXPECT_LE(ours.Spread, 16);
  EXPECT_GE(ours.Darkest, 185);
  EXPECT_NEAR(ours.Mean, 255.0 * 11 / 13, 4);
  if (!RenderAgreement::PeersAvailable()) return;
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "qv_striped_" + std::to_string(::getpid()) + ".pdf";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  for (const char* peer : {"mutool", "pdftoppm"}) {
    SCOPED_TRACE(peer);
    const TColumnSpread theirs =
        ColumnSpread(RenderAgreement::RenderWithPeer(peer, path, 1, 72, folder));
    EXPECT_LE(ours.Spread, theirs.Spread + 5);
    EXPECT_NEAR(ours.Mean, theirs.Mean, 4);
  }
  std::remove(path.c_str());
}

}  // namespace
