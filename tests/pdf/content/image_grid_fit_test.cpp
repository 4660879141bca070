// An image whose sides run along the device's axes covers every pixel it
// touches, whole, as MuPDF and poppler draw it: with its edges at fractions
// of a pixel the edge pixels were partly covered, so that pages of many small
// images (text set as images) came out lighter than the peers draw them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "platform/gp_bitmap.h"
#include "platform/stream.h"
#include "tests/pdf/content/first_page_gray.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

using RenderAgreement::TGrayImage;

// A black 16 x 16 image (or stencil mask, or soft-masked image) under the
// matrix on a 100 x 100 page.
TBytes GridFitFile(const std::string& matrix, const std::string& kind) {
  const std::string black(16 * 16 * (kind == "smask" ? 3 : 1), '\0');
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject "
                    "<< /Im 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "q " + matrix + " cm /Im Do Q");
  if (kind == "mask")
    builder.AddStream(5,
                      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ImageMask true "
                      "/BitsPerComponent 1",
                      std::string(32, '\0'));
  else if (kind == "smask")
    builder.AddStream(5,
                      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace "
                      "/DeviceRGB /BitsPerComponent 8 /SMask 6 0 R",
                      black);
  else
    builder.AddStream(5,
                      "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace "
                      "/DeviceGray /BitsPerComponent 8",
                      black);
  builder.AddStream(6,
                    "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace "
                    "/DeviceGray /BitsPerComponent 8",
                    std::string(16 * 16, '\xFF'));
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

// The darkness of the image, in pixels of black.
double GridFitInk(const TGrayImage& image) {
  double ink = 0;
  for (uint8_t value : image.Pixels) ink += (255 - value) / 255.0;
  return ink;
}

TEST(ImageGridFit, AnImageAlongTheAxesCoversThePixelsItTouchesAsThePeersDrawIt) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  // From (43.196, 33.244) to (56.035, 47.283) on the device: 14 x 15 pixels touched.
  const char* matrices[] = {
      "12.839 0 0 14.039 43.196 52.717",   // upright
      "0 14.039 -12.839 0 56.035 52.717",  // turned a quarter
      "12.839 0 0 -14.039 43.196 66.756",  // upside down
      "-12.839 0 0 14.039 56.035 52.717",  // mirrored
      "0.3 0 0 0.4 40.2 50.1",             // smaller than a pixel: one pixel
  };
  for (const char* kind : {"image", "mask", "smask"})
    for (const char* matrix : matrices) {
      const TBytes file = GridFitFile(matrix, kind);
      const std::string path =
          ::testing::TempDir() + "qv_grid_fit_" + std::to_string(::getpid()) + ".pdf";
      FILE* out = std::fopen(path.c_str(), "wb");
      ASSERT_TRUE(out);
      std::fwrite(file.data(), 1, file.size(), out);
      std::fclose(out);
      const TGrayImage ours = FirstPageGray(file);
      ASSERT_FALSE(ours.IsEmpty()) << kind << " " << matrix;
      for (const char* peer : {"mutool", "pdftoppm"}) {
        const TGrayImage theirs =
            RenderAgreement::RenderWithPeer(peer, path, 1, 72, ::testing::TempDir());
        ASSERT_EQ(theirs.Width, ours.Width) << peer;
        ASSERT_EQ(theirs.Height, ours.Height) << peer;
        EXPECT_NEAR(GridFitInk(ours), GridFitInk(theirs), 1.5)
            << kind << " " << matrix << " " << peer;
        int differing = 0;
        for (size_t i = 0; i < ours.Pixels.size(); ++i)
          differing += std::abs(int(ours.Pixels[i]) - int(theirs.Pixels[i])) > 64;
        EXPECT_EQ(differing, 0) << kind << " " << matrix << " " << peer;
      }
      std::remove(path.c_str());
    }
}

}  // namespace
