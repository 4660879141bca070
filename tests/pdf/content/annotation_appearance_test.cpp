// Appearances built for annotations the file gives none: the operators each
// kind's content must hold, the boxes they get, the hostile cases that must
// end fast, and the saved file drawn by the peers where our render draws it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/annotations/annotation_appearance_builder.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/custom_annotation.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "platform/bytes.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

namespace {

// A 200 × 400 page holding the annotations (objects 10, 11, ...).
TBytes AnnotatedFile(const std::vector<std::string>& annotations) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string annots;
  for (size_t i = 0; i < annotations.size(); ++i) annots += std::to_string(10 + i) + " 0 R ";
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 400] /Annots [" + annots + "] >>");
  for (size_t i = 0; i < annotations.size(); ++i)
    builder.AddObject(static_cast<int>(10 + i), annotations[i]);
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Bytes();
}

struct TBuilt {
  std::unique_ptr<TdxPDFDocument> Document;
  RefPtr<TdxPDFCustomAnnotation> Annotation;
  RefPtr<TdxPDFXForm> Form;
  std::string Content;
};

TBuilt Build(const std::string& annotation) {
  TBuilt result;
  result.Document = std::make_unique<TdxPDFDocument>();
  result.Document->LoadFromBytes(AnnotatedFile({annotation}));
  TdxPDFPage* page = result.Document->Catalog()->Pages()->GetPage(0);
  result.Annotation = page->GetPageData()->AnnotationObjects(page).at(0);
  result.Form = TdxPDFAnnotationAppearanceBuilder::EnsureAppearanceForm(result.Annotation.get());
  if (result.Form && result.Form->Stream())
    result.Content = BytesToString(result.Form->Stream()->UncompressedData());
  return result;
}

std::vector<float> Box(const TdxPDFRectangle& rect) {
  return {rect.FLeft, rect.FBottom, rect.FRight, rect.FTop};
}

TEST(AnnotationAppearance, ContentHoldsTheKindsOperators) {
  struct TCase {
    const char* Annotation;
    std::vector<std::string> Present;
    std::vector<std::string> Absent;
  };
  const TCase cases[] = {
      {"<< /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] /IC [0 0 1] /BS << /W 4 >> >>",
       {"1 0 0 RG", "0 0 1 rg", "4 w", "2.5 2.5 95 45 re", "B"},
       {"gs"}},
      // A border wider than the box collapses the rectangle to its centre.
      {"<< /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] /IC [0 0 1] /BS << /W 60 >> >>",
       {"50 25 0 0 re", "B"},
       {}},
      {"<< /Subtype /Circle /Rect [0 0 100 50] /IC [0 1 0] /RD [5 5 5 5] >>",
       {"94.5 25 m", " c", "h", "f"},
       {"RG", " B"}},
      {"<< /Subtype /Square /Rect [0 0 10 10] /C [0] /CA 0.5 /BS << /W 1 /S /D /D [2 1] >> >>",
       {"gs", "2 1] 0 d", "S"},
       {}},
      {"<< /Subtype /Text /Rect [0 0 20 20] /Name /Key /C [1 0 0] >>",
       {"q 0 0.32 7.68 7.68 re W n", "1 0 0 rg", "0.0039216 0.0039216 0.0039216 rg"},
       {"%s"}},
      {"<< /Subtype /Text /Rect [0 0 20 20] /Name /Note >>", {"1 g", "f* Q"}, {}},
      {"<< /Subtype /Caret /Rect [0 0 20 10] /C [0 0 1] /Border [0 0 2] >>",
       {"2 w", "0 0 m", "10 0 10 5 10 10 c", "10 5 10 0 20 0 c", "B"},
       {}},
      {"<< /Subtype /Ink /Rect [0 0 100 100] /C [0 0 1] /InkList [[10 10 50 90] [60 60]] >>",
       {"10 10 m", "50 90 l", "S"},
       {}},
      {"<< /Subtype /Underline /Rect [10 10 110 20] /C [0 0 1] /QuadPoints [10 20 110 20 10 10 "
       "110 10] >>",
       {"1 0 0 1 -10 -10 cm", "0.666667 w", "10 11.388889 m", "110 11.388889 l", "S"},
       {}},
      {"<< /Subtype /StrikeOut /Rect [10 10 110 20] /QuadPoints [10 20 110 20 10 10 110 10] >>",
       {"10 14.305555 m", "110 14.305555 l"},
       {}},
      {"<< /Subtype /Highlight /Rect [0 0 100 20] /C [1 1 0] /QuadPoints [0 20 100 20 0 0 100 0 "
       "0 40 100 40 0 20 100 20] >>",
       {"1 1 0 rg", " c", "f"},
       {"cm"}},
      // Without quadrilaterals only the opacity state, if any: no save.
      {"<< /Subtype /Highlight /Rect [0 0 100 20] /CA 0.5 /QuadPoints [0 0 1 1 2 2 3 3 4 4 5 "
       "5] >>",
       {"gs"},
       {"q", " f"}},
      {"<< /Subtype /Line /Rect [0 0 1 1] /L [100 100 200 100] /C [0 0 0] /BS << /W 2 >> >>",
       {"2 w", "100 100 m", "200 100 l", "S"},
       {}},
      {"<< /Subtype /Line /Rect [0 0 1 1] /L [100 100 200 100] /C [0 0 0] /BS << /W 2 >> /LE "
       "[/OpenArrow /None] >>",
       {"116 92 m", "102 100 l", "116 108 l"},
       {}},
      {"<< /Subtype /Polygon /Rect [0 0 1 1] /Vertices [0 0 10 0 5 5] /C [0] /IC [1] >>",
       {"0 0 m", "10 0 l", "h", "B"},
       {}},
      {"<< /Subtype /Polygon /Rect [0 0 1 1] /Vertices [0 0 10 0 5 5] /C [0] >>", {"S"}, {" B"}},
  };
  for (const TCase& c : cases) {
    TBuilt built = Build(c.Annotation);
    ASSERT_TRUE(built.Form) << c.Annotation;
    for (const std::string& part : c.Present)
      EXPECT_NE(built.Content.find(part), std::string::npos)
          << part << " in " << built.Content << " of " << c.Annotation;
    for (const std::string& part : c.Absent)
      EXPECT_EQ(built.Content.find(part), std::string::npos)
          << part << " in " << built.Content << " of " << c.Annotation;
  }
}

