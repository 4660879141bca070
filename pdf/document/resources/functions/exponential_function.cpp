/*
 * Evaluates a power curve between two colours or value lists, one output per C0 entry. Reading
 * fills in defaults for missing end points and aborts unless both lists end up the same length,
 * which lets evaluation index them together without further checks.
 */
#include "pdf/document/resources/functions/exponential_function.h"

#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"

void TdxPDFExponentialInterpolationFunction::DoReadFunction(TdxPDFDictionary* dictionary,
                                                            const TBytes&) {
  TdxPDFArray* c0 = GetResolvedArray(dictionary, "C0");
  if (!c0) {
    FC0 = {0};
  } else {
    FC0 = ReadNumbers(c0);
    // A C0 that disagrees with the Range is emptied, and a C1 array is then emptied too, leaving
    // no outputs. With C1 missing, its default of one entry fails the size check instead.
    if (!FRanges.empty() && FC0.size() != FRanges.size()) FC0.clear();
  }
  TdxPDFArray* c1 = GetResolvedArray(dictionary, "C1");
  if (!c1) {
    FC1 = {1};
  } else {
    FC1 = ReadNumbers(c1);
    if (FC1.size() != FC0.size()) FC1.clear();
  }
  if (FC0.size() != FC1.size()) TdxPDFUtils::Abort();
  TdxPDFBase* exponent = GetResolved(dictionary, "N");
  if (!PDFCast<TdxPDFNumericObject>(exponent)) TdxPDFUtils::Abort();
  FExponent = TdxPDFUtils::ConvertToDouble(exponent);
  if (FExponent == dxPDFUndefinedNumber) TdxPDFUtils::Abort();
}

void TdxPDFExponentialInterpolationFunction::PerformTransformation(
    const std::vector<double>& arguments, std::vector<double>& results) const {
  if (arguments.size() != 1) {
    results = arguments;
    return;
  }
  // With C0 0, C1 0.8 and N 2, x = 0.5 gives power 0.25 and result 0.2. Zero raised to a negative
  // N is infinite, so it also falls back to C0.
  double power = std::pow(arguments[0], FExponent);
  // A negative x with a fractional N has no real power: the start colour.
  if (!std::isfinite(power)) power = 0;
  results.resize(FC0.size());
  for (size_t j = 0; j < FC0.size(); ++j) results[j] = FC0[j] + power * (FC1[j] - FC0[j]);
}

bool TdxPDFExponentialInterpolationFunction::IsSame(const TdxPDFCustomFunction* function) const {
  auto* other = dynamic_cast<const TdxPDFExponentialInterpolationFunction*>(function);
  return other && TdxPDFCustomFunction::IsSame(function) && other->FExponent == FExponent &&
         other->FC0 == FC0 && other->FC1 == FC1;
}

void TdxPDFExponentialInterpolationFunction::Write(TdxPDFWriterHelper& helper,
                                                   TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomFunction::Write(helper, dictionary);
  // The end points are written even when they came from the defaults.
  dictionary.Add("C0", MakeRef<TdxPDFArray>(FC0));
  dictionary.Add("C1", MakeRef<TdxPDFArray>(FC1));
  dictionary.Add("N", FExponent);
}
