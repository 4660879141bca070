// Soft masks, groups, blend modes and constant alpha on 100 × 100 pages,
// probed at pixels against values computed here and against MuPDF or
// poppler when they are installed. One PDF unit is one pixel; the page's y runs up, the bitmap's
// down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/content/content_limits.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"

namespace {

struct TStream {
  int Number;
  std::string Entries;
  std::string Data;
};

// Groups the cases use: red over the left half, green over the left half,
// half-transparent blue over the left half, a full gray square, and two
// overlapping squares.
const std::string kGroup =
    "/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
    "/Group << /S /Transparency /CS /DeviceRGB >> ";
const std::vector<TStream> kObjects = {
    {20, kGroup, "1 0 0 rg 0 0 50 100 re f"},
    {21, kGroup, "0 1 0 rg 0 0 50 100 re f"},
    {22, kGroup + "/Resources << /ExtGState << /H << /ca 0.5 >> >> >>",
     "/H gs 0 0 1 rg 0 0 50 100 re f"},
    {23, kGroup, "0.5 g 0 0 100 100 re f"},
    {24, kGroup, "0 0 1 rg 10 10 60 60 re f 30 30 60 60 re f"},
    {25, "/Type /XObject /Subtype /Form /BBox [0 0 100 100]",
     "0 0 1 rg 10 10 60 60 re f 30 30 60 60 re f"},
    // A fill that multiplies, in a group that is not isolated and in one that is.
    {27, kGroup + "/Resources << /ExtGState << /M << /BM /Multiply >> >> >>",
     "/M gs 0.5 g 0 0 100 100 re f"},
    {28,
     "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /I true >> "
     "/Resources << /ExtGState << /M << /BM /Multiply >> >> >>",
     "/M gs 0.5 g 0 0 100 100 re f"},
    // Two half-transparent squares in a knockout group.
    {29,
     "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /K true >> "
     "/Resources << /ExtGState << /H << /ca 0.5 >> >> >>",
     "/H gs 0 0 1 rg 10 10 60 60 re f 1 0 0 rg 30 30 60 60 re f"},
    // Two multiplying squares in a knockout group that is not isolated.
    {30,
     "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /K true >> "
     "/Resources << /ExtGState << /M << /BM /Multiply >> >> >>",
     "/M gs 0 1 1 rg 10 10 60 60 re f 1 0 1 rg 30 30 60 60 re f"},
    // A knockout group over a red square of its own, then a group of two
    // half-transparent squares: that group is one object.
    {31,
     "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /K true >> "
     "/Resources << /XObject << /Pair 32 0 R >> >>",
     "1 0 0 rg 0 0 100 100 re f /Pair Do"},
    {32, kGroup + "/Resources << /ExtGState << /H << /ca 0.5 >> >> >>",
     "/H gs 0 0 1 rg 10 10 60 60 re f 30 30 60 60 re f"},
    // A blue image with a soft mask of its own (opaque), and without; a
    // group in a CMYK blending space that draws the first under a mask.
    {34,
     "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
     "/ColorSpace /DeviceRGB /SMask 35 0 R",
     std::string("\0\0\xFF", 3)},
    {35,
     "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
     "/ColorSpace /DeviceGray",
     "\xFF"},
    {36,
     "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
     "/ColorSpace /DeviceRGB",
     std::string("\0\0\xFF", 3)},
    {33,
     "/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
     "/Group << /S /Transparency /CS /DeviceCMYK /I true >> /Resources << /ExtGState << /L << "
     "/SMask << /S /Luminosity /G 20 0 R >> >> >> /XObject << /Masked 34 0 R >> >>",
     "/L gs q 100 0 0 100 0 0 cm /Masked Do Q"},
    // 3 x - 0.4, unbounded.
    {37, "/FunctionType 4 /Domain [0 1] /Range [-10 10]", "{ 3 mul 0.4 sub }"},
    // A group masked by itself.
    {26,
     kGroup + "/Resources << /ExtGState << /S << /SMask << /S /Luminosity /G 26 0 R >> >> >> >>",
     "/S gs 1 1 1 rg 0 0 100 100 re f"},
};
const std::string kResources =
    "<< /XObject << /Red 20 0 R /Gray 23 0 R /Pair 24 0 R /Plain 25 0 R /Self 26 0 R /Open 27 0 R "
    "/Closed 28 0 R /Knockout 29 0 R /KnockoutMultiply 30 0 R /KnockoutNested 31 0 R "
    "/CmykImage 33 0 R /Masked 34 0 R /Image 36 0 R >> "
    "/ExtGState << "
    "/L << /SMask << /S /Luminosity /G 20 0 R >> >> "
    "/LG << /SMask << /S /Luminosity /G 21 0 R >> >> "
    "/LW << /SMask << /S /Luminosity /G 20 0 R /BC [1 1 1] >> >> "
    "/LT << /SMask << /S /Luminosity /G 20 0 R "
    "/TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >> >> "
    "/A << /SMask << /S /Alpha /G 22 0 R >> >> "
    "/TH << /SMask << /S /Luminosity /G 20 0 R "
    "/TR << /FunctionType 2 /Domain [0 1] /C0 [2] /C1 [-1] /N 1 >> >> >> "
    "/TL << /SMask << /S /Luminosity /G 20 0 R "
    "/TR << /FunctionType 2 /Domain [0 1] /C0 [-0.5] /C1 [1.5] /N 1 >> >> >> "
    "/TP << /SMask << /S /Luminosity /G 20 0 R /TR 37 0 R >> >> "
    "/M << /BM /Multiply >> /D << /BM /Darken >> "
    "/Half << /ca 0.5 /CA 0.5 >> /SA << /CA 0.5 >> /FA << /ca 0.5 >> >> >>";

TBytes FixtureFile(const std::string& content) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources " +
                           kResources + " /Contents 4 0 R >>");
  builder.AddStream(4, "", content);
  for (const TStream& object : kObjects)
    builder.AddStream(object.Number, object.Entries, object.Data);
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

