#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/utils/pdf_exceptions.h"

// Stateless helpers of the engine: conversions, texts, geometry and failing.
class TdxPDFUtils {
 public:
  // Failing.
  [[noreturn]] static void Abort();
  // Raises T (EdxPDFException by default); an empty message gives the invalid-format text.
  template <class T = EdxPDFException>
  [[noreturn]] static void RaiseException(const std::string& message = {}) {
    throw T(message.empty() ? InvalidFormatMessage() : message);
  }
  [[noreturn]] static void RaiseNotImplementedException();
  // Diagnostic hook for tolerated conditions: does nothing.
  static void RaiseTestException(const std::string&) {}

  // Numbers.
  static bool IsDoubleValid(double value) { return std::fabs(value - dxPDFUndefinedNumber) >= 1.0; }
  static bool IsIntegerValid(int64_t value) { return value < dxPDFUndefinedNumber - 1 || value > dxPDFUndefinedNumber + 1; }
  // "0.######" with "." and never an exponent.
  static std::string FormatPDFNumber(double value);
  static double RoundToSixDecimals(double value);

 private:
  static std::string InvalidFormatMessage();
};

inline bool IsPDFNumberValid(double value) { return TdxPDFUtils::IsDoubleValid(value); }
