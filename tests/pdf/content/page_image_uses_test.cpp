// A page drawn once gives each image's decoded raster back after its last use.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "pdf/content/content_commands.h"
#include "pdf/content/content_reader.h"
#include "pdf/content/document_export.h"
#include "pdf/content/page_image_uses.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/document_image_data_storage.h"
#include "pdf/document/resources/xobject.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// Four pixels of the colour.
std::string PageImageUsesImage(uint8_t red, uint8_t green, uint8_t blue) {
  std::string samples;
  for (int i = 0; i < 4; ++i) samples += {char(red), char(green), char(blue)};
  return samples;
}

// Images 10 (drawn twice), 11 (once, first), 12 (in form 14, drawn twice), 13
// (only in the cells of tiling pattern 15), 16 (in form 14 and in the pattern).
TBytes PageImageUsesFile() {
  const std::string image =
      "/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
      "/ColorSpace /DeviceRGB";
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject "
                    "<< /Im1 10 0 R /Im4 11 0 R /Fm1 14 0 R >> /Pattern << /P1 15 0 R >> >> "
                    "/Contents 4 0 R >>");
  builder.AddStream(4, "",
                    "q 20 0 0 20 0 0 cm /Im4 Do Q\n"
                    "q 20 0 0 20 20 0 cm /Im1 Do Q\n"
                    "q 20 0 0 20 40 0 cm /Im1 Do Q\n"
                    "q 1 0 0 1 0 40 cm /Fm1 Do Q\n"
                    "q 1 0 0 1 50 40 cm /Fm1 Do Q\n"
                    "/Pattern cs /P1 scn 0 80 100 20 re f\n");
  builder.AddStream(10, image, PageImageUsesImage(255, 0, 0));
  builder.AddStream(11, image, PageImageUsesImage(0, 255, 0));
  builder.AddStream(12, image, PageImageUsesImage(0, 0, 255));
  builder.AddStream(13, image, PageImageUsesImage(255, 255, 0));
  builder.AddStream(16, image, PageImageUsesImage(0, 255, 255));
  builder.AddStream(14,
                    "/Type /XObject /Subtype /Form /BBox [0 0 40 20] "
                    "/Resources << /XObject << /Im2 12 0 R /Im5 16 0 R >> >>",
                    "q 20 0 0 20 0 0 cm /Im2 Do Q q 20 0 0 20 20 0 cm /Im5 Do Q");
  builder.AddStream(15,
                    "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 "
                    "/YStep 20 /Resources << /XObject << /Im3 13 0 R /Im5 16 0 R >> >>",
                    "q 10 0 0 20 0 0 cm /Im3 Do Q q 10 0 0 20 10 0 cm /Im5 Do Q");
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Bytes();
}

// The images by object number as the page's commands and its forms' draw them.
void PageImageUsesCollect(TdxPDFCommandList* commands, std::map<int, TdxPDFDocumentImage*>& found) {
  if (!commands) return;
  for (const TdxPDFCustomCommandPtr& command : commands->ObjectCommands()) {
    auto* paint = dynamic_cast<const TdxPDFPaintXObjectCommand*>(command.get());
    if (!paint || !paint->XObject()) continue;
    if (TdxPDFXForm* form = paint->XObject()->AsXForm())
      PageImageUsesCollect(TdxPDFContentReader::GetFormCommands(form, paint->Resources()).get(),
                           found);
    else if (auto* image = dynamic_cast<TdxPDFDocumentImage*>(paint->XObject()))
      found[image->Number()] = image;
  }
}

// Each image is counted as often as the page's commands and the forms they
// draw draw it; the pattern's cells are not looked at; the last use says so.
TEST(PageImageUses, ImagesAreCountedThroughForms) {
  TdxPDFDocument document;
  document.LoadFromBytes(PageImageUsesFile());
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  RefPtr<TdxPDFPageData> data = page->GetPageData();
  RefPtr<TdxPDFCommandList> commands = TdxPDFContentReader::ExtractCommands(page, data.get());
  std::map<int, TdxPDFDocumentImage*> images;
  PageImageUsesCollect(commands.get(), images);
  ASSERT_EQ(images.size(), 4u);

  TdxPDFPageImageUses uses;
  uses.Count(commands.get());
  ASSERT_TRUE(uses.IsComplete());
  EXPECT_EQ(uses.UsesLeft(images[10]), 2);
  EXPECT_EQ(uses.UsesLeft(images[11]), 1);
  EXPECT_EQ(uses.UsesLeft(images[12]), 2);
  EXPECT_EQ(uses.UsesLeft(images[16]), 2);
  EXPECT_FALSE(uses.Drawn(images[10]));
  EXPECT_TRUE(uses.Drawn(images[10]));
  EXPECT_EQ(uses.UsesLeft(images[10]), 0);
  // Drawn more often than counted (a pattern's cell): never the last again.
  EXPECT_FALSE(uses.Drawn(images[10]));
  EXPECT_TRUE(uses.Drawn(images[11]));
  uses.Count(nullptr);
  EXPECT_FALSE(uses.IsComplete());
  EXPECT_FALSE(uses.Drawn(images[12]));
}

// Drawn once, the page leaves in the cache only the images it did not count
// (the pattern's own, 13), and its pixels are those of a page drawn with
// every raster kept, the image used again by the pattern after its last
// counted use (16) included.
TEST(PageImageUses, APageDrawnOnceKeepsNoRasterPastItsLastUse) {
  std::unique_ptr<TdxGPBitmap> pages[2];
  for (bool once : {false, true}) {
    TdxPDFDocument document;
    document.LoadFromBytes(PageImageUsesFile());
    TdxPDFDocumentImageDataStorage& storage = document.Repository()->ImageDataStorage();
    storage.SetSinglePass(once);
    pages[once] =
        TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
    ASSERT_TRUE(pages[once]);
    if (once) {
      ASSERT_EQ(storage.Cache().Count(), 2);
      EXPECT_NE(storage.TryGetReference(13), nullptr);
      EXPECT_NE(storage.TryGetReference(16), nullptr);
      // Every image drawn stays known.
      for (int number : {10, 11, 12}) EXPECT_NE(storage.TryGetReference(number), nullptr);
    } else {
      EXPECT_EQ(storage.Cache().Count(), 5);
    }
  }
  EXPECT_EQ(pages[0]->GetBits(), pages[1]->GetBits());
  // Red where image 10 was drawn second, blue and cyan where the second form
  // drew images 12 and 16.
  EXPECT_EQ(pages[1]->GetPixel(50, 90), 0xFFFF0000u);
  EXPECT_EQ(pages[1]->GetPixel(60, 50), 0xFF0000FFu);
  EXPECT_EQ(pages[1]->GetPixel(80, 50), 0xFF00FFFFu);
}

}  // namespace
