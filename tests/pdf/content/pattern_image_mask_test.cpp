// A stencil image mask drawn while the fill colour is a pattern paints the
// pattern where the mask marks, as MuPDF and poppler draw it: a 16 x 16
// checkerboard of 4-pixel squares drawn over 160 x 160 points, filled with
// an axial shading (red to blue across) or a coloured tiling pattern.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

// Set bits (not painted) where the square's column and row add up to an
// even number: the square at the top-left corner stays white.
std::string CheckerboardMask() {
  std::string rows;
  for (int y = 0; y < 16; ++y) {
    int row = 0;
    for (int x = 0; x < 16; ++x)
      if ((x / 4 + y / 4) % 2 == 0) row |= 1 << (15 - x);
    rows += static_cast<char>(row >> 8);
    rows += static_cast<char>(row & 0xFF);
  }
  return rows;
}

TBytes MaskedPatternPage(bool shading, const std::string& alpha) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources "
                    "<< /Pattern << /P 5 0 R >> /XObject << /M 6 0 R >> /ExtGState << /A 7 0 R "
                    ">> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "q /A gs /Pattern cs /P scn 160 0 0 160 20 20 cm /M Do Q");
  if (shading)
    builder.AddObject(5,
                      "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
                      "/Coords [20 0 180 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 "
                      "0] /C1 [0 0 1] /N 1 >> /Extend [true true] >> >>");
  else
    // Green and orange 10-point squares, 20 x 20 points a cell.
    builder.AddStream(5,
                      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 "
                      "20] /XStep 20 /YStep 20 /Resources << >>",
                      "0 0.6 0 rg 0 0 10 10 re f 10 10 10 10 re f 1 0.5 0 rg 10 0 10 10 re f 0 "
                      "10 10 10 re f");
  builder.AddStream(6,
                    "/Type /XObject /Subtype /Image /Width 16 /Height 16 /ImageMask true "
                    "/BitsPerComponent 1",
                    CheckerboardMask());
  builder.AddObject(7, "<< /ca " + alpha + " >>");
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

bool NearColor(TdxAlphaColor actual, TdxAlphaColor expected, int tolerance = 4) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

TEST(PatternImageMask, PatternPaintsThroughTheMask) {
  const bool peers = RenderAgreement::PeersAvailable();
  const std::string folder = ::testing::TempDir();
  struct TCase {
    const char* Name;
    bool Shading;
    std::string Alpha;
    // The pixel at device (80, 40), in the painted square right of the
    // top-left one, and at (40, 80), in the one below it.
    TdxAlphaColor Right, Below;
  };
  const TCase cases[] = {
      // Red to blue over x from 20 to 180: 0.375 of the way at 80.5, 0.125 at 40.5.
      {"axial shading", true, "1", 0xFF9F0060, 0xFFDF0020},
      // Device (80, 40) is page (80.5, 159.5): an orange square of the
      // cell; (40, 80) is page (40.5, 119.5), orange too.
      {"tiling pattern", false, "1", 0xFFFF8000, 0xFFFF8000},
      {"tiling pattern, half opaque", false, "0.5", 0xFFFFBF80, 0xFFFFBF80},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes file = MaskedPatternPage(c.Shading, c.Alpha);
    TdxPDFDocument document;
    document.LoadFromBytes(file);
    auto bitmap =
        TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(NearColor(bitmap->GetPixel(80, 40), c.Right))
        << std::hex << bitmap->GetPixel(80, 40);
    EXPECT_TRUE(NearColor(bitmap->GetPixel(40, 80), c.Below))
        << std::hex << bitmap->GetPixel(40, 80);
    // The squares the mask leaves, and the page outside it, stay white.
    EXPECT_EQ(bitmap->GetPixel(40, 40), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->GetPixel(80, 80), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->GetPixel(10, 100), 0xFFFFFFFFu);
    if (!peers) continue;
    const std::string path = folder + "qv_masked_" + std::to_string(::getpid()) + ".pdf";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    RenderAgreement::TPageResult result = RenderAgreement::ComparePeers(
        {bitmap->Width(), bitmap->Height(), bitmap->ToGray()}, path, 1, 72, folder);
    std::remove(path.c_str());
    EXPECT_TRUE(result.Agrees()) << result.Mutool << " " << result.Poppler;
    EXPECT_LE(result.Best(), 1.0);
  }
}

}  // namespace
