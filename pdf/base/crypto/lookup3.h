#pragma once

#include <cstddef>
#include <cstdint>

// Bob Jenkins' lookup3 byte hash (hashlittle) with an initial value.
uint32_t HashBytesJenkins(const void* data, size_t length, uint32_t initialValue = 0);
