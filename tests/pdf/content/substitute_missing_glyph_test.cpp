// Codes that a font without a program leaves without a glyph in the
// installed family standing in for it: the peers draw nothing there, where
// the family's own missing glyph is a box (qpdf writes such codes in the
// appearances it makes for characters its font cannot encode).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/pdf/content/first_page_gray.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

using RenderAgreement::TGrayImage;

// "A", the codes 0, 1 and 2 (no name in WinAnsi) and "B" at size 40 from
// (20, 20) on a 300 x 80 page, in a font of the subtype and name without a
// program, every code 600 wide; the codes alone start at x 100.
TBytes MissingGlyphFile(const std::string& subtype, const std::string& baseFont,
                        const std::string& operators) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 80] /Resources << /Font "
                    "<< /F1 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "",
                    "BT /F1 40 Tf " + operators +
                        " 20 20 Td (A) Tj ET BT /F1 40 Tf 100 20 Td (\\000\\001\\002) Tj ET "
                        "BT /F1 40 Tf 240 20 Td (B) Tj ET");
  std::string widths;
  for (int code = 0; code < 128; ++code) widths += " 600";
  builder.AddObject(5, "<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + baseFont +
                           " /FirstChar 0 /LastChar 127 /Encoding /WinAnsiEncoding /Widths [" +
                           widths + "] /FontDescriptor 6 0 R >>");
  builder.AddObject(6, "<< /Type /FontDescriptor /FontName /" + baseFont +
                           " /Flags 32 /FontBBox [-665 -325 2000 1040] /ItalicAngle 0 "
                           "/Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 >>");
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

// Pixels darker than mid-gray between columns left and right.
int InkBetween(const TGrayImage& image, int left, int right) {
  int ink = 0;
  for (int x = left; x < right && x < image.Width; ++x)
    for (int y = 0; y < image.Height; ++y) ink += image.At(x, y) < 128;
  return ink;
}

TEST(SubstituteMissingGlyph, CodesTheStandInLacksDrawNothingAsThePeersDraw) {
  struct TCase {
    const char* Subtype;
    const char* BaseFont;
    const char* Operators;
  } cases[] = {
      {"TrueType", "ArialMT", ""},
      {"TrueType", "Verdana", ""},
      {"Type1", "Helvetica", ""},
      // Stroked, and filled and stroked.
      {"TrueType", "ArialMT", "1 Tr"},
      {"TrueType", "ArialMT", "2 Tr"},
  };
  bool peers = RenderAgreement::PeersAvailable();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.BaseFont) + " " + c.Operators);
    const TBytes file = MissingGlyphFile(c.Subtype, c.BaseFont, c.Operators);
    const TGrayImage ours = FirstPageGray(file);
    ASSERT_GT(ours.Width, 0);
    EXPECT_GT(InkBetween(ours, 15, 60), 20);    // the "A"
    EXPECT_GT(InkBetween(ours, 235, 280), 20);  // the "B"
    EXPECT_EQ(InkBetween(ours, 95, 230), 0);    // the codes
    if (!peers) continue;
    const std::string path = ::testing::TempDir() + "qv_missing_glyph_" +
                             std::to_string(&c - cases) + "_" + std::to_string(::getpid()) + ".pdf";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    for (const char* peer : {"mutool", "pdftoppm"}) {
      const TGrayImage theirs =
          RenderAgreement::RenderWithPeer(peer, path, 1, 72, ::testing::TempDir());
      ASSERT_GT(theirs.Width, 0) << peer;
      EXPECT_EQ(InkBetween(theirs, 95, 230), 0) << peer;
    }
    std::remove(path.c_str());
  }
}

// In a clipping mode codes without glyphs clip to nothing, as an empty
// glyph would: the square painted after them inside the text object's
// clip stays unpainted.
TEST(SubstituteMissingGlyph, CodesWithoutGlyphsInAClippingModeClipToNothing) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 80] /Resources << /Font "
                    "<< /F1 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "BT /F1 40 Tf 7 Tr 100 20 Td (\\001\\002) Tj ET 0 0 300 80 re f");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /TrueType /BaseFont /ArialMT /FirstChar 0 /LastChar "
                    "2 /Encoding /WinAnsiEncoding /Widths [600 600 600] /FontDescriptor 6 0 R >>");
  builder.AddObject(6,
                    "<< /Type /FontDescriptor /FontName /ArialMT /Flags 32 /FontBBox [-665 -325 "
                    "2000 1040] /ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV "
                    "80 >>");
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  const TGrayImage ours = FirstPageGray(builder.Bytes());
  ASSERT_GT(ours.Width, 0);
  EXPECT_EQ(InkBetween(ours, 0, ours.Width), 0);
}

}  // namespace
