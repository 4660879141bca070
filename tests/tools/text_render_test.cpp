// Text drawn on small pages: an embedded TrueType program, a standard font
// without a program, and the text rendering modes, each compared with the
// peers' rendering of the same page and probed at glyph pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"
#include "tests/tools/tool_test_support.h"

namespace {

using TestProcess::Quote;

constexpr double kDpi = 72;  // one pixel per point: probes at page coordinates
constexpr int kPageHeight = 100;

// A 200 x 100 page showing the content with /F1, the font object given.
std::string WriteTextPage(const std::string& name, const std::string& content,
                          const std::string& font, const std::string& program = "") {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] "
                    "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", content);
  builder.AddObject(5, font);
  if (!program.empty()) {
    builder.AddObject(6,
                      "<< /Type /FontDescriptor /FontName /Embedded /Flags 32 "
                      "/FontBBox [0 -250 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -250 "
                      "/CapHeight 700 /StemV 80 /FontFile2 7 0 R >>");
    builder.AddStream(7, "/Length1 " + std::to_string(program.size()), program);
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::string path = testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

const char* const kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

struct TDrawn {
  RenderAgreement::TGrayImage Image;
  RenderAgreement::TPageResult Peers;
};

TDrawn Draw(const std::string& file) {
  std::string folder = testing::TempDir() + "/text-" + std::filesystem::path(file).stem().string();
  std::filesystem::create_directories(folder);
  TDrawn drawn;
  drawn.Peers = RenderAgreement::ComparePage(QV_TOOL_PATH, file, 1, kDpi, folder);
  auto result = RunTool("render " + Quote(file) + " --dpi " + std::to_string(kDpi) +
                        " --format ppm --out " + Quote(folder + "/probe"));
  EXPECT_EQ(result.Status, 0) << result.Err;
  drawn.Image = RenderAgreement::ReadPnm(folder + "/probe1.ppm");
  return drawn;
}

// The darkest pixel of a box given in page coordinates (y up).
int Darkest(const RenderAgreement::TGrayImage& image, int left, int bottom, int right, int top) {
  int darkest = 255;
  for (int y = kPageHeight - top; y < kPageHeight - bottom; ++y)
    for (int x = left; x < right; ++x)
      if (x >= 0 && y >= 0 && x < image.Width && y < image.Height)
        darkest = std::min<int>(darkest, image.At(x, y));
  return darkest;
}

void ExpectPeersAgree(const TDrawn& drawn) {
  if (!RenderAgreement::PeersAvailable()) return;
  EXPECT_TRUE(drawn.Peers.Agrees())
      << "mutool " << drawn.Peers.Mutool << ", pdftoppm " << drawn.Peers.Poppler;
}

// An "H" 60 points high at (20, 20): its left stem is near x 25..30.
const char* const kShowH = "BT /F1 80 Tf 20 20 Td (H) Tj ET";

TEST(TextRendering, StandardFontWithoutProgramDrawsWithSubstitute) {
  TDrawn drawn =
      Draw(WriteTextPage("helvetica.pdf", "BT /F1 40 Tf 10 30 Td (Hello) Tj ET", kHelvetica));
  ASSERT_FALSE(drawn.Image.IsEmpty());
  EXPECT_LT(Darkest(drawn.Image, 10, 30, 40, 55), 80);      // the H
  EXPECT_EQ(Darkest(drawn.Image, 150, 30, 200, 100), 255);  // past the text
  ExpectPeersAgree(drawn);
}

TEST(TextRendering, EmbeddedTrueTypeProgramDrawsItsGlyphs) {
  std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string subset = testing::TempDir() + "/subset.ttf";
  if (!std::filesystem::exists(font) || !std::filesystem::exists("/usr/bin/python3"))
    GTEST_SKIP() << "no DejaVu Sans or fontTools";
  auto made = TestProcess::Run("/usr/bin/python3 -m fontTools.subset " + Quote(font) +
                               " --text=HIo --output-file=" + Quote(subset));
  if (made.Status != 0) GTEST_SKIP() << "fontTools cannot subset: " << made.Err;
  std::ifstream in(subset, std::ios::binary);
  std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TDrawn drawn = Draw(WriteTextPage(
      "truetype.pdf", "BT /F1 50 Tf 10 30 Td (HIo) Tj ET",
      "<< /Type /Font /Subtype /TrueType /BaseFont /Embedded /FirstChar 72 /LastChar 111 "
      "/Widths [752 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
      "612] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
      program));
  ASSERT_FALSE(drawn.Image.IsEmpty());
  EXPECT_LT(Darkest(drawn.Image, 10, 30, 25, 60), 80);     // the H's left stem
  EXPECT_EQ(Darkest(drawn.Image, 120, 0, 200, 100), 255);  // nothing after the run
  ExpectPeersAgree(drawn);
}

TEST(TextRendering, RenderingModes) {
  struct TCase {
    const char* Name;
    std::string Content;
    int InsideStem;  // the darkest pixel inside the H's left stem at most
    int Outside;     // and beside the glyph at least
    int InsideAtLeast = 0;
    int RightStemAtLeast = 0;  // the H's right stem (x 60..80) at least
  } cases[] = {
      {"fill", kShowH, 60, 255},
      {"invisible", std::string("3 Tr ") + kShowH, 255, 255},
      // A wide stroke darkens the stem's edges; the stem's middle stays blank at width 1.
      {"stroke", std::string("4 w 1 Tr ") + kShowH, 60, 255},
      // Clip only: the text paints nothing (the right stem stays blank); the gray drawn
      // after over the left stem shows in the glyph only.
      {"clip", std::string("7 Tr ") + kShowH + " 0.5 g 0 0 40 100 re f", 140, 255, 100, 255},
      {"fill-and-clip", std::string("4 Tr ") + kShowH + " 0.5 g 120 0 80 100 re f", 60, 255},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDrawn drawn =
        Draw(WriteTextPage(std::string("mode-") + c.Name + ".pdf", c.Content, kHelvetica));
    ASSERT_FALSE(drawn.Image.IsEmpty());
    if (c.InsideStem == 255)
      EXPECT_EQ(Darkest(drawn.Image, 20, 20, 35, 70), 255);
    else
      EXPECT_LE(Darkest(drawn.Image, 20, 20, 35, 70), c.InsideStem);
    EXPECT_GE(Darkest(drawn.Image, 20, 20, 35, 70), c.InsideAtLeast);
    EXPECT_GE(Darkest(drawn.Image, 60, 25, 80, 70), c.RightStemAtLeast);
    EXPECT_GE(Darkest(drawn.Image, 120, 0, 200, 100), c.Outside);
    ExpectPeersAgree(drawn);
  }
}

}  // namespace
