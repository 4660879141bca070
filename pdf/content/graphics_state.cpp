/*
 * Builds, copies and resets the drawing state of a content stream. Clone and Assign both pass the
 * parameter record through ApplyParameters, which can also move the soft mask's anchor and the
 * font, and then copy colours, text state and matrix over it. Clone carries over all the matrices,
 * Assign only the current one.
 */
#include "pdf/content/graphics_state.h"

#include "pdf/document/resources/device_color_spaces.h"
#include "pdf/document/resources/graphics_state_parameters.h"

TdxPDFGraphicsState::TdxPDFGraphicsState()
    : FNonStrokingColor(TdxPDFColor::Create(std::vector<double>{0})),
      FNonStrokingColorSpace(TdxPDFObject::Create<TdxPDFGrayDeviceColorSpace>(nullptr)),
      FParameters(TdxPDFGraphicsStateParameters::Create()),
      FStrokingColor(TdxPDFColor::Create(std::vector<double>{0})),
      FStrokingColorSpace(TdxPDFObject::Create<TdxPDFGrayDeviceColorSpace>(nullptr)),
      FTextState(std::make_unique<TdxPDFTextState>()),
      FDeviceTransformMatrix(TdxPDFTransformationMatrix::Create()),
      FTransformMatrix(TdxPDFTransformationMatrix::Create()) {}

TdxPDFGraphicsState::~TdxPDFGraphicsState() = default;

// Leaves the current colour as it is, so a caller that changes the space has to set a colour with
// matching components itself.
void TdxPDFGraphicsState::SetNonStrokingColorSpace(TdxPDFCustomColorSpace* value) {
  FNonStrokingColorSpace = value;
}

void TdxPDFGraphicsState::SetStrokingColorSpace(TdxPDFCustomColorSpace* value) {
  FStrokingColorSpace = value;
}

void TdxPDFGraphicsState::ApplyParameters(const TdxPDFGraphicsStateParameters* parameters,
                                          bool clone) {
  if (!parameters) return;
  FParameters->Assign(*parameters, !clone);
  // A soft mask stays in the coordinates in force when it was set, so later changes of the current
  // matrix must not move it.
  if (FParameters->IsSoftMaskChanged()) FSoftMaskTransformMatrix = FTransformMatrix;
  // Parameters without a font leave both the font and its size alone.
  if (parameters->Font()) {
    FTextState->SetFont(parameters->Font());
    FTextState->FFontSize = parameters->FontSize();
  }
}

RefPtr<TdxPDFGraphicsState> TdxPDFGraphicsState::Clone() const {
  RefPtr<TdxPDFGraphicsState> result = MakeRef<TdxPDFGraphicsState>();
  // Comes first: it may set the font and the mask matrix, which the copies below then replace.
  result->ApplyParameters(FParameters.get(), true);
  result->FNonStrokingColor = FNonStrokingColor;
  result->FNonStrokingColorSpace = FNonStrokingColorSpace;
  result->FStrokingColor = FStrokingColor;
  result->FStrokingColorSpace = FStrokingColorSpace;
  result->FTextState->Assign(*FTextState);
  result->FTransformMatrix = FTransformMatrix;
  // The copy keeps the mask where it was anchored, not at its own matrix.
  result->FSoftMaskTransformMatrix = FSoftMaskTransformMatrix;
  result->FDeviceTransformMatrix = FDeviceTransformMatrix;
  return result;
}

void TdxPDFGraphicsState::Assign(const TdxPDFGraphicsState* other) {
  if (!other || other == this) return;
  ApplyParameters(other->FParameters.get(), false);
  FNonStrokingColor = other->FNonStrokingColor;
  FNonStrokingColorSpace = other->FNonStrokingColorSpace;
  FStrokingColor = other->FStrokingColor;
  FStrokingColorSpace = other->FStrokingColorSpace;
  FTextState->Assign(*other->FTextState);
  FTransformMatrix = other->FTransformMatrix;
}

// Both colours, their spaces, and the device and mask matrices keep their values. References taken
// earlier from TextState() end here, as the object is replaced.
void TdxPDFGraphicsState::Reset() {
  FTransformMatrix = TdxPDFTransformationMatrix::Create();
  FParameters = TdxPDFGraphicsStateParameters::Create();
  FTextState = std::make_unique<TdxPDFTextState>();
}
