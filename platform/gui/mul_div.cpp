/*
 * Integer scaling and rounding helpers that work in 64 bits and check the range before narrowing,
 * so out-of-range values give a defined answer.
 */
#include "platform/gui/mul_div.h"

#include <cmath>
#include <limits>

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = int64_t(number) * numerator;
  int64_t divisor = denominator;
  // The sign is kept apart so that halves round away from zero both ways: -7 / 2 becomes (7 + 1) /
  // 2 = 4, then -4.
  bool negative = (product < 0) != (divisor < 0);
  // |product| < 2^62 and |divisor| <= 2^31: the rounding sum cannot overflow.
  uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t by = divisor < 0 ? uint64_t(-divisor) : uint64_t(divisor);
  uint64_t quotient = (magnitude + by / 2) / by;
  // The negative side reaches one further, to -2147483648.
  if (quotient > uint64_t(std::numeric_limits<int>::max()) + (negative ? 1 : 0)) return -1;
  return negative ? static_cast<int>(-int64_t(quotient)) : static_cast<int>(quotient);
}

int64_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // Casting a double outside the 64-bit range is undefined, so both ends are caught first.
  if (value >= 9.2233720368547748e18) return std::numeric_limits<int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  double whole = std::floor(value);
  double fraction = value - whole;
  // Since floor rounds down, -2.5 gives whole -3 and fraction 0.5; -3 is odd, so the result is -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<int64_t>(whole);
}

int RoundHalfEvenToInt(double value) {
  int64_t rounded = RoundHalfEven(value);
  if (rounded > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (rounded < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}
