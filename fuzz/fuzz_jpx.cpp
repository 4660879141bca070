// JPEG 2000 data (a JP2 file or a codestream) read and decoded row by row as
// the JPX filter's row source delivers it.
#include <exception>
#include <vector>

#include "imaging/jpx_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto image = TdxJPXImage::DecodeImage(TBytes(data, data + size));
    const int64_t width = image->Width(), height = image->Height();
    const int components = image->ComponentCount() >= 3 ? 3 : 1;
    // Large images are the limits' business, not the fuzzer's memory.
    if (width * height * components > (int64_t(1) << 22)) return 0;
    auto source = TdxJPXImage::CreateScanlineSource(std::move(image), false, components);
    std::vector<uint8_t> row(size_t(width * components));
    for (int64_t y = 0; y < height; ++y) source->ReadNextScanline(row);
  } catch (const std::exception&) {
  }
  return 0;
}
