// Annotations drawn by the page export: their appearance streams under the
// rectangle, the flags that hide them on screen or on paper, the state /AS
// picks, and forms that draw themselves. One PDF unit is one pixel at 72 dpi;
// the page's y runs up, the bitmap's down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/document_export.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/render_agreement.h"

namespace {

constexpr TdxAlphaColor kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

// A 100 × 100 page with a gray square in its content and the annotations
// (objects 5, 6, ...); the other objects numbered from 10.
TBytes AnnotatedFile(const std::vector<std::string>& annotations,
                     const std::vector<std::pair<int, std::string>>& streams) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string annots;
  for (size_t i = 0; i < annotations.size(); ++i) annots += std::to_string(5 + i) + " 0 R ";
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
                    "/Annots [" +
                        annots + "] >>");
  // The content leaves a save and a clip open: the annotations are not clipped by it.
  builder.AddStream(4, "", "0.5 g 0 0 10 10 re f q 0 0 5 5 re W n");
  for (size_t i = 0; i < annotations.size(); ++i)
    builder.AddObject(static_cast<int>(5 + i), annotations[i]);
  for (const auto& [number, stream] : streams) {
    const size_t split = stream.find('|');
    builder.AddStream(number, stream.substr(0, split), stream.substr(split + 1));
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Bytes();
}

const std::pair<int, std::string> kRedForm{
    10, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]|1 0 0 rg 0 0 10 10 re f"};
const std::pair<int, std::string> kGreenForm{
    11, "/Type /XObject /Subtype /Form /BBox [0 0 10 10]|0 1 0 rg 0 0 10 10 re f"};

std::unique_ptr<TdxGPBitmap> Draw(const TBytes& file, bool printing = false) {
  TdxPDFDocument document;
  document.LoadFromBytes(file);
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  auto parameters =
      TdxPDFDocumentExport::CreateRenderParameters(&document, page, 0, 0.75, ra0, nullptr);
  auto bitmap = std::make_unique<TdxGPBitmap>(100, 100, 0xFFFFFFFF);
  parameters->Bitmap = bitmap.get();
  TdxPDFGraphicsDevice device(true);
  device.SetPrinting(printing);
  device.ExportPage(page, parameters.get());
  return bitmap;
}

// The pixel at page coordinates.
TdxAlphaColor At(const TdxGPBitmap& bitmap, int x, int y) {
  return bitmap.GetPixel(x, 99 - y);
}

TEST(AnnotationRendering, FormMatrixMapsTheTransformedBoxOntoTheRectangle) {
  TdxPDFDocument document;
  document.LoadFromBytes(AnnotatedFile({}, {}));
  RefPtr<TdxPDFXForm> form = TdxPDFObject::Create<TdxPDFXForm>(document.Catalog());
  form->SetBBox(TdxPDFRectangle::Create(0, 0, 20, 10));
  const TdxPDFRectangle rect = TdxPDFRectangle::Create(100, 200, 110, 240);
  struct TCase {
    TdxPDFTransformationMatrix Matrix;
    double A, D, E, F;
  };
  const TCase cases[] = {
      {TdxPDFTransformationMatrix::Create(), 0.5, 4, 100, 200},
      // Turned a quarter: the box becomes x -10..0, y 0..20.
      {TdxPDFTransformationMatrix::Create(0, 1, -1, 0, 0, 0), 1, 2, 110, 200},
      // Moved: the box's own offset is taken out again.
      {TdxPDFTransformationMatrix::Create(1, 0, 0, 1, 5, -5), 0.5, 4, 97.5, 220},
  };
  for (const TCase& c : cases) {
    form->SetMatrix(c.Matrix);
    const TdxPDFTransformationMatrix m = form->GetTransformationMatrix(rect);
    EXPECT_FLOAT_EQ(m.A(), c.A);
    EXPECT_FLOAT_EQ(m.B(), 0);
    EXPECT_FLOAT_EQ(m.C(), 0);
    EXPECT_FLOAT_EQ(m.D(), c.D);
    EXPECT_FLOAT_EQ(m.E(), c.E);
    EXPECT_FLOAT_EQ(m.F(), c.F);
  }
}

