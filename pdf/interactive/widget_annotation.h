#pragma once

#include <cstdint>
#include <string_view>

#include "pdf/document/model/custom_annotation.h"

// The widget of a form field: where on which page the field shows, with
// which flags and rotation (for a field and its only widget, the field's own
// dictionary).
class TdxPDFWidgetAnnotation : public TdxPDFCustomAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "Widget";
  // Print and Locked: a signature's widget.
  static constexpr int32_t SignatureFlags = 132;

  using TdxPDFCustomAnnotation::TdxPDFCustomAnnotation;

  // /MK /R: 0, 90, 180 or 270.
  int32_t RotationAngle();
  // The page the widget is on; -1 when it is on none.
  int32_t PageIndex() const { return FPageIndex; }
  void SetPageIndex(int32_t value) { FPageIndex = value; }

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  int32_t FRotationAngle = 0;
  int32_t FPageIndex = -1;
};
