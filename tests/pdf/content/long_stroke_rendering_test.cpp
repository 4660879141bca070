// Stroked paths long enough to be stroked in runs of segments, drawn on a
// page and compared with MuPDF and poppler: a join lost or doubled at a cut
// between runs, a translucent colour painted twice where runs meet, or dashes
// restarted at a cut show against both peers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "platform/gp_bitmap.h"
#include "platform/gp_piecewise_stroke.h"
#include "platform/stream.h"
#include "tests/pdf/content/first_page_gray.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

using RenderAgreement::TGrayImage;

// Enough segments for two cuts.
constexpr int kSegments = 2 * TdxGPPiecewiseStroke::RunLength + 80;

struct TPoint {
  double X, Y;
};

// Between pseudo-random points of a 180-point square: every segment crosses
// many others.
std::vector<TPoint> Tangle() {
  std::vector<TPoint> points;
  uint32_t state = 12345;
  auto next = [&] {
    state = (state * 1103515245u + 12345u) & 0x7FFFFFFF;
    return 10 + (state % 1800) / 10.0;
  };
  for (int i = 0; i <= kSegments; ++i) {
    const double x = next();
    points.push_back({x, next()});
  }
  return points;
}

// Rows of sharp teeth, 4 points apart: a join at every point, none crossing.
std::vector<TPoint> Zigzag() {
  std::vector<TPoint> points;
  constexpr int perRow = 50;
  for (int i = 0; i <= kSegments; ++i) {
    const int row = i / (perRow + 1), k = i % (perRow + 1);
    points.push_back({10 + 4.0 * k, 12 + 22.0 * row + (k % 2 ? 14 : 0)});
  }
  return points;
}

std::string Polyline(const std::vector<TPoint>& points, bool closed) {
  std::string text;
  char buffer[64];
  for (size_t i = 0; i < points.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%.2f %.2f %s\n", points[i].X, points[i].Y, i ? "l" : "m");
    text += buffer;
  }
  return text + (closed ? "h S" : "S");
}

TBytes PageFile(int width, int height, const std::string& content) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) +
                           " " + std::to_string(height) +
                           "] /Resources << /ExtGState << /Half << /CA 0.5 >> >> >> "
                           "/Contents 4 0 R >>");
  builder.AddStream(4, "", content);
  builder.EndSection({TPdfFileBuilder::skTable, "/Root 1 0 R"});
  return builder.Bytes();
}

// Pixels where the peers agree (within 24 levels) and ours is more than 64
// off both; -1 when the sizes differ.
int Outliers(const TGrayImage& ours, const TGrayImage& mutool, const TGrayImage& poppler) {
  if (ours.Width != mutool.Width || ours.Height != mutool.Height || ours.Width != poppler.Width ||
      ours.Height != poppler.Height)
    return -1;
  int outliers = 0;
  for (size_t i = 0; i < ours.Pixels.size(); ++i) {
    const int o = ours.Pixels[i], m = mutool.Pixels[i], p = poppler.Pixels[i];
    if (std::abs(m - p) <= 24 && std::abs(o - m) > 64 && std::abs(o - p) > 64) ++outliers;
  }
  return outliers;
}

TEST(LongStroke, RunsOfAStrokeDrawWhatThePeersDraw) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  const std::string zigzag = Polyline(Zigzag(), false);
  struct TCase {
    const char* Name;
    int Width, Height;
    std::string Content;
    // Outliers allowed: antialiased pixels that several runs cover part-way
    // come out a little darker than one stroke covers them; a dash starting a
    // fraction of a pixel before a vertex may differ in its miter tip's pixel.
    int Outliers;
  } cases[] = {
      {"self-crossing polyline", 200, 200, "0.8 w 0 0 0.6 RG\n" + Polyline(Tangle(), false), 80},
      {"miter joins at the cuts", 220, 500, "2.5 w 10 M 0.7 0.1 0.1 RG\n" + zigzag, 0},
      {"round joins and caps", 220, 500, "3 w 1 j 1 J 0.1 0.5 0.1 RG\n" + zigzag, 0},
      {"closed, bevel joins", 220, 500, "2 w 2 j 0 0 0 RG\n" + Polyline(Zigzag(), true), 0},
      {"translucent", 220, 500, "/Half gs 2.5 w 0 0 0 RG\n" + zigzag, 0},
      {"dashes", 220, 500, "1.5 w [3 2] 1 d 0 0 0 RG\n" + zigzag, 12},
      {"square caps", 220, 500, "3 w 2 J 0.1 0.1 0.6 RG\n" + zigzag, 0},
      {"round caps, miter joins", 220, 500, "3 w 1 J 0.5 0.1 0.1 RG\n" + zigzag, 0},
      {"dashes, round caps, closed", 220, 500,
       "2 w 1 J [5 3 1 3] 2 d 0 0 0 RG\n" + Polyline(Zigzag(), true), 12},
      {"dashed self-crossing polyline", 200, 200,
       "0.8 w [4 2 1 2] 0 d 0 0 0.6 RG\n" + Polyline(Tangle(), false), 80},
  };
  const std::string folder = ::testing::TempDir();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBytes file = PageFile(c.Width, c.Height, c.Content);
    const std::string path = folder + "qv_long_stroke_" + std::to_string(::getpid()) + ".pdf";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    const TGrayImage ours = FirstPageGray(file);
    const TGrayImage mutool = RenderAgreement::RenderWithPeer("mutool", path, 1, 72, folder);
    const TGrayImage poppler = RenderAgreement::RenderWithPeer("pdftoppm", path, 1, 72, folder);
    std::remove(path.c_str());
    ASSERT_FALSE(ours.IsEmpty());
    EXPECT_LE(std::min(RenderAgreement::BlockDifference(ours, mutool),
                       RenderAgreement::BlockDifference(ours, poppler)),
              RenderAgreement::Tolerance);
    const int outliers = Outliers(ours, mutool, poppler);
    EXPECT_GE(outliers, 0);
    EXPECT_LE(outliers, c.Outliers);
  }
}

}  // namespace
