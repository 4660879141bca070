#pragma once

#include <cstdint>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/document/model/pdf_object.h"

class TdxPDFInteractiveFormField;

// The widget of a form field: where on which page the field shows, with
// which flags and rotation. The dictionary read is kept (for a field and its
// only widget, the field's own).
class TdxPDFWidgetAnnotation : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Widget";
  // Print and Locked: a signature's widget.
  static constexpr int32_t SignatureFlags = 132;

  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  std::string GetTypeName() const override { return "Annot"; }

  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // Normalised /Rect.
  const TdxPDFRectangle& Rect() const { return FRect; }
  int32_t Flags() const { return FFlags; }
  // /MK /R: 0, 90, 180 or 270.
  int32_t RotationAngle() const { return FRotationAngle; }
  // The page the widget is on; -1 when it is on none.
  int32_t PageIndex() const { return FPageIndex; }
  void SetPageIndex(int32_t value) { FPageIndex = value; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFDictionary> FDictionary;
  TdxPDFRectangle FRect;
  int32_t FFlags = 0;
  int32_t FRotationAngle = 0;
  int32_t FPageIndex = -1;
};
