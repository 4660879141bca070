/*
 * Reads typed values from a dictionary that may be null, and answers a missing entry or one of an
 * unsuitable type with a default, an empty result or null rather than a failure. The readers share
 * one local lookup and then test the type of what it found. No state is kept, so the caller alone
 * decides whether a fallback is acceptable or the document must be refused.
 */
#include "pdf/base/security/encrypt_dictionary_values.h"

#include <cmath>

#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

// A null dictionary reads like one without the entry, so the result of a failed GetDictionary can
// be passed straight on.
const TdxPDFBase* Value(const TdxPDFDictionary* dictionary, std::string_view key) {
  return dictionary ? dictionary->GetObject(key) : nullptr;
}

}  // namespace

// 64 bits: /P may be written as an unsigned 32-bit number.
int64_t TdxPDFEncryptDictionaryValues::GetInteger(const TdxPDFDictionary* dictionary,
                                                  std::string_view key, int64_t defaultValue) {
  const TdxPDFBase* value = Value(dictionary, key);
  if (auto* integer = PDFCast<TdxPDFInteger>(value)) return integer->Value();
  if (auto* number = PDFCast<TdxPDFNumericObject>(value)) {
    double d = number->AsDouble();
    // Casting a double outside the 64-bit range is undefined, so NaN, infinities and huge values
    // are left to the default. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (std::isfinite(d) && std::fabs(d) < 9.0e18) return static_cast<int64_t>(std::nearbyint(d));
  }
  return defaultValue;
}

bool TdxPDFEncryptDictionaryValues::GetBoolean(const TdxPDFDictionary* dictionary,
                                               std::string_view key, bool defaultValue) {
  return TdxPDFUtils::ConvertToBoolean(Value(dictionary, key), defaultValue);
}

TBytes TdxPDFEncryptDictionaryValues::GetBytes(const TdxPDFDictionary* dictionary,
                                               std::string_view key) {
  const TdxPDFBase* value = Value(dictionary, key);
  if (auto* string = PDFCast<TdxPDFString>(value)) return ToBytes(string->Value());
  if (auto* bytes = PDFCast<TdxPDFCustomBytes>(value)) return bytes->Data();
  return {};
}

std::string TdxPDFEncryptDictionaryValues::GetName(const TdxPDFDictionary* dictionary,
                                                   std::string_view key,
                                                   const std::string& defaultValue) {
  const TdxPDFBase* value = Value(dictionary, key);
  return PDFCast<TdxPDFString>(value) ? TdxPDFUtils::ConvertToStr(value) : defaultValue;
}

const TdxPDFDictionary* TdxPDFEncryptDictionaryValues::GetDictionary(
    const TdxPDFDictionary* dictionary, std::string_view key) {
  return PDFCast<TdxPDFDictionary>(Value(dictionary, key));
}

// True for a value of any type, even one that the typed readers would turn down.
bool TdxPDFEncryptDictionaryValues::Contains(const TdxPDFDictionary* dictionary,
                                             std::string_view key) {
  return Value(dictionary, key) != nullptr;
}
