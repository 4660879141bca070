#pragma once

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/content/command_constructor.h"
#include "platform/geometry.h"

class TdxPDFXForm;
class TdxPDFXObject;

// The appearance of a signature field: the field's form draws one inner form
// (a new object of the document) that holds the signature's drawing.
class TdxPDFSignatureAppearanceBuilder {
 public:
  virtual ~TdxPDFSignatureAppearanceBuilder() = default;
  // Fills the field's form (its box kept) with a drawing of the inner form.
  void CreateAppearance(TdxPDFXForm* form);

 protected:
  virtual void DrawSignature(TdxPDFXFormCommandConstructor& constructor) = 0;
};

// How an image fills its rectangle: at its size, stretched, scaled to fit
// keeping its shape (up or down), shrunk only when larger, or covering the
// rectangle keeping its shape; centred in every case.
enum TdxPDFImageFitMode { ifmNormal, ifmStretch, ifmProportionalStretch, ifmFit, ifmFill };

// A signature drawn as an image placed in the content rectangle.
class TdxPDFImageSignatureAppearanceBuilder : public TdxPDFSignatureAppearanceBuilder {
 public:
  TdxPDFImageSignatureAppearanceBuilder(TdxPDFXObject* image, TdxPDFImageFitMode fitMode,
                                        const TdxPDFRectangle& contentRect,
                                        const TdxPDFTransformationMatrix& contentMatrix,
                                        TdxSize imageSize)
      : FObject(image),
        FFitMode(fitMode),
        FContentRect(contentRect),
        FContentMatrix(contentMatrix),
        FImageSize(imageSize) {}
  // The image's rectangle in the whole points inside the content rectangle.
  static TdxPDFRectangle CalculateImageRect(const TdxPDFRectangle& contentRect, TdxSize imageSize,
                                            TdxPDFImageFitMode fitMode);

 protected:
  void DrawSignature(TdxPDFXFormCommandConstructor& constructor) override;

 private:
  TdxPDFXObject* FObject;
  TdxPDFImageFitMode FFitMode;
  TdxPDFRectangle FContentRect;
  TdxPDFTransformationMatrix FContentMatrix;
  TdxSize FImageSize;
};
