#pragma once

// Blocks of a mebibyte or more (decoded images, page bitmaps, decoded
// streams) mapped from the kernel for each allocation and given back when
// freed. Left to itself, glibc raises that threshold to the size of each such
// block freed, up to 32 MiB, and from then on serves them from the heaps of
// the threads that render, which keep the memory once it is freed: after
// paging through a 364-page book of images the application held 100 to
// 160 MB more. For the process's start, before its threads.
namespace LargeAllocations {

void MapEachFromTheKernel();

}  // namespace LargeAllocations
