// Vertical metrics of composite fonts (/DW2, /W2) as read and written back.
#include <gtest/gtest.h>

#include <string>

#include "pdf/fonts/type0_font.h"
#include "tests/pdf/fonts/font_test_support.h"

namespace {

// Builds Type 0 fonts with the vertical Identity-V encoding, to which each test adds its own
// vertical metrics entries.
class VerticalMetricsTest : public TFontTest {
 protected:
  // The widths give CID 10 a width of 500 and leave the others at the default of 1000.
  // descendantEntries is pasted into the descendant font's dictionary as PDF text. The result is
  // null if no Type 0 font was made, so callers assert on it first.
  RefPtr<TdxPDFType0Font> Vertical(const std::string& descendantEntries) {
    RefPtr<TdxPDFCustomFont> font = Font(
        "<< /Type /Font /Subtype /Type0 /BaseFont /F /Encoding /Identity-V "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /F "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
        "/W [10 [500]] " +
        descendantEntries + " >>] >>");
    return RefPtr<TdxPDFType0Font>(dynamic_cast<TdxPDFType0Font*>(font.get()));
  }
};

// The default vector x is half the width: 250 for CID 10 and 500 for CID 11. In /W2 a number and
// an array give three values per CID, starting at that number, so six values cover 10 and 11 but
// not 12. Two numbers and three values cover a whole range with its end: 5 8 reaches CID 8 and
// leaves 9 at the defaults.
TEST_F(VerticalMetricsTest, AdvancesAndPositionVectorsPerCID) {
  struct TCase {
    const char* Entries;
    int32_t CID;
    double W1, VX, VY;
  } cases[] = {
      // Defaults: advance 1000 down, the vector at half the width and 880 up.
      {"", 10, -1000, 250, 880},
      {"", 11, -1000, 500, 880},
      {"/DW2 [800 -1200]", 10, -1200, 250, 800},
      {"/W2 [10 [-700 100 600 -800 200 500]]", 10, -700, 100, 600},
      {"/W2 [10 [-700 100 600 -800 200 500]]", 11, -800, 200, 500},
      {"/W2 [10 [-700 100 600 -800 200 500]]", 12, -1000, 500, 880},
      {"/W2 [5 8 -900 300 700]", 8, -900, 300, 700},
      {"/W2 [5 8 -900 300 700]", 9, -1000, 500, 880},
      // Broken entries end the list; what came before stays.
      {"/W2 [5 [-900 300 700] (x) 9 [1 2 3]]", 5, -900, 300, 700},
      {"/W2 [5 [-900 300 700] (x) 9 [1 2 3]]", 9, -1000, 500, 880},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Entries) + " CID " + std::to_string(c.CID));
    RefPtr<TdxPDFType0Font> font = Vertical(c.Entries);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsVertical());
    TdxPDFVerticalMetrics::TMetric metric = font->GetVerticalMetric(c.CID);
    EXPECT_EQ(metric.W1, c.W1);
    EXPECT_EQ(metric.VX, c.VX);
    EXPECT_EQ(metric.VY, c.VY);
  }
}

TEST_F(VerticalMetricsTest, RepeatedWholeRangesStopAtTheLimit) {
  std::string w2 = "/W2 [";
  // Together the ranges ask for 200 * 65536 = 13107200 entries from a short text, which a reader
  // without a limit would store or walk in full.
  for (int i = 0; i < 200; ++i) w2 += "0 65535 -900 300 700 ";
  w2 += "7 [-1 2 3]]";
  RefPtr<TdxPDFType0Font> font = Vertical(w2);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetVerticalMetric(7).W1, -900);  // the list past the limit is not read
  EXPECT_EQ(font->GetVerticalMetric(65535).VY, 700);
}

TEST_F(VerticalMetricsTest, WrittenBackAsRead) {
  // The range 12 12 covers a single CID and is written in the array form, so the text below
  // differs from the input while its meaning is the same.
  RefPtr<TdxPDFType0Font> font = Vertical("/DW2 [800 -1200] /W2 [10 [-700 100 600] 12 12 -1 2 3]");
  ASSERT_NE(font, nullptr);
  RefPtr<TdxPDFWriterDictionary> written = Write(font.get());
  ASSERT_NE(written, nullptr);
  auto* fonts = PDFCast<TdxPDFArray>(written->GetValue("DescendantFonts"));
  ASSERT_NE(fonts, nullptr);
  // ReferencedDictionary looks a reference up by key, so the array element is put into a
  // dictionary of its own first.
  auto holder = MakeRef<TdxPDFDictionary>();
  holder->Add("D", RefPtr<TdxPDFBase>(fonts->GetElement(0)));
  TdxPDFWriterDictionary* descendant = ReferencedDictionary(holder.get(), "D");
  ASSERT_NE(descendant, nullptr);
  EXPECT_EQ(Text(descendant->GetValue("DW2")), "[800 -1200]");
  EXPECT_EQ(Text(descendant->GetValue("W2")), "[10 [-700 100 600] 12 [-1 2 3]]");
}

}  // namespace
