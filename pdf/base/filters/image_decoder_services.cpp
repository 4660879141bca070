#include "pdf/base/filters/image_decoder_services.h"

// Stand-in until the JBIG2 decoder exists: its images are
// "no image" and the stream reads that reach them still succeed.

TBytes TdxJBIG2Image::Decode(const TBytes&, const TBytes*) {
  return {};
}
