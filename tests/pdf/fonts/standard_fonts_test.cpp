/*
 * Looks up the built-in width tables and font descriptors by font name, including the style and
 * PostScript aliases. Both lookups start from a shared instance and return null for a name they do
 * not know. The two sets of aliases differ: a name can have widths and still have no descriptor.
 */
#include "pdf/fonts/standard_fonts.h"

#include <gtest/gtest.h>

#include "pdf/base/objects/pdf_dictionary.h"

namespace {

TEST(StandardFontsTest, WidthTablesByAlias) {
  const TdxPDFSimpleFontDefaultWidths& widths = TdxPDFSimpleFontDefaultWidths::Instance();
  struct TCase {
    const char* Font;
    const char* Glyph;
    bool Found;
    uint16_t Width;
  };
  // Not each table has .notdef: Times-Roman and Times-Bold give 250 for it, while Helvetica and
  // Times-Italic report it as not found.
  const TCase cases[] = {
      {"Helvetica", "A", true, 667},
      {"Helvetica", ".notdef", false, 0},
      {"Times-Roman", ".notdef", true, 250},
      {"Times-Bold", ".notdef", true, 250},
      {"Times-Italic", ".notdef", false, 0},
      {"Helvetica-BoldOblique", "dbldaggerumlaut", true, 556},  // the Helvetica-Bold table
      {"Helvetica-Oblique", "A", true, 667},
      {"Courier,Bold", "A", true, 600},
      {"CourierPSMT", "A", true, 600},
      {"Symbol", "alpha", true, 631},
      {"ZapfDingbats", "a1", true, 974},
      {"Arial,Bold", "A", true, 722},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Font) + " " + c.Glyph);
    const TdxPDFStandardFontWidthTable* table = widths.GetDefaultWidthsDictionary(c.Font);
    ASSERT_NE(table, nullptr);
    // Starts at 1 so that the expected 0 of a failed lookup proves TryGetWidth sets the width then
    // too.
    uint16_t width = 1;
    EXPECT_EQ(table->TryGetWidth(c.Glyph, width), c.Found);
    EXPECT_EQ(width, c.Width);
  }
  // Aliases are matched with their case: "Arial,Bold" is found above, "arial,bold" is not.
  EXPECT_EQ(widths.GetDefaultWidthsDictionary("arial,bold"), nullptr);
  EXPECT_EQ(widths.GetDefaultWidthsDictionary("DejaVuSans"), nullptr);
  // Compares pointers: both aliases must lead to the same table, not to equal copies.
  EXPECT_EQ(widths.GetDefaultWidthsDictionary("Helvetica"),
            widths.GetDefaultWidthsDictionary("Arial"));
}

TEST(StandardFontsTest, DescriptorsByAlias) {
  const TdxPDFStandardFontDescriptor& descriptors = TdxPDFStandardFontDescriptor::Instance();
  RefPtr<TdxPDFDictionary> bold = descriptors.CreateDictionary(nullptr, "Arial,Bold");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->GetString("FontName"), "Arial,Bold");
  // 262144 + 131072 + 32, that is, bits 19, 18 and 6 of the flags.
  EXPECT_EQ(bold->GetInteger("Flags"), 393248);
  EXPECT_EQ(bold->GetInteger("StemV"), 140);
  EXPECT_EQ(descriptors.CreateDictionary(nullptr, "arial,bold"), nullptr);
  // Both Courier aliases have a width table in the test above but no descriptor.
  EXPECT_EQ(descriptors.CreateDictionary(nullptr, "Courier,Bold"), nullptr);
  EXPECT_EQ(descriptors.CreateDictionary(nullptr, "CourierPSMT"), nullptr);
  RefPtr<TdxPDFDictionary> oblique = descriptors.CreateDictionary(nullptr, "Helvetica-Oblique");
  EXPECT_EQ(oblique->GetInteger("ItalicAngle"), -12);
  RefPtr<TdxPDFDictionary> italic = descriptors.CreateDictionary(nullptr, "Times-Italic");
  EXPECT_DOUBLE_EQ(italic->GetDouble("ItalicAngle"), -15.5);
  RefPtr<TdxPDFDictionary> symbol = descriptors.CreateDictionary(nullptr, "Symbol,Italic");
  ASSERT_NE(symbol, nullptr);
  // Presence is checked apart from the value, so the zeros must really be stored in the
  // dictionary.
  for (const char* key : {"Ascent", "Descent", "CapHeight", "XHeight"}) {
    EXPECT_TRUE(symbol->Contains(key)) << key;
    EXPECT_EQ(symbol->GetInteger(key), 0) << key;
  }
}

}  // namespace
