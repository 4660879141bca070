/*
 * Reads one number format dictionary into typed fields and writes those fields back. DoRead
 * resolves each entry through TdxPDFNavigationUtils and aborts on a factor, precision or
 * denominator it cannot accept. The display format has to be known before /D, whose meaning
 * depends on it. Write relies on the same class defaults to decide when /D can be left out.
 */
#include "pdf/document/model/number_format.h"

#include <cmath>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/writer_dictionary.h"

namespace {

// Indexed by TdxPDFNumberFormatDisplayFormat, so the order must match the enum: dfDecimal is 0 and
// gives "D", dfTruncate is 3 and gives "T".
const char* const DisplayFormatNames[] = {"D", "F", "R", "T"};
// Indexed by TdxPDFNumberFormatLabelPosition in the same way: lpSuffix is 0, lpPrefix is 1.
const char* const LabelPositionNames[] = {"S", "P"};

bool IsFormatNumber(const TdxPDFBase* value) {
  return value && (value->ObjectType() == otInteger || value->ObjectType() == otDouble);
}

}  // namespace

void TdxPDFNumberFormat::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  auto text = [&](const char* key, const char* defaultValue) {
    std::string value = TdxPDFNavigationUtils::GetText(repository, dictionary, key);
    return value.empty() ? std::string(defaultValue) : value;
  };
  FLabel = TdxPDFNavigationUtils::GetText(repository, dictionary, "U");
  TdxPDFBase* factor = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "C");
  // The type test comes first, so a missing or non-numeric factor is never converted. Infinities
  // and NaN are refused too.
  if (!IsFormatNumber(factor) || !std::isfinite(TdxPDFUtils::ConvertToDouble(factor)))
    TdxPDFUtils::Abort();
  FConversionFactor = TdxPDFUtils::ConvertToDouble(factor);
  TdxPDFBase* truncate = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "FD");
  FTruncateLowOrderZeros = truncate && truncate->ObjectType() == otBoolean &&
                           TdxPDFUtils::ConvertToBoolean(truncate, false);
  FDigitalGroupingDelimiter = text("RT", ",");
  FDecimalDelimiter = text("RD", ".");
  FPrefix = text("PS", " ");
  FSuffix = text("SS", " ");

  const std::string display = TdxPDFNavigationUtils::GetText(repository, dictionary, "F");
  FDisplayFormat = display == "D"   ? dfDecimal
                   : display == "F" ? dfFraction
                   : display == "R" ? dfRound
                                    : dfTruncate;
  // One key serves two fields: a precision for decimals, a denominator for fractions. For the
  // other formats it is not looked at and both fields keep their values.
  TdxPDFBase* digits = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "D");
  if (FDisplayFormat == dfDecimal) {
    FPrecision = digits && digits->ObjectType() == otInteger ? TdxPDFUtils::ConvertToInt(digits)
                                                             : DefaultPrecision;
    // Accepts 1, 10, 20 or 100, for example, and refuses 0, 5 and -10. A /D that is no integer has
    // already become 100 and passes.
    if (FPrecision != 1 && (FPrecision <= 0 || FPrecision % 10 != 0)) TdxPDFUtils::Abort();
  } else if (FDisplayFormat == dfFraction) {
    FDenominator = digits && digits->ObjectType() == otInteger ? TdxPDFUtils::ConvertToInt(digits)
                                                               : DefaultDenominator;
    if (FDenominator < 0) TdxPDFUtils::Abort();
  }
  FLabelPosition =
      TdxPDFNavigationUtils::GetText(repository, dictionary, "O") == "S" ? lpSuffix : lpPrefix;
}

void TdxPDFNumberFormat::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  if (!FLabel.empty()) dictionary.Add("U", TdxPDFString::CreateFromText(FLabel));
  // The factor keeps its undefined start value until one is read, and that marker must not reach
  // the file as a real factor.
  if (FConversionFactor != dxPDFUndefinedNumber) dictionary.Add("C", FConversionFactor);
  dictionary.Add("FD", FTruncateLowOrderZeros);
  const std::pair<const char*, const std::string*> texts[] = {{"RT", &FDigitalGroupingDelimiter},
                                                              {"RD", &FDecimalDelimiter},
                                                              {"PS", &FPrefix},
                                                              {"SS", &FSuffix}};
  for (const auto& [key, value] : texts)
    if (!value->empty()) dictionary.Add(key, TdxPDFString::CreateFromText(*value));
  // Names, as readers expect them (reading takes strings too).
  dictionary.AddName("F", DisplayFormatNames[FDisplayFormat]);
  // The default is left out because DoRead restores it: 100 writes no /D, while 10 writes /D 10.
  // The fraction branch below does the same with 16.
  if (FDisplayFormat == dfDecimal && FPrecision != DefaultPrecision)
    dictionary.Add("D", static_cast<int32_t>(FPrecision));
  if (FDisplayFormat == dfFraction && FDenominator != DefaultDenominator)
    dictionary.Add("D", static_cast<int32_t>(FDenominator));
  dictionary.AddName("O", LabelPositionNames[FLabelPosition]);
}
