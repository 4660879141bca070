#pragma once

#include <cstdint>
#include <span>

#include "platform/geometry.h"

// What the pipeline uses of the platform's imaging services. They are
// switched off on this platform: JPEG goes through libjpeg-turbo and the
// resampling and index lookup are the built-in links. What remains is the
// image-format sniffer, which recognises Adobe CMYK JPEG data.
class TdxPDFImagingServices {
 public:
  static constexpr bool UseWIC = false;

  enum TFormat { ifUnknown = 0, ifMetafile = 1, ifJPEGRGB = 2, ifJPEGCMYK = 3, ifTIFF = 4 };
  struct TFormatInfo {
    TdxSize FSize;
    TFormat FFormat = ifUnknown;
  };

  // The format and size at the start of the data. A JPEG is walked segment by
  // segment, never past the end; three components give ifJPEGRGB when the Adobe
  // transform is 0 or absent, four give ifJPEGCMYK when it is 0 or 2.
  static TFormatInfo SniffImageFormat(std::span<const uint8_t> data);
};
