/*
 * Checks how fonts turn character codes into glyph numbers, widths and text. The code point
 * mappings are tried on their own first, each rewriting a vector of codes in place. Font data is
 * then built from a simple and a composite font given as dictionary text, to check the fallback
 * widths and the text lookup. The last test covers the links between a deferred font and its
 * descriptor.
 */
#include "pdf/fonts/code_point_mapping.h"

#include <gtest/gtest.h>

#include "pdf/fonts/font_data.h"
#include "pdf/fonts/font_descriptors.h"
#include "pdf/fonts/font_program_facade.h"
#include "pdf/fonts/simple_font.h"
#include "pdf/fonts/simple_font_encoding.h"
#include "pdf/fonts/type0_font.h"
#include "tests/pdf/fonts/font_test_support.h"

namespace {

// A code is an index into the table in use. Codes outside it, such as -1 and 3, stay as they are.
// With the embedded font the glyph table turns 2 into 12; without it the two-entry Unicode table
// has nothing for 2, so 2 stays. The result is true only in the case that took glyph numbers.
TEST(CodePointMappingTest, SimpleMappings) {
  std::vector<int16_t> glyphs{10, 11, 12};
  std::vector<int16_t> unicode{65, 66};
  struct TCase {
    std::vector<int16_t> Glyphs, Unicode;
    bool UseEmbedded;
    std::vector<int16_t> Expected;
    bool Result;
  };
  const TCase cases[] = {
      {glyphs, unicode, true, {10, 12, -1, 3}, true},
      {glyphs, unicode, false, {65, 2, -1, 3}, false},
      {glyphs, {}, false, {0, 2, -1, 3}, false},
  };
  for (const TCase& c : cases) {
    TdxPDFSimpleFontCodePointMapping mapping(c.Glyphs, c.Unicode);
    // Made anew for each case, because the call overwrites it.
    std::vector<int16_t> codes{0, 2, -1, 3};
    EXPECT_EQ(mapping.UpdateCodePoints(codes, c.UseEmbedded), c.Result);
    EXPECT_EQ(codes, c.Expected);
  }
}

TEST(CodePointMappingTest, CompositeMappings) {
  std::vector<int16_t> map(10);
  for (int i = 0; i < 10; ++i) map[i] = static_cast<int16_t>(100 + i);
  TdxPDFCompositeFontCodePointMapping byMap(map, nullptr);
  // Index 10 is just past the table and -1 before it. Both become 0 here, where a simple font's
  // mapping leaves such codes alone.
  std::vector<int16_t> codes{0, 9, 10, -1};
  EXPECT_TRUE(byMap.UpdateCodePoints(codes, false));
  EXPECT_EQ(codes, (std::vector<int16_t>{100, 109, 0, 0}));
  auto charset = std::make_unique<TdxPDFSmallIntegerDictionary>();
  (*charset)[5] = 50;
  TdxPDFCompositeFontCodePointMapping byCharset({}, std::move(charset));
  // Code 6 has no entry in the dictionary and becomes 0.
  codes = {5, 6};
  EXPECT_TRUE(byCharset.UpdateCodePoints(codes, true));
  EXPECT_EQ(codes, (std::vector<int16_t>{50, 0}));
  TdxPDFCompositeFontCodePointMapping none({}, nullptr);
  EXPECT_TRUE(none.UpdateCodePoints(codes, true));
}

class FontDataTest : public TFontTest {};

TEST_F(FontDataTest, UnicodeTablesAndFontData) {
  // Without an encoding each of the 256 codes maps to itself.
  std::vector<int16_t> identity = TdxPDFFontProgramFacade::GetUnicodeMapping(nullptr);
  ASSERT_EQ(identity.size(), 256u);
  EXPECT_EQ(identity[200], 200);
  RefPtr<TdxPDFCustomFont> font = Font(
      "<< /Subtype /Type1 /BaseFont /F /FirstChar 32 /Widths [250] "
      "/Encoding << /Differences [65 /unknownglyph /uni20AC] >> "
      "/FontDescriptor << /MissingWidth 0 /AvgWidth 0 >> >>");
  auto* simple = dynamic_cast<TdxPDFSimpleFont*>(font.get());
  std::vector<int16_t> table = TdxPDFFontProgramFacade::GetUnicodeMapping(simple->SimpleEncoding());
  // A glyph name with no known Unicode value becomes a space, while uni20AC carries its value in
  // the name. Codes outside the Differences, such as 0x61, keep their usual text.
  EXPECT_EQ(table[65], 32);
  EXPECT_EQ(static_cast<uint16_t>(table[66]), 0x20AC);
  EXPECT_EQ(table[0x61], 0x61);

  std::unique_ptr<TdxPDFFontData> data = TdxPDFFontData::CreateFontData(font.get());
  // Both widths in the descriptor are 0, so 1 is used. Code 33 lies past the single entry of
  // Widths and gets that value too.
  EXPECT_EQ(data->MissingWidth(), 1);
  EXPECT_EQ(data->FirstChar(), 32);
  EXPECT_EQ(data->GetWidth(32), 250);
  EXPECT_EQ(data->GetWidth(33), 1);
  EXPECT_EQ(data->GetText({66}, 66), u"\x20AC");

  RefPtr<TdxPDFCustomFont> composite = Font(
      "<< /Subtype /Type0 /BaseFont /X /Encoding /UniJIS-UCS2-H /DescendantFonts [<< "
      "/Subtype /CIDFontType2 /DW 0 /FontDescriptor << /AvgWidth 500 >> >>] >>");
  data = TdxPDFFontData::CreateFontData(composite.get());
  // DW is 0 and gives no usable width, so the average width of the descriptor is taken.
  EXPECT_EQ(data->MissingWidth(), 500);
  EXPECT_EQ(data->FirstChar(), 0);
  // A predefined UCS-2 CMap: the codes are the text.
  EXPECT_EQ(data->GetText({0x00, 0x41}, 0), u"A");
  EXPECT_THROW(TdxPDFFontData::CreateFontData(nullptr), EdxPDFAbortException);
}

}  // namespace

namespace {

TEST(DeferredFontTest, BuiltFontsTakeTheirDescriptor) {
  auto descriptor = TdxPDFObject::Create<TdxPDFCIDType2FontDescriptor>(nullptr);
  RefPtr<TdxPDFDeferredCIDType2Font> font =
      TdxPDFDeferredCIDType2Font::Create("ABCDEF+Arial", descriptor.get());
  // Create ties both objects together: the font refers to the descriptor, and the descriptor gets
  // the font and its name.
  EXPECT_EQ(font->FontDescriptor(), descriptor.get());
  EXPECT_EQ(descriptor->Font(), font.get());
  EXPECT_EQ(descriptor->FontName(), "ABCDEF+Arial");
  EXPECT_EQ(font->SubsetName(), "ABCDEF");
  EXPECT_EQ(font->CIDBaseFont(), "ABCDEF+Arial");
  EXPECT_FALSE(font->IsVertical());
  font->SetWidths({{3, 250}, {70000, 1}});
  // The table reaches up to code 3, so it has four entries. Code 70000 does not fit in 16 bits and
  // does not make it grow.
  EXPECT_EQ(font->Widths().size(), 4u);
  EXPECT_EQ(font->GetCharacterWidth(3), 250);
}

}  // namespace
