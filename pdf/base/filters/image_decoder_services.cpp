#include "pdf/base/filters/image_decoder_services.h"

// A stand-in until the JPEG 2000 decoder exists: its images are
// "no image" and the stream reads that reach them still succeed.

std::unique_ptr<TdxJPXImage> TdxJPXImage::DecodeImage(const TBytes&) {
  return nullptr;
}
