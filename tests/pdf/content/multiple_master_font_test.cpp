// Text in multiple master fonts, embedded and not, drawn and read as Type 1
// text: probed at pixels where mutool and pdftoppm draw the glyphs. At zoom
// 0.75 one PDF unit is one pixel; the page's y runs up, the bitmap's down.
#include <gtest/gtest.h>

#include <string>

#include "pdf/content/document_export.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/text_encoding.h"
#include "tests/support/multiple_master_program.h"
#include "tests/support/pdf_file_builder.h"

namespace {

bool IsDark(TdxAlphaColor color) {
  return ((color >> 16) & 0xFF) < 96 && ((color >> 8) & 0xFF) < 96 && (color & 0xFF) < 96;
}

// "HelloMM" at size 50 from (20, 30) on a 300 x 100 page, 650 units a code.
struct TMultipleMasterPage {
  TMultipleMasterPage(const std::string& subtype, bool embedded) {
    const std::string name = "MinionMM_367_400_";
    std::string widths = "/FirstChar 32 /LastChar 126 /Widths [";
    for (int code = 32; code <= 126; ++code) widths += "650 ";
    widths += "]";
    TPdfFileBuilder builder;
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.AddObject(3,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Resources << /Font "
                      "<< /F1 5 0 R >> >> /Contents 4 0 R >>");
    builder.AddStream(4, "", "BT /F1 50 Tf 20 30 Td (HelloMM) Tj ET");
    builder.AddObject(5, "<< /Type /Font /Subtype /" + subtype + " /BaseFont /" + name + " " +
                             widths + " /FontDescriptor 6 0 R >>");
    TMultipleMasterProgram program = MakeMultipleMasterProgram(name);
    builder.AddObject(6, "<< /Type /FontDescriptor /FontName /" + name +
                             " /Flags 32 /FontBBox [0 -10 1000 800] /ItalicAngle 0 /Ascent 700 "
                             "/Descent -10 /CapHeight 600 /StemV 80" +
                             (embedded ? " /FontFile 7 0 R" : "") + " >>");
    builder.AddStream(7,
                      "/Length1 " + std::to_string(program.ClearText.size()) + " /Length2 " +
                          std::to_string(program.CipherText.size()) + " /Length3 " +
                          std::to_string(program.Trailer.size()),
                      program.Whole());
    builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    Document.LoadFromBytes(builder.Bytes());
  }
  std::unique_ptr<TdxGPBitmap> Render() {
    return TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&Document, 0, ra0, nullptr, 0.75);
  }
  std::string Text() {
    TdxPDFPage* page = Document.Catalog()->Pages()->GetPage(0);
    return TextEncoding::Utf16ToUtf8(TdxPDFRecognizedContent::Create(page, {rmText})->Text());
  }
  TdxPDFDocument Document;
};

TEST(MultipleMasterFont, TextIsDrawnAndRead) {
  struct TCase {
    const char* Subtype;
    bool Embedded;
  } cases[] = {{"MMType1", true}, {"Type1", true}, {"MMType1", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Subtype) + (c.Embedded ? " embedded" : " not embedded"));
    TMultipleMasterPage page(c.Subtype, c.Embedded);
    auto bitmap = page.Render();
    ASSERT_TRUE(bitmap);
    EXPECT_NE(page.Text().find("HelloMM"), std::string::npos) << page.Text();
    for (int glyph = 0; glyph < 7; ++glyph) {
      // Glyph i's box spans x 22.5 .. 42.5 + 32.5 i (400 units at the halfway
      // weight, 300 light, 500 bold), y 30 up to 52.5 or 60.
      double left = 22.5 + 32.5 * glyph;
      if (c.Embedded) {
        for (double x : {left + 2, left + 10, left + 18})
          EXPECT_TRUE(IsDark(bitmap->GetPixel(int(x), 100 - 40))) << glyph << " at " << x;
        for (double x : {left - 3, left + 23})
          EXPECT_FALSE(IsDark(bitmap->GetPixel(int(x), 100 - 40))) << glyph << " at " << x;
        continue;
      }
      // A substitute's glyph: ink in the glyph's cell.
      int dark = 0;
      for (int x = int(left) - 2; x < int(left) + 30; ++x)
        for (int y = 100 - 70; y < 100 - 28; ++y) dark += IsDark(bitmap->GetPixel(x, y));
      EXPECT_GT(dark, 20) << glyph;
    }
  }
}

}  // namespace
