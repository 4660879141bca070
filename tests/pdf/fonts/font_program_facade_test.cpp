// The code point mappings the program facades hold: fonts without a program
// draw Unicode values or CIDs, a program that cannot be read draws its codes
// as they are.
#include "pdf/fonts/font_program_facade.h"

#include <gtest/gtest.h>

#include "tests/pdf/fonts/font_test_support.h"

namespace {

class TProgramFacadeTest : public TFontTest {};

TEST_F(TProgramFacadeTest, FacadesWithoutAProgramMapCodesToUnicodeOrKeepCIDs) {
  struct TCase {
    const char* Name;
    std::string Font;
    bool GlyphIndices;
    std::vector<int16_t> Expected;  // of the codes 0x41, 0x80, 0x2022, -1
  } cases[] = {
      // WinAnsi 0x80 is the Euro sign; values past the table stay.
      {"winansi",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
       false,
       {0x41, 0x20AC, 0x2022, -1}},
      // A name without a Unicode value becomes a space.
      {"unknown name",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /xyz] "
       ">> >>",
       false,
       {0x20, 0x20, 0x2022, -1}},
      // A TrueType font of nothing but the standard encoding draws its codes unchanged.
      {"truetype",
       "<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>",
       false,
       {0x41, 0x80, 0x2022, -1}},
      // A composite font maps CIDs through its CIDToGIDMap; there is none here.
      {"composite",
       "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [<< "
       "/Type /Font /Subtype /CIDFontType2 /BaseFont /X /CIDSystemInfo << /Registry (Adobe) "
       "/Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor "
       "/FontName /X /Flags 32 >> >>] >>",
       true,
       {0x41, 0x80, 0x2022, -1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RefPtr<TdxPDFCustomFont> font = Font(c.Font);
    ASSERT_NE(font, nullptr);
    std::unique_ptr<TdxPDFFontProgramFacade> facade = TdxPDFFontProgramFacade::Create(*font);
    ASSERT_NE(dynamic_cast<TdxPDFNonEmbeddedFontProgramFacade*>(facade.get()), nullptr);
    std::vector<int16_t> codes{0x41, static_cast<int16_t>(0x80), 0x2022, -1};
    EXPECT_EQ(facade->UpdateCodePoints(codes, true), c.GlyphIndices);
    EXPECT_EQ(codes, c.Expected);
  }
  // Without a mapping nothing changes.
  TdxPDFNonEmbeddedFontProgramFacade bare;
  std::vector<int16_t> codes{1, 2};
  EXPECT_FALSE(bare.UpdateCodePoints(codes, true));
  EXPECT_EQ(codes, (std::vector<int16_t>{1, 2}));
}

TEST_F(TProgramFacadeTest, Type1ProgramThatCannotBeReadIsHandedOnUnchanged) {
  const std::string text = "not a font program at all";
  Add(10, "<< /Length " + std::to_string(text.size()) + " /Length1 10 /Length2 " +
              std::to_string(text.size() - 10) + " /Length3 0 >>\nstream\n" + text + "\nendstream");
  RefPtr<TdxPDFCustomFont> font = Font(
      "<< /Type /Font /Subtype /Type1 /BaseFont /X /FontDescriptor << /Type /FontDescriptor "
      "/FontName /X /Flags 32 /FontFile 10 0 R >> >>");
  ASSERT_NE(font, nullptr);
  std::unique_ptr<TdxPDFFontProgramFacade> facade = TdxPDFFontProgramFacade::Create(*font);
  auto* type1 = dynamic_cast<TdxPDFType1FontProgramFacade*>(facade.get());
  ASSERT_NE(type1, nullptr);
  EXPECT_FALSE(type1->IsRebuilt());
  EXPECT_EQ(type1->FontFile().Data(), ToBytes(text));
  EXPECT_TRUE(type1->FontBBox().IsNull());
  std::vector<int16_t> codes{65, 200};
  EXPECT_FALSE(type1->UpdateCodePoints(codes, true));
  EXPECT_EQ(codes, (std::vector<int16_t>{65, 200}));
}

}  // namespace
