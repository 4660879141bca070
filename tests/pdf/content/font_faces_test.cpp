// Each embedded font has one face: the face its glyphs are looked up
// in is the one they are drawn with and the one its registration holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/content/document_export.h"
#include "pdf/content/render_parameters.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/fonts/document_fonts.h"
#include "platform/ft_face.h"
#include "tests/support/corpus.h"

namespace {

// Pages whose fonts are all embedded: Type 1; TrueType, CFF and CID TrueType;
// CID-keyed CFF and CID TrueType.
const char* const kFiles[] = {"pdfjs/tracemonkey.pdf", "pdfjs/bug1868759.pdf",
                              "pdfjs/bug1529502.pdf"};

TEST(FontFaces, EachEmbeddedFontOfAPageOpensOneFace) {
  QV_REQUIRE_CORPUS();
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    TdxPDFDocument document;
    document.LoadFromFile(TestCorpus::Root() + "/" + file);
    TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
    ASSERT_NE(page, nullptr);
    uint64_t before = TdxFTFace::CreatedCount();
    // Drawn twice: the second time opens nothing.
    for (int pass = 0; pass < 2; ++pass) {
      auto parameters =
          TdxPDFDocumentExport::CreateRenderParameters(&document, page, 0, 0.5, ra0, nullptr);
      ASSERT_TRUE(TdxPDFDocumentExport::ExportPage(page, *parameters));
    }
    size_t fonts = TdxPDFDocumentFonts::Of(document.Repository())->DataStorage().Count();
    EXPECT_GE(fonts, 3u);
    EXPECT_EQ(TdxFTFace::CreatedCount() - before, fonts);
  }
}

}  // namespace
