/*
 * Recognises a few image formats by their leading bytes and reads further only for JPEG. There the
 * segment headers are walked for the frame size, the component count and the transform byte, and
 * the last two decide the format once the walk ends. Anything else, including a JPEG of another
 * colour layout, comes back as ifUnknown.
 */
#include "imaging/imaging_services.h"

namespace {

// C4, C8 and CC lie in the same range but are no frame headers in JPEG, so their bodies must not
// be read as sizes.
bool IsStartOfFrame(int marker) {
  return (marker >= 0xFFC0 && marker <= 0xFFC3) || (marker >= 0xFFC5 && marker <= 0xFFC7) ||
         (marker >= 0xFFC9 && marker <= 0xFFCB) || (marker >= 0xFFCD && marker <= 0xFFCF);
}

// Big-endian; the caller has to make sure that offset + 1 is inside the data.
int ReadWord(std::span<const uint8_t> data, size_t offset) {
  return (data[offset] << 8) | data[offset + 1];
}

TdxPDFImagingServices::TFormatInfo SniffJPEG(std::span<const uint8_t> data) {
  TdxPDFImagingServices::TFormatInfo info;
  int components = 0;
  int transform = -1;
  size_t position = 2;
  while (position + 4 <= data.size()) {
    int marker = ReadWord(data, position);
    // Past the scan header the entropy-coded data is no segment to read.
    if ((marker >> 8) != 0xFF || marker == 0xFFDA) break;
    int length = ReadWord(data, position + 2);
    size_t body = position + 4;
    if (IsStartOfFrame(marker) && body + 6 <= data.size()) {
      info.FSize.Height = ReadWord(data, body + 1);
      info.FSize.Width = ReadWord(data, body + 3);
      components = data[body + 5];
    } else if (marker == 0xFFEE && length > 11 && body + 12 <= data.size()) {
      transform = data[body + 11];  // the 12th byte after the length
    }
    if (length < 2) break;  // a length that cannot hold itself ends the walk
    // The length counts its own two bytes but not the marker's: a segment at 2 with length 16 puts
    // the next marker at 20.
    position += 2 + size_t(length);
  }
  if (components == 3 && (transform == 0 || transform < 0))
    info.FFormat = TdxPDFImagingServices::ifJPEGRGB;
  else if (components == 4 && (transform == 0 || transform == 2))
    info.FFormat = TdxPDFImagingServices::ifJPEGCMYK;
  return info;
}

}  // namespace

TdxPDFImagingServices::TFormatInfo TdxPDFImagingServices::SniffImageFormat(
    std::span<const uint8_t> data) {
  TFormatInfo info;
  auto starts = [&](std::initializer_list<uint8_t> bytes) {
    if (data.size() < bytes.size()) return false;
    size_t i = 0;
    for (uint8_t b : bytes)
      if (data[i++] != b) return false;
    return true;
  };
  if (data.size() >= 4 && data[0] == 1 && data[1] == 0 && (data[2] == 0 || data[2] == 9) &&
      data[3] == 0)
    info.FFormat = ifMetafile;
  else if (starts({0x02, 0x00, 0x09, 0x00}) || starts({0xD7, 0xCD, 0xC6, 0x9A}))
    info.FFormat = ifMetafile;
  else if (starts({'I', 'I', 0x2A, 0x00}) || starts({'M', 'M', 0x00, 0x2A}))
    info.FFormat = ifTIFF;
  else if (starts({0xFF, 0xD8}))
    info = SniffJPEG(data);
  return info;
}
