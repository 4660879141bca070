// Text typed into a field after its font was first drawn: the generated
// font's subset grows, and the next drawing shows the new glyphs (the font's
// drawing facade follows its program), on screen and in the stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/annotations/appearance_form_storage.h"
#include "pdf/content/annotations/text_field_appearance_builder.h"
#include "pdf/content/document_export.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/document_fonts.h"
#include "platform/gp_bitmap.h"
#include "platform/text_encoding.h"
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

// Pages of one text widget each.
TBytes WidgetPerPageFile(int count) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) {
    const std::string page = std::to_string(10 + 2 * i), widget = std::to_string(11 + 2 * i);
    kids += page + " 0 R ";
    builder.AddObject(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 50] /Annots [" +
                                      widget + " 0 R] >>");
    builder.AddObject(
        11 + 2 * i, "<< /Subtype /Widget /FT /Tx /T (f" + widget + ") /Rect [0 0 200 50] /F 4 >>");
  }
  builder.AddObject(2,
                    "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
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

// The generated font is shared by every field drawn with it: while one
// field's appearance is built with text the font has no glyphs for yet (its
// ToUnicode map, widths and program replaced), other threads read the text of
// a page that shows the font and draw another, as a search and the render
// thread do while the render thread builds appearances.
TEST(FieldAppearanceTyping, TextIsReadAndDrawnWhileAnotherFieldGrowsTheFont) {
  TdxPDFDocument document;
  document.LoadFromBytes(WidgetPerPageFile(3));
  TdxPDFFontProvider* provider = &TdxPDFDocumentFonts::Of(document.Repository())->Provider();
  auto pageOf = [&](int index) { return document.Catalog()->Pages()->GetPage(index); };
  auto build = [&](int pageIndex, const std::string& text) {
    std::vector<RefPtr<TdxPDFCustomAnnotation>> widgets =
        pageOf(pageIndex)->GetPageData()->AnnotationObjects(pageOf(pageIndex));
    ASSERT_EQ(widgets.size(), 1u);
    auto* widget = static_cast<TdxPDFWidgetAnnotation*>(widgets[0].get());
    TdxPDFFieldAppearanceData data;
    data.FText = text;
    data.FTextState = TdxPDFFieldTextState::Parse("/Helv 20 Tf 0 g", nullptr);
    TdxPDFTextFieldAppearanceBuilder builder(widget, provider, TdxPDFARGBColor::Null(), &data);
    RefPtr<TdxPDFXForm> form = TdxPDFObject::Create<TdxPDFXForm>(widget);
    builder.RebuildAppearance(form.get());
    widget->SetGeneratedAppearance(form);
  };
  auto textOf = [&](int pageIndex) {
    return TextEncoding::Utf16ToUtf8(
        TdxPDFRecognizedContent::CreateText(pageOf(pageIndex))->Text());
  };
  build(0, "Quokka");
  build(2, "Walrus");
  ASSERT_EQ(textOf(0), "Quokka \r\n");
  // Each text holds a letter the font has not shown before.
  std::vector<std::string> texts;
  std::u16string letters;
  for (char16_t c = u'A'; c <= u'Z'; ++c) letters += c;
  for (char16_t c = u'0'; c <= u'9'; ++c) letters += c;
  for (char16_t c = 0xC0; c <= 0xFF; ++c)
    if (c != 0xD7 && c != 0xF7) letters += c;
  for (size_t i = 0; i < letters.size(); ++i)
    texts.push_back(TextEncoding::Utf16ToUtf8(letters.substr(i > 8 ? i - 8 : 0, 9)));
  std::atomic<bool> typing = true;
  std::thread typist([&] {
    for (const std::string& text : texts) build(1, text);
    typing = false;
  });
  // Drawn on one thread and read on this one as long as the typing goes on
  // (once at least).
  std::atomic<int> darkest = 0;
  std::thread painter([&] {
    do {
      std::unique_ptr<TdxGPBitmap> bitmap =
          TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 2, ra0, nullptr, 0.75);
      darkest = bitmap ? Darkest(*bitmap, 0, bitmap->Height()) : 255;
    } while (typing && darkest < 128);
  });
  int reads = 0;
  std::string read;
  do {
    read = textOf(0);
    ++reads;
  } while (typing && read == "Quokka \r\n");
  typist.join();
  painter.join();
  EXPECT_EQ(read, "Quokka \r\n") << "read " << reads;
  EXPECT_LT(darkest, 128);
  EXPECT_EQ(textOf(1), texts.back() + " \r\n");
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
