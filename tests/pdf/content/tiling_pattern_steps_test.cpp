// A tiling pattern whose step is far larger than its cell: a page shows one
// cell of it, which must be drawn sharp at device resolution whatever the
// step, as MuPDF and poppler draw it. A tile of one step in device pixels,
// shrunk to the tile's pixel cap, smears the cell's frame over it.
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

// A 200 x 200 page filled with the coloured pattern: a red square with a
// 2-point black frame, its cell 180 x 180; the cell's matrix places it.
TBytes SteppedPatternPage(int step, const std::string& matrix,
                          const std::string& fill = "10 10 180 180 re f") {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources "
                    "<< /Pattern << /P 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "/Pattern cs /P scn " + fill);
  builder.AddStream(5,
                    "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                    "/BBox [0 0 180 180] /XStep " +
                        std::to_string(step) + " /YStep " + std::to_string(step) + matrix +
                        " /Resources << >>",
                    "1 0 0 rg 0 0 0 RG 2 w 20 20 140 140 re B");
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

RenderAgreement::TGrayImage SteppedGray(const TdxGPBitmap& bitmap) {
  return {bitmap.Width(), bitmap.Height(), bitmap.ToGray()};
}

TEST(TilingPatternSteps, CellDrawnAtDeviceResolutionWhateverTheStep) {
  const bool peers = RenderAgreement::PeersAvailable();
  const std::string folder = ::testing::TempDir();
  struct TCase {
    int Step;
    std::string Matrix;
    // The cell's origin on the page, in points from the top-left corner.
    int X, Y;
  };
  const TCase cases[] = {
      {200, "", 0, 200},
      {1000, "", 0, 200},
      {5000, "", 0, 200},
      {20000, "", 0, 200},
      {90000, "", 0, 200},
      {90000, " /Matrix [1 0 0 1 -5 20]", -5, 180},
      {1000, " /Matrix [1 0 0 1 15 -40]", 15, 240},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.Step) + c.Matrix);
    TBytes file = SteppedPatternPage(c.Step, c.Matrix);
    TdxPDFDocument document;
    document.LoadFromBytes(file);
    auto bitmap =
        TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->Width(), 200);
    // The cell's pixel at (x, y) points right and down of its top-left corner.
    auto cell = [&](int x, int y) { return bitmap->GetPixel(c.X + x, c.Y - 180 + y); };
    // Inside the frame: red; on the frame's left and top sides (1 point
    // either side of x = 20 and of y = 160 up the cell): black.
    EXPECT_EQ(cell(90, 90), 0xFFFF0000u);
    EXPECT_EQ(cell(20, 90) & 0xFFFFFF, 0u);
    EXPECT_EQ(cell(90, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(cell(23, 90), 0xFFFF0000u);
    if (!peers) continue;
    const std::string path =
        folder + "qv_steps_" + std::to_string(::getpid()) + "_" + std::to_string(c.Step) + ".pdf";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    RenderAgreement::TPageResult result =
        RenderAgreement::ComparePeers(SteppedGray(*bitmap), path, 1, 72, folder);
    std::remove(path.c_str());
    EXPECT_LE(result.Mutool, 1.0);
    EXPECT_LE(result.Poppler, 1.0);
  }
}

// On a canvas larger than a tile may be (here 2400 x 2400 pixels), a tile
// holds the blocks of the canvas a fill reaches, so that the fills of the
// same blocks share it; the page is filled in four quadrants, and the cell
// is drawn sharp in each.
TEST(TilingPatternSteps, CellDrawnSharpOnALargeCanvas) {
  TdxPDFDocument document;
  document.LoadFromBytes(SteppedPatternPage(
      90000, " /Matrix [1 0 0 1 -5 20]",
      "10 10 90 90 re f 100 10 90 90 re f 10 100 90 90 re f 100 100 90 90 re f"));
  auto bitmap = TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 9);
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(bitmap->Width(), 2400);
  // Points of the cell (from its top-left corner at page (-5, 200)) to
  // pixels, 12 a point; the frame's inner edges fall on pixel edges.
  auto cell = [&](double x, double y) {
    return bitmap->GetPixel(static_cast<int>((x - 5) * 12), static_cast<int>(y * 12));
  };
  for (double y : {30.0, 90.0, 150.0}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(cell(20.96, y) & 0xFFFFFF, 0u);
    EXPECT_EQ(cell(21.04, y), 0xFFFF0000u);
    EXPECT_EQ(cell(90, y), 0xFFFF0000u);
    EXPECT_EQ(cell(158.96, y), 0xFFFF0000u);
    EXPECT_EQ(cell(159.04, y) & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(cell(90, 20.96) & 0xFFFFFF, 0u);
  EXPECT_EQ(cell(90, 21.04), 0xFFFF0000u);
}

// A cell far larger than the page with a step as large: the page shows part
// of one cell, which both peers draw at device resolution (here a square of
// the cell that covers the page, or a corner of it). A tile of one whole
// step shrunk to the tile's pixel cap lost the square to a faint tint.
TEST(TilingPatternSteps, ACellLargerThanThePageIsDrawnAtDeviceResolution) {
  const bool peers = RenderAgreement::PeersAvailable();
  const std::string folder = ::testing::TempDir();
  struct TCase {
    const char* Cell;  // /BBox, /XStep, /YStep and /Matrix
    const char* Square;
    // Pixels (72 dpi, from the top-left) inside and outside the square.
    int InsideX, InsideY, OutsideX, OutsideY;
  };
  const TCase cases[] = {
      {"/BBox [0 0 1000000000 1000000000] /XStep 1000000000 /YStep 1000000000 "
       "/Matrix [1000 0 0 1000 0 0]",
       "0 0 5 5 re f", 100, 100, -1, -1},
      {"/BBox [0 0 1000000 1000000] /XStep 1000000 /YStep 1000000", "0 0 150 120 re f", 75, 150,
       175, 50},
      {"/BBox [0 0 100000 100000] /XStep 100000 /YStep 100000 /Matrix [0.5 0 0 0.5 40 0]",
       "0 0 200 200 re f", 100, 150, 20, 150},
  };
  int index = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cell);
    TPdfFileBuilder builder;
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.AddObject(3,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources "
                      "<< /Pattern << /P 5 0 R >> >> /Contents 4 0 R >>");
    builder.AddStream(4, "", "/Pattern cs /P scn 0 0 200 200 re f");
    builder.AddStream(5,
                      std::string("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 ") +
                          c.Cell + " /Resources << >>",
                      std::string("0 0 1 rg ") + c.Square);
    builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
    TBytes file = builder.Bytes();
    TdxPDFDocument document;
    document.LoadFromBytes(file);
    auto bitmap =
        TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->Width(), 200);
    EXPECT_EQ(bitmap->GetPixel(c.InsideX, c.InsideY), 0xFF0000FFu);
    if (c.OutsideX >= 0) {
      EXPECT_EQ(bitmap->GetPixel(c.OutsideX, c.OutsideY), 0xFFFFFFFFu);
    }
    if (!peers) continue;
    const std::string path = folder + "qv_huge_cell_" + std::to_string(::getpid()) + "_" +
                             std::to_string(index++) + ".pdf";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    RenderAgreement::TPageResult result =
        RenderAgreement::ComparePeers(SteppedGray(*bitmap), path, 1, 72, folder);
    std::remove(path.c_str());
    EXPECT_LE(result.Mutool, 1.0);
    EXPECT_LE(result.Poppler, 1.0);
  }
}

}  // namespace
