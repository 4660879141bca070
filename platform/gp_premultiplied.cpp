/*
 * Blends one premultiplied colour through a row of coverage bytes onto 32-bit pixels. On x86-64,
 * groups of four go through 16-bit SSE2 lanes and the scalar loop takes what is left; elsewhere it
 * takes the whole row. Both round alike, so a pixel's result does not depend on which loop reached
 * it.
 */
#include "platform/gp_premultiplied.h"

#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// Each byte of a premultiplied pixel times the coverage, over 255, rounded.
inline uint32_t ScalePixel(uint32_t pixel, uint32_t coverage) {
  // Two bytes are scaled at once in 16-bit lanes; 255 * 255 + 128 = 65153 still fits, so nothing
  // carries into the neighbour.
  uint32_t rb = (pixel & 0xFF00FF) * coverage + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  uint32_t ag = ((pixel >> 8) & 0xFF00FF) * coverage + 0x800080;
  ag = (ag + ((ag >> 8) & 0xFF00FF)) & 0xFF00FF00;
  return rb | ag;
}

}  // namespace

// out = s * c + out * (1 - sa * c), per byte.
void TdxGPPremultiplied::CoverSpan(uint32_t source, const uint8_t* cover, uint32_t* out,
                                   int count) {
  int x = 0;
#if defined(__x86_64__)
  // Four pixels at a time in 16-bit lanes, rounded as ScalePixel rounds.
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), full = _mm_set1_epi16(255);
  const __m128i source16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(source)), zero);
  const __m128i sources = _mm_set1_epi32(static_cast<int>(source));
  auto div255 = [&](__m128i v) {
    v = _mm_add_epi16(v, half);
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
  };
  auto over = [&](__m128i cover16, __m128i target16) {
    __m128i s = div255(_mm_mullo_epi16(source16, cover16));
    // Spreads each pixel's scaled alpha, its fourth lane, over all four lanes.
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    return _mm_add_epi16(s, div255(_mm_mullo_epi16(target16, _mm_sub_epi16(full, alpha))));
  };
  for (; x + 4 <= count; x += 4) {
    uint32_t quad;
    std::memcpy(&quad, cover + x, 4);
    if (quad == 0) continue;
    auto* target = reinterpret_cast<__m128i*>(out + x);
    if (quad == 0xFFFFFFFF && source >> 24 == 255) {
      _mm_storeu_si128(target, sources);
      continue;
    }
    __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(quad)), zero);
    // Doubled here and again in the unpacks below, so one coverage byte fills all four lanes of
    // its pixel.
    c = _mm_unpacklo_epi16(c, c);
    __m128i d = _mm_loadu_si128(target);
    __m128i low = over(_mm_unpacklo_epi32(c, c), _mm_unpacklo_epi8(d, zero));
    __m128i high = over(_mm_unpackhi_epi32(c, c), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(target, _mm_packus_epi16(low, high));
  }
#endif
  for (; x < count; ++x) {
    uint32_t c = cover[x];
    if (c == 0) continue;
    uint32_t s = c == 255 ? source : ScalePixel(source, c);
    uint32_t keep = 255 - (s >> 24);
    // With the source premultiplied, no byte of s exceeds its alpha and the scaled target is at
    // most keep, so the sum stays within 255.
    out[x] = keep == 0 ? s : s + ScalePixel(out[x], keep);
  }
}
