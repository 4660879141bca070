// Text drawn on small pages: an embedded TrueType program, a standard font
// without a program, and the text rendering modes, each compared with the
// peers' rendering of the same page and probed at glyph pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"
#include "tests/tools/tool_test_support.h"

namespace {

using TestProcess::Quote;

constexpr double kTextRenderDpi = 72;  // one pixel per point: probes at page coordinates

struct TObject {
  int Number;
  std::string Body;  // a stream's dictionary entries when Stream is set
  std::optional<std::string> Stream;
};

// A page of the media box showing the content, the resources given (inside
// << >>), with more objects from number 5 on.
std::string WritePage(const std::string& name, const std::string& content,
                      const std::string& resources, const std::vector<TObject>& objects,
                      const std::string& mediaBox = "0 0 200 100") {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Resources << " +
                           resources + " >> /Contents 4 0 R >>");
  builder.AddStream(4, "", content);
  for (const TObject& object : objects) {
    if (object.Stream)
      builder.AddStream(object.Number, object.Body, *object.Stream);
    else
      builder.AddObject(object.Number, object.Body);
  }
  return WriteFixture(builder, name);
}

const char* const kDescriptor =
    "<< /Type /FontDescriptor /FontName /Embedded /Flags 32 /FontBBox [0 -250 1000 900] "
    "/ItalicAngle 0 /Ascent 900 /Descent -250 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>";

// A 200 x 100 page showing the content with /F1, the font object given.
std::string WriteTextPage(const std::string& name, const std::string& content,
                          const std::string& font, const std::string& program = "") {
  std::vector<TObject> objects{{5, font, {}}};
  if (!program.empty()) {
    objects.push_back({6, kDescriptor, {}});
    objects.push_back({7, "/Length1 " + std::to_string(program.size()), program});
  }
  return WritePage(name, content, "/Font << /F1 5 0 R >>", objects);
}

// A subset of DejaVu Sans with the characters, made by fontTools; empty
// when either is missing. Glyph indices stay those of the whole font.
std::string MakeDejaVuSubset(const std::string& text, bool retainGlyphIndices = false) {
  std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string subset = testing::TempDir() + "/subset-" + text + ".ttf";
  if (!std::filesystem::exists(font) || !std::filesystem::exists("/usr/bin/python3")) return {};
  auto made = TestProcess::Run("/usr/bin/python3 -m fontTools.subset " + Quote(font) +
                               " --text=" + text + (retainGlyphIndices ? " --retain-gids" : "") +
                               " --output-file=" + Quote(subset) + " 2>/dev/null");
  if (made.Status != 0) return {};
  std::ifstream in(subset, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
  drawn.Peers = RenderAgreement::ComparePage(QV_TOOL_PATH, file, 1, kTextRenderDpi, folder);
  auto result = RunTool("render " + Quote(file) + " --dpi " + std::to_string(kTextRenderDpi) +
                        " --format ppm --out " + Quote(folder + "/probe"));
  EXPECT_EQ(result.Status, 0) << result.Err;
  drawn.Image = RenderAgreement::ReadPnm(folder + "/probe1.ppm");
  return drawn;
}

// The darkest pixel of a box given in page coordinates (y up).
int TextRenderDarkest(const RenderAgreement::TGrayImage& image, int left, int bottom, int right,
                      int top) {
  int darkest = 255;
  for (int y = image.Height - top; y < image.Height - bottom; ++y)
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
  EXPECT_LT(TextRenderDarkest(drawn.Image, 10, 30, 40, 55), 80);      // the H
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 150, 30, 200, 100), 255);  // past the text
  ExpectPeersAgree(drawn);
}

TEST(TextRendering, EmbeddedTrueTypeProgramDrawsItsGlyphs) {
  std::string program = MakeDejaVuSubset("HIo");
  if (program.empty()) GTEST_SKIP() << "no DejaVu Sans or fontTools";
  TDrawn drawn = Draw(WriteTextPage(
      "truetype.pdf", "BT /F1 50 Tf 10 30 Td (HIo) Tj ET",
      "<< /Type /Font /Subtype /TrueType /BaseFont /Embedded /FirstChar 72 /LastChar 111 "
      "/Widths [752 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
      "612] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
      program));
  ASSERT_FALSE(drawn.Image.IsEmpty());
  EXPECT_LT(TextRenderDarkest(drawn.Image, 10, 30, 25, 60), 80);     // the H's left stem
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 120, 0, 200, 100), 255);  // nothing after the run
  ExpectPeersAgree(drawn);
}

