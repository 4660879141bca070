#include "platform/gp_box_reduction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Each reduced pixel is the rounded average of its block, the blocks of the
// last column and row being what is left; pixels are averaged premultiplied
// whatever layout the rows come in.
TEST(GPBoxReduction, BlocksAveragedPremultipliedWithPartialEdges) {
  // Blue-green-red rows, 5 x 3: the blue byte counts 0, 10, 20, ... along
  // the rows, the red byte is 100 on the first row and 200 below.
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      rgb.insert(rgb.end(), {uint8_t((y * 5 + x) * 10), 0, uint8_t(y ? 200 : 100)});
  auto reduced = ReduceByBoxes(5, 3, gpf24bppRGB, rgb.data(), 15, {}, 2, 2);
  ASSERT_EQ(reduced->Width(), 3);
  ASSERT_EQ(reduced->Height(), 2);
  // (0 + 10 + 50 + 60) / 4 blue, (100 + 100 + 200 + 200) / 4 red.
  EXPECT_EQ(reduced->GetPixel(0, 0), dxMakeAlphaColor(255, 150, 0, 30));
  // The last column: pixels 4 and 9, (40 + 90) / 2.
  EXPECT_EQ(reduced->GetPixel(2, 0), dxMakeAlphaColor(255, 150, 0, 65));
  // The last row's last block: pixel 14 alone.
  EXPECT_EQ(reduced->GetPixel(2, 1), dxMakeAlphaColor(255, 200, 0, 140));

  // Opaque red beside transparent white: half-covered red, no pink.
  std::vector<uint8_t> argb = {0, 0, 255, 255, 255, 255, 255, 0};
  reduced = ReduceByBoxes(2, 1, gpf32bppARGB, argb.data(), 8, {}, 2, 1);
  ASSERT_EQ(reduced->Width(), 1);
  EXPECT_EQ(reduced->GetPixel(0, 0), dxMakeAlphaColor(128, 255, 0, 0));

  // Indexed rows through the palette: black and white average to gray.
  std::vector<uint8_t> indexed = {0, 1, 1, 0};
  reduced = ReduceByBoxes(2, 2, gpf8bppIndexed, indexed.data(), 2, {0xFF000000, 0xFFFFFFFF}, 2, 2);
  ASSERT_EQ(reduced->Width(), 1);
  EXPECT_EQ(reduced->GetPixel(0, 0), dxMakeAlphaColor(255, 128, 128, 128));
  // Factors beyond the size are the whole size.
  reduced = ReduceByBoxes(2, 2, gpf8bppIndexed, indexed.data(), 2, {0xFF000000, 0xFFFFFFFF}, 9, 9);
  ASSERT_EQ(reduced->Width(), 1);
  EXPECT_EQ(reduced->Height(), 1);
}

}  // namespace
