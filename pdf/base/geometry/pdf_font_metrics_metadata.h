#pragma once

#include <algorithm>

// Vertical metrics of a font. Create() gives the null metrics.
struct TdxPDFFontMetricsMetadata {
  double FAscent = 0;
  double FDescent = 0;
  double FEmSize = 0;
  double FLineSpacing = 0;
  bool FIsNull = false;

  static TdxPDFFontMetricsMetadata Create() {
    TdxPDFFontMetricsMetadata result;
    result.FIsNull = true;
    return result;
  }
  // A line spacing below 1 is replaced by max(ascent - descent, 1).
  static TdxPDFFontMetricsMetadata Create(double ascent, double descent, double emSize,
                                          double calculatedLineSpacing) {
    TdxPDFFontMetricsMetadata result;
    result.FAscent = ascent;
    result.FDescent = descent;
    result.FEmSize = emSize;
    result.FLineSpacing =
        calculatedLineSpacing < 1 ? std::max(ascent - descent, 1.0) : calculatedLineSpacing;
    return result;
  }
  bool IsNull() const { return FIsNull; }
};
