/*
 * Finds a font size by bisection over steps of 0.01. CalculateFontSize first stores the text, the
 * content box and the line count, which SearchFontSize and Test then read, so those two depend on
 * that set-up and on a live builder. Several lines are fitted by height alone, a single line by
 * height and then by width.
 */
#include "pdf/content/annotations/auto_font_size_calculator.h"

#include <algorithm>
#include <cmath>

#include "pdf/content/annotations/text_based_field_appearance_builder.h"
#include "pdf/fonts/editable_font_data.h"
#include "platform/text_encoding.h"

namespace {

constexpr double kDefaultSize = 12;
constexpr double kMinSize = 4;
constexpr double kMaxSingleLineSize = 148;

}  // namespace

double TdxPdfAutoFontSizeCalculator::CalculateFontSize(
    const TdxPDFTextBasedFieldAppearanceBuilder& builder) {
  FBuilder = &builder;
  const TdxPDFFieldAppearanceData* field = builder.Field();
  FText = field ? TextEncoding::Utf8ToUtf16(field->FText) : std::u16string();
  // A null field gives an empty text, so this return also guards the use of field further down,
  // and Test can rely on the font data.
  if (FText.empty() || !builder.FontData()) return kDefaultSize;
  const TdxPDFRectangle content =
      const_cast<TdxPDFTextBasedFieldAppearanceBuilder&>(builder).ContentRectangle();
  // A rectangle of no size, or of no finite one, fits nothing: the tests
  // below then keep the minimum.
  FContentWidth = std::isfinite(content.Width()) ? std::max<double>(content.Width(), 0) : 0;
  FContentHeight = std::isfinite(content.Height()) ? std::max<double>(content.Height(), 0) : 0;
  FIsMultiLine = field->FMultiLine;
  if (FIsMultiLine) {
    // Lines are counted by carriage returns: two of them make three lines.
    FLineCount = static_cast<int>(std::count(FText.begin(), FText.end(), u'\r')) + 1;
    return std::clamp(SearchFontSize(TSearchType::MultiLine, kDefaultSize, kMinSize), kMinSize,
                      kDefaultSize);
  }
  const double byHeight =
      SearchFontSize(TSearchType::SingleLineBasedHeight, kMaxSingleLineSize, kMinSize);
  // The size found for the height is the upper bound here, so the width can lower it but not raise
  // it.
  const double byWidth = SearchFontSize(TSearchType::SingleLineBasedWidth, byHeight, kMinSize);
  return std::clamp(byWidth, kMinSize, kMaxSingleLineSize);
}

double TdxPdfAutoFontSizeCalculator::SearchFontSize(TSearchType type, double max,
                                                    double min) const {
  // At most 15 steps over 400 .. 14800.
  int64_t low = static_cast<int64_t>(min / FStep), high = static_cast<int64_t>(max / FStep);
  // Bisection needs a test that grows with the size. If 10 is the largest fit in 4 .. 12, steps
  // 800 and 1000 pass, 1100 fails and the answer stays 1000. When no step passes it is still the
  // minimum.
  int64_t answer = low;
  while (low <= high) {
    const int64_t middle = low + (high - low) / 2;
    const double test = Test(type, static_cast<double>(middle) * FStep);
    // A test that is no number (a font without metrics) counts as too big.
    if (!(test <= 0)) {
      high = middle - 1;
    } else {
      answer = middle;
      low = middle + 1;
    }
  }
  return static_cast<double>(answer) * FStep;
}

double TdxPdfAutoFontSizeCalculator::Test(TSearchType type, double size) const {
  switch (type) {
    case TSearchType::SingleLineBasedWidth:
      return FBuilder->GetTextWidth(FText, size) - FContentWidth;
    case TSearchType::SingleLineBasedHeight:
      return FBuilder->GetTextHeight(1, size) - FContentHeight;
    case TSearchType::MultiLine: {
      const double oneLine = FBuilder->GetTextHeight(1, size);
      const TdxRectF em = FBuilder->FontData()->Metrics().FEmBBox;
      const double half = oneLine / 2;
      // Half a line is kept free if the box is taller than that: with lines of 12, a box of 40
      // leaves 34 for the text, while a box of 5 is used whole.
      const double gap = em.Height() != 0 && FContentHeight > half ? half : 0;
      return FBuilder->GetTextHeight(FLineCount, size) - (FContentHeight - gap);
    }
  }
  return 0;
}
