#include "platform/pixel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Before every buffer's bytes: the mapping it lies in (none for a buffer
// from malloc, which starts at the header), the bytes the buffer may use,
// and how many of them its owner noted as one 32-bit value repeated (0: not
// known). Its 32 bytes keep the bytes after it aligned as malloc aligns.
struct THeader {
  void* Mapping;
  size_t Length;
  size_t Capacity;
  uint32_t FillValue;
  uint32_t FilledBytes;
};
static_assert(sizeof(THeader) % alignof(std::max_align_t) == 0);

// The last large buffer released, kept for the next request it fits.
std::atomic<THeader*> spare{nullptr};
std::atomic<bool> keepSpare{false};

size_t SystemPage() {
  static const size_t size = [] {
    long value = sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<size_t>(value) : size_t(4096);
  }();
  return size;
}

size_t RoundUp(size_t value, size_t unit) {
  return (value + unit - 1) / unit * unit;
}

void Unmap(THeader* header) {
  if (header) munmap(header->Mapping, header->Length);
}

// A request the buffer serves.
bool Fits(const THeader* header, size_t size) {
  return header->Capacity >= size;
}

void* MapLarge(size_t size) {
  const size_t page = SystemPage();
  size_t length = size + kHugePage + page;
  void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  auto first = reinterpret_cast<uintptr_t>(mapping);
  uintptr_t data = RoundUp(first + page, kHugePage);
  // Only the header's page before the bytes and the pages the bytes reach stay
  // mapped: a tail reaching to the next 2 MiB boundary would be given a whole
  // large page when its first byte is touched.
  uintptr_t begin = data - page;
  uintptr_t end = data + RoundUp(size, page);
  if (begin > first) munmap(mapping, begin - first);
  if (first + length > end) munmap(reinterpret_cast<void*>(end), first + length - end);
  // Only advice: without 2 MiB pages the kernel gives small ones.
  madvise(reinterpret_cast<void*>(data), end - data, MADV_HUGEPAGE);
  auto* header = reinterpret_cast<THeader*>(data) - 1;
  *header = {reinterpret_cast<void*>(begin), end - begin, end - data, 0, 0};
  return reinterpret_cast<void*>(data);
}

}  // namespace

void* PixelMemory::Allocate(size_t size) {
  bool filled = false;
  return Allocate(size, 0, filled);
}

void* PixelMemory::Allocate(size_t size, uint32_t value, bool& filled) {
  filled = false;
  if (size > SIZE_MAX / 2) return nullptr;
  if (size < LargeSize) {
    auto* header = static_cast<THeader*>(std::malloc(sizeof(THeader) + size));
    if (!header) return nullptr;
    *header = {nullptr, 0, size, 0, 0};
    return header + 1;
  }
  if (THeader* kept = spare.exchange(nullptr)) {
    if (Fits(kept, size)) {
      filled = kept->FilledBytes >= size && kept->FillValue == value;
      // The new owner writes into it.
      kept->FilledBytes = 0;
      return kept + 1;
    }
    Unmap(kept);
  }
  return MapLarge(size);
}

void PixelMemory::NoteFilled(void* data, size_t bytes, uint32_t value) {
  if (!data) return;
  THeader* header = static_cast<THeader*>(data) - 1;
  // Only a buffer that may be kept is worth the note (a kept one is at most MaxSpareSize).
  if (!header->Mapping || bytes > header->Capacity || bytes > UINT32_MAX) return;
  header->FillValue = value;
  header->FilledBytes = static_cast<uint32_t>(bytes);
}

bool PixelMemory::KeepsReleased(const void* data) {
  if (!data || !keepSpare) return false;
  const THeader* header = static_cast<const THeader*>(data) - 1;
  return header->Mapping && header->Capacity <= MaxSpareSize;
}

void PixelMemory::Release(void* data) {
  if (!data) return;
  THeader* header = static_cast<THeader*>(data) - 1;
  if (!header->Mapping) {
    std::free(header);
  } else if (header->Capacity <= MaxSpareSize && keepSpare) {
    Unmap(spare.exchange(header));
  } else {
    Unmap(header);
  }
}

void PixelMemory::SetKeepSpare(bool value) {
  keepSpare = value;
  if (!value) ReleaseSpare();
}

size_t PixelMemory::ReleaseSpare() {
  THeader* kept = spare.exchange(nullptr);
  size_t bytes = kept ? kept->Capacity : 0;
  Unmap(kept);
  return bytes;
}