// A TrueType font without /Widths advances by its program's glyphs (hmtx),
// as mutool draws it (pdftoppm sets Helvetica's widths there), instead of
// drawing every glyph at the start: the "o" of "Hello" starts near 89.
TEST(TextRendering, TrueTypeProgramWithoutWidthsAdvancesByItsGlyphs) {
  std::string program = MakeDejaVuSubset("Helo");
  if (program.empty()) GTEST_SKIP() << "no DejaVu Sans or fontTools";
  std::string file = WriteTextPage(
      "truetype-no-widths.pdf", "BT /F1 40 Tf 10 30 Td (Hello) Tj ET",
      "<< /Type /Font /Subtype /TrueType /BaseFont /Embedded /Encoding /WinAnsiEncoding "
      "/FontDescriptor 6 0 R >>",
      program);
  TDrawn drawn = Draw(file);
  ASSERT_FALSE(drawn.Image.IsEmpty());
  EXPECT_LT(TextRenderDarkest(drawn.Image, 88, 34, 93, 48), 80);     // the o's left side
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 115, 0, 200, 100), 255);  // nothing after the run
  if (RenderAgreement::PeersAvailable()) {
    EXPECT_LT(drawn.Peers.Mutool, RenderAgreement::Tolerance);
  }
  auto text = RunTool("text " + Quote(file));
  EXPECT_EQ(text.Status, 0) << text.Err;
  EXPECT_NE(text.Out.find("Hello"), std::string::npos) << text.Out;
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
      // An image drawn after clip-only text shows inside the glyph only.
      {"clip-image",
       std::string("7 Tr ") + kShowH + " q 40 0 0 100 0 0 cm BI /W 1 /H 1 /CS /G /BPC 8 " +
           "/F /AHx ID 80> EI Q",
       140, 255, 100, 255},
      {"fill-and-stroke", std::string("4 w 2 Tr ") + kShowH, 60, 255},
      {"stroke-and-clip", std::string("4 w 5 Tr ") + kShowH + " 0.5 g 120 0 80 100 re f", 60, 255},
      {"fill-stroke-and-clip", std::string("4 w 6 Tr ") + kShowH + " 0.5 g 120 0 80 100 re f", 60,
       255},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDrawn drawn =
        Draw(WriteTextPage(std::string("mode-") + c.Name + ".pdf", c.Content, kHelvetica));
    ASSERT_FALSE(drawn.Image.IsEmpty());
    if (c.InsideStem == 255)
      EXPECT_EQ(TextRenderDarkest(drawn.Image, 20, 20, 35, 70), 255);
    else
      EXPECT_LE(TextRenderDarkest(drawn.Image, 20, 20, 35, 70), c.InsideStem);
    EXPECT_GE(TextRenderDarkest(drawn.Image, 20, 20, 35, 70), c.InsideAtLeast);
    EXPECT_GE(TextRenderDarkest(drawn.Image, 60, 25, 80, 70), c.RightStemAtLeast);
    EXPECT_GE(TextRenderDarkest(drawn.Image, 120, 0, 200, 100), c.Outside);
    ExpectPeersAgree(drawn);
  }
}

// A Type 3 font: a square whose procedure declares its box (d1) and so
// draws in the text's colour whatever colour it sets, a triangle (d0) in its
// own colour, and a glyph that shows text in the font itself.
const char* const kType3Font =
    "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
    "/CharProcs << /square 6 0 R /triangle 7 0 R /self 8 0 R /form 9 0 R /line 11 0 R >> "
    "/Encoding << /Type /Encoding /Differences [65 /square /triangle /self /form /line] >> "
    "/FirstChar 65 /LastChar 69 /Widths [1000 1000 1000 1000 1000] "
    "/Resources << /Font << /F1 5 0 R >> /XObject << /X 10 0 R >> >> >>";

