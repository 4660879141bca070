#include "imaging/dct_decoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "imaging/imaging_limits.h"
#include "imaging/reduced_jpeg_decoder.h"
#include "pdf/base/utils/pdf_utils.h"
#include "platform/invalid_graphic.h"

namespace {

struct TJPEGErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
};

void ExitOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJPEGErrorManager*>(info->err)->Jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

// Decodes into result; false on any libjpeg error or an unusable frame. Only
// trivially destructible objects are made between setjmp and a longjmp.
bool DecodeJPEG(TByteSpan data, int width, int height, int wantedComponents, int scale,
                TdxPDFDCTDecodeResult& result, TBytes& row) {
  // The rows made: the image's, at the scale.
  const int outWidth = TdxPDFDCTDecodeService::ScaledSide(width, scale);
  const int outHeight = TdxPDFDCTDecodeService::ScaledSide(height, scale);
  jpeg_decompress_struct info;
  TJPEGErrorManager error;
  info.err = jpeg_std_error(&error.Base);
  error.Base.error_exit = ExitOnError;
  error.Base.output_message = IgnoreMessage;
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  // The imaging service locks (0, 0, /Width, /Height): a smaller frame fails.
  bool usable = int64_t(info.image_width) >= width && int64_t(info.image_height) >= height &&
                width > 0 && height > 0;
  if (usable) {
    if (info.num_components == 4) {
      info.out_color_space = JCS_CMYK;
    } else if (info.num_components == 3 || info.num_components == 1) {
      int wanted =
          wantedComponents == 1 || wantedComponents == 3 ? wantedComponents : info.num_components;
      info.out_color_space = wanted == 1 ? JCS_GRAYSCALE : JCS_RGB;
    } else {
      usable = false;
    }
  }
  int64_t bytes = 0;
  if (usable && scale < 8) {
    // Scaled in the inverse transform: a reduced image costs what it shows.
    info.scale_num = static_cast<unsigned>(scale);
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    usable = int64_t(info.output_width) >= outWidth && int64_t(info.output_height) >= outHeight;
  }
  if (usable) {
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    bytes = int64_t(outWidth) * outHeight * components;
    usable = bytes <= TdxImagingLimits::MaxJPEGDecodedBytes;
    if (usable) {
      result.ComponentCount = components;
      result.Stride = int64_t(outWidth) * components;
      result.Data.assign(size_t(bytes), 0);
      // Rows as wide as the image's go straight into the result; wider ones
      // (a frame larger than /Width) through a row, cropped.
      const bool cropped = int64_t(info.output_width) != outWidth;
      if (cropped) row.assign(size_t(info.output_width) * size_t(components), 0);
      for (int y = 0; y < outHeight && info.output_scanline < info.output_height; ++y) {
        uint8_t* target = &result.Data[size_t(y) * size_t(result.Stride)];
        JSAMPROW rows[1] = {cropped ? row.data() : target};
        jpeg_read_scanlines(&info, rows, 1);
        if (cropped) std::memcpy(target, row.data(), size_t(result.Stride));
      }
    }
    jpeg_abort_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return usable;
}

bool IsStartOfFrame(uint8_t marker) {
  return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
         (marker >= 0xC9 && marker <= 0xCB);
}

}  // namespace

TdxPDFDCTDecodeResult TdxPDFDCTDecodeService::Decode(TByteSpan data, int width, int height,
                                                     int wantedComponents, int scale) {
  TdxPDFDCTDecodeResult result;
  TBytes row;
  if (data.empty() ||
      !DecodeJPEG(data, width, height, wantedComponents, std::clamp(scale, 1, 8), result, row))
    throw EdxInvalidGraphic();
  return result;
}

TdxPDFDCTDecodeResult TdxPDFDCTDecodeService::DecodeWithRepair(TByteSpan data, int width,
                                                               int height, int wantedComponents,
                                                               int scale) {
  try {
    return Decode(data, width, height, wantedComponents, scale);
  } catch (const EdxInvalidGraphic&) {
    return Decode(RepairHeight(data, height), width, height, wantedComponents, scale);
  }
}

int TdxPDFDCTDecodeService::ChooseReducedScale(int side, int wanted) {
  for (int scale : {1, 2, 4})
    if (ScaledSide(side, scale) >= wanted) return scale;
  return 0;
}

int TdxPDFDCTDecodeService::ChooseScale(int width, int height, TdxSize wanted) {
  if (wanted.Width <= 0 || wanted.Height <= 0) return 8;
  int scale = 8;
  while (scale > 1 && ScaledSide(width, scale - 1) >= wanted.Width &&
         ScaledSide(height, scale - 1) >= wanted.Height)
    --scale;
  return scale;
}

