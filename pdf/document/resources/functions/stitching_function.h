/*
 * Declares a function that picks one of several sub-functions by the interval its single input
 * falls in.
 */
#pragma once

#include <vector>

#include "pdf/document/resources/functions/pdf_function.h"

// Type 3: the Domain cut by Bounds into pieces, one function each.
class TdxPDFStitchingFunction : public TdxPDFCustomFunction {
 public:
  using TdxPDFCustomFunction::TdxPDFCustomFunction;
  int Number() const override { return 3; }
  int RangeCount() const override;
  bool IsSame(const TdxPDFCustomFunction* function) const override;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;
  const std::vector<RefPtr<TdxPDFCustomFunction>>& Functions() const { return FFunctions; }
  const std::vector<double>& Bounds() const { return FBounds; }

 protected:
  // The range may be left out; RangeCount then asks the first piece.
  bool IsRangeRequired() const override { return false; }
  void DoReadFunction(TdxPDFDictionary* dictionary, const TBytes& data) override;
  void PerformTransformation(const std::vector<double>& arguments,
                             std::vector<double>& results) const override;

 private:
  std::vector<RefPtr<TdxPDFCustomFunction>> FFunctions;
  // Limits between neighbouring pieces, scanned from the front, so the lookup relies on ascending
  // order.
  std::vector<double> FBounds;
  // Entry k is the input interval of piece k; the list may be shorter than FFunctions.
  TdxDoubleRanges FEncode;
};
