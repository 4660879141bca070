/*
 * Converts entries of a decode parameter dictionary to plain C++ values and back. Each reader
 * looks the key up once and tries casts in turn; the first that fits decides, and the caller's
 * default covers the rest. The writers use the dictionary unchecked, so it must not be null there.
 */
#include "pdf/base/filters/filter_parameters.h"

#include <cmath>
#include <limits>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"

namespace TdxPDFFilterParameters {

int32_t GetInteger(const TdxPDFDictionary* dictionary, std::string_view key, int32_t defaultValue) {
  if (!dictionary) return defaultValue;
  TdxPDFBase* object = dictionary->GetObject(key);
  if (auto* integer = PDFCast<TdxPDFInteger>(object)) {
    int64_t value = integer->Value();
    // Clamped before narrowing: 3000000000 gives 2147483647, where a bare cast would turn it
    // negative.
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
  }
  if (auto* number = PDFCast<TdxPDFNumericObject>(object)) {
    double value = number->AsDouble();
    // NaN would pass both range tests below and reach a cast that is undefined for it; infinities
    // take the default too, not a limit.
    if (!std::isfinite(value)) return defaultValue;
    value = std::nearbyint(value);  // the default rounding mode: halves to even
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
  }
  return defaultValue;
}

bool GetBoolean(const TdxPDFDictionary* dictionary, std::string_view key, bool defaultValue) {
  if (!dictionary) return defaultValue;
  // Strict about the kind: an integer 1 gives the default here, while GetFlag takes it as true.
  if (auto* boolean = PDFCast<TdxPDFBoolean>(dictionary->GetObject(key))) return boolean->Value();
  return defaultValue;
}

bool GetFlag(const TdxPDFDictionary* dictionary, std::string_view key, bool defaultValue) {
  if (!dictionary) return defaultValue;
  TdxPDFBase* object = dictionary->GetObject(key);
  if (auto* boolean = PDFCast<TdxPDFBoolean>(object)) return boolean->Value();
  if (auto* integer = PDFCast<TdxPDFInteger>(object)) return integer->Value() != 0;
  return defaultValue;
}

void AddInteger(TdxPDFDictionary* dictionary, std::string_view key, int64_t value) {
  dictionary->Add(key, MakeRef<TdxPDFInteger>(value));
}

void AddBoolean(TdxPDFDictionary* dictionary, std::string_view key, bool value) {
  dictionary->Add(key, MakeRef<TdxPDFBoolean>(value));
}

}  // namespace TdxPDFFilterParameters
