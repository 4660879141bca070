// An embedded JBIG2 stream: the first bytes give the image size and where the
// globals end; the globals come first, the page segments after them.
#include "fuzz/fuzz_filter_support.h"
#include "imaging/imaging_limits.h"
#include "imaging/jbig2_image.h"
#include "pdf/base/filters/image_decoder_services.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LimitDecodedSize();
  // Decoding stays linear in the input; a lower factor keeps each run short.
  TdxImagingLimits::JBIG2WorkPerDataByte = int64_t(1) << 9;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzInput input(data, size);
  int width = input.Int16() & 0x7FFF, height = input.Int16() & 0x7FFF;
  size_t globalsSize = size_t(input.Int16() & 0x7FFF);
  TBytes rest = input.Rest();
  globalsSize = std::min(globalsSize, rest.size());
  TBytes globals(rest.begin(), rest.begin() + std::ptrdiff_t(globalsSize));
  TBytes page(rest.begin() + std::ptrdiff_t(globalsSize), rest.end());
  TdxJBIG2Image::Decode(page, globals.empty() ? nullptr : &globals, TdxSize{width, height});
  return 0;
}
