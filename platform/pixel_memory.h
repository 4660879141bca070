#pragma once

#include <cstddef>
#include <cstdint>

// Memory for large pixel buffers. A fresh page bitmap of several megabytes
// taken from malloc costs a page fault for every 4 KiB the first fill
// touches, more time than the fill itself; buffers of LargeSize bytes or more
// come straight from the kernel, starting on a 2 MiB boundary for its large
// pages where it has them. Pages drawn one after another want buffers of one
// size in turn: where a program asks for it (SetKeepSpare), the last large
// buffer released (up to MaxSpareSize) is kept and handed out again for a
// request it holds, so that the next page neither faults its memory in nor
// has the kernel zero it again. A smaller page takes a larger buffer whole:
// its memory is in use already, and a larger page after it takes it again
// (pages of two sizes in turn took and zeroed a fresh buffer each). A
// program that keeps its bitmaps for a long time (the viewer) gives every
// buffer back at once.
namespace PixelMemory {

constexpr size_t LargeSize = size_t(4) << 20;
// A letter page at 300 dpi (2550 x 3300 at 4 bytes) fits.
constexpr size_t MaxSpareSize = size_t(40) << 20;

// Uninitialised bytes, or nullptr when there is no memory; Release frees them.
void* Allocate(size_t size);
// The same; `filled` tells whether the size's bytes all hold the 32-bit
// value already: the kept buffer, noted so (NoteFilled) by its last owner.
void* Allocate(size_t size, uint32_t value, bool& filled);
void Release(void* data);
// The owner's word that the buffer's first `bytes` bytes are the 32-bit
// value repeated and that it writes nothing more before releasing it: kept,
// the buffer then serves a request for that value without a fill. Until
// then nothing is known of a buffer's bytes.
void NoteFilled(void* data, size_t bytes, uint32_t value);
// Whether the buffer, released now, would be kept.
bool KeepsReleased(const void* data);
// Whether a released large buffer is kept (off at start); switched off, the
// kept one goes.
void SetKeepSpare(bool value);
// Gives the kept buffer back to the kernel; its bytes, or 0 when none was kept.
size_t ReleaseSpare();

}  // namespace PixelMemory
