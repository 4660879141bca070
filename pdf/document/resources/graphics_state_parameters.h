#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/geometry/pdf_line_style.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/soft_mask.h"

// The model of an ExtGState dictionary, and the parameter record of the
// interpreter's graphics state. Which values a dictionary carried is kept,
// so that applying it with "gs" changes only those.
class TdxPDFGraphicsStateParameters : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "ExtGState";

  enum TAssignedValue {
    gspFlatnessTolerance,
    gspFont,
    gspFontSize,
    gspLineCapStyle,
    gspLineJoinStyle,
    gspLineStyle,
    gspLineWidth,
    gspMiterLimit,
    gspNonStrokingColorAlpha,
    gspRenderingIntent,
    gspSoftMask,
    gspSmoothnessTolerance,
    gspStrokingColorAlpha,
    gspTextKnockout,
    gspBlendMode
  };

  explicit TdxPDFGraphicsStateParameters(TdxPDFObject* parent);
  // Parameters with the defaults and no parent.
  static RefPtr<TdxPDFGraphicsStateParameters> Create();

  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  bool IsAssigned(TAssignedValue value) const { return (FAssignedValues & Bit(value)) != 0; }
  uint32_t AssignedValues() const { return FAssignedValues; }
  bool IsSoftMaskChanged() const { return FIsSoftMaskChanged; }

  // Copies the source's values: all, or only those it has assigned. The
  // flatness tolerance, font and font size are never copied.
  void Assign(const TdxPDFGraphicsStateParameters& source, bool onlyAssigned);
  // Same class; equal enumerations; numbers equal within 0.0004. The dash
  // pattern, soft mask and font are not compared.
  bool Equals(const TdxPDFBase* other) const override;

  double LineWidth() const { return FLineWidth; }
  // Also marks the width assigned.
  void SetLineWidth(double value);
  TdxPDFLineCapStyle LineCapStyle() const { return FLineCapStyle; }
  void SetLineCapStyle(TdxPDFLineCapStyle value) { FLineCapStyle = value; }
  TdxPDFLineJoinStyle LineJoinStyle() const { return FLineJoinStyle; }
  void SetLineJoinStyle(TdxPDFLineJoinStyle value) { FLineJoinStyle = value; }
  double MiterLimit() const { return FMiterLimit; }
  void SetMiterLimit(double value) { FMiterLimit = value; }
  TdxPDFLineStyle* LineStyle() const { return FLineStyle.get(); }
  void SetLineStyle(TdxPDFLineStyle* value) { FLineStyle = value; }
  TdxPDFRenderingIntent RenderingIntent() const { return FRenderingIntent; }
  void SetRenderingIntent(TdxPDFRenderingIntent value) { FRenderingIntent = value; }
  double FlatnessTolerance() const { return FFlatnessTolerance; }
  void SetFlatnessTolerance(double value) { FFlatnessTolerance = value; }
  double SmoothnessTolerance() const { return FSmoothnessTolerance; }
  double StrokingColorAlpha() const { return FStrokingColorAlpha; }
  double NonStrokingColorAlpha() const { return FNonStrokingColorAlpha; }
  // Also marks the alpha assigned.
  void SetStrokingColorAlpha(double value) {
    FStrokingColorAlpha = value;
    Include(gspStrokingColorAlpha);
  }
  void SetNonStrokingColorAlpha(double value) {
    FNonStrokingColorAlpha = value;
    Include(gspNonStrokingColorAlpha);
  }
  bool TextKnockout() const { return FTextKnockout; }
  TdxPDFBlendMode BlendMode() const { return FBlendMode; }
  TdxPDFCustomSoftMask* SoftMask() const { return FSoftMask.get(); }
  void SetSoftMask(TdxPDFCustomSoftMask* value) { FSoftMask = value; }
  // The soft mask, both alphas and the blend mode back to their first
  // values: what the content of a transparency group starts with.
  void ResetGroupValues() {
    FSoftMask = nullptr;
    FStrokingColorAlpha = FNonStrokingColorAlpha = 1.0;
    FBlendMode = bmNormal;
  }
  TdxPDFCustomFont* Font() const { return FFont.get(); }
  void SetFont(TdxPDFCustomFont* value) { FFont = value; }
  double FontSize() const { return FFontSize; }
  void SetFontSize(double value) { FFontSize = value; }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  static uint32_t Bit(TAssignedValue value) { return 1u << static_cast<unsigned>(value); }
  void Include(TAssignedValue value) { FAssignedValues |= Bit(value); }

  double FLineWidth = 1.0;
  TdxPDFLineCapStyle FLineCapStyle = lcsButt;
  TdxPDFLineJoinStyle FLineJoinStyle = ljsMiter;
  double FMiterLimit = 10.0;
  RefPtr<TdxPDFLineStyle> FLineStyle;
  TdxPDFRenderingIntent FRenderingIntent = riRelativeColorimetric;
  double FFlatnessTolerance = 1.0;
  double FSmoothnessTolerance = 0;
  double FStrokingColorAlpha = 1.0;
  double FNonStrokingColorAlpha = 1.0;
  bool FTextKnockout = true;
  TdxPDFBlendMode FBlendMode = bmNormal;
  RefPtr<TdxPDFCustomSoftMask> FSoftMask;
  RefPtr<TdxPDFCustomFont> FFont;
  double FFontSize = 0;
  uint32_t FAssignedValues = 0;
  bool FIsSoftMaskChanged = false;
};

using TdxPDFGraphicsStateParametersPtr = RefPtr<TdxPDFGraphicsStateParameters>;
