/*
 * Finds a text in raw bytes: a vector loop sifts candidates where SSE2 is compiled in, and memmem
 * takes the places the loop leaves.
 */
#include "platform/byte_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const uint8_t* FindBytes(const uint8_t* data, size_t size, std::string_view text) {
  const size_t length = text.size();
  if (length == 0 || size < length) return nullptr;
  size_t at = 0;
#if defined(__SSE2__)
  // Both 16-byte loads stay inside the data, and the loop's subtraction cannot wrap: with length 3
  // and size 18, the second load at 0 covers bytes 2 to 17.
  if (length >= 2 && size >= length + 15) {
    const __m128i first = _mm_set1_epi8(char(text[0]));
    const __m128i last = _mm_set1_epi8(char(text[length - 1]));
    for (; at <= size - length - 15; at += 16) {
      const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      const __m128i ends =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + length - 1));
      unsigned candidates = unsigned(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
      while (candidates) {
        const size_t place = at + size_t(__builtin_ctz(candidates));
        if (std::memcmp(data + place + 1, text.data() + 1, length - 2) == 0) return data + place;
        // Clears the lowest set bit, so candidates are tried in rising order.
        candidates &= candidates - 1;
      }
    }
  }
#endif
  return static_cast<const uint8_t*>(memmem(data + at, size - at, text.data(), length));
}