std::vector<TObject> Type3Objects() {
  return {{5, kType3Font, {}},
          {6, "", "1000 0 0 0 800 800 d1 1 0 0 rg 0 0 800 800 re f"},
          {7, "", "1000 0 d0 0 0 1 rg 0 0 m 800 0 l 400 800 l f"},
          {8, "", "1000 0 0 0 800 800 d1 0 0 400 400 re f BT /F1 1 Tf (CCCCCCCC) Tj ET"},
          // A form read only while drawing, whose text is in the font itself.
          {9, "", "1000 0 0 0 800 800 d1 0 0 400 400 re f /X Do"},
          {10,
           "/Type /XObject /Subtype /Form /BBox [0 0 1000 1000] "
           "/Resources << /Font << /F1 5 0 R >> >>",
           "BT /F1 1 Tf (DDDDDDDD) Tj ET"},
          // A diagonal stroke 100 units wide.
          {11, "", "1000 0 0 0 1000 1000 d1 100 w 100 100 m 900 900 l S"}};
}

TEST(TextRendering, Type3GlyphProceduresDrawUnderTheFontMatrix) {
  TDrawn drawn = Draw(WritePage("type3.pdf", "0.5 g BT /F1 40 Tf 20 20 Td (AB) Tj ET",
                                "/Font << /F1 5 0 R >>", Type3Objects()));
  ASSERT_FALSE(drawn.Image.IsEmpty());
  // The square (20..52) in the text's gray, not the red it asks for; the
  // triangle (60..92) in its own black; nothing past the run.
  EXPECT_NEAR(TextRenderDarkest(drawn.Image, 24, 24, 48, 48), 128, 6);
  EXPECT_LT(TextRenderDarkest(drawn.Image, 70, 22, 82, 30), 40);
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 100, 0, 200, 100), 255);
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 0, 60, 200, 100), 255);
  ExpectPeersAgree(drawn);
}

TEST(TextRendering, Type3GlyphsThatShowTheirOwnFontFinish) {
  // Directly, and through a form drawn inside the glyph: each glyph draws
  // its own square once and the text inside it nothing.
  for (const char* text : {"(CCCC)", "(DDDD)"}) {
    SCOPED_TRACE(text);
    TDrawn drawn = Draw(WritePage(std::string("type3-self-") + text[1] + ".pdf",
                                  std::string("BT /F1 40 Tf 20 20 Td ") + text + " Tj ET",
                                  "/Font << /F1 5 0 R >>", Type3Objects()));
    ASSERT_FALSE(drawn.Image.IsEmpty());
    for (int x : {20, 60, 100, 140})
      EXPECT_LT(TextRenderDarkest(drawn.Image, x + 2, 22, x + 14, 34), 40);
    EXPECT_EQ(TextRenderDarkest(drawn.Image, 20, 40, 200, 100), 255);
    ExpectPeersAgree(drawn);
  }
}

TEST(TextRendering, Type3GlyphsInTheClippingModesClipByTheirShapes) {
  // The square (20..52) and the triangle (60..92) of a Type 3 font clip the
  // gray drawn after them over x 0..70. MuPDF clips by the glyphs' shapes;
  // poppler does not clip by Type 3 glyphs at all, so only MuPDF is the peer.
  struct TCase {
    const char* Name;
    int Mode;
    int TriangleRight;  // the darkest pixel of the triangle right of the gray
  } cases[] = {{"fill-and-clip", 4, 0}, {"clip", 7, 255}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDrawn drawn = Draw(WritePage(
        std::string("type3-clip-") + c.Name + ".pdf",
        "BT /F1 40 Tf " + std::to_string(c.Mode) + " Tr 20 20 Td (AB) Tj ET 0.5 g 0 0 70 100 re f",
        "/Font << /F1 5 0 R >>", Type3Objects()));
    ASSERT_FALSE(drawn.Image.IsEmpty());
    EXPECT_NEAR(TextRenderDarkest(drawn.Image, 24, 24, 48, 48), 128, 6);  // the square, gray
    EXPECT_NEAR(TextRenderDarkest(drawn.Image, 62, 22, 68, 26), 128,
                6);  // the triangle under the gray
    if (c.TriangleRight == 255)
      EXPECT_EQ(TextRenderDarkest(drawn.Image, 72, 21, 90, 26), 255);
    else
      EXPECT_LT(TextRenderDarkest(drawn.Image, 72, 21, 90, 26), 40);
    EXPECT_EQ(TextRenderDarkest(drawn.Image, 0, 0, 15, 100), 255);    // the gray outside the glyphs
    EXPECT_EQ(TextRenderDarkest(drawn.Image, 20, 60, 70, 100), 255);  // and above them
    if (RenderAgreement::PeersAvailable()) {
      EXPECT_LT(drawn.Peers.Mutool, RenderAgreement::Tolerance);
    }
  }
  // A stroked glyph clips by its stroke's area.
  TDrawn drawn = Draw(WritePage("type3-clip-stroke.pdf",
                                "BT /F1 40 Tf 7 Tr 20 20 Td (E) Tj ET 0.5 g 0 0 200 100 re f",
                                "/Font << /F1 5 0 R >>", Type3Objects()));
  ASSERT_FALSE(drawn.Image.IsEmpty());
  EXPECT_NEAR(TextRenderDarkest(drawn.Image, 39, 39, 41, 41), 128, 6);  // on the diagonal
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 48, 24, 52, 28), 255);       // beside it
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 100, 0, 200, 100), 255);
  if (RenderAgreement::PeersAvailable()) {
    EXPECT_LT(drawn.Peers.Mutool, RenderAgreement::Tolerance);
  }
}

