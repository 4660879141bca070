#include "imaging/jpx_code_block_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "imaging/jpx_exception.h"

// A magnitude gains a bit for every bit-plane its passes reach: past 31 it
// no longer fits. 93 passes (the first plane and 31 more) doubled a value
// past the integer's range (fuzzed; UBSan); 92 reach a 32nd plane too.
TEST(JPXCoefficientBitModel, PassesReachingMoreThan31BitPlanesAreInvalid) {
  const struct {
    int ZeroPlanes, Passes;
    bool Valid;
  } cases[] = {{0, 0, true},  {0, 91, true},  {0, 92, false}, {0, 93, false},
               {5, 76, true}, {5, 77, false}, {31, 0, true},  {30, 2, false}};
  std::mt19937 random(7);
  for (const auto& c : cases) {
    TdxJPXCodeBlock block;
    block.X1 = 8;
    block.Y1 = 8;
    block.FZeroBitPlanes = c.ZeroPlanes;
    block.FCodingPassCount = c.Passes;
    for (int i = 0; i < 256; ++i) block.FEncodedData.push_back(uint8_t(random() % 0xFF));
    TdxJPXCodeBlockCoefficients result;
    if (c.Valid)
      EXPECT_NO_THROW(TdxJPXCoefficientBitModel::Decode(block, sbLL, 0, result))
          << c.ZeroPlanes << " + " << c.Passes;
    else
      EXPECT_THROW(TdxJPXCoefficientBitModel::Decode(block, sbLL, 0, result), EdxJPXException)
          << c.ZeroPlanes << " + " << c.Passes;
  }
}
