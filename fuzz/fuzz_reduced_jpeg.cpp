// JPEG data decoded by the own decoder of reduced JPEGs, at the scales, the
// crop and the output the first byte chooses. The size is the frame's own,
// read from the data, so that the decoder gets past its first checks.
#include <cstdlib>

#include "imaging/dct_decoder.h"
#include "imaging/reduced_jpeg_decoder.h"

namespace {

// The first frame header's width and height; 0 × 0 when there is none.
void ReducedFrameSize(TByteSpan data, int& width, int& height) {
  for (size_t i = 0; i + 8 < data.size(); ++i)
    if (data[i] == 0xFF && (data[i + 1] == 0xC0 || data[i + 1] == 0xC1)) {
      height = (data[i + 5] << 8) | data[i + 6];
      width = (data[i + 7] << 8) | data[i + 8];
      return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t choice = data[0];
  const TByteSpan jpeg(data + 1, size - 1);
  int width = 0, height = 0;
  ReducedFrameSize(jpeg, width, height);
  // Large images are the limits' business, not the fuzzer's memory.
  if (width <= 0 || height <= 0 || int64_t(width) * height > (int64_t(1) << 22)) return 0;
  const int crop = (choice >> 6) * 5;
  width = width > crop ? width - crop : 1;
  height = height > crop ? height - crop : 1;
  const int scales[] = {1, 2, 4};
  const int scaleX = scales[choice % 3], scaleY = scales[(choice / 3) % 3];
  const int wanted = (choice >> 3) & 1 ? 1 : 3;
  TdxPDFDCTDecodeResult result;
  if (TdxReducedJPEGDecoder::Decode(jpeg, width, height, wanted, scaleX, scaleY, result)) {
    // Whatever it decodes is the scaled size, whole.
    const int64_t rows = TdxPDFDCTDecodeService::ScaledSide(height, scaleY);
    const int64_t columns = TdxPDFDCTDecodeService::ScaledSide(width, scaleX);
    if (result.Stride != columns * result.ComponentCount ||
        int64_t(result.Data.size()) != result.Stride * rows)
      std::abort();
  } else if (!result.Data.empty()) {
    std::abort();
  }
  return 0;
}
