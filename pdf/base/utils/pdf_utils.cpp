#include "pdf/base/utils/pdf_utils.h"

#include <charconv>

#include "pdf/base/utils/pdf_texts.h"

void TdxPDFUtils::Abort() { throw EdxPDFAbortException(); }

void TdxPDFUtils::RaiseNotImplementedException() { RaiseException("Not implemented"); }

std::string TdxPDFUtils::InvalidFormatMessage() { return dxPDFGetText(sdxPDFDocumentInvalidFormatMessage); }

std::string TdxPDFUtils::FormatPDFNumber(double value) {
  if (!std::isfinite(value)) return "0";
  // to_chars ignores the process locale, which the GUI sets.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  std::string text(buffer, result.ptr);
  // Drop trailing zeros and the point with them.
  size_t point = text.find('.');
  if (point != std::string::npos) {
    size_t end = text.find_last_not_of('0');
    if (end == point) end = point - 1;
    text.erase(end + 1);
  }
  if (text == "-0") text = "0";
  return text;
}

double TdxPDFUtils::RoundToSixDecimals(double value) { return std::nearbyint(value * 1e6) / 1e6; }
