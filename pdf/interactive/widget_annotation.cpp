/*
 * Reads a widget's rotation from its appearance characteristics, resolving the annotation first
 * when asked.
 */
#include "pdf/interactive/widget_annotation.h"

#include "pdf/base/objects/pdf_dictionary.h"

int32_t TdxPDFWidgetAnnotation::RotationAngle() {
  EnsureResolved();
  return FRotationAngle;
}

void TdxPDFWidgetAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFCustomAnnotation::ReadAnnotationDictionary(dictionary);
  FRotationAngle = 0;
  if (TdxPDFDictionary* characteristics = dictionary->GetDictionary("MK")) {
    // Brought into 0 to 359, then down to a quarter turn: -90 gives 270, 450 gives 90, 135 gives
    // 90.
    int64_t angle = characteristics->GetInteger("R", 0) % 360;
    if (angle < 0) angle += 360;
    FRotationAngle = static_cast<int32_t>(angle / 90 * 90);
  }
}
