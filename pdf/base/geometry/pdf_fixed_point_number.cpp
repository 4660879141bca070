#include "pdf/base/geometry/pdf_fixed_point_number.h"

#include <cmath>

TdxPDFFixedPointNumber TdxPDFFixedPointNumber::Create(float value) {
  double scaled = std::nearbyint(static_cast<double>(value) * 4194304.0);
  if (!std::isfinite(scaled)) return FromRaw(0);
  // Only the low 32 bits are kept, whatever the magnitude (fmod is exact).
  double low = std::fmod(scaled, 4294967296.0);
  if (low < 0) low += 4294967296.0;
  return FromRaw(static_cast<uint32_t>(low));
}
