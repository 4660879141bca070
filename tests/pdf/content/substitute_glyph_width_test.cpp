// A font without a program whose widths are far narrower than the glyphs of
// the installed family that stands in for it: the peers condense the
// substitute's glyphs (by the ratio of the font's "m" to the substitute's),
// where drawn as they are the glyphs run into one another. The standard
// fonts' substitutes are drawn as they are, as MuPDF draws them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "platform/gp_bitmap.h"
#include "platform/stream.h"
#include "tests/pdf/content/first_page_gray.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

using RenderAgreement::TGrayImage;

// The text at size 40 from (10, 15) on a 300 x 60 page in a font named
// baseFont without a program, with the widths from FirstChar 32 and the
// descriptor's other entries.
TBytes SubstituteWidthFile(const std::string& baseFont, const std::string& widths,
                           const std::string& text, const std::string& descriptor) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 60] /Resources << /Font "
                    "<< /F1 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "BT /F1 40 Tf 10 15 Td (" + text + ") Tj ET");
  builder.AddObject(
      5, "<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont + " /FirstChar 32 /LastChar " +
             std::to_string(32 + std::count(widths.begin(), widths.end(), ' ')) +
             " /Encoding /WinAnsiEncoding /Widths [" + widths + "] /FontDescriptor 6 0 R >>");
  builder.AddObject(6, "<< /Type /FontDescriptor /FontName /" + baseFont +
                           " /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 "
                           "/Descent -200 /CapHeight 700 /StemV 140 " +
                           descriptor + " >>");
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

// The first and last columns with ink; {-1, -1} for an empty image.
std::pair<int, int> SubstituteWidthInk(const TGrayImage& image) {
  int left = -1, right = -1;
  for (int x = 0; x < image.Width; ++x)
    for (int y = 0; y < image.Height; ++y)
      if (image.At(x, y) < 128) {
        if (left < 0) left = x;
        right = x;
      }
  return {left, right};
}

TEST(SubstituteGlyphWidth, GlyphsFarWiderThanTheWidthsAreCondensedAsThePeersDraw) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  // Widths from 32 to 109 ("m"): 500 each but for the space's 250.
  std::string narrow = "250";
  for (int code = 33; code <= 109; ++code) narrow += " 500";
  // The widths of Times for the space, "E", "S" and "T" only.
  std::string test = "250";
  for (int code = 33; code <= 84; ++code)
    test += code == 69 || code == 84 ? " 611" : code == 83 ? " 556" : " 0";
  struct TCase {
    const char* BaseFont;
    std::string Widths;
    const char* Text;
    const char* Descriptor;
    bool BothPeers;  // else MuPDF alone: poppler condenses the standard fonts too
  } cases[] = {
      {"Optima-Bold", narrow, "mmmmmmmmm", "", true},
      {"Helvetica-Bold", narrow, "mmmmmmmmm", "", false},
      // No width of "m" listed: the missing width tells nothing of the glyphs.
      {"Times#20New#20Roman", test, "TEST TEST", "/MissingWidth 507", true},
  };
  for (const TCase& c : cases) {
    const TBytes file = SubstituteWidthFile(c.BaseFont, c.Widths, c.Text, c.Descriptor);
    const std::string path = ::testing::TempDir() + "qv_substitute_width_" +
                             std::to_string(&c - cases) + "_" + std::to_string(::getpid()) + ".pdf";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    const auto [left, right] = SubstituteWidthInk(FirstPageGray(file));
    ASSERT_GE(left, 0) << c.BaseFont;
    for (const char* peer : {"mutool", "pdftoppm"}) {
      if (!c.BothPeers && std::string(peer) != "mutool") continue;
      const auto [peerLeft, peerRight] = SubstituteWidthInk(
          RenderAgreement::RenderWithPeer(peer, path, 1, 72, ::testing::TempDir()));
      ASSERT_GE(peerLeft, 0) << c.BaseFont << " " << peer;
      EXPECT_NEAR(left, peerLeft, 2) << c.BaseFont << " " << peer;
      EXPECT_NEAR(right, peerRight, 3) << c.BaseFont << " " << peer;
    }
    std::remove(path.c_str());
  }
}

}  // namespace