TEST(AnnotationAppearance, BoxesAndRectangles) {
  // A note's box is its icon's; a path's is its drawing grown by the pen and 3.
  TBuilt note = Build("<< /Subtype /Text /Rect [10 10 30 30] >>");
  EXPECT_EQ(Box(note.Form->BBox()), (std::vector<float>{-0.5f, 0, 8, 8.5f}));
  TBuilt line =
      Build("<< /Subtype /Line /Rect [0 0 1 1] /L [100 100 200 100] /C [0] /BS << /W 2 >> >>");
  EXPECT_EQ(Box(line.Form->BBox()), (std::vector<float>{95, 95, 205, 105}));
  EXPECT_EQ(Box(line.Annotation->Rect()), (std::vector<float>{95, 95, 205, 105}));
  TBuilt arrow = Build(
      "<< /Subtype /Line /Rect [0 0 1 1] /L [100 100 200 100] /C [0] /BS << /W 2 >> /LE "
      "[/OpenArrow /None] >>");
  EXPECT_EQ(Box(arrow.Form->BBox()), (std::vector<float>{95, 87, 205, 113}));
  // Coinciding points: squares unturned at the point, a circle not drawn but counted.
  TBuilt squares =
      Build("<< /Subtype /Line /Rect [0 0 1 1] /L [50 50 50 50] /C [0] /LE [/Square /Square] >>");
  EXPECT_NE(squares.Content.find("47 47 m"), std::string::npos) << squares.Content;
  TBuilt circle =
      Build("<< /Subtype /Line /Rect [0 0 1 1] /L [50 50 50 50] /C [0] /LE [/Circle /None] >>");
  EXPECT_EQ(circle.Content.find(" c"), std::string::npos) << circle.Content;
  EXPECT_EQ(Box(circle.Form->BBox()), (std::vector<float>{43, 43, 57, 57}));
  // A cloudy side of 12 with intensity 1 gets two arcs of 5; a side shorter
  // than an arc none (two sides of 12 here, the closing one included).
  TBuilt cloud = Build(
      "<< /Subtype /Polygon /Rect [0 0 1 1] /Vertices [0 0 12 0 12 0.001] /C [0] /BE << /S /C /I "
      "1 >> >>");
  size_t arcs = 0;
  for (size_t at = cloud.Content.find(" c"); at != std::string::npos;
       at = cloud.Content.find(" c", at + 1))
    ++arcs;
  EXPECT_EQ(arcs, 4u) << cloud.Content;
  // Kinds only the file draws get nothing.
  for (const char* kind : {"FreeText", "Link", "FileAttachment", "Stamp", "Widget", "Popup"})
    EXPECT_FALSE(Build(std::string("<< /Subtype /") + kind + " /Rect [0 0 10 10] >>").Form) << kind;
  // A file's states without the one /AS names: nothing is built either.
  TBuilt states = Build(
      "<< /Subtype /Square /Rect [0 0 10 10] /C [0] /AS /On /AP << /N << /Off "
      "<< >> >> >> >>");
  EXPECT_FALSE(states.Form);
}

