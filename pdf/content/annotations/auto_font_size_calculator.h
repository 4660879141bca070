#pragma once

#include <string>

class TdxPDFTextBasedFieldAppearanceBuilder;

// The size of a text field whose /DA asks for size 0: the largest size in
// steps of 0.01 at which the text fits the content rectangle (4 to 148 for
// one line, 4 to 12 for several), 12 for no text or no font.
class TdxPdfAutoFontSizeCalculator {
 public:
  enum class TSearchType { MultiLine, SingleLineBasedWidth, SingleLineBasedHeight };

  double CalculateFontSize(const TdxPDFTextBasedFieldAppearanceBuilder& builder);

 private:
  // The largest step size in min .. max whose test is at most 0; min when none is.
  double SearchFontSize(TSearchType type, double max, double min) const;
  double Test(TSearchType type, double size) const;

  const TdxPDFTextBasedFieldAppearanceBuilder* FBuilder = nullptr;
  std::u16string FText;
  double FContentWidth = 0;
  double FContentHeight = 0;
  bool FIsMultiLine = false;
  int FLineCount = 1;
  static constexpr double FStep = 0.01;
};
