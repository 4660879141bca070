#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The first place of text in the bytes [data, data + size), or null (also for
// an empty text). Sixteen places at a time are tested for the text's first
// and last bytes, and only those with both are compared whole: large image
// and font data is searched several times faster than by memmem.
const uint8_t* FindBytes(const uint8_t* data, size_t size, std::string_view text);
