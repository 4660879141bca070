// Pages whose text is drawn with an embedded Type 1 program (registered as a
// PFM and PFB pair) and with a bare CFF program (registered wrapped as
// OpenType), compared with the peers and probed at glyph pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"
#include "tests/tools/tool_test_support.h"

namespace {

constexpr double kDpi = 72;
constexpr int kPageHeight = 100;
const std::string kType1 = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
const std::string kOpenType = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

// "Hab" at 60 points from (10, 30) in the font whose program is given.
std::string WritePage(const std::string& name, const std::string& fileKey,
                      const std::string& programEntries, const std::string& program) {
  std::string widths = "722";
  for (int code = 73; code < 97; ++code) widths += " 0";
  widths += " 556 556";
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] "
                    "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "BT /F1 60 Tf 10 30 Td (Hab) Tj ET");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular "
                    "/FirstChar 72 /LastChar 98 /Widths [" +
                        widths + "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>");
  builder.AddObject(6,
                    "<< /Type /FontDescriptor /FontName /NimbusSans-Regular /Flags 32 "
                    "/FontBBox [-210 -299 1032 1075] /ItalicAngle 0 /Ascent 1075 "
                    "/Descent -299 /CapHeight 729 /StemV 80 /" +
                        fileKey + " 7 0 R >>");
  builder.AddStream(7, programEntries, program);
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  std::string path = testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

int Darkest(const RenderAgreement::TGrayImage& image, int left, int bottom, int right, int top) {
  int darkest = 255;
  for (int y = kPageHeight - top; y < kPageHeight - bottom; ++y)
    for (int x = left; x < right; ++x)
      if (x >= 0 && y >= 0 && x < image.Width && y < image.Height)
        darkest = std::min<int>(darkest, image.At(x, y));
  return darkest;
}

TEST(EmbeddedFontRendering, Type1AndBareCFFProgramsDrawTheirGlyphs) {
  if (!std::filesystem::exists(kType1) || !std::filesystem::exists(kOpenType))
    GTEST_SKIP() << "fonts-urw-base35 is missing";
  std::string type1Entries;
  std::string type1 = Desegment(ReadFile(kType1), type1Entries);
  std::string cff = CFFTable(ReadFile(kOpenType));
  ASSERT_FALSE(cff.empty());
  struct TCase {
    const char* Name;
    std::string File;
  } cases[] = {
      {"type1", WritePage("embedded-type1.pdf", "FontFile", type1Entries, type1)},
      {"cff", WritePage("embedded-cff.pdf", "FontFile3", "/Subtype /Type1C", cff)},
  };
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
    EXPECT_EQ(Darkest(image, 130, 0, 200, 100), 255);  // nothing after the run
    EXPECT_EQ(Darkest(image, 0, 80, 200, 100), 255);   // nothing above the capitals
    if (RenderAgreement::PeersAvailable()) {
      EXPECT_TRUE(peers.Agrees()) << "mutool " << peers.Mutool << ", pdftoppm " << peers.Poppler;
    }
  }
}

}  // namespace
