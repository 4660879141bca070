#include "pdf/base/filters/image_decoder_services.h"

// Stand-ins until the JPEG 2000 and JBIG2 decoders exist: their images are
// "no image" and the stream reads that reach them still succeed.

std::unique_ptr<TdxJPXImage> TdxJPXImage::DecodeImage(const TBytes&) {
  return nullptr;
}

TBytes TdxJBIG2Image::Decode(const TBytes&, const TBytes*) {
  return {};
}
