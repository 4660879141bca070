// Corpus pages drawn through the vector canvas into a PDF file: a peer's
// raster of that file agrees with our bitmap of the page, and its text holds
// the page's words (glyphs stayed text).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "pdf/content/document_export.h"
#include "pdf/content/render_parameters.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/gp_vector_canvas.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

namespace {

using TestProcess::Quote;

constexpr double kDpi = 72;

struct TVectorOutputCase {
  const char* File;  // below the corpus
  int Page;          // from 1
  // The share of the page's words the written file must give: invisible
  // text (3 Tr) is not drawn.
  double Words = 0.9;
};

std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

class VectorOutput : public testing::TestWithParam<TVectorOutputCase> {};

TEST_P(VectorOutput, PeerRasterAgreesAndTextStaysText) {
  QV_REQUIRE_CORPUS();
  if (!RenderAgreement::PeersAvailable() || TestProcess::Run("pdftotext -v").Status != 0)
    GTEST_SKIP() << "peers not installed";
  const TVectorOutputCase& c = GetParam();
  std::string source = TestCorpus::Root() + "/" + c.File;
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qv-vector-" + std::to_string(::getpid()) + "-" +
                                                std::filesystem::path(c.File).stem().string());
  std::filesystem::create_directories(folder);
  std::string pdf = (folder / "vector.pdf").string();

  TdxPDFDocument document;
  document.LoadFromFile(source);
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(c.Page - 1);
  ASSERT_NE(page, nullptr);
  auto parameters =
      TdxPDFDocumentExport::CreateRenderParameters(&document, page, 0, kDpi / 96, ra0, nullptr);
  std::unique_ptr<TdxGPBitmap> bitmap = TdxPDFDocumentExport::ExportPage(page, *parameters);
  ASSERT_TRUE(bitmap);
  std::string ours = (folder / "ours.ppm").string();
  ASSERT_TRUE(bitmap->SaveToPPM(ours));
  {
    TdxGPPdfSurface surface(pdf);
    surface.StartPage(bitmap->Width(), bitmap->Height(), kDpi);
    {
      TdxGPVectorCanvas canvas(surface);
      TdxPDFDocumentExport::ExportPage(page, *parameters, canvas, true);
    }
    surface.EndPage();
    surface.Finish();
  }

  std::string prefix = (folder / "peer").string();
  ASSERT_EQ(TestProcess::Run("pdftoppm -q -r " + std::to_string(int(kDpi)) + " -singlefile " +
                             Quote(pdf) + " " + Quote(prefix))
                .Status,
            0);
  double difference = RenderAgreement::BlockDifference(RenderAgreement::ReadPnm(ours),
                                                       RenderAgreement::ReadPnm(prefix + ".ppm"));
  EXPECT_LE(difference, RenderAgreement::Tolerance);
  RecordProperty("difference", std::to_string(difference));

  std::string page_ = std::to_string(c.Page);
  std::set<std::string> expected = Words(
      TestProcess::Run("pdftotext -q -f " + page_ + " -l " + page_ + " " + Quote(source) + " -")
          .Out);
  std::set<std::string> written = Words(TestProcess::Run("pdftotext -q " + Quote(pdf) + " -").Out);
  size_t found = 0;
  for (const std::string& word : expected) found += written.count(word);
  EXPECT_FALSE(expected.empty());
  EXPECT_GE(found, c.Words * expected.size()) << found << " of " << expected.size() << " words";
  if (!HasFailure() && !std::getenv("QV_KEEP")) std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Corpus, VectorOutput,
                         testing::Values(
                             // Type 1 text
                             TVectorOutputCase{"pdfjs/tracemonkey.pdf", 1},
                             // alphas, a soft mask, a shading; its last line is invisible
                             TVectorOutputCase{"pdfjs/alphatrans.pdf", 1, 0.7},
                             // TrueType text over images, a shading
                             TVectorOutputCase{"pdfjs/S2.pdf", 1},
                             // CID TrueType text and an image
                             TVectorOutputCase{"pdfjs/images.pdf", 1},
                             // CID TrueType text in a table of paths
                             TVectorOutputCase{"pdfjs/issue840.pdf", 1},
                             // the standard symbol font, substituted
                             TVectorOutputCase{"pdfjs/ZapfDingbats.pdf", 1}));

}  // namespace
