/*
 * Reads dash styles from PDF objects and writes them back as [pattern phase]. The array overload
 * passes its two elements on to the overload for separate objects, which collects the numbers. An
 * empty pattern means a solid line throughout.
 */
#include "pdf/base/geometry/pdf_line_style.h"

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_value.h"

RefPtr<TdxPDFLineStyle> TdxPDFLineStyle::Create(std::vector<double> pattern, double phase) {
  return MakeRef<TdxPDFLineStyle>(std::move(pattern), phase);
}

RefPtr<TdxPDFLineStyle> TdxPDFLineStyle::Create(const TdxPDFBase* pattern,
                                                const TdxPDFBase* phase) {
  std::vector<double> values;
  // A pattern that is no array leaves the values empty and the line solid, while a non-number
  // inside an array throws.
  if (auto* array = PDFCast<TdxPDFArray>(pattern)) {
    values.reserve(static_cast<size_t>(array->Count()));
    for (const auto& element : array->ElementList()) {
      auto* number = PDFCast<TdxPDFNumericObject>(element.get());
      if (!number) throw EInvalidCast();
      values.push_back(number->AsDouble());
    }
  }
  auto* phaseNumber = PDFCast<TdxPDFNumericObject>(phase);
  return Create(std::move(values), phaseNumber ? phaseNumber->AsDouble() : 0);
}

RefPtr<TdxPDFLineStyle> TdxPDFLineStyle::Create(const TdxPDFArray* parameters) {
  // The count is tested before either element is read. For example, [[3 2] 1] gives the pattern 3,
  // 2 with phase 1.
  if (!parameters || parameters->Count() != 2) return MakeRef<TdxPDFLineStyle>();
  return Create(parameters->GetElement(0), parameters->GetElement(1));
}

RefPtr<TdxPDFArray> TdxPDFLineStyle::CreatePatternArray() const {
  return MakeRef<TdxPDFArray>(FPattern);
}

RefPtr<TdxPDFArray> TdxPDFLineStyle::CreateDashArray() const {
  // A phase without a pattern is not written.
  if (!IsDashed()) return nullptr;
  auto result = MakeRef<TdxPDFArray>();
  result->Add(CreatePatternArray());
  result->Add(FPhase);
  return result;
}
