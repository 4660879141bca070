// Pages painted in the colour-space families, drawn by the renderer and by
// MuPDF: the colour at the middle of each patch must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "platform/gp_bitmap.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"

namespace {

struct TPatch {
  const char* Name;
  std::string Paint;  // the content that selects the colour (and paints, for strokes)
  bool Fill = true;   // then the patch is filled
};

// Ten patches of 20 x 40 points side by side.
const std::vector<TPatch>& Patches() {
  // A patch's index fixes its place: patch i starts at x = 20i and is sampled at 20i + 10. Ten of
  // them fill the 200-point page, so adding one means changing the MediaBox and the widths of 200
  // further down. The /None row lays blue first, which stays visible if the second fill paints
  // nothing. The stroke, 20 wide along x = 10, covers its whole cell.
  static const std::vector<TPatch> patches = {
      {"Separation magenta", "/Spot cs 1 scn"},
      {"Separation half tint", "/Spot cs 0.5 scn"},
      {"DeviceN calculator", "/Duo cs 0.25 0.75 scn"},
      {"Indexed", "/Pal cs 2 scn"},
      {"Lab", "/L cs 60 40 -30 scn"},
      {"ICCBased RGB", "/Icc cs 0.2 0.4 0.8 scn"},
      {"CalRGB", "/Cal cs 0.3 0.6 0.9 scn"},
      {"CalGray", "/Gray cs 0.5 scn"},
      {"Separation None paints nothing", "0 0 1 rg 0 0 20 40 re f /NoInk cs 1 scn"},
      {"Stroke in Separation", "/Spot CS 0.5 SCN 20 w 10 0 m 10 40 l S", false},
  };
  return patches;
}

TBytes FixtureFile() {
  TPdfFileBuilder builder("1.7");
  std::string content;
  // q and Q keep one patch's shift and colour from reaching the next. Patch 3, for example, is
  // moved by 60 and still draws from its own origin.
  for (size_t i = 0; i < Patches().size(); ++i)
    content += "q 1 0 0 1 " + std::to_string(i * 20) + " 0 cm " + Patches()[i].Paint +
               (Patches()[i].Fill ? " 0 0 20 40 re f" : "") + " Q\n";
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(
      3,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 40] /Contents 4 0 R "
      "/Resources << /ColorSpace << "
      "/Spot [/Separation /Magenta /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
      "/C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] "
      "/NoInk [/Separation /None /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>] "
      "/Duo [/DeviceN [/A /B] /DeviceRGB 5 0 R] "
      "/Pal [/Indexed /DeviceRGB 3 <FF0000 00FF00 3366CC FFFFFF>] "
      "/L [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>] "
      "/Icc [/ICCBased 6 0 R] "
      "/Cal [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] "
      "/Matrix [0.4124 0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505] >>] "
      "/Gray [/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>] "
      ">> >> >>");
  builder.AddStream(4, "", content);
  // Leaves both inputs and their mean on the stack: 0.25 and 0.75 give the RGB triple 0.25, 0.75,
  // 0.5.
  builder.AddStream(5, "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
                    "{2 copy add 2 div}");
  // The profile has no data, so the component count is what a reader can go by.
  builder.AddStream(6, "/N 3", "");
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

// A binary PPM (P6) as red, green, blue bytes; empty when unreadable.
std::vector<uint8_t> ReadPPM(const std::string& text, int& width, int& height) {
  int maxValue = 0, consumed = 0;
  // %n is not counted in the result, hence 3 for four arguments. A header with a # comment stops
  // the scan early and yields an empty image.
  if (std::sscanf(text.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3)
    return {};
  // A single whitespace byte separates the maximum value from the pixels. Skipping more could eat
  // pixel bytes that happen to look like spaces.
  size_t start = static_cast<size_t>(consumed) + 1;
  size_t size = static_cast<size_t>(width) * height * 3;
  if (maxValue != 255 || text.size() < start + size) return {};
  return std::vector<uint8_t>(text.begin() + start, text.begin() + start + size);
}

// The page drawn by a peer at 72 dpi: "mutool" or "pdftoppm"; empty when it is missing.
std::vector<uint8_t> PeerImage(const std::string& peer, const std::string& path) {
  // The extension is left off because pdftoppm adds .ppm itself, while mutool is given the full
  // name.
  std::string image = ::testing::TempDir() + "qv_color_spaces_" + peer;
  std::string command =
      peer == "mutool" ? "mutool draw -q -r 72 -c rgb -o " + TestProcess::Quote(image + ".ppm") +
                             " " + TestProcess::Quote(path) + " 1"
                       : "pdftoppm -r 72 -singlefile " + TestProcess::Quote(path) + " " +
                             TestProcess::Quote(image);
  if (TestProcess::Run(command).Status != 0) return {};
  int width = 0, height = 0;
  std::vector<uint8_t> pixels = ReadPPM(TestProcess::ReadFile(image + ".ppm"), width, height);
  std::remove((image + ".ppm").c_str());
  // Another size counts as a missing peer, because the caller indexes the pixels with a fixed row
  // width of 200.
  return width == 200 && height == 40 ? pixels : std::vector<uint8_t>();
}

}  // namespace

// Each patch agrees with MuPDF or with poppler (they differ between themselves
// in their CMYK and CIE arithmetic and in what a /None colorant paints).
TEST(ColorSpaceRendering, PatchesMatchAPeer) {
  TBytes file = FixtureFile();
  std::string path = ::testing::TempDir() + "qv_color_spaces.pdf";
  {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  // The peers open the file by its path, so it must be written and closed before this and removed
  // after both have run.
  std::vector<uint8_t> mupdf = PeerImage("mutool", path);
  std::vector<uint8_t> poppler = PeerImage("pdftoppm", path);
  std::remove(path.c_str());
  if (mupdf.empty() && poppler.empty()) GTEST_SKIP() << "neither mutool nor pdftoppm runs";

  TdxPDFDocument document;
  TMemoryStream stream(file);
  document.LoadFromStream(stream);
  // Zoom 0.75 yields one pixel per point, the scale of the peers at 72 dpi, so the same x and y
  // name the same spot in the three images.
  std::unique_ptr<TdxGPBitmap> bitmap =
      TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(bitmap->Width(), 200);
  ASSERT_EQ(bitmap->Height(), 40);
  const int tolerance = 12;
  auto text = [](const uint8_t* rgb) {
    return rgb ? std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," +
                     std::to_string(rgb[2])
               : std::string("none");
  };
  for (size_t i = 0; i < Patches().size(); ++i) {
    int x = static_cast<int>(i) * 20 + 10, y = 20;
    // For patch 1, x = 30 and y = 20 give (20 * 200 + 30) * 3 = 12090.
    size_t offset = (static_cast<size_t>(y) * 200 + static_cast<size_t>(x)) * 3;
    TdxAlphaColor pixel = bitmap->GetPixel(x, y);
    uint8_t ours[3] = {dxGetRed(pixel), dxGetGreen(pixel), dxGetBlue(pixel)};
    // The three channels must be within tolerance of the same peer, so red from one and blue from
    // the other cannot add up to a pass. A missing peer does not agree, which also keeps its empty
    // vector from being indexed.
    auto agrees = [&](const std::vector<uint8_t>& peer) {
      if (peer.empty()) return false;
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(ours[c]) - int(peer[offset + c])) > tolerance) return false;
      return true;
    };
    EXPECT_TRUE(agrees(mupdf) || agrees(poppler))
        << Patches()[i].Name << ": ours " << text(ours) << ", MuPDF "
        << text(mupdf.empty() ? nullptr : &mupdf[offset]) << ", poppler "
        << text(poppler.empty() ? nullptr : &poppler[offset]);
  }
}
