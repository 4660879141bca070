#pragma once

#include "pdf/base/objects/referenced_object.h"

class TdxGPImageHandle;
class TdxImageToBitmapDataConverter;
class TdxPDFDocumentImage;
class TdxPDFObject;

// A picture as a document image XObject ready to be added to a document:
// its samples (or JPEG data), filter, colour space, decode array, colour-key
// mask and soft mask from the picture's converter.
class TdxPDFImageToXObjectConverter {
 public:
  // EdxPDFException "Not implemented" for a TIFF source, and for sizes past
  // the image limits; nothing is made then.
  static RefPtr<TdxPDFDocumentImage> Convert(const TdxGPImageHandle& image,
                                             TdxPDFObject* parent = nullptr);
  static RefPtr<TdxPDFDocumentImage> CreateXObject(const TdxImageToBitmapDataConverter& converter,
                                                   TdxPDFObject* parent = nullptr);
};