// A composite font over a DejaVu Sans subset that keeps the font's glyph
// indices, so that CIDs 43 and 44 are its "H" and "I" (752 and 295 wide).
std::vector<TObject> VerticalFontObjects(const std::string& program, const std::string& metrics) {
  return {{5,
           "<< /Type /Font /Subtype /Type0 /BaseFont /Embedded /Encoding /Identity-V "
           "/DescendantFonts [8 0 R] >>",
           {}},
          {6, kDescriptor, {}},
          {7, "/Length1 " + std::to_string(program.size()), program},
          {8,
           "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Embedded /CIDSystemInfo << "
           "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 6 0 R "
           "/CIDToGIDMap /Identity /W [43 [752 295]] " +
               metrics + " >>",
           {}}};
}

TEST(TextRendering, VerticalFontsAdvanceDownwardsWithUprightGlyphs) {
  std::string program = MakeDejaVuSubset("HI", true);
  if (program.empty()) GTEST_SKIP() << "no DejaVu Sans or fontTools";
  struct TCase {
    const char* Name;
    std::string Metrics;
    int SecondTop;  // the top of the second "H" (page y)
  } cases[] = {
      // The default position vector (half the width, 880) and advance (1000):
      // the glyphs' horizontal origins at (85, 145), (94, 105), (85, 65).
      {"default", "", 94},
      // The "I" advances by 700 and the rest by 1200, from their own vectors.
      {"own-metrics", "/DW2 [800 -1200] /W2 [44 [-700 100 600]]", 90},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDrawn drawn = Draw(WritePage(
        std::string("vertical-") + c.Name + ".pdf", "BT /F1 40 Tf 100 180 Td <002B002C002B> Tj ET",
        "/Font << /F1 5 0 R >>", VerticalFontObjects(program, c.Metrics), "0 0 200 200"));
    ASSERT_FALSE(drawn.Image.IsEmpty());
    EXPECT_LT(TextRenderDarkest(drawn.Image, 89, 150, 93, 170), 60);   // the first "H"'s left stem
    EXPECT_LT(TextRenderDarkest(drawn.Image, 98, 113, 102, 128), 60);  // the "I"
    EXPECT_LT(TextRenderDarkest(drawn.Image, 89, c.SecondTop - 20, 93, c.SecondTop - 5), 60);
    // Nothing right of the column (where horizontal text would go) or below it.
    EXPECT_EQ(TextRenderDarkest(drawn.Image, 125, 0, 200, 200), 255);
    EXPECT_EQ(TextRenderDarkest(drawn.Image, 0, 0, 200, 45), 255);
    ExpectPeersAgree(drawn);
  }
}