std::unique_ptr<TdxGPBitmap> Render(const TBytes& file) {
  TdxPDFDocument document;
  TMemoryStream stream(file);
  document.LoadFromStream(stream);
  return TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
}

// A peer's page at 72 dpi ("mutool" or "pdftoppm") as red, green, blue bytes;
// empty when the peer is missing.
std::vector<uint8_t> TransparencyRenderingPeerImage(const std::string& peer, const TBytes& file) {
  // Named by the process: other checkouts may run this test at the same time.
  std::string image = ::testing::TempDir() + "qv_transparency_" + std::to_string(getpid());
  std::string path = image + ".pdf";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return {};
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  std::string command =
      peer == "mutool" ? "mutool draw -q -r 72 -c rgb -o " + TestProcess::Quote(image + ".ppm") +
                             " " + TestProcess::Quote(path) + " 1"
                       : "pdftoppm -r 72 -singlefile " + TestProcess::Quote(path) + " " +
                             TestProcess::Quote(image);
  TestProcess::TResult result = TestProcess::Run(command);
  std::string text = TestProcess::ReadFile(image + ".ppm");
  std::remove(path.c_str());
  std::remove((image + ".ppm").c_str());
  int width = 0, height = 0, maxValue = 0, consumed = 0;
  if (result.Status != 0 ||
      std::sscanf(text.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 ||
      width != 100 || height != 100 || maxValue != 255)
    return {};
  size_t start = static_cast<size_t>(consumed) + 1;
  if (text.size() < start + 30000) return {};
  return std::vector<uint8_t>(text.begin() + start, text.begin() + start + 30000);
}

struct TTransparencyRenderingProbe {
  int X, Y;        // device pixel
  double R, G, B;  // expected, 0..1
};

struct TTransparencyRenderingCase {
  const char* Name;
  std::string Content;
  std::vector<TTransparencyRenderingProbe> Probes;
};

// Blue b over white at alpha a, and the like.
double Over(double source, double backdrop, double alpha) {
  return source * alpha + backdrop * (1 - alpha);
}

TEST(TransparencyRendering, ProbesMatchComputedValuesAndAPeer) {
  const std::string blue = "0 0 1 rg 0 0 100 100 re f";
  const double red = 0.30, green = 0.59;  // luminosities
  const TTransparencyRenderingCase cases[] = {
      // A red group shows the blue fill at its luminosity, not at its blue byte.
      {"luminosity of red",
       "/L gs " + blue,
       {{25, 50, Over(0, 1, red), Over(0, 1, red), 1}, {75, 50, 1, 1, 1}}},
      {"luminosity of green",
       "/LG gs " + blue,
       {{25, 50, Over(0, 1, green), Over(0, 1, green), 1}, {75, 50, 1, 1, 1}}},
      // Where the group paints nothing the white backdrop shows the fill.
      {"luminosity over a white backdrop",
       "/LW gs " + blue,
       {{25, 50, Over(0, 1, red), Over(0, 1, red), 1}, {75, 50, 0, 0, 1}}},
      {"luminosity through an inverting transfer function",
       "/LT gs " + blue,
       {{25, 50, Over(0, 1, 1 - red), Over(0, 1, 1 - red), 1}, {75, 50, 0, 0, 1}}},
      {"alpha of a half-transparent group",
       "/A gs " + blue,
       {{25, 50, 0.5, 0.5, 1}, {75, 50, 1, 1, 1}}},
      // A masked group over a red page: blue at 0.3 over red on the left.
      {"masked group over a coloured backdrop",
       "1 0 0 rg 0 0 100 100 re f /L gs /Gray Do",
       {{25, 50, Over(0.5, 1, red), Over(0.5, 0, red), Over(0.5, 0, red)}, {75, 50, 1, 0, 0}}},
      {"multiply group over a coloured backdrop",
       "1 0.2 0.6 rg 0 0 100 50 re f /M gs /Gray Do",
       {{50, 75, 0.5, 0.1, 0.3}, {50, 25, 0.5, 0.5, 0.5}}},
      {"darken group over a coloured backdrop",
       "1 0.2 0.6 rg 0 0 100 50 re f /D gs /Gray Do",
       {{50, 75, 0.5, 0.2, 0.5}, {50, 25, 0.5, 0.5, 0.5}}},
      // A group takes the fill alpha as a whole: its overlap is no darker;
      // a plain form's objects take it one by one.
      {"group with constant alpha",
       "/Half gs /Pair Do",
       {{20, 80, 0.5, 0.5, 1}, {50, 50, 0.5, 0.5, 1}}},
      {"plain form with constant alpha",
       "/Half gs /Plain Do",
       {{20, 80, 0.5, 0.5, 1}, {50, 50, 0.25, 0.25, 1}}},
      // Inside a group that is not isolated a fill blends with the page; in
      // an isolated one with the group's own transparent start.
      {"multiply inside a group that is not isolated",
       "1 0.2 0.6 rg 0 0 100 50 re f /Open Do",
       {{50, 75, 0.5, 0.1, 0.3}, {50, 25, 0.5, 0.5, 0.5}}},
      {"multiply inside an isolated group",
       "1 0.2 0.6 rg 0 0 100 50 re f /Closed Do",
       {{50, 75, 0.5, 0.5, 0.5}, {50, 25, 0.5, 0.5, 0.5}}},
      // In a knockout group the second square replaces the first where they
      // overlap: it shows over the page only.
      {"knockout group over a coloured backdrop",
       "0 1 0 rg 0 0 50 100 re f /Knockout Do",
       {{40, 50, 0.5, 0.5, 0},
        {60, 50, 1, 0.5, 0.5},
        {20, 80, 0, 0.5, 0.5},
        {80, 20, 1, 0.5, 0.5}}},
      // Not isolated: each square multiplies the yellow page, not the other.
      {"knockout group that is not isolated",
       "1 1 0 rg 0 0 100 100 re f /KnockoutMultiply Do",
       {{50, 50, 1, 0, 0}, {20, 80, 0, 1, 0}, {80, 20, 1, 0, 0}}},
      // The inner group's squares compose with each other; together they
      // knock out the red square and show over the page.
      {"group inside a knockout group",
       "/KnockoutNested Do",
       {{20, 80, 0.5, 0.5, 1}, {50, 50, 0.25, 0.25, 1}, {95, 5, 1, 0, 0}}},
      // Under a clip that is not a rectangle the inner group stays inside it.
      {"group inside a knockout group under a triangular clip",
       "0 1 0 rg 0 0 100 100 re f 0 0 m 100 0 l 0 100 l h W n /KnockoutNested Do",
       {{20, 80, 0, 0.5, 0.5}, {80, 20, 0, 1, 0}}},
      {"knockout group with constant alpha",
       "/Half gs /Knockout Do",
       {{60, 50, 1, 0.75, 0.75}, {20, 80, 0.75, 0.75, 1}}},
      // An image's own soft mask takes the place of the state's: it shows
      // whole, also from a CMYK group that sets the mask; the state's mask
      // still masks the group as a whole, and images without one.
      {"image with its own soft mask under a mask",
       "/L gs q 100 0 0 100 0 0 cm /Masked Do Q",
       {{25, 50, 0, 0, 1}, {75, 50, 0, 0, 1}}},
      {"image with its own soft mask in a CMYK group",
       "/CmykImage Do",
       {{25, 50, 0, 0, 1}, {75, 50, 0, 0, 1}}},
      {"CMYK group under a mask",
       "/L gs /CmykImage Do",
       {{25, 50, Over(0, 1, red), Over(0, 1, red), 1}, {75, 50, 1, 1, 1}}},
      {"image under a mask",
       "/L gs q 100 0 0 100 0 0 cm /Image Do Q",
       {{25, 50, Over(0, 1, red), Over(0, 1, red), 1}, {75, 50, 1, 1, 1}}},
      // CA is the strokes' alpha, ca the fills'.
      {"stroke alpha alone",
       "/SA gs 0 0 1 RG 0 0 1 rg 20 w 0 50 m 100 50 l S 0 0 20 20 re f",
       {{50, 50, 0.5, 0.5, 1}, {10, 90, 0, 0, 1}}},
      {"fill alpha alone",
       "/FA gs 0 0 1 RG 0 0 1 rg 20 w 0 50 m 100 50 l S 0 0 20 20 re f",
       {{50, 50, 0, 0, 1}, {10, 90, 0.5, 0.5, 1}}},
      {"stroke with constant alpha",
       "/Half gs 0 0 1 RG 20 w 0 50 m 100 50 l S",
       {{50, 50, 0.5, 0.5, 1}, {50, 10, 1, 1, 1}}},
  };
  for (const TTransparencyRenderingCase& c : cases) {
    TBytes file = FixtureFile(c.Content);
    auto bitmap = Render(file);
    ASSERT_TRUE(bitmap) << c.Name;
    std::vector<uint8_t> peers[] = {TransparencyRenderingPeerImage("mutool", file),
                                    TransparencyRenderingPeerImage("pdftoppm", file)};
    for (const TTransparencyRenderingProbe& p : c.Probes) {
      TdxAlphaColor pixel = bitmap->GetPixel(p.X, p.Y);
      int ours[3] = {dxGetRed(pixel), dxGetGreen(pixel), dxGetBlue(pixel)};
      double expected[3] = {p.R, p.G, p.B};
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(ours[i], expected[i] * 255, 3)
            << c.Name << " at " << p.X << "," << p.Y << " channel " << i;
      // At least one peer draws the same (they differ on transfer functions).
      bool anyPeer = false, agrees = false;
      for (const auto& peer : peers) {
        if (peer.empty()) continue;
        anyPeer = true;
        const uint8_t* theirs = &peer[(static_cast<size_t>(p.Y) * 100 + p.X) * 3];
        bool same = true;
        for (int i = 0; i < 3; ++i) same = same && std::abs(ours[i] - int(theirs[i])) <= 4;
        agrees = agrees || same;
      }
      EXPECT_TRUE(!anyPeer || agrees) << c.Name << ": no peer agrees at " << p.X << "," << p.Y;
    }
  }
}

// A luminosity mask's transfer results are clamped to 0..1 (mutool ignores
// such a transfer and pdftoppm wraps its bytes, so they are no reference):
// the red half has luminosity 0.3, the other half 0.
TEST(TransparencyRendering, TransferResultsOutsideTheUnitRangeAreClamped) {
  const struct {
    const char* Mask;
    double Left, Right;  // the mask's values
  } cases[] = {
      {"TH", 1, 1},    // 2 - 3 x: 1.1 and 2
      {"TL", 0.1, 0},  // 2 x - 0.5: 0.1 and -0.5
      {"TP", 0.5, 0},  // 3 x - 0.4: 0.5 and -0.4
  };
  for (const auto& c : cases) {
    auto bitmap = Render(FixtureFile("/" + std::string(c.Mask) + " gs 0 0 1 rg 0 0 100 100 re f"));
    ASSERT_TRUE(bitmap);
    for (auto [x, mask] : {std::pair{25, c.Left}, std::pair{75, c.Right}}) {
      TdxAlphaColor pixel = bitmap->GetPixel(x, 50);
      EXPECT_NEAR(dxGetRed(pixel), Over(0, 1, mask) * 255, 3) << c.Mask << " at " << x;
      EXPECT_EQ(dxGetBlue(pixel), 255) << c.Mask << " at " << x;
    }
  }
}

// A soft mask whose group draws under the same mask ends, drawn once.
TEST(TransparencyRendering, SelfMaskingGroupEnds) {
  auto bitmap = Render(FixtureFile("1 0 0 rg 0 0 100 50 re f /Self Do"));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(dxGetRed(bitmap->GetPixel(50, 75)), 255);
}

// Hostile groups and images end in bounded time: a fan-out of groups (each
// drawing the next ten times, ten levels; plain, or knockout groups, each of
// whose groups is drawn twice) spends the export's budgets across its
// off-screen devices; images whose soft masks name each other, or
// themselves, are drawn without looping.
TEST(TransparencyRendering, HostileGroupsAndImagesEnd) {
  struct TLowerFormDraws {
    int64_t Saved = TdxPDFContentLimits::MaxFormDraws;
    TLowerFormDraws() { TdxPDFContentLimits::MaxFormDraws = 4096; }
    ~TLowerFormDraws() { TdxPDFContentLimits::MaxFormDraws = Saved; }
  } lower;
  const std::string knockout =
      "/Type /XObject /Subtype /Form /BBox [0 0 100 100] "
      "/Group << /S /Transparency /K true >> ";
  for (const std::string& group : {kGroup, knockout}) {
    TPdfFileBuilder builder;
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.AddObject(3,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << "
                      "/XObject << /G 30 0 R /A 50 0 R /S 52 0 R >> >> /Contents 4 0 R >>");
    builder.AddStream(4, "", "q 80 0 0 80 10 10 cm /A Do /S Do Q /G Do");
    for (int level = 0; level < 10; ++level) {
      std::string next;
      for (int i = 0; i < 10; ++i) next += "/N Do ";
      builder.AddStream(
          30 + level,
          group + "/Resources << /XObject << /N " + std::to_string(31 + level) + " 0 R >> >>",
          level < 9 ? next : "0 0 1 rg 0 0 10 10 re f");
    }
    const std::string image =
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
        "/ColorSpace /DeviceGray /SMask ";
    builder.AddStream(50, image + "51 0 R", std::string(1, '\0'));
    builder.AddStream(51, image + "50 0 R", std::string(1, '\xFF'));
    builder.AddStream(52, image + "52 0 R", std::string(1, '\xFF'));
    builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
    auto bitmap = Render(builder.Bytes());
    ASSERT_TRUE(bitmap) << group;
    // Drawn in place, the plain fan-out keeps what it drew before its budget
    // ran out; the knockout groups' bitmaps then end unfinished.
    if (group == kGroup) {
      EXPECT_EQ(bitmap->GetPixel(5, 95), 0xFF0000FFu);
    }
  }
}

}  // namespace
