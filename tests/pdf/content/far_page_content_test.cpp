// What a page far from the view gives back comes back the same: its parsed
// commands (a page being drawn, or whose commands were changed, keeps them),
// its forms' commands and its fonts' facades.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "pdf/content/document_export.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/repository/resolved_object_table.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/font_facade.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// One page: a gray image under a line of text.
TBytes PackedCommandsFile() {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /XObject "
                    "<< /Im 5 0 R >> /Font << /F1 6 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "",
                    "q 200 0 0 50 0 0 cm /Im Do Q\n"
                    "BT /F1 20 Tf 10 70 Td (Packed again) Tj ET\n");
  builder.AddStream(5,
                    "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8",
                    std::string("\x20\x60\xa0\xe0", 4));
  builder.AddObject(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Bytes();
}

// One page drawing form 5 twice: a frame and a line of text.
TBytes FarFormFile() {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(3,
                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /XObject "
                    "<< /Fm 5 0 R >> >> /Contents 4 0 R >>");
  builder.AddStream(4, "", "q 1 0 0 1 0 0 cm /Fm Do Q q 1 0 0 1 100 50 cm /Fm Do Q\n");
  builder.AddStream(5,
                    "/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Resources << /Font << /F1 6 "
                    "0 R >> >>",
                    "0 0 1 rg 5 5 90 40 re f BT /F1 12 Tf 10 20 Td (In a form) Tj ET");
  builder.AddObject(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Bytes();
}

TBytes FarPageDrawn(TdxPDFDocument& document) {
  std::unique_ptr<TdxGPBitmap> bitmap =
      TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 1.0);
  return bitmap ? bitmap->GetBits() : TBytes();
}

std::u16string FarPageText(TdxPDFDocument& document) {
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  return TdxPDFRecognizedContent::Create(page, {rmText})->Text();
}

TEST(FarPageContent, UnchangedCommandsGoAndComeBackTheSame) {
  TdxPDFDocument document;
  document.LoadFromBytes(PackedCommandsFile());
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  auto draw = [&document] { return FarPageDrawn(document); };
  auto text = [&document] { return FarPageText(document); };
  const auto pixels = draw();
  ASSERT_FALSE(pixels.empty());
  const std::u16string words = text();
  ASSERT_NE(words.find(u"Packed again"), std::u16string::npos);
  RefPtr<TdxPDFPageData> data = page->LoadedPageData();
  ASSERT_TRUE(data && data->Commands());
  RefPtr<TdxPDFCommandList> held(data->Commands());
  const int count = held->Count();

  // Packed: the page data holds none, a holder keeps its list; drawing and
  // reading the text parse the content again, with the same result.
  EXPECT_TRUE(page->PackCommands());
  EXPECT_EQ(data->Commands(), nullptr);
  EXPECT_EQ(held->Count(), count);
  EXPECT_EQ(draw(), pixels);
  ASSERT_NE(data->Commands(), nullptr);
  EXPECT_NE(data->Commands(), held.get());
  EXPECT_EQ(data->Commands()->Count(), count);
  EXPECT_TRUE(page->PackCommands());
  EXPECT_EQ(text(), words);
  ASSERT_NE(data->Commands(), nullptr);

  // While the page is being drawn (its lock held), packing is skipped.
  bool packed = true;
  page->ExecuteLocked([&] { std::thread([&] { packed = page->PackCommands(); }).join(); });
  EXPECT_FALSE(packed);
  EXPECT_NE(data->Commands(), nullptr);

  // Changed commands are the page's content now: they stay.
  TdxPDFCommandList* changed = data->Commands();
  changed->Delete(changed->Count() - 1);
  EXPECT_TRUE(page->PackCommands());
  EXPECT_EQ(data->Commands(), changed);
}

// A font no drawing asked for since the last pass lets its facade go; the
// next drawing makes it anew and draws the same; a holder keeps its own.
TEST(FarPageContent, FontFacadesUnaskedGoAndComeBackTheSame) {
  TdxPDFDocument document;
  document.LoadFromBytes(PackedCommandsFile());
  const TBytes pixels = FarPageDrawn(document);
  ASSERT_FALSE(pixels.empty());
  const std::u16string text = FarPageText(document);
  RefPtr<TdxPDFCustomFont> font;
  for (const RefPtr<TdxPDFObject>& object :
       TdxPDFRepositoryObjects::SharedObjects(document.Repository()))
    if (auto* found = dynamic_cast<TdxPDFCustomFont*>(object.get())) font = found;
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->ReleaseFacadeUnasked());
  EXPECT_TRUE(font->ReleaseFacadeUnasked());
  EXPECT_FALSE(font->ReleaseFacadeUnasked());
  EXPECT_EQ(FarPageDrawn(document), pixels);
  EXPECT_EQ(FarPageText(document), text);

  std::shared_ptr<const TdxPDFFontFacade> held = TdxPDFFontFacade::Get(font.get());
  ASSERT_TRUE(held);
  EXPECT_FALSE(font->ReleaseFacadeUnasked());
  EXPECT_TRUE(font->ReleaseFacadeUnasked());
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_NE(TdxPDFFontFacade::Get(font.get()), held);
  EXPECT_EQ(FarPageDrawn(document), pixels);
}

// A form no drawing took since the last pass lets its commands go and gives
// their bytes back to the document's content budget: drawn and let go again
// and again, it draws the same within a budget of twice its content. A form
// whose commands were changed keeps them.
TEST(FarPageContent, FormCommandsUnaskedGoAndComeBackTheSame) {
  TdxPDFDocument document;
  document.LoadFromBytes(FarFormFile());
  const TBytes pixels = FarPageDrawn(document);
  ASSERT_FALSE(pixels.empty());
  RefPtr<TdxPDFXForm> form;
  for (const RefPtr<TdxPDFObject>& object :
       TdxPDFRepositoryObjects::SharedObjects(document.Repository()))
    if (auto* found = dynamic_cast<TdxPDFXForm*>(object.get())) form = found;
  ASSERT_TRUE(form && form->Commands());
  TdxPDFResolvedObjectTable& table = document.Repository()->ResolvedObjects();
  const int64_t charged = table.FContentSize.load();
  ASSERT_GT(charged, 0);
  const int64_t limit = TdxPDFDocumentLimits::MaxDocumentContentSize;
  TdxPDFDocumentLimits::MaxDocumentContentSize = 2 * charged;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(form->ReleaseCommandsUnasked());
    EXPECT_TRUE(form->ReleaseCommandsUnasked());
    EXPECT_EQ(form->Commands(), nullptr);
    EXPECT_EQ(table.FContentSize.load(), 0);
    EXPECT_EQ(FarPageDrawn(document), pixels);
    EXPECT_NE(form->Commands(), nullptr);
  }
  TdxPDFDocumentLimits::MaxDocumentContentSize = limit;

  TdxPDFCommandList* changed = form->Commands();
  changed->Delete(0);
  EXPECT_FALSE(form->ReleaseCommandsUnasked());
  EXPECT_FALSE(form->ReleaseCommandsUnasked());
  EXPECT_EQ(form->Commands(), changed);
}

}  // namespace
