/*
 * Evaluates a one-input function as a row of pieces laid side by side over the domain, and reads,
 * compares and writes it. Reading fills the pieces, the bounds between them and their encode
 * ranges. Evaluation finds the interval holding the argument, maps it to that piece's encode range
 * and returns the piece's own result. The output count check relies on FRanges, so the ranges have
 * to be in place before DoReadFunction runs.
 */
#include "pdf/document/resources/functions/stitching_function.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

int TdxPDFStitchingFunction::RangeCount() const {
  if (!FRanges.empty()) return static_cast<int>(FRanges.size());
  return FFunctions.empty() ? 0 : FFunctions.front()->RangeCount();
}

void TdxPDFStitchingFunction::DoReadFunction(TdxPDFDictionary* dictionary, const TBytes&) {
  FFunctions.clear();
  if (TdxPDFArray* functions = GetResolvedArray(dictionary, "Functions")) {
    for (const auto& element : functions->ElementList()) {
      RefPtr<TdxPDFCustomFunction> function = Parse(GetRepository(), element.get(), this);
      // A piece without a function could not be evaluated.
      if (!function) TdxPDFUtils::Abort();
      FFunctions.push_back(function);
    }
  }
  // The pieces must agree on the number of outputs, set by the range or else by the first piece.
  // With three ranges, a piece giving one output raises an exception.
  int expected = FRanges.empty() ? (FFunctions.empty() ? 0 : FFunctions.front()->RangeCount())
                                 : static_cast<int>(FRanges.size());
  for (const auto& function : FFunctions)
    if (function->RangeCount() != expected) TdxPDFUtils::RaiseException();
  FEncode = ToRanges(ReadNumbers(GetResolvedArray(dictionary, "Encode")), false);
  FBounds = ReadNumbers(GetResolvedArray(dictionary, "Bounds"));
}

void TdxPDFStitchingFunction::PerformTransformation(const std::vector<double>& arguments,
                                                    std::vector<double>& results) const {
  // With other than one argument, no domain or no pieces, the input passes through unchanged.
  if (arguments.size() != 1 || FDomain.empty() || FFunctions.empty()) {
    results = arguments;
    return;
  }
  double x = arguments[0];
  // A bound belongs to the piece on its right. With domain 0 to 1 and Bounds {0.5}, x = 0.5 gives
  // k = 1; x = 0.75 gives lower 0.5, upper 1, and an encode range of 0 to 1 turns it into 0.5.
  size_t k = 0;
  while (k < FBounds.size() && !(x < FBounds[k])) ++k;
  double lower = k == 0 ? FDomain[0].Min : FBounds[k - 1];
  double upper = k < FBounds.size() ? FBounds[k] : FDomain[0].Max;
  // Bounds that name more pieces than there are functions use the last one.
  const TdxPDFCustomFunction* function = FFunctions[std::min(k, FFunctions.size() - 1)].get();
  // Without an encode range the interval maps onto itself, so the piece receives x as it is.
  TdxDoubleRange encode = k < FEncode.size() ? FEncode[k] : TdxDoubleRange{lower, upper};
  double xPrime = Interpolate(x, lower, upper, encode.Min, encode.Max);
  results = function->CreateTransformedComponents({xPrime});
}

bool TdxPDFStitchingFunction::IsSame(const TdxPDFCustomFunction* function) const {
  auto* other = dynamic_cast<const TdxPDFStitchingFunction*>(function);
  if (!other || !TdxPDFCustomFunction::IsSame(function) || other->FBounds != FBounds ||
      other->FEncode != FEncode || other->FFunctions.size() != FFunctions.size())
    return false;
  // Pieces are compared in order; the equal sizes checked above keep the index valid for both
  // lists.
  for (size_t i = 0; i < FFunctions.size(); ++i)
    if (!FFunctions[i]->IsSame(other->FFunctions[i].get())) return false;
  return true;
}

void TdxPDFStitchingFunction::Write(TdxPDFWriterHelper& helper,
                                    TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomFunction::Write(helper, dictionary);
  RefPtr<TdxPDFWriterArray> functions = helper.CreateArray();
  for (const auto& function : FFunctions) functions->AddReference(function.get());
  dictionary.Add("Functions", functions);
  if (!FEncode.empty()) dictionary.Add("Encode", MakeRef<TdxPDFArray>(FromRanges(FEncode)));
  dictionary.Add("Bounds", MakeRef<TdxPDFArray>(FBounds));
}
