#pragma once

#include <array>
#include <cstdint>
#include <string>

// A GUID as its sixteen bytes in text order.
using TGuid = std::array<uint8_t, 16>;

// A new random GUID (version 4) from the kernel's generator; std::runtime_error
// when the generator cannot deliver.
TGuid CreateGuid();
// The 32 upper-case hexadecimal digits of the GUID, without braces or hyphens.
std::string GuidToHex(const TGuid& guid);
