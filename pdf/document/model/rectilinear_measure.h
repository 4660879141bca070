#pragma once

#include <string>

#include "pdf/document/model/number_format.h"
#include "platform/geometry.h"

// The /Measure of a path annotation: the scale ratio and the number formats
// of each quantity along straight axes. Without /Y the Y axis shares the X
// axis's formats. Nothing measures with it; it is read and written.
class TdxPDFRectilinearMeasure : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  std::string GetTypeName() const override { return "Measure"; }

  const std::string& ScaleRatio() const { return FScaleRatio; }
  const TdxPDFNumberFormats& XAxisNumberFormats() const { return FXAxisNumberFormats; }
  // The X axis's formats when the dictionary has no /Y.
  const TdxPDFNumberFormats& YAxisNumberFormats() const {
    return FYSharesX ? FXAxisNumberFormats : FYAxisNumberFormats;
  }
  bool YAxisSharesX() const { return FYSharesX; }
  const TdxPDFNumberFormats& DistanceNumberFormats() const { return FDistanceNumberFormats; }
  const TdxPDFNumberFormats& AreaNumberFormats() const { return FAreaNumberFormats; }
  const TdxPDFNumberFormats& AngleNumberFormats() const { return FAngleNumberFormats; }
  const TdxPDFNumberFormats& LineSlopeNumberFormats() const { return FLineSlopeNumberFormats; }
  const TdxPointF& Origin() const { return FOrigin; }
  // Undefined (dxPDFUndefinedNumber) when absent.
  double YToXFactor() const { return FYToXFactor; }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  // A number format that does not read stops the whole read with the silent abort.
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  // Empty for no array or an empty one; each element must be a dictionary.
  TdxPDFNumberFormats ReadNumberFormats(TdxPDFDictionary* dictionary, const char* key);
  void WriteNumberFormats(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary,
                          const char* key, const TdxPDFNumberFormats& formats);

  std::string FScaleRatio;
  TdxPDFNumberFormats FXAxisNumberFormats;
  TdxPDFNumberFormats FYAxisNumberFormats;
  bool FYSharesX = true;
  TdxPDFNumberFormats FDistanceNumberFormats;
  TdxPDFNumberFormats FAreaNumberFormats;
  TdxPDFNumberFormats FAngleNumberFormats;
  TdxPDFNumberFormats FLineSlopeNumberFormats;
  TdxPointF FOrigin;
  double FYToXFactor = dxPDFUndefinedNumber;
};