TEST(AnnotationRendering, FlagsDecideWhatTheScreenAndThePrinterShow) {
  struct TCase {
    const char* Flags;
    bool Screen, Paper;
  };
  const TCase cases[] = {
      {"", true, false},      {"/F 4", true, true},    {"/F 2", false, false},
      {"/F 6", false, false}, {"/F 32", false, false}, {"/F 36", false, true},
  };
  for (const TCase& c : cases) {
    const TBytes file =
        AnnotatedFile({std::string("<< /Type /Annot /Subtype /Square /Rect [20 20 60 40] ") +
                       c.Flags + " /AP << /N 10 0 R >> >>"},
                      {kRedForm});
    EXPECT_EQ(At(*Draw(file), 40, 30), c.Screen ? kRed : kWhite) << c.Flags;
    EXPECT_EQ(At(*Draw(file, true), 40, 30), c.Paper ? kRed : kWhite) << c.Flags;
    EXPECT_EQ(At(*Draw(file), 15, 30), kWhite) << c.Flags;
  }
}

TEST(AnnotationRendering, TheStateNamedByASIsDrawn) {
  struct TCase {
    const char* State;
    TdxAlphaColor Color;
  };
  const TCase cases[] = {{"/AS /On", kRed}, {"/AS /Off", kGreen}, {"", kWhite}, {"/AS /X", kWhite}};
  for (const TCase& c : cases) {
    const TBytes file =
        AnnotatedFile({std::string("<< /Type /Annot /Subtype /Widget /Rect [20 20 60 40] ") +
                       c.State + " /AP << /N << /On 10 0 R /Off 11 0 R >> >> >>"},
                      {kRedForm, kGreenForm});
    EXPECT_EQ(At(*Draw(file), 40, 30), c.Color) << c.State;
  }
  // A single stream needs no state; the page content before it stays.
  const TBytes plain = AnnotatedFile(
      {"<< /Subtype /Text /Rect [2 2 8 8] /AS /Any /AP << /N 11 0 R >> >>"}, {kGreenForm});
  auto bitmap = Draw(plain);
  EXPECT_EQ(At(*bitmap, 5, 5), kGreen);
  EXPECT_NE(At(*bitmap, 9, 9), kWhite);
}

TEST(AnnotationRendering, SelfDrawingAndMissingAppearancesEnd) {
  const TBytes file = AnnotatedFile(
      {"<< /Subtype /Square /Rect [20 20 60 40] /AP << /N 12 0 R >> >>",
       "<< /Subtype /Square /Rect [20 50 60 70] /AP << /N 13 0 R >> >>",
       "<< /Subtype /Square /Rect [20 50 60 70] /AP 99 0 R >>", "<< /Subtype /Square >>",
       "(not an annotation)"},
      {{12,
        "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /A 12 0 "
        "R >> >>|1 0 0 rg 0 0 10 10 re f /A Do"},
       {13, "/Type /XObject /Subtype /Form /BBox [0 0 0 10]|0 0 0 10 re f"}});
  auto bitmap = Draw(file);
  EXPECT_EQ(At(*bitmap, 40, 30), kRed);
  EXPECT_EQ(At(*bitmap, 40, 60), kWhite);  // an empty box draws nothing
}

// Drawing makes model objects only for what may be drawn: told from the
// dictionary, links without an appearance and hidden annotations get none
// (a page of a million links would otherwise make a million, each reading its
// action). What has one is drawn as before.
TEST(AnnotationRendering, OnlyWhatMayBeDrawnIsMadeIntoAModel) {
  std::vector<std::string> annotations;
  for (int i = 0; i < 1000; ++i)
    annotations.push_back("<< /Type /Annot /Subtype /Link /Rect [0 0 99 99] /A << /S /URI /URI (u" +
                          std::to_string(i) + ") >> >>");
  annotations.push_back("<< /Subtype /Link /Rect [20 20 40 40] /AP << /N 2000 0 R >> >>");
  annotations.push_back("<< /Subtype /Square /F 2 /Rect [50 20 70 40] /AP << /N 2001 0 R >> >>");
  annotations.push_back("<< /Subtype /Square /F 32 /Rect [50 50 70 70] /AP << /N 2001 0 R >> >>");
  annotations.push_back("<< /Subtype /Square /Rect [20 50 40 70] /AP << /N 2001 0 R >> >>");
  TdxPDFDocument document;
  // The forms numbered past the annotations.
  document.LoadFromBytes(
      AnnotatedFile(annotations, {{2000, kRedForm.second}, {2001, kGreenForm.second}}));
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  auto parameters =
      TdxPDFDocumentExport::CreateRenderParameters(&document, page, 0, 0.75, ra0, nullptr);
  TdxGPBitmap bitmap(100, 100, 0xFFFFFFFF);
  parameters->Bitmap = &bitmap;
  TdxPDFGraphicsDevice device(true);
  device.ExportPage(page, parameters.get());
  EXPECT_EQ(page->GetPageData()->MadeAnnotationObjectCount(), 2u);
  EXPECT_EQ(At(bitmap, 30, 30), kRed);
  EXPECT_EQ(At(bitmap, 30, 60), kGreen);
  EXPECT_EQ(At(bitmap, 60, 30), kWhite);
  EXPECT_EQ(At(bitmap, 60, 60), kWhite);
  EXPECT_EQ(At(bitmap, 90, 90), kWhite);
}

