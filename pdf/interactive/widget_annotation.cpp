#include "pdf/interactive/widget_annotation.h"

#include <algorithm>

#include "pdf/base/utils/pdf_utils.h"

void TdxPDFWidgetAnnotation::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary.reset(dictionary);
  TdxPDFRectangle rect = dictionary->GetRectangleEx("Rect");
  FRect =
      TdxPDFRectangle::Create(std::min(rect.FLeft, rect.FRight), std::min(rect.FBottom, rect.FTop),
                              std::max(rect.FLeft, rect.FRight), std::max(rect.FBottom, rect.FTop));
  FFlags = static_cast<int32_t>(dictionary->GetInteger("F", 0));
  FRotationAngle = 0;
  if (TdxPDFDictionary* characteristics = dictionary->GetDictionary("MK")) {
    int64_t angle = characteristics->GetInteger("R", 0) % 360;
    if (angle < 0) angle += 360;
    FRotationAngle = static_cast<int32_t>(angle / 90 * 90);
  }
}
