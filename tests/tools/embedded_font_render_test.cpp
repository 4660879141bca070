// Pages whose text is drawn with an embedded Type 1 program (registered as a
// PFM and PFB pair), a bare CFF program and a CID-keyed one (registered
// wrapped as OpenType), compared with the peers and probed at glyph pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"
#include "tests/tools/tool_test_support.h"

namespace {

constexpr double kDpi = 72;
constexpr int kPageHeight = 100;
const std::string kType1 = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
const std::string kOpenType = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

uint32_t Read32(const std::string& data, size_t at, bool bigEndian) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    uint32_t byte = static_cast<uint8_t>(data.at(at + (bigEndian ? i : 3 - i)));
    value = value << 8 | byte;
  }
  return value;
}

// The PFB's segments joined, with their lengths as /Length1 to /Length3.
std::string Desegment(const std::string& pfb, std::string& entries) {
  std::string result;
  size_t at = 0;
  for (int segment = 1; segment <= 3 && at + 6 <= pfb.size() && pfb[at + 1] != 3; ++segment) {
    uint32_t length = Read32(pfb, at + 2, false);
    result += pfb.substr(at + 6, length);
    entries += " /Length" + std::to_string(segment) + " " + std::to_string(length);
    at += 6 + length;
  }
  return result;
}

// The "CFF " table of an OpenType file.
std::string CFFTable(const std::string& otf) {
  int tables = static_cast<uint8_t>(otf[4]) << 8 | static_cast<uint8_t>(otf[5]);
  for (int i = 0; i < tables; ++i) {
    size_t record = 12 + 16 * static_cast<size_t>(i);
    if (otf.compare(record, 4, "CFF ") == 0)
      return otf.substr(Read32(otf, record + 8, true), Read32(otf, record + 12, true));
  }
  return {};
}

// A CID-keyed CFF program of the OpenType font's "Hab" as CIDs 10, 20 and
// 30 in the given units per em (or, name-keyed, the font's glyphs in those
// units), made by fontTools; empty when it cannot run.
std::string MakeCFF(int units, bool nameKeyed = false) {
  std::string output = testing::TempDir() + "/cff-" + std::to_string(units) +
                       (nameKeyed ? "-name-keyed" : "-cid-keyed") + ".cff";
  auto made = TestProcess::Run(
      "/usr/bin/python3 " +
      TestProcess::Quote(std::string(QV_SOURCE_DIR) + "/tests/tools/build_cid_keyed_cff.py") + " " +
      TestProcess::Quote(kOpenType) + " " + TestProcess::Quote(output) + " Hab " +
      std::to_string(units) + (nameKeyed ? " name-keyed" : "") + " 2>/dev/null");
  return made.Status == 0 ? TestProcess::ReadFile(output) : std::string();
}

// "Hab" at 60 points from (10, 30) in the font whose program is given: a
// simple Type 1 font, or a composite one of CIDs 10, 20 and 30.
std::string WritePage(const std::string& name, const std::string& fileKey,
                      const std::string& programEntries, const std::string& program,
                      bool composite = false) {
  std::string widths = "722";
  for (int code = 73; code < 97; ++code) widths += " 0";
  widths += " 556 556";
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] "
                    "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "",
                    composite ? "BT /F1 60 Tf 10 30 Td <000A0014001E> Tj ET"
                              : "BT /F1 60 Tf 10 30 Td (Hab) Tj ET");
  if (composite) {
    builder.AddObject(5,
                      "<< /Type /Font /Subtype /Type0 /BaseFont /NimbusSans-Regular "
                      "/Encoding /Identity-H /DescendantFonts [8 0 R] >>");
    builder.AddObject(8,
                      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /NimbusSans-Regular "
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                      "/FontDescriptor 6 0 R /W [10 [722] 20 [556] 30 [556]] >>");
  } else {
    builder.AddObject(5,
                      "<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular "
                      "/FirstChar 72 /LastChar 98 /Widths [" +
                          widths + "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>");
  }
  builder.AddObject(6,
                    "<< /Type /FontDescriptor /FontName /NimbusSans-Regular /Flags 32 "
                    "/FontBBox [-210 -299 1032 1075] /ItalicAngle 0 /Ascent 1075 "
                    "/Descent -299 /CapHeight 729 /StemV 80 /" +
                        fileKey + " 7 0 R >>");
  builder.AddStream(7, programEntries, program);
  return WriteFixture(builder, name);
}

