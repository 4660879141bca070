// Facades of fonts whose programs cannot be used: made once, with the substitute.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pdf/fonts/font_facade.h"
#include "tests/pdf/fonts/font_test_support.h"

namespace {

TEST_F(TFontTest, FacadeOfAnUnreadableProgramIsTheSubstituteMadeOnce) {
  Add(7, "<< /Length 16 /Length1 16 >>\nstream\nnot a font at all\nendstream");
  RefPtr<TdxPDFCustomFont> font = Font(
      "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 32 "
      "/Widths [278] /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor "
      "/FontName /Arial /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 900 "
      "/Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >> >>");
  ASSERT_NE(font, nullptr);
  // Several threads ask at once: one facade for all of them.
  std::vector<std::shared_ptr<const TdxPDFFontFacade>> facades(4);
  std::vector<std::thread> threads;
  for (auto& facade : facades)
    threads.emplace_back([&facade, &font] { facade = TdxPDFFontFacade::Get(font.get()); });
  for (auto& thread : threads) thread.join();
  ASSERT_NE(facades[0], nullptr);
  for (const auto& facade : facades) EXPECT_EQ(facade, facades[0]);
  EXPECT_TRUE(facades[0]->IsSubstitute());
  ASSERT_NE(facades[0]->Face(), nullptr);
  EXPECT_NE(facades[0]->GetGlyphIndex({'A'}, 'A'), 0u);  // the substitute has an "A"
  EXPECT_EQ(TdxPDFFontFacade::Get(font.get()), facades[0]);
}

}  // namespace
