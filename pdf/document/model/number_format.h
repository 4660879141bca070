#pragma once

#include <string>
#include <vector>

#include "pdf/document/objects/pdf_object.h"

enum TdxPDFNumberFormatDisplayFormat { dfDecimal, dfFraction, dfRound, dfTruncate };
enum TdxPDFNumberFormatLabelPosition { lpSuffix, lpPrefix };

// One unit of a measurement's number formats: its label, the factor from the
// previous unit and how a value is shown (decimals, fractions, rounded or
// truncated, with its delimiters and label place). Nothing formats values with it.
class TdxPDFNumberFormat : public TdxPDFObject {
 public:
  static constexpr int DefaultPrecision = 100;
  static constexpr int DefaultDenominator = 16;

  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  const std::string& Label() const { return FLabel; }
  // Undefined (dxPDFUndefinedNumber) until read.
  double ConversionFactor() const { return FConversionFactor; }
  TdxPDFNumberFormatDisplayFormat DisplayFormat() const { return FDisplayFormat; }
  int Precision() const { return FPrecision; }
  int Denominator() const { return FDenominator; }
  bool TruncateLowOrderZeros() const { return FTruncateLowOrderZeros; }
  const std::string& DigitalGroupingDelimiter() const { return FDigitalGroupingDelimiter; }
  const std::string& DecimalDelimiter() const { return FDecimalDelimiter; }
  const std::string& Prefix() const { return FPrefix; }
  const std::string& Suffix() const { return FSuffix; }
  TdxPDFNumberFormatLabelPosition LabelPosition() const { return FLabelPosition; }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  // Stops with the silent abort without /C, with a decimal precision that is
  // neither 1 nor a multiple of 10, or with a negative denominator.
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  std::string FLabel;
  double FConversionFactor = dxPDFUndefinedNumber;
  TdxPDFNumberFormatDisplayFormat FDisplayFormat = dfTruncate;
  int FPrecision = DefaultPrecision;
  int FDenominator = DefaultDenominator;
  bool FTruncateLowOrderZeros = false;
  std::string FDigitalGroupingDelimiter = ",";
  std::string FDecimalDelimiter = ".";
  std::string FPrefix = " ";
  std::string FSuffix = " ";
  TdxPDFNumberFormatLabelPosition FLabelPosition = lpPrefix;
};

using TdxPDFNumberFormats = std::vector<RefPtr<TdxPDFNumberFormat>>;
