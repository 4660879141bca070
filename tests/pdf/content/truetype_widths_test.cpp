// TrueType fonts that list no /Widths: the glyphs advance by the embedded
// program's metrics (DejaVu Sans here), or by the standard font standing in
// for a font without a program, as the peers set them, instead of piling up
// at the start of the text. At zoom 0.75 one PDF unit is one pixel; the page's
// y runs up, the bitmap's down.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/content/document_export.h"
#include "pdf/content/recognized_content.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "platform/text_encoding.h"
#include "tests/support/pdf_file_builder.h"

namespace {

const char* const kTrueTypeWidthsDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool TrueTypeWidthsIsDark(TdxAlphaColor color) {
  return ((color >> 16) & 0xFF) < 96 && ((color >> 8) & 0xFF) < 96 && (color & 0xFF) < 96;
}

// "Hello" at size 40 from (10, 30) on a 200 x 100 page in a TrueType font
// without /Widths; the program is embedded when given.
struct TTrueTypeWidthsPage {
  TTrueTypeWidthsPage(const std::string& baseFont, const std::string& program) {
    TPdfFileBuilder builder;
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.AddObject(3,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font "
                      "<< /F1 5 0 R >> >> /Contents 4 0 R >>");
    builder.AddStream(4, "", "BT /F1 40 Tf 10 30 Td (Hello) Tj ET");
    builder.AddObject(5, "<< /Type /Font /Subtype /TrueType /BaseFont /" + baseFont +
                             " /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>");
    builder.AddObject(6, "<< /Type /FontDescriptor /FontName /" + baseFont +
                             " /Flags 32 /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 "
                             "/Ascent 928 /Descent -236 /CapHeight 700 /StemV 80" +
                             (program.empty() ? "" : " /FontFile2 7 0 R") + " >>");
    if (!program.empty())
      builder.AddStream(7, "/Length1 " + std::to_string(program.size()), program);
    builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    Document.LoadFromBytes(builder.Bytes());
  }
  std::unique_ptr<TdxGPBitmap> Render() {
    return TdxPDFDocumentExport::ExportToBitmapByZoomFactor(&Document, 0, ra0, nullptr, 0.75);
  }
  // The recognised characters of the page, in order.
  std::vector<TdxPDFTextCharacter> Characters() {
    TdxPDFPage* page = Document.Catalog()->Pages()->GetPage(0);
    RefPtr<TdxPDFRecognizedContent> content = TdxPDFRecognizedContent::Create(page, {rmText});
    std::vector<TdxPDFTextCharacter> result;
    for (const auto& word : content->TextLines.GetWordList())
      for (const auto& part : word->Parts())
        for (const TdxPDFTextCharacter& character : part->Characters()) result.push_back(character);
    return result;
  }
  TdxPDFDocument Document;
};

// The left and right ends of the ink between the heights (page units).
std::pair<int, int> TrueTypeWidthsInkSpan(const TdxGPBitmap& bitmap, int bottom, int top) {
  int left = 200, right = -1;
  for (int x = 0; x < 200; ++x)
    for (int y = 100 - top; y < 100 - bottom; ++y)
      if (TrueTypeWidthsIsDark(bitmap.GetPixel(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

// The glyphs advance by DejaVu Sans's hmtx (H 1540, e 1260, l 569, o 1253
// in 2048 units), as mutool draws them: the characters start at 10, 40.08,
// 64.69, 75.80 and 86.91, and the "o" ends near 109.
TEST(TrueTypeWidths, EmbeddedProgramWithoutWidthsAdvancesByItsGlyphs) {
  std::ifstream in(kTrueTypeWidthsDejaVu, std::ios::binary);
  if (!in) GTEST_SKIP() << "no DejaVu Sans";
  std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TTrueTypeWidthsPage page("DejaVuSans", program);
  auto bitmap = page.Render();
  ASSERT_TRUE(bitmap);
  auto [left, right] = TrueTypeWidthsInkSpan(*bitmap, 30, 60);
  EXPECT_NEAR(left, 13, 3);
  EXPECT_NEAR(right, 109, 3);
  // The "o"'s left side, where a pile of glyphs at the start leaves nothing.
  bool dark = false;
  for (int y = 100 - 45; y < 100 - 35; ++y) dark |= TrueTypeWidthsIsDark(bitmap->GetPixel(90, y));
  EXPECT_TRUE(dark);
  std::vector<TdxPDFTextCharacter> characters = page.Characters();
  ASSERT_EQ(characters.size(), 5u);
  const double starts[] = {10, 40.08, 64.69, 75.80, 86.91};
  std::u16string text;
  for (size_t i = 0; i < characters.size(); ++i) {
    EXPECT_NEAR(characters[i].Bounds.Left, starts[i], 0.1) << i;
    text += characters[i].Text;
  }
  EXPECT_EQ(TextEncoding::Utf16ToUtf8(text), "Hello");
}

// Without a program the widths of Helvetica (by the descriptor's flags) stand
// in, as pdftoppm and mutool (its substitute's) set them: H 722, e 556, l 222,
// o 556.
TEST(TrueTypeWidths, FontWithoutProgramOrWidthsAdvancesByTheStandardFont) {
  TTrueTypeWidthsPage page("Verdana", "");
  auto bitmap = page.Render();
  ASSERT_TRUE(bitmap);
  auto [left, right] = TrueTypeWidthsInkSpan(*bitmap, 30, 60);
  EXPECT_GT(right - left, 80) << left << " to " << right;
  std::vector<TdxPDFTextCharacter> characters = page.Characters();
  ASSERT_EQ(characters.size(), 5u);
  const double starts[] = {10, 38.88, 61.12, 70, 78.88};
  for (size_t i = 0; i < characters.size(); ++i)
    EXPECT_NEAR(characters[i].Bounds.Left, starts[i], 0.1) << i;
}

}  // namespace
