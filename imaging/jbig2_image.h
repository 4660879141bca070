#pragma once

#include "pdf/base/filters/image_decoder_services.h"

// The JBIG2 page decoder: the page bitmap's
// bytes, 0 black, empty on any failure (never raises but for out of memory and
// cancellation). With the PDF image's size the page is cropped to it and the
// rows have the image's width and height.
class TdxJBIG2Image {
 public:
  static TBytes Decode(const TBytes& data, const TBytes* globalSegments, TdxSize imageSize = {});
};
