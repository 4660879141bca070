#pragma once

#include <cstdint>

// number * numerator / denominator in 64 bits, rounded to the nearest integer
// (halves away from zero); -1 when the denominator is 0 or the result does not
// fit in 32 bits, as the system's MulDiv answers.
int MulDiv(int number, int numerator, int denominator);

// The nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4);
// NaN gives 0 and values beyond the 64-bit range are clamped to it.
int64_t RoundHalfEven(double value);
// The same clamped to the 32-bit range.
int RoundHalfEvenToInt(double value);
