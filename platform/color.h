/*
 * Packs and unpacks colour channels in two layouts of opposite order: dxRGB(1, 2, 3) is 0x030201,
 * while dxMakeAlphaColor(255, 1, 2, 3) is 0xFF010203. Both types are plain uint32_t, so the
 * compiler does not notice a value handed to the other layout's functions.
 */
#pragma once

#include <cstdint>

// A display colour as 0x00BBGGRR; clNone stands for no colour at all.
using TColor = uint32_t;
// Bits above the low 24 keep it apart from any dxRGB result. The channel getters would read it as
// white, so compare with it first.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor dxRGB(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 |
         static_cast<TColor>(blue) << 16;
}
constexpr uint8_t GetRValue(TColor color) {
  return static_cast<uint8_t>(color);
}
constexpr uint8_t GetGValue(TColor color) {
  return static_cast<uint8_t>(color >> 8);
}
constexpr uint8_t GetBValue(TColor color) {
  return static_cast<uint8_t>(color >> 16);
}

// A colour with opacity as 0xAARRGGBB.
using TdxAlphaColor = uint32_t;

constexpr TdxAlphaColor dxMakeAlphaColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<TdxAlphaColor>(alpha) << 24 | static_cast<TdxAlphaColor>(red) << 16 |
         static_cast<TdxAlphaColor>(green) << 8 | blue;
}
constexpr uint8_t dxGetAlpha(TdxAlphaColor color) {
  return static_cast<uint8_t>(color >> 24);
}
constexpr uint8_t dxGetRed(TdxAlphaColor color) {
  return static_cast<uint8_t>(color >> 16);
}
constexpr uint8_t dxGetGreen(TdxAlphaColor color) {
  return static_cast<uint8_t>(color >> 8);
}
constexpr uint8_t dxGetBlue(TdxAlphaColor color) {
  return static_cast<uint8_t>(color);
}
