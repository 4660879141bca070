// Values set through the form on one thread (the window's) while other
// threads draw the page and read its text (the render thread, a search): the
// value, /AS and /AP are written into the widgets' and fields' dictionaries
// that the drawing reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "pdf/content/document_export.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/form.h"
#include "pdf/interactive/form_field.h"
#include "platform/gp_bitmap.h"
#include "platform/text_encoding.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// One 300 x 100 page: text field "name" (field and widget in one
// dictionary) at the top, check box "agree" with the file's states, and a
// radio group "color" whose value is its own dictionary's, its two kids the
// widgets.
TBytes FieldsOnOnePage() {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R] "
                    "/DR << /Font << /Helv 5 0 R >> >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 100] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R 11 0 R 13 0 R 14 0 R] >>");
  builder.AddObject(5,
                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                    "/Encoding /WinAnsiEncoding >>");
  const std::string widget = "/Type /Annot /Subtype /Widget /F 4 /P 3 0 R ";
  builder.AddObject(10, "<< " + widget +
                            "/FT /Tx /DA (/Helv 20 Tf 0 g) /T (name) /V (Old) /DV (Start) "
                            "/Rect [0 60 300 100] >>");
  builder.AddStream(15, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 g 0 0 20 20 re f");
  builder.AddStream(16, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  builder.AddObject(11, "<< " + widget +
                            "/FT /Btn /T (agree) /V /Off /AS /Off /AP << /N << /Yes 15 0 R /Off "
                            "16 0 R >> >> /Rect [0 0 20 20] >>");
  builder.AddObject(12, "<< /FT /Btn /Ff 49152 /T (color) /V /Off /Kids [13 0 R 14 0 R] >>");
  builder.AddObject(13, "<< " + widget +
                            "/Parent 12 0 R /AS /Off /AP << /N << /Red 15 0 R /Off 16 0 R >> >> "
                            "/Rect [40 0 60 20] >>");
  builder.AddObject(14, "<< " + widget +
                            "/Parent 12 0 R /AS /Off /AP << /N << /Blue 15 0 R /Off 16 0 R >> >> "
                            "/Rect [80 0 100 20] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  return builder.Bytes();
}

// The darkest gray of the rows (a 1:1 render of the page).
int DarkestInRows(const TdxGPBitmap& bitmap, int top, int bottom) {
  int result = 255;
  for (int y = top; y < std::min(bottom, bitmap.Height()); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TdxAlphaColor p = bitmap.GetPixel(x, y);
      result = std::min(result, static_cast<int>((p >> 16 & 0xFF) * 0.299 +
                                                 (p >> 8 & 0xFF) * 0.587 + (p & 0xFF) * 0.114));
    }
  return result;
}

TEST(FormValuesWhileDrawn, ValuesAreSetWhileOtherThreadsDrawAndReadThePage) {
  TdxPDFDocument document;
  document.LoadFromBytes(FieldsOnOnePage());
  TdxPDFForm& form = TdxPDFForm::Of(document);
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  auto textOf = [&] {
    return TextEncoding::Utf16ToUtf8(TdxPDFRecognizedContent::CreateText(page)->Text());
  };
  std::shared_ptr<TdxPDFTextField> name = form.GetTextField("name");
  std::shared_ptr<TdxPDFCheckBoxField> agree = form.GetCheckBoxField("agree");
  std::shared_ptr<TdxPDFRadioGroupField> color = form.GetRadioGroupField("color");
  std::atomic<bool> setting = true;
  // Drawn and read as long as the values change (once at least).
  std::atomic<int> draws = 0, reads = 0;
  std::thread painter([&] {
    do {
      std::unique_ptr<TdxGPBitmap> bitmap =
          TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
      EXPECT_TRUE(bitmap);
      ++draws;
    } while (setting);
  });
  std::thread reader([&] {
    do {
      EXPECT_NE(textOf().find("\r\n"), std::string::npos);
      ++reads;
    } while (setting);
  });
  for (int i = 0; i < 60; ++i) {
    name->SetText("Quokka " + std::to_string(i));
    agree->SetChecked(i % 2 == 0);
    color->SetItemIndex(i % 3 - 1);
    if (i % 10 == 9) form.Reset();
  }
  name->SetText("Walrus");
  agree->SetChecked(true);
  color->SetItemIndex(1);
  setting = false;
  painter.join();
  reader.join();
  EXPECT_GT(draws, 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(textOf(), "Walrus \r\n");
  std::unique_ptr<TdxGPBitmap> bitmap =
      TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&document, 0, ra0, nullptr, 0.75);
  ASSERT_TRUE(bitmap);
  // The name's text, the check box's and the blue button's marks.
  EXPECT_LT(DarkestInRows(*bitmap, 0, 40), 128);
  EXPECT_LT(DarkestInRows(*bitmap, 80, 100), 128);
  EXPECT_EQ(color->ItemIndex(), 1);
}

// Storing a field's new appearance does not wait for a drawing of its page,
// which holds the page's lock for the whole page: the window's thread never
// waits for a render.
TEST(FormValuesWhileDrawn, AValueIsSetWhileADrawingHoldsThePage) {
  TdxPDFDocument document;
  document.LoadFromBytes(FieldsOnOnePage());
  TdxPDFForm& form = TdxPDFForm::Of(document);
  TdxPDFPage* page = document.Catalog()->Pages()->GetPage(0);
  std::promise<void> held;
  std::atomic<bool> set = false;
  bool releasedBySet = false;
  std::thread drawing([&] {
    page->ExecuteLocked([&] {
      held.set_value();
      // Held until the values are set; a wait that does not end fails the
      // test after half a minute instead of hanging it.
      for (int i = 0; i < 3000 && !set; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      releasedBySet = set;
    });
  });
  held.get_future().wait();
  form.GetTextField("name")->SetText("Wombat");
  form.GetCheckBoxField("agree")->SetChecked(true);
  form.GetRadioGroupField("color")->SetItemIndex(0);
  set = true;
  drawing.join();
  EXPECT_TRUE(releasedBySet);
  EXPECT_EQ(TextEncoding::Utf16ToUtf8(TdxPDFRecognizedContent::CreateText(page)->Text()),
            "Wombat \r\n");
}

}  // namespace
