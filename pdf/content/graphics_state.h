#pragma once

#include <memory>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/base/objects/referenced_object.h"
#include "pdf/fonts/text_state.h"

class TdxPDFCustomColorSpace;
class TdxPDFGraphicsStateParameters;

// What a content stream changes and "q"/"Q" save and restore: colours and
// their spaces, the parameter record, the text state and the matrices.
class TdxPDFGraphicsState : public TdxPDFReferencedObject {
 public:
  // Identity matrices, black in DeviceGray for both colours, default parameters.
  TdxPDFGraphicsState();
  ~TdxPDFGraphicsState() override;

  RefPtr<TdxPDFGraphicsState> Clone() const;
  // Copies the other state's values; its parameters only where assigned.
  void Assign(const TdxPDFGraphicsState* other);
  // The identity matrix, new parameters and a new text state.
  void Reset();
  // Takes the parameters' values: all of them, or (not cloning) only those
  // the parameters have assigned.
  void ApplyParameters(const TdxPDFGraphicsStateParameters* parameters, bool clone);

  const TdxPDFColor& NonStrokingColor() const { return FNonStrokingColor; }
  void SetNonStrokingColor(const TdxPDFColor& value) { FNonStrokingColor = value; }
  const TdxPDFColor& StrokingColor() const { return FStrokingColor; }
  void SetStrokingColor(const TdxPDFColor& value) { FStrokingColor = value; }
  TdxPDFCustomColorSpace* NonStrokingColorSpace() const { return FNonStrokingColorSpace.get(); }
  void SetNonStrokingColorSpace(TdxPDFCustomColorSpace* value);
  TdxPDFCustomColorSpace* StrokingColorSpace() const { return FStrokingColorSpace.get(); }
  void SetStrokingColorSpace(TdxPDFCustomColorSpace* value);
  TdxPDFGraphicsStateParameters* Parameters() const { return FParameters.get(); }
  TdxPDFTextState& TextState() const { return *FTextState; }
  const TdxPDFTransformationMatrix& DeviceTransformMatrix() const { return FDeviceTransformMatrix; }
  void SetDeviceTransformMatrix(const TdxPDFTransformationMatrix& value) {
    FDeviceTransformMatrix = value;
  }
  const TdxPDFTransformationMatrix& SoftMaskTransformMatrix() const {
    return FSoftMaskTransformMatrix;
  }
  void SetSoftMaskTransformMatrix(const TdxPDFTransformationMatrix& value) {
    FSoftMaskTransformMatrix = value;
  }
  const TdxPDFTransformationMatrix& TransformMatrix() const { return FTransformMatrix; }
  void SetTransformMatrix(const TdxPDFTransformationMatrix& value) { FTransformMatrix = value; }

 private:
  TdxPDFColor FNonStrokingColor;
  RefPtr<TdxPDFCustomColorSpace> FNonStrokingColorSpace;
  RefPtr<TdxPDFGraphicsStateParameters> FParameters;
  TdxPDFColor FStrokingColor;
  RefPtr<TdxPDFCustomColorSpace> FStrokingColorSpace;
  std::unique_ptr<TdxPDFTextState> FTextState;
  TdxPDFTransformationMatrix FDeviceTransformMatrix;
  TdxPDFTransformationMatrix FSoftMaskTransformMatrix;
  TdxPDFTransformationMatrix FTransformMatrix;
};

using TdxPDFGraphicsStatePtr = RefPtr<TdxPDFGraphicsState>;
