#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/objects/referenced_object.h"
#include "pdf/interactive/signature_field_info.h"

class TdxGPImageHandle;
class TdxPDFBase;
class TdxPDFDictionary;
class TdxPDFDocumentRepository;

// Where a signature is shown (page and rectangle in PDF page space);
// applying it to a widget draws nothing.
class TdxPDFSignatureCustomAppearance {
 public:
  TdxPDFSignatureCustomAppearance(int32_t pageIndex, const TdxPDFRectangle& bounds)
      : FBounds(bounds), FPageIndex(pageIndex) {}
  virtual ~TdxPDFSignatureCustomAppearance() = default;
  const TdxPDFRectangle& Bounds() const { return FBounds; }
  int32_t PageIndex() const { return FPageIndex; }
  // Gives the widget dictionary its appearance; the objects it added to the
  // repository, for a failed save to take out again.
  virtual std::vector<RefPtr<TdxPDFBase>> Apply(TdxPDFDocumentRepository& /*repository*/,
                                                TdxPDFDictionary& /*widget*/,
                                                int32_t /*rotationDegrees*/) {
    return {};
  }

 private:
  TdxPDFRectangle FBounds;
  int32_t FPageIndex;
};

// The picture of a signature: a form of the widget's size that draws the
// image by its fit mode, turned with the widget's rotation.
class TdxPDFImageSignatureAppearance : public TdxPDFSignatureCustomAppearance {
 public:
  TdxPDFImageSignatureAppearance(int32_t pageIndex, const TdxPDFRectangle& bounds,
                                 std::shared_ptr<const TdxGPImageHandle> image,
                                 TdxPDFImageFitMode fitMode);
  std::vector<RefPtr<TdxPDFBase>> Apply(TdxPDFDocumentRepository& repository,
                                        TdxPDFDictionary& widget, int32_t rotationDegrees) override;

  // The content of the form: the rotation matrix, then the image placed in
  // the content rectangle (width × height after the rotation) by the fit mode.
  static std::string Content(double width, double height, int32_t rotationDegrees, int imageWidth,
                             int imageHeight, TdxPDFImageFitMode fitMode);

 private:
  std::shared_ptr<const TdxGPImageHandle> FImage;
  TdxPDFImageFitMode FFitMode;
};
