#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/page_population.h"

namespace {

// The pages of a mapping the kernel holds, page by page.
std::vector<bool> Present(void* data, size_t size) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> flags((size + page - 1) / page);
  if (mincore(data, size, flags.data()) != 0) return {};
  std::vector<bool> present;
  for (unsigned char flag : flags) present.push_back(flag & 1);
  return present;
}

// A shared mapping (as the X server's shared memory is) and a private one:
// each page made present, written pages kept as written, the others still
// zero; once stopped, nothing more is made present.
TEST(PagePopulation, PagesArePresentAndKeepTheirContents) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Three steps and a page, so that the last step is a short one.
  const size_t pages = 3 * 256 * 1024 / page + 1;
  const size_t size = pages * page - 100;
  for (const int flags : {MAP_SHARED | MAP_ANONYMOUS, MAP_PRIVATE | MAP_ANONYMOUS}) {
    SCOPED_TRACE(flags & MAP_SHARED ? "shared" : "private");
    void* mapping = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, flags, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapping);
    bytes[3 * page + 7] = 0x5A;
    std::atomic<bool> stop{true};
    EXPECT_FALSE(PagePopulation::PopulateForWriting(bytes, size, stop));
    std::vector<bool> present = Present(bytes, pages * page);
    ASSERT_EQ(present.size(), pages);
    EXPECT_FALSE(present[0]);
    EXPECT_TRUE(present[3]);

    stop = false;
    if (!PagePopulation::PopulateForWriting(bytes, size, stop)) {
      munmap(mapping, pages * page);
      GTEST_SKIP() << "the kernel does not populate pages ahead";
    }
    present = Present(bytes, pages * page);
    EXPECT_EQ(std::count(present.begin(), present.end(), true), static_cast<long>(pages));
    EXPECT_EQ(bytes[3 * page + 7], 0x5A);
    size_t nonZero = 0;
    for (size_t i = 0; i < pages * page; ++i) nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 1u);
    munmap(mapping, pages * page);
  }
}

}  // namespace
