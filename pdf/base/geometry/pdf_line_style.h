#pragma once

#include <utility>
#include <vector>

#include "pdf/base/objects/referenced_object.h"

class TdxPDFArray;
class TdxPDFBase;

// The dash pattern of lines; solid when the pattern is empty. Shared, held by RefPtr.
class TdxPDFLineStyle : public TdxPDFReferencedObject {
 public:
  TdxPDFLineStyle() = default;
  TdxPDFLineStyle(std::vector<double> pattern, double phase)
      : FPattern(std::move(pattern)), FPhase(phase) {}

  static RefPtr<TdxPDFLineStyle> Create(std::vector<double> pattern, double phase);
  // The pattern from an array of numbers (EInvalidCast for another element kind),
  // the phase from a number; a missing part stays empty or 0. Pass no phase for phase 0.
  static RefPtr<TdxPDFLineStyle> Create(const TdxPDFBase* pattern, const TdxPDFBase* phase);
  // [pattern phase]; any other element count gives a solid style.
  static RefPtr<TdxPDFLineStyle> Create(const TdxPDFArray* parameters);

  bool IsDashed() const { return !FPattern.empty(); }
  const std::vector<double>& Pattern() const { return FPattern; }
  double Phase() const { return FPhase; }

  RefPtr<TdxPDFArray> CreatePatternArray() const;
  // Null for a solid style, else [pattern phase].
  RefPtr<TdxPDFArray> CreateDashArray() const;

 private:
  std::vector<double> FPattern;
  double FPhase = 0;
};