// A widget's border stroked on the edge of its appearance's box, half of the
// line inside the box (as pdf.js's dates_save draws its fields), on a
// rectangle that starts and ends inside pixels. Every side of the border
// shows, at 72 and 96 dpi, as mutool and pdftoppm show it.
TEST(AnnotationRendering, ABorderOnTheEdgeOfTheBoxShowsOnEverySide) {
  const TBytes file = AnnotatedFile(
      {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (date) /Rect [5.5 24.25 95.5 46.25] /F 4 "
       "/AP << /N 10 0 R >> >>"},
      {{10, "/Type /XObject /Subtype /Form /BBox [0 0 90 22]|q 1 w 0 G 0 0 90 22 re S Q"}});
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "qv_box_border.pdf";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  for (int dpi : {72, 96}) {
    SCOPED_TRACE(dpi);
    RenderAgreement::TGrayImage ours =
        RenderAgreement::RenderWithTool(QV_TOOL_PATH, path, 1, dpi, folder);
    ASSERT_FALSE(ours.IsEmpty());
    const double scale = dpi / 72.0;
    // The darkest pixel within a pixel and a half of the edge, across its middle.
    auto darkest = [&](double x0, double y0, double x1, double y1) {
      int darkest = 255;
      for (double t = 0.4; t <= 0.6; t += 0.05) {
        const double x = (x0 + (x1 - x0) * t) * scale, y = (100 - (y0 + (y1 - y0) * t)) * scale;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            const int px = static_cast<int>(std::floor(x)) + dx;
            const int py = static_cast<int>(std::floor(y)) + dy;
            if (px < 0 || py < 0 || px >= ours.Width || py >= ours.Height) continue;
            if (std::abs(px + 0.5 - x) > 1.5 || std::abs(py + 0.5 - y) > 1.5) continue;
            darkest = std::min<int>(darkest, ours.At(px, py));
          }
      }
      return darkest;
    };
    EXPECT_LT(darkest(5.5, 46.25, 95.5, 46.25), 160) << "top";
    EXPECT_LT(darkest(5.5, 24.25, 95.5, 24.25), 160) << "bottom";
    EXPECT_LT(darkest(5.5, 24.25, 5.5, 46.25), 160) << "left";
    EXPECT_LT(darkest(95.5, 24.25, 95.5, 46.25), 160) << "right";
    if (!RenderAgreement::PeersAvailable()) continue;
    RenderAgreement::TPageResult result = RenderAgreement::ComparePeers(ours, path, 1, dpi, folder);
    EXPECT_LE(result.Mutool, RenderAgreement::Tolerance);
    EXPECT_LE(result.Poppler, RenderAgreement::Tolerance);
  }
  std::remove(path.c_str());
}

TEST(AnnotationRendering, AgreesWithPeers) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  const TBytes file = AnnotatedFile(
      {"<< /Type /Annot /Subtype /Square /Rect [20 20 60 40] /F 4 /AP << /N 10 0 R >> >>",
       "<< /Type /Annot /Subtype /Stamp /Rect [60 60 90 95] /AS /Off /AP << /N << /On 10 0 R "
       "/Off 14 0 R >> >> >>",
       "<< /Type /Annot /Subtype /Square /Rect [5 60 40 90] /F 2 /AP << /N 10 0 R >> >>"},
      {kRedForm,
       {14,
        "/Type /XObject /Subtype /Form /BBox [0 0 20 10] /Matrix [0 1 -1 0 0 0]|0 0 1 rg 0 0 "
        "10 10 re f 0 g 10 0 10 10 re f"}});
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "qv_annotations.pdf";
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
  RenderAgreement::TGrayImage ours =
      RenderAgreement::RenderWithTool(QV_TOOL_PATH, path, 1, 72, folder);
  ASSERT_EQ(ours.Width, 100);
  RenderAgreement::TPageResult result = RenderAgreement::ComparePeers(ours, path, 1, 72, folder);
  EXPECT_LE(result.Mutool, RenderAgreement::Tolerance);
  EXPECT_LE(result.Poppler, RenderAgreement::Tolerance);
  // The turned form: black over blue (dark gray), each half of the rectangle.
  EXPECT_NEAR(ours.At(75, 99 - 68), 29, 10);
  EXPECT_NEAR(ours.At(75, 99 - 90), 0, 10);
  std::remove(path.c_str());
}

}  // namespace
