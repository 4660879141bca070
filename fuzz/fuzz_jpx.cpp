// JPEG 2000 data (a JP2 file or a codestream) read and decoded row by row as
// the JPX filter's row source delivers it: whole, then with as many of its
// finest levels left out as the last byte says (an image drawn smaller).
#include <exception>
#include <vector>

#include "imaging/jpx_image.h"

namespace {

void DecodeRows(const uint8_t* data, size_t size, bool reduced) {
  try {
    auto image = TdxJPXImage::DecodeImage(TBytes(data, data + size));
    int64_t width = image->Width(), height = image->Height();
    const int components = image->ComponentCount() >= 3 ? 3 : 1;
    // Large images are the limits' business, not the fuzzer's memory.
    if (width * height * components > (int64_t(1) << 22)) return;
    if (reduced) {
      auto* codestream = dynamic_cast<TdxJPXCodestreamImage*>(image.get());
      if (!codestream || size == 0) return;
      const int most = codestream->Header().MaxReduction();
      codestream->SetReduction(most > 0 ? 1 + data[size - 1] % most : 0);
      width = codestream->ReducedWidth();
      height = codestream->ReducedHeight();
    }
    auto source = TdxJPXImage::CreateScanlineSource(std::move(image), false, components);
    std::vector<uint8_t> row(size_t(width * components));
    for (int64_t y = 0; y < height; ++y) source->ReadNextScanline(row);
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeRows(data, size, false);
  DecodeRows(data, size, true);
  return 0;
}
