/*
 * Has the kernel fault in a buffer's pages for writing step by step, looking at the stop flag
 * before each step.
 */
#include "platform/page_population.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace PagePopulation {

bool PopulateForWriting(void* data, size_t size, const std::atomic<bool>& stop) {
#if defined(MADV_POPULATE_WRITE)
  if (!data || size == 0) return true;
  constexpr uintptr_t Step = 256 * 1024;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // madvise needs a page-aligned start: with 4096-byte pages 0x12345 becomes 0x12000. The length
  // may be uneven, as the kernel rounds it up.
  uintptr_t start = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(data) + size;
  while (start < end) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const uintptr_t length = std::min(Step, end - start);
    if (madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_WRITE) != 0) return false;
    start += length;
  }
  return true;
#else
  (void)data;
  (void)size;
  (void)stop;
  return false;
#endif
}

}  // namespace PagePopulation
