#pragma once

#include <algorithm>
#include <cmath>

// Two render factors are the same within a relative tolerance of 0.0001
// (and an absolute one of 0.0001 near 0).
inline bool SameRenderFactor(float a, float b) {
  float tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 0.0001f, 0.0001f);
  return std::fabs(a - b) <= tolerance;
}
