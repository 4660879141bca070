#pragma once

#include <time.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/bytes.h"
#include "platform/stream.h"

// The whole content of a file held in memory and never changed by us, so that
// views into it can be handed out and outlive whoever loaded it (each view
// keeps the image alive). A large regular file is a private read-only mapping:
// nothing is zero-filled or copied, and only the pages used are read. A file
// replaced on disk (a save renames over it) leaves the mapping as it was; one
// truncated while open reads as zeros past its new end instead of raising
// SIGBUS (TMappingGuard); one written into in place shows the new bytes, which
// ChangedOnDisk tells. Small files, pipes and streams are copied.
class TFileImage {
 public:
  ~TFileImage();
  TFileImage(const TFileImage&) = delete;
  TFileImage& operator=(const TFileImage&) = delete;

  // EStreamError when the file cannot be read.
  static std::shared_ptr<const TFileImage> Load(const std::string& fileName);
  // The whole stream, whatever its position (the stream is not kept).
  static std::shared_ptr<const TFileImage> Load(TStream& stream);
  // Takes the bytes over without a copy.
  static std::shared_ptr<const TFileImage> FromBytes(TBytes bytes);

  const uint8_t* Data() const { return FData; }
  int64_t Size() const { return FSize; }
  std::span<const uint8_t> Bytes() const { return {FData, static_cast<size_t>(FSize)}; }
  // A mapped file's pages read so far stop counting as the process's memory:
  // the next read of one takes it from the file again (from the kernel's
  // cache, mostly). The bytes seen stay the same. Nothing for a copy.
  void ReleaseResidentPages() const;
  // The mapped file was written into or cut since it was loaded (its size or
  // modification time moved): the bytes seen are no longer all the ones the
  // file had. Never for a copy, nor for a file replaced by a rename.
  bool ChangedOnDisk() const;

 private:
  TFileImage() = default;
  // Memory for size bytes, not zero-filled by us.
  void Allocate(int64_t size);
  // The file mapped; false when it cannot be.
  bool Map(int handle, int64_t size);

  const uint8_t* FData = nullptr;
  int64_t FSize = 0;
  void* FMapping = nullptr;
  size_t FMappingSize = 0;
  // FMapping maps the file itself (not a copy in anonymous memory).
  bool FFileMapped = false;
  TBytes FBytes;
  int FGuardSlot = -1;
  // The mapped file's handle and its modification time at the load.
  int FHandle = -1;
  struct timespec FLoadedModified = {};
};

// A read-only stream over a file image, which it shares.
class TFileImageStream : public TMemoryViewStream {
 public:
  explicit TFileImageStream(std::shared_ptr<const TFileImage> image)
      : TMemoryViewStream(image->Data(), image->Size()), FImage(std::move(image)) {}

  const std::shared_ptr<const TFileImage>& Image() const { return FImage; }

 private:
  std::shared_ptr<const TFileImage> FImage;
};