int Darkest(const RenderAgreement::TGrayImage& image, int left, int bottom, int right, int top) {
  int darkest = 255;
  for (int y = kPageHeight - top; y < kPageHeight - bottom; ++y)
    for (int x = left; x < right; ++x)
      if (x >= 0 && y >= 0 && x < image.Width && y < image.Height)
        darkest = std::min<int>(darkest, image.At(x, y));
  return darkest;
}

TEST(EmbeddedFontRendering, Type1BareCFFAndCIDKeyedCFFProgramsDrawTheirGlyphs) {
  if (!std::filesystem::exists(kType1) || !std::filesystem::exists(kOpenType))
    GTEST_SKIP() << "fonts-urw-base35 is missing";
  std::string type1Entries;
  std::string type1 = Desegment(TestProcess::ReadFile(kType1), type1Entries);
  std::string cff = CFFTable(TestProcess::ReadFile(kOpenType));
  ASSERT_FALSE(cff.empty());
  struct TCase {
    std::string Name;
    std::string File;
  };
  std::vector<TCase> cases = {
      {"type1", WritePage("embedded-type1.pdf", "FontFile", type1Entries, type1)},
      {"cff", WritePage("embedded-cff.pdf", "FontFile3", "/Subtype /Type1C", cff)},
  };
  // Glyphs by CID through the program's charset: the CIDs are not its glyph
  // indices. In 2048 units the Font DICT's matrix must scale the outlines.
  // A name-keyed program in 2048 units states them in its Top DICT, which
  // its OpenType wrapping must follow.
  if (std::string scaled = MakeCFF(2048, true); !scaled.empty())
    cases.push_back(
        {"cff-2048", WritePage("embedded-cff-2048.pdf", "FontFile3", "/Subtype /Type1C", scaled)});
  else
    ADD_FAILURE() << "fontTools could not make the scaled program";
  for (int units : {1000, 2048}) {
    std::string cidKeyed = MakeCFF(units);
    if (cidKeyed.empty()) {
      ADD_FAILURE() << "fontTools could not make the CID-keyed program";
      continue;
    }
    std::string name = "cid-keyed-cff-" + std::to_string(units);
    cases.push_back({name, WritePage("embedded-" + name + ".pdf", "FontFile3",
                                     "/Subtype /CIDFontType0C", cidKeyed, true)});
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string folder = testing::TempDir() + "/embedded-" + c.Name;
    std::filesystem::create_directories(folder);
    RenderAgreement::TPageResult peers =
        RenderAgreement::ComparePage(QV_TOOL_PATH, c.File, 1, kDpi, folder);
    auto result = RunTool("render " + TestProcess::Quote(c.File) + " --dpi 72 --format ppm --out " +
                          TestProcess::Quote(folder + "/probe"));
    ASSERT_EQ(result.Status, 0) << result.Err;
    RenderAgreement::TGrayImage image = RenderAgreement::ReadPnm(folder + "/probe1.ppm");
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_LT(Darkest(image, 12, 32, 22, 70), 80);     // the H's left stem
    EXPECT_LT(Darkest(image, 90, 32, 95, 70), 80);     // the b's stem
    EXPECT_EQ(Darkest(image, 130, 0, 200, 100), 255);  // nothing after the run
    EXPECT_EQ(Darkest(image, 0, 80, 200, 100), 255);   // nothing above the capitals
    if (RenderAgreement::PeersAvailable()) {
      EXPECT_TRUE(peers.Agrees()) << "mutool " << peers.Mutool << ", pdftoppm " << peers.Poppler;
    }
  }
}

}  // namespace
