#pragma once

#include <cstddef>

// Memory for large pixel buffers. A fresh page bitmap of several megabytes
// taken from malloc costs a page fault for every 4 KiB the first fill
// touches, more time than the fill itself; buffers of LargeSize bytes or more
// come straight from the kernel, marked for its 2 MiB pages where it has them.
namespace PixelMemory {

constexpr size_t LargeSize = size_t(4) << 20;

// Uninitialised bytes, or nullptr when there is no memory; Release frees them.
void* Allocate(size_t size);
void Release(void* data);

}  // namespace PixelMemory
