#pragma once

#include <cstdint>

#include "platform/color.h"

// Pixels as the canvas's bitmaps hold them: 32 bits, alpha in the high
// byte, the colour multiplied by it.
struct TdxGPPremultiplied {
  static uint32_t FromColor(TdxAlphaColor color) {
    uint32_t a = dxGetAlpha(color);
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | channel(dxGetRed(color)) << 16 | channel(dxGetGreen(color)) << 8 |
           channel(dxGetBlue(color));
  }

  // The solid source through each coverage byte (0..255), over the pixels,
  // rounded as Cairo composites a solid colour through a mask.
  static void CoverSpan(uint32_t source, const uint8_t* cover, uint32_t* pixels, int count);
};
