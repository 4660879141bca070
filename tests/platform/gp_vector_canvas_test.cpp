/*
 * Writes a two-page PDF through TdxGPPdfSurface and TdxGPVectorCanvas, then reads it back with
 * poppler's command-line tools to check page sizes, rendered colours and the embedded image. A
 * page is opened with StartPage, drawn on by a canvas that goes out of scope, and closed with
 * EndPage; Finish comes before the tools open the file. PixelAt picks single pixels out of the
 * rendered PPM files. A last test checks that an output path that can't be created throws.
 */
#include "platform/gp_vector_canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/gdip_exception.h"
#include "tests/support/process.h"

namespace {

using TestProcess::Quote;

bool PopplerAvailable() {
  return TestProcess::Run("pdftoppm -v").Status == 0 &&
         TestProcess::Run("pdfinfo -v").Status == 0 && TestProcess::Run("pdfimages -v").Status == 0;
}

// The RGB bytes at a pixel of a binary PPM; empty when out of range.
std::string PixelAt(const std::string& ppm, int x, int y) {
  int width = 0, height = 0, max = 0, consumed = 0;
  // The %n is not counted in sscanf's result, so 3 means that width, height and maximum were all
  // read.
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &max, &consumed) != 3 ||
      x >= width || y >= height)
    return {};
  // One whitespace byte separates the header from the pixels. For a 14-byte header and a width of
  // 200, pixel (50, 50) starts at 15 + 10050 * 3 = 30165.
  size_t offset = static_cast<size_t>(consumed) + 1 + (static_cast<size_t>(y) * width + x) * 3;
  return offset + 3 <= ppm.size() ? ppm.substr(offset, 3) : std::string();
}

// The explicit lengths matter: built from a plain C string, blue would stop at its leading zero
// byte and equal the empty string PixelAt returns on failure.
const std::string kRedPixel("\xFF\x00\x00", 3), kBluePixel("\x00\x00\xFF", 3),
    kWhitePixel("\xFF\xFF\xFF", 3);

// Pages are sized in points from their pixels and resolution; what is drawn
// in device pixels lands there, and an image is written as an image.
TEST(GPVectorCanvas, PagesMeasureTheirPixelsAtTheResolutionAndKeepImages) {
  if (!PopplerAvailable()) GTEST_SKIP() << "poppler-utils not installed";
  // The process id keeps test runs going on at the same time out of each other's files.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qv-vector-canvas-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string pdf = (folder / "out.pdf").string();
  {
    TdxGPPdfSurface surface(pdf);
    surface.StartPage(200, 100, 144);  // 100 x 50 points
    {
      TdxGPVectorCanvas canvas(surface);
      EXPECT_EQ(canvas.TargetBitmap(), nullptr);
      EXPECT_TRUE(canvas.KeepsText());
      canvas.FillRectangle(TdxGPSolidBrush(0xFFFF0000), TdxRectF(0, 0, 100, 100));
    }
    surface.EndPage();
    surface.StartPage(40, 20, 72);
    {
      TdxGPVectorCanvas canvas(surface);
      TdxGPBitmap image(2, 1);
      image.SetPixel(0, 0, 0xFF0000FF);
      image.SetPixel(1, 0, 0xFFFF0000);
      // The three points are the top left, top right and bottom left corners, so each source pixel
      // is stretched to 20 by 20: blue up to x = 20, red beyond.
      canvas.DrawImage(image, {TdxPointF(0, 0), TdxPointF(40, 0), TdxPointF(0, 20)},
                       giNearestNeighbor);
    }
    surface.EndPage();
    surface.Finish();
  }
  std::string info = TestProcess::Run("pdfinfo -f 1 -l 2 " + Quote(pdf)).Out;
  EXPECT_NE(info.find(" 100 x 50 pts"), std::string::npos) << info;
  EXPECT_NE(info.find(" 40 x 20 pts"), std::string::npos) << info;

  std::string first = (folder / "first").string(), second = (folder / "second").string();
  // Rendering at the page's own resolution gives one output pixel per device pixel, so the
  // coordinates checked below are those used for drawing.
  TestProcess::Run("pdftoppm -r 144 -f 1 -l 1 -singlefile " + Quote(pdf) + " " + Quote(first));
  TestProcess::Run("pdftoppm -r 72 -f 2 -l 2 -singlefile " + Quote(pdf) + " " + Quote(second));
  std::string page1 = TestProcess::ReadFile(first + ".ppm"),
              page2 = TestProcess::ReadFile(second + ".ppm");
  EXPECT_EQ(PixelAt(page1, 50, 50), kRedPixel);
  EXPECT_EQ(PixelAt(page1, 150, 50), kWhitePixel);
  EXPECT_EQ(PixelAt(page2, 10, 10), kBluePixel);
  EXPECT_EQ(PixelAt(page2, 30, 10), kRedPixel);
  std::string images = TestProcess::Run("pdfimages -list " + Quote(pdf)).Out;
  // Width and height as pdfimages lists them: the image keeps its own 2 by 1 pixels, not the 40 by
  // 20 it covers.
  EXPECT_NE(images.find("     2     1 "), std::string::npos) << images;
  std::filesystem::remove_all(folder);
}

TEST(GPVectorCanvas, AFileThatCannotBeMadeRaises) {
  EXPECT_THROW(TdxGPPdfSurface("/nonexistent-folder/out.pdf"), EdxGdipException);
}

}  // namespace
