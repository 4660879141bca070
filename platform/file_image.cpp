#include "platform/file_image.h"

#include "platform/mapping_guard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// Below this a heap buffer costs less than a mapping of its own.
constexpr int64_t kMappedImageThreshold = int64_t(1) << 20;
constexpr size_t kHugePageSize = size_t(2) << 20;

[[noreturn]] void FailRead(const std::string& fileName, int error) {
  throw EStreamError("Cannot read file \"" + fileName + "\". " + std::strerror(error));
}

}  // namespace

TFileImage::~TFileImage() {
  TMappingGuard::Unregister(FGuardSlot);
  if (FMapping) ::munmap(FMapping, FMappingSize);
  if (FHandle >= 0) ::close(FHandle);
}

void TFileImage::Allocate(int64_t size) {
  if (size < kMappedImageThreshold) {
    FBytes.resize(static_cast<size_t>(size));
    FData = FBytes.data();
    FSize = size;
    return;
  }
  // A copy that cannot be a mapping: anonymous pages, huge where allowed (few
  // faults, no zero-filling pass of our own).
  FMappingSize = (static_cast<size_t>(size) + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
  void* mapping =
      ::mmap(nullptr, FMappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  FMapping = mapping;
#ifdef MADV_HUGEPAGE
  ::madvise(mapping, FMappingSize, MADV_HUGEPAGE);
#endif
  FData = static_cast<const uint8_t*>(mapping);
  FSize = size;
}

bool TFileImage::Map(int handle, int64_t size) {
  const size_t length = static_cast<size_t>(size);
  void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, handle, 0);
  if (mapping == MAP_FAILED) return false;
  FMapping = mapping;
  FMappingSize = length;
  FFileMapped = true;
  FData = static_cast<const uint8_t*>(mapping);
  FSize = size;
  FGuardSlot = TMappingGuard::Register(mapping, length);
  return true;
}

bool TFileImage::ChangedOnDisk() const {
  if (FHandle < 0) return false;
  struct stat st;
  if (::fstat(FHandle, &st) != 0) return true;
  return st.st_size != FSize || st.st_mtim.tv_sec != FLoadedModified.tv_sec ||
         st.st_mtim.tv_nsec != FLoadedModified.tv_nsec;
}

void TFileImage::ReleaseResidentPages() const {
  // Read-only and never written, the private mapping's pages are the file's:
  // dropping them loses nothing (a range the guard replaced by zero pages
  // reads as zeros again). An anonymous copy would lose its bytes.
  if (FFileMapped && FMapping) ::madvise(FMapping, FMappingSize, MADV_DONTNEED);
}

std::shared_ptr<const TFileImage> TFileImage::Load(const std::string& fileName) {
  int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0)
    throw EStreamError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  std::shared_ptr<TFileImage> image(new TFileImage());
  try {
    struct stat st;
    if (::fstat(handle, &st) != 0) FailRead(fileName, errno);
    if (!S_ISREG(st.st_mode)) {
      // A pipe or device has no size to trust: read to its end.
      TBytes bytes;
      uint8_t buffer[65536];
      for (;;) {
        ssize_t n = ::read(handle, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailRead(fileName, errno);
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
      }
      ::close(handle);
      return FromBytes(std::move(bytes));
    }
    if (st.st_size >= kMappedImageThreshold && image->Map(handle, st.st_size)) {
      // Kept open: the mapping shows what is written into the file later, and
      // the handle tells whether anything was.
      image->FHandle = handle;
      image->FLoadedModified = st.st_mtim;
      return image;
    }
    image->Allocate(st.st_size);
    auto* target = const_cast<uint8_t*>(image->FData);
    int64_t done = 0;
    while (done < image->FSize) {
      ssize_t n = ::read(handle, target + done, static_cast<size_t>(image->FSize - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FailRead(fileName, errno);
      // The file shrank while it was read: what was there is the file.
      if (n == 0) break;
      done += n;
    }
    image->FSize = done;
  } catch (...) {
    ::close(handle);
    throw;
  }
  ::close(handle);
  return image;
}

std::shared_ptr<const TFileImage> TFileImage::Load(TStream& stream) {
  int64_t size = std::max<int64_t>(stream.GetSize(), 0);
  std::shared_ptr<TFileImage> image(new TFileImage());
  image->Allocate(size);
  stream.SetPosition(0);
  if (size > 0) stream.ReadBuffer(const_cast<uint8_t*>(image->FData), size);
  return image;
}

std::shared_ptr<const TFileImage> TFileImage::FromBytes(TBytes bytes) {
  std::shared_ptr<TFileImage> image(new TFileImage());
  image->FBytes = std::move(bytes);
  image->FData = image->FBytes.data();
  image->FSize = static_cast<int64_t>(image->FBytes.size());
  return image;
}
