// Content built by the constructor, saved into a one-page file and drawn by
// qvpdf-tool, MuPDF and poppler: the pages agree, and probe pixels land where
// the geometry puts them. One PDF unit is one pixel at 72 dpi; the page's y
// runs up, the image's down.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_line_style.h"
#include "tests/support/constructed_page.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

namespace {

TdxPDFRectangle Rect(float left, float bottom, float right, float top) {
  return TdxPDFRectangle::Create(left, bottom, right, top);
}

TdxPDFColor Color(std::vector<double> components) {
  return TdxPDFColor::Create(components);
}

// One patch per operation family, each in its own part of the page.
void Draw(TdxPDFCommandConstructor& c) {
  // Rectangle fill in gray.
  c.SetColorForNonStrokingOperations(Color({0}));
  c.FillRectangle(Rect(10, 150, 60, 190));
  // A thick line with a round cap, in RGB.
  c.SetColorForStrokingOperations(Color({0, 0, 1}));
  c.SetLineWidth(10);
  c.SetLineCapStyle(lcsRound);
  c.DrawLine({90, 170}, {180, 170});
  // A filled ellipse in CMYK black, which the peers draw as gray 32; the
  // fills after the clipped one are in it too.
  c.SetColorForNonStrokingOperations(Color({0, 0, 0, 1}));
  c.FillEllipse(Rect(10, 80, 70, 140));
  // A fill clipped by a rectangle, inside a save.
  c.SaveGraphicsState();
  c.IntersectClip(Rect(90, 80, 130, 140));
  c.SetColorForNonStrokingOperations(Color({0.5}));
  c.FillRectangle(Rect(80, 70, 190, 150));
  c.RestoreGraphicsState();
  // A moved and scaled square: (0, 0, 10, 10) becomes (150, 90, 170, 110).
  c.SaveGraphicsState();
  c.ModifyTransformationMatrix(TdxPDFTransformationMatrix::Create(2, 0, 0, 2, 150, 90));
  c.FillRectangle(Rect(0, 0, 10, 10));
  c.RestoreGraphicsState();
  // An even-odd star-free ring: two nested squares leave a hole.
  c.FillPolygon({{10, 10},
                 {70, 10},
                 {70, 70},
                 {10, 70},
                 {10, 10},
                 {25, 25},
                 {55, 25},
                 {55, 55},
                 {25, 55},
                 {25, 25}},
                false);
  // A dashed stroke and a half-transparent fill.
  c.SetLineCapStyle(lcsButt);
  c.SetLineWidth(4);
  c.SetLineStyle(TdxPDFLineStyle::Create({20, 20}, 0).get());
  c.SetColorForStrokingOperations(TdxPDFARGBColor::Create(0, 0, 0, 1));
  c.DrawLines({{90, 20}, {190, 20}});
  c.SetColorForNonStrokingOperations(TdxPDFARGBColor::Create(0, 0, 0, 128));
  c.FillRectangle(Rect(90, 40, 190, 60));
  // Left open: closed when the content is handed out.
  c.SaveGraphicsState();
}

struct TProbe {
  const char* Name;
  int X, Y;  // page units
  int Gray;  // expected gray, within the tolerance
};

const std::vector<TProbe>& Probes() {
  static const std::vector<TProbe> probes = {
      {"rectangle", 35, 170, 0},
      {"outside the rectangle", 35, 145, 255},
      {"line", 135, 170, 29},
      {"round cap", 183, 170, 29},
      {"past the cap", 188, 170, 255},
      {"ellipse centre", 40, 110, 32},
      {"ellipse corner", 12, 82, 255},
      {"clipped fill", 110, 110, 128},
      {"clipped away", 140, 145, 255},
      {"scaled square", 160, 100, 32},
      {"beside the square", 175, 100, 255},
      {"ring", 15, 40, 32},
      {"hole of the ring", 40, 40, 255},
      {"dash", 100, 20, 0},
      {"gap of the dash", 120, 20, 255},
      {"half-transparent fill", 140, 50, 128},
  };
  return probes;
}

}  // namespace

TEST(CommandConstructorRendering, AgreesWithPeersAndProbesLandOnTheGeometry) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  TConstructedPage page;
  Draw(page.Constructor());
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "qv_constructed_content.pdf";
  page.Save(path);

  RenderAgreement::TGrayImage ours =
      RenderAgreement::RenderWithTool(QV_TOOL_PATH, path, 1, 72, folder);
  ASSERT_EQ(ours.Width, TConstructedPage::Side);
  ASSERT_EQ(ours.Height, TConstructedPage::Side);
  RenderAgreement::TPageResult result = RenderAgreement::ComparePeers(ours, path, 1, 72, folder);
  EXPECT_LE(result.Mutool, RenderAgreement::Tolerance);
  EXPECT_LE(result.Poppler, RenderAgreement::Tolerance);
  for (const TProbe& probe : Probes()) {
    EXPECT_NEAR(ours.At(probe.X, TConstructedPage::Side - 1 - probe.Y), probe.Gray, 12)
        << probe.Name;
  }

  if (TestProcess::QpdfAvailable()) {
    EXPECT_EQ(TestProcess::Run("qpdf --check " + TestProcess::Quote(path)).Status, 0);
  }
  // The saved content draws the form and holds only finite numbers.
  std::string saved =
      TestProcess::Run("qpdf --qdf --object-streams=disable " + TestProcess::Quote(path) + " -")
          .Out;
  if (!saved.empty()) {
    EXPECT_EQ(saved.find("nan"), std::string::npos);
    EXPECT_NE(saved.find("/Fm0 Do"), std::string::npos);
  }
  std::remove(path.c_str());
}
