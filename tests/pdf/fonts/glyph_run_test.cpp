/*
 * Checks how a glyph run turns its glyphs into two-byte text, offsets and a total width, and how
 * runs are joined, copied and created from one another.
 */
#include "pdf/fonts/glyph_run.h"

#include <gtest/gtest.h>

namespace {

std::vector<int32_t> Indices(const TdxPDFGlyphRun& run) {
  std::vector<int32_t> result;
  for (const TdxPDFGlyph& glyph : run.Glyphs()) result.push_back(glyph.FIndex);
  return result;
}

TEST(GlyphRunTest, TextDataOffsetsAndWidth) {
  TdxPDFCompositeFontGlyphRun run;
  EXPECT_TRUE(run.Empty());
  EXPECT_TRUE(run.TextData().empty());
  EXPECT_TRUE(run.GlyphOffsets().empty());
  run.RemoveLast();
  EXPECT_EQ(run.Width(), 0);
  run.Append(TdxPDFGlyph::Create(0x1234, 500, 0));
  run.Append(TdxPDFGlyph::Create(0x0041, 600, -50));
  EXPECT_EQ(run.TextData(), (TBytes{0x12, 0x34, 0x00, 0x41}));
  // Offsets are laid out per byte: the second glyph's -50 stands at index 2, where its code
  // begins, and two zeros follow the last code.
  EXPECT_EQ(run.GlyphOffsets(), (std::vector<double>{0, 0, -50, 0, 0, 0}));
  // An offset is subtracted from the width: 500 + 600 - (-50) = 1150.
  EXPECT_DOUBLE_EQ(run.Width(), 1150);
  run.Append(TdxPDFGlyph::Create(0x12345, 0, 0));  // only the two low bytes
  EXPECT_EQ(run.TextData().back(), 0x45);
  run.RemoveLast();
  EXPECT_DOUBLE_EQ(run.Width(), 1150);
}

TEST(GlyphRunTest, PrependMovesSpacesAfterTheirFollowers) {
  const int32_t space = 3;
  TdxPDFCompositeFontGlyphRun source;
  for (int32_t index : {1, space, 2}) source.Append(TdxPDFGlyph::Create(index, 100, 0));
  TdxPDFCompositeFontGlyphRun run;
  run.Append(TdxPDFGlyph::Create(9, 100, 0));
  // The source goes in front of glyph 9, and its space changes places with the glyph after it: 1,
  // 3, 2 becomes 1, 2, 3.
  run.Prepend(source, space);
  EXPECT_EQ(Indices(run), (std::vector<int32_t>{1, 2, space, 9}));
  EXPECT_DOUBLE_EQ(run.Width(), 400);
}

TEST(GlyphRunTest, AppendCopiesAndRunsCreateTheirKind) {
  TdxPDFCompositeFontGlyphRun2 run(TdxPDFGlyphList{TdxPDFGlyph::Create(1, 10, 2)});
  EXPECT_DOUBLE_EQ(run.Width(), 8);
  // The run is its own source here, so the append must not walk the list it is growing.
  run.Append(run);
  EXPECT_EQ(Indices(run), (std::vector<int32_t>{1, 1}));
  TdxPDFCompositeFontGlyphRun other;
  other.Append(run);
  EXPECT_EQ(run.Glyphs().size(), 2u);
  std::unique_ptr<TdxPDFGlyphRun> compatible = run.CreateCompatible();
  EXPECT_TRUE(compatible->Empty());
  EXPECT_EQ(typeid(*compatible), typeid(TdxPDFCompositeFontGlyphRun));
}

}  // namespace
