/*
 * Declares the function kind whose output count comes from its end points, because its Range is
 * optional.
 */
#pragma once

#include <vector>

#include "pdf/document/resources/functions/pdf_function.h"

// Type 2: y = C0 + x^N (C1 - C0).
class TdxPDFExponentialInterpolationFunction : public TdxPDFCustomFunction {
 public:
  using TdxPDFCustomFunction::TdxPDFCustomFunction;
  int Number() const override { return 2; }
  // Takes the place of the base count, which would be 0 without a Range.
  int RangeCount() const override { return static_cast<int>(FC0.size()); }
  bool IsSame(const TdxPDFCustomFunction* function) const override;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  bool IsRangeRequired() const override { return false; }
  void DoReadFunction(TdxPDFDictionary* dictionary, const TBytes& data) override;
  void PerformTransformation(const std::vector<double>& arguments,
                             std::vector<double>& results) const override;

 private:
  // Reading leaves FC0 and FC1 equally long; evaluation relies on it.
  std::vector<double> FC0;
  std::vector<double> FC1;
  double FExponent = 1;
};