TBytes TdxPDFDCTDecodeService::RepairHeight(TByteSpan data, int height) {
  size_t position = 0;
  while (position + 1 < data.size()) {
    if (data[position] != 0xFF) TdxPDFUtils::RaiseException();
    uint8_t marker = data[position + 1];
    if (marker == 0xFF) {  // fill bytes before a marker
      ++position;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9) {
      position += 2;
      continue;
    }
    if (position + 4 > data.size()) break;
    size_t length = (size_t(data[position + 2]) << 8) | data[position + 3];
    if (IsStartOfFrame(marker)) {
      // The height field follows the length and the sample precision; it must lie inside.
      if (position + 7 > data.size() || length < 5) break;
      TBytes repaired(data.begin(), data.end());
      repaired[position + 5] = static_cast<uint8_t>((height >> 8) & 0xFF);
      repaired[position + 6] = static_cast<uint8_t>(height & 0xFF);
      return repaired;
    }
    if (length < 2) break;
    position += 2 + length;
  }
  return {};
}

TdxPDFDCTImageScanlineSource::TdxPDFDCTImageScanlineSource(TdxPDFDCTDecodeResult result, int width,
                                                           std::vector<TdxDoubleRange> colorKeyMask)
    : FSourceData(std::move(result)), FWidth(width), FColorKeyMask(std::move(colorKeyMask)) {}

int TdxPDFDCTImageScanlineSource::GetComponentCount() const {
  return FSourceData.ComponentCount + (HasAlpha() ? 1 : 0);
}

void TdxPDFDCTImageScanlineSource::ReadNextScanline(std::span<uint8_t> buffer) {
  const size_t components = size_t(FSourceData.ComponentCount);
  const size_t out = components + (HasAlpha() ? 1 : 0);
  const size_t size = FSourceData.Data.size();
  // Rows past the decoded ones (a chain asking for more) stay as they were.
  if (FOffset < 0 || size_t(FOffset) + size_t(FSourceData.Stride) > size) return;
  const uint8_t* row = &FSourceData.Data[size_t(FOffset)];
  if (!HasAlpha() && components > 0) {
    std::memcpy(buffer.data(), row,
                std::min(buffer.size() / components, size_t(FWidth)) * components);
    FOffset += FSourceData.Stride;
    return;
  }
  for (size_t x = 0, o = 0; x < size_t(FWidth) && o + out <= buffer.size(); ++x, o += out) {
    const uint8_t* pixel = row + x * components;
    // libjpeg gives red, green, blue already, and CMYK as stored: the image's
    // /Decode says whether it is stored inverted (Adobe's files carry
    // 1 0 1 0 1 0 1 0, as the ones we write do). Inverting here too drew
    // such images in negative, and plain CMYK ones nearly black.
    for (size_t c = 0; c < components; ++c) buffer[o + c] = pixel[c];
    if (HasAlpha()) {
      bool masked = true;
      for (size_t c = 0; c < components && masked; ++c) {
        const TdxDoubleRange range =
            c < FColorKeyMask.size() ? FColorKeyMask[c] : TdxDoubleRange{1, 0};
        masked = buffer[o + c] >= range.Min && buffer[o + c] <= range.Max;
      }
      buffer[o + components] = masked ? 0 : 255;
    }
  }
  FOffset += FSourceData.Stride;
}

// The entry point the DCT filter calls.
TdxPDFImageScanlineSourcePtr TdxPDFDCTDecoder::CreateScanlineSource(TByteSpan data,
                                                                    IdxPDFDocumentImage* image, int,
                                                                    TdxSize wanted, TdxSize& made) {
  made = {};
  if (!image) return nullptr;
  const int width = image->GetWidth(), height = image->GetHeight();
  if (width <= 0 || height <= 0 || int64_t(width) * height > TdxImagingLimits::MaxImagePixels)
    return nullptr;
  const int scale = TdxPDFDCTDecodeService::ChooseScale(width, height, wanted);
  if (scale < 8) {
    // Each side at the smallest of 1/8, 2/8 and 4/8 that keeps it, where
    // the own decoder takes the data; libjpeg decodes everything else.
    const int scaleX = TdxPDFDCTDecodeService::ChooseReducedScale(width, wanted.Width);
    const int scaleY = TdxPDFDCTDecodeService::ChooseReducedScale(height, wanted.Height);
    TdxPDFDCTDecodeResult reduced;
    if (scaleX && scaleY &&
        TdxReducedJPEGDecoder::Decode(data, width, height, image->GetComponentCount(), scaleX,
                                      scaleY, reduced)) {
      made = {TdxPDFDCTDecodeService::ScaledSide(width, scaleX),
              TdxPDFDCTDecodeService::ScaledSide(height, scaleY)};
      return std::make_shared<TdxPDFDCTImageScanlineSource>(std::move(reduced), made.Width,
                                                            image->GetColorKeyMask());
    }
  }
  TdxPDFDCTDecodeResult result = TdxPDFDCTDecodeService::DecodeWithRepair(
      data, width, height, image->GetComponentCount(), scale);
  const int rowWidth = TdxPDFDCTDecodeService::ScaledSide(width, scale);
  if (scale < 8) made = {rowWidth, TdxPDFDCTDecodeService::ScaledSide(height, scale)};
  return std::make_shared<TdxPDFDCTImageScanlineSource>(std::move(result), rowWidth,
                                                        image->GetColorKeyMask());
}
