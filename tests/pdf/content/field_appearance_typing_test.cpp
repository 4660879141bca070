// Text typed into a field after its font was first drawn: the generated
// font's subset grows, and the next drawing shows the new glyphs (the font's
// drawing facade follows its program), on screen and in the stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/annotations/appearance_form_storage.h"
#include "pdf/content/annotations/text_field_appearance_builder.h"
#include "pdf/content/document_export.h"
#include "pdf/document/document.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/document_fonts.h"
#include "platform/gp_bitmap.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

namespace {

TBytes TwoWidgetFile() {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Annots [10 0 R 11 0 R] >>");
  builder.AddObject(10, "<< /Subtype /Widget /FT /Tx /T (a) /Rect [0 50 200 100] /F 4 >>");
  builder.AddObject(11, "<< /Subtype /Widget /FT /Tx /T (b) /Rect [0 0 200 50] /F 4 >>");
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Bytes();
}

// The darkest gray in the rows of the bitmap (a 1:1 render of the page).
int Darkest(const TdxGPBitmap& bitmap, int top, int bottom) {
  int result = 255;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TdxAlphaColor p = bitmap.GetPixel(x, y);
      result =
          std::min<int>(result, static_cast<int>(((p >> 16) & 0xFF) * 0.299 +
                                                 ((p >> 8) & 0xFF) * 0.587 + (p & 0xFF) * 0.114));
    }
  return result;
}

TEST(FieldAppearanceTyping, NewGlyphsDrawAfterTheFontWasDrawn) {
  TdxPDFDocument document;
  document.LoadFromBytes(TwoWidgetFile());
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  std::vector<RefPtr<TdxPDFCustomAnnotation>> widgets =
      page->GetPageData()->AnnotationObjects(page);
  ASSERT_EQ(widgets.size(), 2u);
  TdxPDFFontProvider* provider = &TdxPDFDocumentFonts::Of(document.Repository())->Provider();
  auto build = [&](size_t index, const char* text) {
    TdxPDFFieldAppearanceData data;
    data.FText = text;
    data.FTextState = TdxPDFFieldTextState::Parse("/Helv 30 Tf 0 g", nullptr);
    auto* widget = static_cast<TdxPDFWidgetAnnotation*>(widgets[index].get());
    TdxPDFTextFieldAppearanceBuilder builder(widget, provider, TdxPDFARGBColor::Null(), &data);
    RefPtr<TdxPDFXForm> form = TdxPDFObject::Create<TdxPDFXForm>(widget);
    builder.RebuildAppearance(form.get());
    widget->SetGeneratedAppearance(form);
    return form;
  };
  build(0, "iiii");
  std::unique_ptr<TdxGPBitmap> first =
      TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  ASSERT_TRUE(first);
  EXPECT_LT(Darkest(*first, 0, 50), 128);
  // The same font, drawn already, now shows glyphs it did not hold.
  RefPtr<TdxPDFXForm> typed = build(1, "WWWW");
  std::unique_ptr<TdxGPBitmap> second =
      TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  ASSERT_TRUE(second);
  EXPECT_LT(Darkest(*second, 50, 100), 128);

  // Stored in the document as parsed objects, the form reads back whole.
  const int32_t number = TdxPDFAppearanceFormStorage::Store(*document.Repository(), *typed);
  TdxPDFStream* stream = nullptr;
  ASSERT_TRUE(document.Repository()->TryGetStream(number, stream));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(BytesToString(stream->UncompressedData()),
            BytesToString(typed->Stream()->UncompressedData()));
}

// A form stored in the document and named by the widget's own /AP (as the
// form's fields store theirs): the saved file draws it in both peers.
TEST(FieldAppearanceTyping, StoredFormsDrawInThePeers) {
  if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm missing";
  TdxPDFDocument document;
  document.LoadFromBytes(TwoWidgetFile());
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  std::vector<RefPtr<TdxPDFCustomAnnotation>> widgets =
      page->GetPageData()->AnnotationObjects(page);
  TdxPDFFontProvider* provider = &TdxPDFDocumentFonts::Of(document.Repository())->Provider();
  for (size_t i = 0; i < widgets.size(); ++i) {
    TdxPDFFieldAppearanceData data;
    data.FText = i == 0 ? "iiii" : "WWWW";
    data.FTextState = TdxPDFFieldTextState::Parse("/Helv 30 Tf 0 g", nullptr);
    auto* widget = static_cast<TdxPDFWidgetAnnotation*>(widgets[i].get());
    TdxPDFTextFieldAppearanceBuilder builder(widget, provider, TdxPDFARGBColor::Null(), &data);
    RefPtr<TdxPDFXForm> form = TdxPDFObject::Create<TdxPDFXForm>(widget);
    builder.RebuildAppearance(form.get());
    const int32_t number = TdxPDFAppearanceFormStorage::Store(*document.Repository(), *form);
    RefPtr<TdxPDFDictionary> appearance = MakeRef<TdxPDFDictionary>();
    appearance->Add("N", MakeRef<TdxPDFReference>(number, 0));
    widget->Dictionary()->Add("AP", appearance);
  }
  const std::string path = ::testing::TempDir() + "qv_stored_field_forms.pdf";
  document.SaveToFile(path);
  const std::string image = ::testing::TempDir() + "qv_stored_field_forms";
  for (const std::string& command :
       {"mutool draw -q -r 72 -c gray -o " + TestProcess::Quote(image + ".pgm") + " " +
            TestProcess::Quote(path) + " 1",
        "pdftoppm -r 72 -gray -singlefile " + TestProcess::Quote(path) + " " +
            TestProcess::Quote(image)}) {
    TestProcess::Run(command);
    RenderAgreement::TGrayImage gray = RenderAgreement::ReadPnm(image + ".pgm");
    ASSERT_EQ(gray.Width, 200) << command;
    for (const auto& [top, bottom] : {std::pair(0, 50), std::pair(50, 100)}) {
      int darkest = 255;
      for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 200; ++x) darkest = std::min<int>(darkest, gray.At(x, y));
      EXPECT_LT(darkest, 128) << command << " rows " << top;
    }
    std::remove((image + ".pgm").c_str());
  }
  TestProcess::TResult text = TestProcess::Run("pdftotext " + TestProcess::Quote(path) + " -");
  EXPECT_NE(text.Out.find("WWWW"), std::string::npos) << text.Out;
  std::remove(path.c_str());
}

}  // namespace
