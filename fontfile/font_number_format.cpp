/*
 * Builds the decimal text of a double from its digits. The C library supplies 17 digits and a
 * power of ten; rounding, the choice of notation and the placing of the period then work on that
 * digit string alone, so the locale's decimal separator never reaches the result.
 */
#include "fontfile/font_number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string TdxFontNumberFormat::FloatToStrWithPoint(double value, int precision) {
  if (!std::isfinite(value)) return "0";
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  // 17 significant digits hold the double exactly enough to round it in decimal.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(value));
  std::string digits;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  int exponent = std::atoi(p + 1) + 1;  // value = 0.d1d2... x 10^exponent
  if (digits.find_first_not_of('0') == std::string::npos) return "0";
  // At precision 17 this index equals the string's length and reads the terminating null, so
  // nothing is rounded up.
  bool roundUp = digits[static_cast<size_t>(precision)] >= '5';
  digits.resize(static_cast<size_t>(precision));
  if (roundUp) {
    int i = precision - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    // The kept digits were all nines: 9.996 at precision 3 turns 999 into 000, then 100 with
    // exponent 2, and prints as 10.
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<size_t>(i)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string result = value < 0 ? "-" : "";
  int count = static_cast<int>(digits.size());
  if (exponent >= -3 && exponent <= precision) {
    if (exponent <= 0) {
      // 0.0001234 at precision 3 has exponent -3 and digits 123, giving 0.000123.
      result += "0." + std::string(static_cast<size_t>(-exponent), '0') + digits;
    } else if (exponent >= count) {
      result += digits + std::string(static_cast<size_t>(exponent - count), '0');
    } else {
      result += digits.substr(0, static_cast<size_t>(exponent)) + "." +
                digits.substr(static_cast<size_t>(exponent));
    }
  } else {
    result += digits.substr(0, 1);
    if (count > 1) {
      result += '.';
      result += digits.substr(1);
    }
    result += 'E';
    result += std::to_string(exponent - 1);
  }
  return result;
}