TEST(AnnotationAppearance, HostileGeometryEndsFast) {
  const char* cases[] = {
      // A cloud without intensity draws straight sides.
      "<< /Subtype /Polygon /Rect [0 0 1 1] /Vertices [0 0 100 0 50 50] /C [0] /BE << /S /C >> "
      ">>",
      // A tiny intensity over huge sides: the arcs per side are capped.
      "<< /Subtype /Polygon /Rect [0 0 1 1] /Vertices [0 0 9000000 0 4000000 9000000] /C [0] /BE "
      "<< /S /C /I 0.0001 >> >>",
      // A squiggle of no height draws nothing; one over a huge width is bounded.
      "<< /Subtype /Squiggly /Rect [0 0 100 10] /C [0] /QuadPoints [0 10 100 10 0 10 100 10] >>",
      "<< /Subtype /Squiggly /Rect [0 0 100 10] /C [0] /QuadPoints [0 0.002 9000000 0.002 0 0 "
      "9000000 0] >>",
      // Coordinates readers refuse: no appearance, no crash.
      "<< /Subtype /Ink /Rect [0 0 100 100] /C [0] /InkList [[1e30 0 0 1e30]] >>",
      "<< /Subtype /Line /Rect [0 0 1 1] /L [0 0 1e30 1] /C [0] >>",
  };
  for (const char* annotation : cases) {
    const auto start = std::chrono::steady_clock::now();
    TBuilt built = Build(annotation);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 2000)
        << annotation;
    EXPECT_LT(built.Content.size(), 4u << 20) << annotation;
  }
  TBuilt flat = Build(cases[2]);
  EXPECT_EQ(flat.Content.find(" l"), std::string::npos) << flat.Content;
  TBuilt straight = Build(cases[0]);
  EXPECT_EQ(straight.Content.find(" c"), std::string::npos) << straight.Content;
}

// Each kind without an appearance: our render, and the peers' render of the
// file we save with the built appearances, put ink where the rectangle says.
TEST(AnnotationAppearance, SavedAppearancesDrawWhereTheRectangleSays) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  struct TCase {
    const char* Annotation;
    int X, Y;  // a page point the appearance covers
  };
  const TCase cases[] = {
      {"<< /Subtype /Square /Rect [10 10 90 60] /C [1 0 0] /IC [0 0 1] /BS << /W 4 >> /F 4 >>", 50,
       35},
      {"<< /Subtype /Circle /Rect [110 10 190 60] /C [0 0.6 0] /BS << /W 3 >> /F 4 >>", 112, 35},
      {"<< /Subtype /Ink /Rect [10 80 90 140] /C [0 0 1] /BS << /W 3 >> /InkList [[15 110 85 "
       "110]] /F 4 >>",
       50, 110},
      {"<< /Subtype /Line /Rect [110 80 190 140] /C [1 0 0] /BS << /W 3 >> /L [115 110 185 110] "
       "/F 4 >>",
       150, 110},
      {"<< /Subtype /Polygon /Rect [10 160 90 230] /C [0] /Vertices [20 170 80 170 50 220] /IC "
       "[1 1 0] /F 4 >>",
       50, 185},
      {"<< /Subtype /Highlight /Rect [10 250 90 270] /C [1 1 0] /QuadPoints [10 270 90 270 10 "
       "250 90 250] /F 4 >>",
       50, 260},
      {"<< /Subtype /StrikeOut /Rect [110 250 190 270] /C [1 0 0] /BS << /W 1 >> /QuadPoints [110 "
       "270 190 270 110 250 190 250] /F 4 >>",
       150, 258},
      {"<< /Subtype /Text /Rect [10 310 30 330] /C [0 0 1] /Name /Comment /F 4 >>", 20, 325},
  };
  std::vector<std::string> annotations;
  for (const TCase& c : cases) annotations.push_back(c.Annotation);
  TdxPDFDocument document;
  document.LoadFromBytes(AnnotatedFile(annotations));
  std::unique_ptr<TdxGPBitmap> ours =
      TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  ASSERT_TRUE(ours);
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "qv_built_appearances.pdf";
  document.SaveToFile(path);
  if (TestProcess::QpdfAvailable()) {
    EXPECT_EQ(TestProcess::Run("qpdf --check " + TestProcess::Quote(path)).Status, 0);
  }
  // Our image as gray, the peers' images of the saved file against it.
  RenderAgreement::TGrayImage gray;
  gray.Width = ours->Width();
  gray.Height = ours->Height();
  for (int y = 0; y < gray.Height; ++y)
    for (int x = 0; x < gray.Width; ++x) {
      const TdxAlphaColor p = ours->GetPixel(x, y);
      gray.Pixels.push_back(static_cast<uint8_t>(
          0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF) + 0.5));
    }
  RenderAgreement::TPageResult result = RenderAgreement::ComparePeers(gray, path, 1, 72, folder);
  EXPECT_LE(result.Mutool, RenderAgreement::Tolerance);
  EXPECT_LE(result.Poppler, RenderAgreement::Tolerance);
  // The saved file without our model: the peers draw what we built.
  const std::string mutoolImage = folder + "qv_built_appearances.pgm";
  TestProcess::Run("mutool draw -q -r 72 -c gray -o " + TestProcess::Quote(mutoolImage) + " " +
                   TestProcess::Quote(path) + " 1");
  RenderAgreement::TGrayImage theirs = RenderAgreement::ReadPnm(mutoolImage);
  ASSERT_EQ(theirs.Width, 200);
  for (const TCase& c : cases) {
    EXPECT_LT(gray.At(c.X, 399 - c.Y), 250) << c.Annotation;
    EXPECT_LT(theirs.At(c.X, 399 - c.Y), 250) << c.Annotation;
  }
  std::remove(mutoolImage.c_str());
  std::remove(path.c_str());
}

}  // namespace
