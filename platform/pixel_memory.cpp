#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Before every buffer's bytes: the mapping it lies in (none for a buffer
// from malloc, which starts at the header). Its 16 bytes keep the bytes after
// it aligned as malloc aligns.
struct THeader {
  void* Mapping;
  size_t Length;
};
static_assert(sizeof(THeader) % alignof(std::max_align_t) == 0);

}  // namespace

void* PixelMemory::Allocate(size_t size) {
  if (size > SIZE_MAX / 2) return nullptr;
  if (size < LargeSize) {
    auto* header = static_cast<THeader*>(std::malloc(sizeof(THeader) + size));
    if (!header) return nullptr;
    *header = {nullptr, 0};
    return header + 1;
  }
  // The bytes start on a 2 MiB boundary, the header just before them.
  size_t length = size + kHugePage + sizeof(THeader);
  void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(mapping) + sizeof(THeader);
  auto* data = reinterpret_cast<uint8_t*>((start + kHugePage - 1) & ~(kHugePage - 1));
  // Only advice: without 2 MiB pages the kernel gives small ones.
  madvise(data, size, MADV_HUGEPAGE);
  auto* header = reinterpret_cast<THeader*>(data) - 1;
  *header = {mapping, length};
  return data;
}

void PixelMemory::Release(void* data) {
  if (!data) return;
  THeader* header = static_cast<THeader*>(data) - 1;
  if (header->Mapping)
    munmap(header->Mapping, header->Length);
  else
    std::free(header);
}
