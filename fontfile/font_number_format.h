#pragma once
// Numbers as font programs write them: the general format with a number of
// significant digits and a period, whatever the locale.
#include <string>

namespace TdxFontNumberFormat {
// value rounded to precision significant digits (a tie away from zero),
// without trailing zeros; plain notation when the decimal exponent e
// (value = 0.d1d2... x 10^e) lies in -3..precision, else 1.23E3 or 4.88E-5.
std::string FloatToStrWithPoint(double value, int precision);
}  // namespace TdxFontNumberFormat
