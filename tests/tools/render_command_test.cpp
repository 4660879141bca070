// qvpdf-tool render: its files and exit codes on small fixtures, then the
// corpus: every first page drawn under the sanitizers without a report, and
// the pages that hold only vector graphics drawn as the peers draw them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/corpus.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"
#include "tests/tools/tool_test_support.h"

namespace {

using TestProcess::Quote;

constexpr int kShards = 8;
// The corpus tests draw at this resolution: cheap under the sanitizers.
constexpr double kRenderCommandDpi = 50;

std::string WriteFixture(const std::string& name, const std::string& content,
                         const std::string& pageEntries, int pages = 1) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  builder.AddObject(2,
                    "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    builder.AddObject(3 + 2 * i, "<< /Type /Page /Parent 2 0 R " + pageEntries + " /Contents " +
                                     std::to_string(4 + 2 * i) + " 0 R >>");
    builder.AddStream(4 + 2 * i, "", content);
  }
  return WriteFixture(builder, name);
}

TEST(RenderCommand, WritesOneFilePerPageInEachFormat) {
  std::string file =
      WriteFixture("render-three.pdf", "1 0 0 rg 0 0 36 36 re f", "/MediaBox [0 0 72 144]", 3);
  std::string prefix = testing::TempDir() + "/render-out-";
  for (const char* format : {"png", "ppm", "tiff"}) {
    auto result = RunTool("render " + Quote(file) + " --dpi 36 --threads 2 --format " + format +
                          " --out " + Quote(prefix));
    EXPECT_EQ(result.Status, 0) << result.Err;
    for (int page = 1; page <= 3; ++page)
      EXPECT_TRUE(std::ifstream(prefix + std::to_string(page) + "." + format).good())
          << format << page;
  }
  // 36 dpi: half a point per pixel.
  RenderAgreement::TGrayImage image = RenderAgreement::ReadPnm(prefix + "2.ppm");
  EXPECT_EQ(image.Width, 36);
  EXPECT_EQ(image.Height, 72);
  EXPECT_LT(image.At(5, 68), 128);  // the red square at the bottom left
  EXPECT_EQ(image.At(30, 5), 255);
}

// --details names the kind of shading a pattern paints, a mesh (a stream) as
// well as a gradient (a dictionary): the agreement sweep counts pages by it.
TEST(RenderCommand, DetailsNameTheShadingOfAPattern) {
  const std::string axial =
      "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 72 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>";
  const std::string mesh =
      "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
      "/BitsPerFlag 8 /Decode [0 72 0 72 0 1]";
  struct TCase {
    const char* Shading;  // the pattern's /Shading, or empty for the mesh stream
    const char* Expected;
  } cases[] = {{axial.c_str(), "shading:2"}, {"", "shading:mesh"}};
  for (const TCase& c : cases) {
    TPdfFileBuilder builder;
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.AddObject(3,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources << "
                      "/Pattern << /P << /PatternType 2 /Shading " +
                          std::string(*c.Shading ? c.Shading : "5 0 R") +
                          " >> >> >> /Contents 4 0 R >>");
    builder.AddStream(4, "", "/Pattern cs /P scn 0 0 72 72 re f");
    builder.AddStream(5, mesh, std::string("\0\0\0\0\0\x48\0\x80\0\0\x48\xff", 12));
    TPdfFileBuilder::TSectionOptions options;
    options.TrailerEntries = "/Root 1 0 R";
    builder.EndSection(options);
    std::string path = testing::TempDir() + "/render-details.pdf";
    std::ofstream(path, std::ios::binary) << builder.Text();
    auto result = RunTool("render " + Quote(path) + " --details");
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_NE(result.Out.find(c.Expected), std::string::npos) << c.Expected << ": " << result.Out;
  }
}

TEST(RenderCommand, ExitCodesAsInfo) {
  std::string file = WriteFixture("render-one.pdf", "", "/MediaBox [0 0 72 72]");
  std::string prefix = testing::TempDir() + "/render-codes-";
  EXPECT_EQ(RunTool("render " + Quote(file)).Status, 2);  // no --out
  EXPECT_EQ(RunTool("render " + Quote(file) + " --format gif --out " + Quote(prefix)).Status, 2);
  EXPECT_EQ(RunTool("render " + Quote(file) + " --page 2 --out " + Quote(prefix)).Status, 1);
  EXPECT_EQ(RunTool("render /nonexistent.pdf --out " + Quote(prefix)).Status, 1);
  auto classified = RunTool("render " + Quote(file) + " --classify");
  EXPECT_EQ(classified.Status, 0);
  EXPECT_EQ(classified.Out, "1 vector\n");
}

bool HasSanitizerReport(const std::string& text) {
  return text.find("Sanitizer") != std::string::npos ||
         text.find("runtime error") != std::string::npos;
}

// Each shard draws the first page of every eighth corpus file under the
// sanitizers (`make test` every other one of those; QV_CORPUS_FULL=1, as
// `make bench` sets it, all); the pages of paths only must agree with a peer. Their known
// exceptions, at most one a shard: a rectangle of no height filled as one
// pixel row (the design's rule for rectangles, where the peers draw a
// hairline), and optional content, which nothing here hides yet.
class RenderCorpus : public testing::TestWithParam<int> {};

TEST_P(RenderCorpus, FirstPagesDrawWithoutReportsAndVectorPagesAgree) {
  QV_REQUIRE_CORPUS();
  bool peers = RenderAgreement::PeersAvailable();
  // One folder per process: other runs of this test on the machine draw into their own.
  std::string folder = testing::TempDir() + "/render-shard" + std::to_string(GetParam()) + "-" +
                       std::to_string(getpid());
  std::filesystem::create_directories(folder);
  std::string prefix = folder + "/q", image = prefix + "1.ppm";
  std::vector<std::string> files = TestCorpus::PdfFiles();
  int total = 0, agree = 0;
  std::string failures;
  const char* full = std::getenv("QV_CORPUS_FULL");
  const size_t step = kShards * (full && std::string(full) == "1" ? 1 : 2);
  for (size_t i = GetParam(); i < files.size(); i += step) {
    auto result = RunTool("render " + Quote(files[i]) + " --page 1 --classify --dpi " +
                          std::to_string(kRenderCommandDpi) + " --format ppm --threads 1 --out " +
                          Quote(prefix));
    // 3: a password is needed.
    EXPECT_TRUE(result.Status == 0 || result.Status == 1 || result.Status == 3) << files[i] << "\n"
                                                                                << result.Err;
    EXPECT_FALSE(HasSanitizerReport(result.Err)) << files[i] << "\n" << result.Err;
    if (peers && result.Out == "1 vector\n") {
      RenderAgreement::TPageResult page = RenderAgreement::ComparePeers(
          RenderAgreement::ReadPnm(image), files[i], 1, kRenderCommandDpi, folder);
      if (page.PeerRendered) {
        ++total;
        if (page.Agrees())
          ++agree;
        else
          failures += files[i] + ": " + std::to_string(page.Best()) + "\n";
      }
    }
    std::remove(image.c_str());
  }
  EXPECT_GE(agree, total - 1) << agree << " of " << total << " vector pages agree\n" << failures;
}

INSTANTIATE_TEST_SUITE_P(Shards, RenderCorpus, testing::Range(0, kShards));

}  // namespace
