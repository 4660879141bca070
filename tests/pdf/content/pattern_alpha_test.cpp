// A fill or stroke in a pattern colour under a constant alpha (ca, CA) is
// as translucent as one in a plain colour, as MuPDF and poppler draw it:
// Ghostscript writes every translucent gradient so. The page's lower half
// is green; over it and over the white upper half, a blue tiling pattern
// (its cell filled whole) and a red-to-blue axial shading are painted at
// alpha 0.5.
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

TBytes TranslucentPatternPage(const std::string& content) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources "
                    "<< /Pattern << /T 5 0 R /S 6 0 R >> /ExtGState << /A 7 0 R >> >> "
                    "/Contents 4 0 R >>");
  builder.AddStream(4, "", "0 1 0 rg 0 0 200 100 re f /A gs " + content);
  builder.AddStream(5,
                    "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 "
                    "10] /XStep 10 /YStep 10 /Resources << >>",
                    "0 0 1 rg 0 0 10 10 re f");
  builder.AddObject(6,
                    "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
                    "/Coords [0 0 200 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 "
                    "0] /C1 [0 0 1] /N 1 >> /Extend [true true] >> >>");
  builder.AddObject(7, "<< /Type /ExtGState /ca 0.5 /CA 0.5 >>");
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

TEST(PatternAlpha, PatternFillsAndStrokesTakeTheConstantAlpha) {
  const bool peers = RenderAgreement::PeersAvailable();
  const std::string folder = ::testing::TempDir();
  struct TCase {
    const char* Name;
    const char* Content;
    // A pixel (72 dpi, from the top-left) over white and one over green,
    // and what both peers draw there.
    int WhiteX, WhiteY;
    uint32_t OverWhite;
    int GreenX, GreenY;
    uint32_t OverGreen;
  };
  const TCase cases[] = {
      {"tiling fill", "/Pattern cs /T scn 20 20 160 160 re f", 100, 50, 0xFF8080FF, 100, 150,
       0xFF008080},
      {"tiling stroke", "/Pattern CS /T SCN 20 w 100 20 m 100 180 l S", 100, 50, 0xFF8080FF, 100,
       150, 0xFF008080},
      {"shading fill", "/Pattern cs /S scn 20 20 160 160 re f", 30, 50, 0xFFEC8092, 30, 150,
       0xFF6C8013},
      {"shading stroke", "/Pattern CS /S SCN 20 w 30 20 m 30 180 l S", 30, 50, 0xFFEC8092, 30, 150,
       0xFF6C8013},
  };
  int index = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes file = TranslucentPatternPage(c.Content);
    TdxPDFDocument document;
    document.LoadFromBytes(file);
    auto bitmap =
        TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->Width(), 200);
    for (auto [x, y, expected] : {std::tuple{c.WhiteX, c.WhiteY, c.OverWhite},
                                  std::tuple{c.GreenX, c.GreenY, c.OverGreen}}) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      const uint32_t pixel = bitmap->GetPixel(x, y);
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(int(pixel >> shift & 0xFF), int(expected >> shift & 0xFF), 3);
    }
    if (!peers) continue;
    const std::string path = folder + "qv_pattern_alpha_" + std::to_string(::getpid()) + "_" +
                             std::to_string(index++) + ".pdf";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    RenderAgreement::TPageResult result = RenderAgreement::ComparePeers(
        {bitmap->Width(), bitmap->Height(), bitmap->ToGray()}, path, 1, 72, folder);
    std::remove(path.c_str());
    EXPECT_LE(result.Mutool, 1.0);
    EXPECT_LE(result.Poppler, 1.0);
  }
}

}  // namespace
