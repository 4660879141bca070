#pragma once

#include <cstdint>

#include "imaging/jbig2_arithmetic_decoder.h"
#include "imaging/jbig2_bitmap.h"

// An adaptive-template pixel: its offset from the pixel being decoded.
struct TdxJBIG2AdaptivePixel {
  int X = 0;
  int Y = 0;
};

// Generic region decoding with arithmetic coding: templates 0 to 3 with their
// adaptive pixels, and typical prediction (TPGDON).
struct TdxJBIG2GenericRegionParameters {
  int Template = 0;
  bool TypicalPrediction = false;
  TdxJBIG2AdaptivePixel Adaptive[4] = {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};
};

// Decodes every pixel of the bitmap (which starts all 0) in the decoder's generic contexts.
void DecodeJBIG2GenericRegion(TdxJBIG2Decoder& decoder,
                              const TdxJBIG2GenericRegionParameters& parameters,
                              TdxJBIG2Bitmap& bitmap);

// Refinement decoding: a bitmap coded relative to a reference bitmap whose
// pixel (x - Dx, y - Dy) corresponds to the new pixel (x, y).
struct TdxJBIG2RefinementParameters {
  int Template = 0;
  bool TypicalPrediction = false;
  TdxJBIG2AdaptivePixel Adaptive[2] = {{-1, -1}, {-1, -1}};
  const TdxJBIG2Bitmap* Reference = nullptr;
  int64_t Dx = 0;
  int64_t Dy = 0;
};

void DecodeJBIG2RefinementRegion(TdxJBIG2Decoder& decoder,
                                 const TdxJBIG2RefinementParameters& parameters,
                                 TdxJBIG2Bitmap& bitmap);
