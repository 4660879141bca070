/*
 * Feeds two rounding helpers tables of inputs with exact expected results. The integer one
 * multiplies, divides and moves halves away from zero; the double one sends halves to the even
 * neighbour. The tables also hold the edges: a zero divisor, results too large for the type, and
 * not-a-number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/gui/mul_div.h"

namespace {

// 793 * 150 / 100 is 1189.5 and must give 1190; -5 * 1 / 2 is -2.5 and must give -3, so halves
// grow in magnitude whatever the sign.
TEST(MulDiv, RoundsHalvesAwayFromZeroAndAnswersMinusOneForNoDivisor) {
  struct {
    int Number, Numerator, Denominator, Expected;
  } cases[] = {
      {793, 100, 100, 793},
      {793, 150, 100, 1190},
      {793, 75, 100, 595},
      {5, 1, 2, 3},
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {-5, -1, -2, -3},
      {7, 3, 0, -1},
      {0, 0, 0, -1},
      {1122, 5, 100, 56},
      {3, 1, 6, 1},
      {2, 1, 6, 0},
      // The 64-bit product does not overflow; a quotient past 32 bits is -1.
      {2000000000, 2000000000, 2000000000, 2000000000},
      {2000000000, 4, 2, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.Number, c.Numerator, c.Denominator), c.Expected)
        << c.Number << " * " << c.Numerator << " / " << c.Denominator;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct {
    double Value;
    int64_t Expected;
  } cases[] = {{0.5, 0},
               {1.5, 2},
               {2.5, 2},
               {3.5, 4},
               {-0.5, 0},
               {-1.5, -2},
               {-2.5, -2},
               {2.49, 2},
               {2.51, 3},
               {-2.51, -3},
               {7, 7},
               {0, 0},
               {1e300, std::numeric_limits<int64_t>::max()},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.Value), c.Expected) << c.Value;
  // 1e12 lies outside 32 bits, so the nearer int limit is expected.
  EXPECT_EQ(RoundHalfEvenToInt(1e12), std::numeric_limits<int>::max());
  EXPECT_EQ(RoundHalfEvenToInt(-1e12), std::numeric_limits<int>::min());
}

}  // namespace
