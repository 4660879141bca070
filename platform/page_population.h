#pragma once

#include <atomic>
#include <cstddef>

// The pages of a buffer made present and writable ahead of their first write
// (MADV_POPULATE_WRITE), their contents left as they are: the faults a first
// write takes one page at a time, taken in one call, on whichever thread
// calls. It goes a quarter mebibyte at a time and ends early once `stop` is
// set. Returns whether every page is present: false when stopped, or where
// the kernel (before 5.14) or the mapping does not allow it.
namespace PagePopulation {

bool PopulateForWriting(void* data, size_t size, const std::atomic<bool>& stop);

}  // namespace PagePopulation
