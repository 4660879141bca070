#include "platform/large_allocations.h"

#include <malloc.h>

namespace {

constexpr int kMappedFrom = 1 << 20;

}  // namespace

namespace LargeAllocations {

void MapEachFromTheKernel() {
  // A fixed threshold also stops the threshold's growth (and that of the
  // heaps' trim threshold with it).
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}

}  // namespace LargeAllocations
