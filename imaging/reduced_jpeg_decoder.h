#pragma once

#include <cstdint>

#include "platform/bytes.h"

struct TdxPDFDCTDecodeResult;

// A JPEG drawn far smaller than it is, decoded without libjpeg: baseline or
// extended sequential Huffman data, 8-bit samples, one component or three
// (YCbCr or RGB) in one scan, at 1/8, 2/8 or 4/8 of its size on each side. Each
// output pixel is the mean of the block area it covers, made straight from
// the coefficients the entropy decoder reads (only those the mean depends
// on weigh in); nothing else of the data is stored.
class TdxReducedJPEGDecoder {
 public:
  // The data decoded at scaleX / 8 by scaleY / 8 (each 1, 2 or 4), cropped to
  // the scaled width × height, as gray or RGB rows. False, with the result
  // left empty, for anything outside that case or any doubt about the data
  // (a damaged or unusual file): the caller then decodes it through libjpeg.
  static bool Decode(TByteSpan data, int width, int height, int wantedComponents, int scaleX,
                     int scaleY, TdxPDFDCTDecodeResult& result);
};
