// An embedded Type 1 program whose stream claims longer parts than it holds
// (MuPDF's writer gives /Length1 and /Length2 both the whole program's
// length and /Length3 0) is split where its own text says, and its text is
// drawn as MuPDF and poppler draw it; the font was dropped with its program,
// and the page showed no text at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/stream.h"
#include "tests/pdf/content/first_page_gray.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

using RenderAgreement::TGrayImage;

const char kProgram[] = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

// "Hello" at size 50 in NimbusSans from the program, its stream's lengths as given.
TBytes LengthsFile(const std::string& program, const std::string& lengths) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Resources << /Font "
                    "<< /F0 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "BT /F0 50 Tf 20 30 Td (Hello) Tj ET");
  std::string widths;
  for (int code = 72; code <= 111; ++code)
    widths += code == 72                   ? "722 "
              : code == 101 || code == 111 ? "556 "
              : code == 108                ? "222 "
                                           : "0 ";
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /NimbusSans-Regular /FirstChar 72 "
                    "/LastChar 111 /Widths [" +
                        widths + "] /FontDescriptor 6 0 R >>");
  builder.AddObject(6,
                    "<< /Type /FontDescriptor /FontName /NimbusSans-Regular /Flags 32 /FontBBox "
                    "[-200 -300 1100 1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight "
                    "700 /StemV 80 /FontFile 7 0 R >>");
  builder.AddStream(7, lengths, program);
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

int InkPixels(const TGrayImage& image) {
  int ink = 0;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) ink += image.At(x, y) < 128;
  return ink;
}

TEST(Type1ProgramLengths, LengthsPastTheProgramAreReadFromItsText) {
  TBytes bytes = ReadFileBytes(kProgram);
  if (bytes.empty()) GTEST_SKIP() << "fonts-urw-base35 is missing";
  const std::string program(bytes.begin(), bytes.end());
  const std::string size = std::to_string(program.size());
  const std::string cases[] = {
      // As MuPDF writes it.
      "/Length1 " + size + " /Length2 " + size + " /Length3 0",
      "/Length1 " + size + " /Length2 " + size,
      "/Length1 100 /Length2 999999999 /Length3 0",
  };
  const bool peers = RenderAgreement::PeersAvailable();
  for (const std::string& lengths : cases) {
    SCOPED_TRACE(lengths);
    const TBytes file = LengthsFile(program, lengths);
    const TGrayImage ours = FirstPageGray(file);
    ASSERT_FALSE(ours.IsEmpty());
    // "Hello" at 50 points: well over a thousand pixels of ink.
    EXPECT_GT(InkPixels(ours), 1000);
    if (!peers) continue;
    const std::string path = ::testing::TempDir() + "qv_type1_lengths_" +
                             std::to_string(&lengths - cases) + "_" + std::to_string(::getpid()) +
                             ".pdf";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    RenderAgreement::TPageResult result =
        RenderAgreement::ComparePeers(ours, path, 1, 72, ::testing::TempDir());
    std::remove(path.c_str());
    EXPECT_LE(result.Mutool, 1.0);
    EXPECT_LE(result.Poppler, 1.0);
  }
}

}  // namespace