TEST(TextRendering, CompositeFontWithoutProgramDrawsItsTextWithACjkSubstitute) {
  // scripts/setup installs fonts-droid-fallback for this.
  if (!std::filesystem::exists("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"))
    GTEST_SKIP() << "fonts-droid-fallback is missing";
  // Three ideographs by their Unicode values (a UCS-2 CMap); without a
  // program the CIDs mean nothing, so they draw through a face that has them.
  TDrawn drawn = Draw(WritePage(
      "cjk.pdf", "BT /F1 40 Tf 20 30 Td <65E5672C8A9E> Tj ET", "/Font << /F1 5 0 R >>",
      {{5,
        "<< /Type /Font /Subtype /Type0 /BaseFont /MS-Mincho /Encoding /UniJIS-UCS2-H "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /MS-Mincho "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> "
        "/FontDescriptor 6 0 R /DW 1000 >>] >>",
        {}},
       {6,
        "<< /Type /FontDescriptor /FontName /MS-Mincho /Flags 4 /FontBBox [0 -141 1000 859] "
        "/ItalicAngle 0 /Ascent 859 /Descent -141 /CapHeight 700 /StemV 80 >>",
        {}}}));
  ASSERT_FALSE(drawn.Image.IsEmpty());
  // Each em box (40 wide from x 20) holds ink; past the third nothing.
  for (int x : {20, 60, 100}) EXPECT_LT(TextRenderDarkest(drawn.Image, x, 26, x + 40, 66), 80);
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 145, 0, 200, 100), 255);
  // The same glyph boxes as the peers' (whose CJK family differs).
  if (RenderAgreement::PeersAvailable()) {
    EXPECT_LT(drawn.Peers.Mutool, 3 * RenderAgreement::Tolerance);
  }
}

TEST(TextRendering, SemitransparentTextAndOtherDrawingEachShowAtTheirAlpha) {
  // Fill alpha 0.5: the "H", then a square, then an "I", all black. Each
  // shows once at half strength; a square gathered into the text layer
  // would show at a quarter.
  TDrawn drawn = Draw(WritePage(
      "alpha-text.pdf",
      "/G gs BT /F1 80 Tf 10 20 Td (H) Tj ET 120 20 60 60 re f BT /F1 80 Tf 60 20 Td (I) Tj ET",
      "/Font << /F1 5 0 R >> /ExtGState << /G << /ca 0.5 >> >>", {{5, kHelvetica, {}}}));
  ASSERT_FALSE(drawn.Image.IsEmpty());
  const int half = 255 - 255 / 2;
  EXPECT_NEAR(TextRenderDarkest(drawn.Image, 130, 30, 170, 70), half, 3);  // the square
  EXPECT_NEAR(TextRenderDarkest(drawn.Image, 12, 25, 22, 70), half, 6);    // the H's left stem
  EXPECT_NEAR(TextRenderDarkest(drawn.Image, 62, 25, 72, 70), half, 6);    // the I
  ExpectPeersAgree(drawn);
}

TEST(TextRendering, RestoringTheStateInsideATextObjectKeepsTheTextPosition) {
  TDrawn drawn = Draw(
      WriteTextPage("q-in-text.pdf", "BT /F1 40 Tf 20 50 Td q 1 0 0 rg Q (HI) Tj ET", kHelvetica));
  ASSERT_FALSE(drawn.Image.IsEmpty());
  EXPECT_LT(TextRenderDarkest(drawn.Image, 20, 52, 30, 75), 80);  // the H at (20, 50)
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 0, 0, 200, 45), 255);  // nothing at the origin
  ExpectPeersAgree(drawn);
}

}  // namespace

TEST(TextRendering, ColouredTurnedAndSmallTextStaysInsideItsClip) {
  // Red "HHHH" cut by a clip whose right edge runs through the third H,
  // the same turned a quarter, and a line of 6-point text.
  TDrawn drawn =
      Draw(WriteTextPage("clipped-text.pdf",
                         "q 0 0 95 100 re W n 1 0 0 rg BT /F1 40 Tf 10 50 Td (HHHH) Tj ET Q "
                         "BT /F1 30 Tf 0 1 -1 0 190 10 Tm (HH) Tj ET "
                         "BT /F1 6 Tf 10 10 Td (small text of six points) Tj ET",
                         kHelvetica));
  ASSERT_FALSE(drawn.Image.IsEmpty());
  EXPECT_LT(TextRenderDarkest(drawn.Image, 10, 52, 20, 75), 150);    // the first H, red in gray
  EXPECT_EQ(TextRenderDarkest(drawn.Image, 96, 45, 150, 100), 255);  // past the clip
  EXPECT_LT(TextRenderDarkest(drawn.Image, 160, 10, 190, 60), 80);   // the turned Hs
  EXPECT_LT(TextRenderDarkest(drawn.Image, 10, 9, 60, 15), 160);     // the small line
  ExpectPeersAgree(drawn);
}
