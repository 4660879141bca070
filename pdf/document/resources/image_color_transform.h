#pragma once

#include "pdf/base/filters/image_decoder_services.h"
#include "pdf/document/resources/color_space.h"

// The colour spaces' image transform: the Decode step, the colour conversion
// and the resampling, in the order that keeps conversions on the fewer pixels.
// Each step checks that the link below delivers the components it reads: a
// mismatch (JPEG data that disagrees with the image's colour space) gives no image.
class TdxPDFImageColorTransform {
 public:
  static TdxPDFScanlineTransformationResult Transform(TdxPDFCustomColorSpace* colorSpace,
                                                      TdxPDFImageScanlineSourcePtr source,
                                                      IdxPDFDocumentImage* image,
                                                      const TdxPDFImageParameters& parameters,
                                                      TdxSize sourceSize = {});
  // The colour conversion of rows of the given width; Null when the space cannot convert.
  static TdxPDFScanlineTransformationResult ConvertRows(TdxPDFCustomColorSpace* colorSpace,
                                                        TdxPDFImageScanlineSourcePtr source,
                                                        int width);
  // The components an image sample has in the space (1 for an indexed space).
  static int SampleComponentCount(TdxPDFCustomColorSpace* colorSpace);

  // An indexed space's base, table and largest index.
  struct TIndexed {
    TdxPDFCustomColorSpacePtr FBase;
    TBytes FLookupTable;
    int FMaxIndex = 0;
  };
  static bool GetIndexed(TdxPDFCustomColorSpace* colorSpace, TIndexed& indexed);
};
