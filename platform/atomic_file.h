#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"

// Writes a file so that it is replaced in one step: the data goes to a new
// temporary file in the target's folder, which is flushed to the disk and then
// renamed over the target. Readers see the old file or the new one, never a
// partial one. The target is never deleted first; on any failure it is left as
// it was and the temporary file is removed (also when a signal ends the
// process, once TInterruptCleanup is installed). A symbolic link is
// followed, so the file it points to is replaced and the link kept. A target
// that exists and is no regular file (a folder, device, pipe, a dangling link)
// is refused. The temporary name is shortened to fit the folder's name limit.
class TAtomicFileWriter {
 public:
  // Creates the temporary file; EStreamError when it cannot or the target is no regular file.
  explicit TAtomicFileWriter(const std::string& fileName);
  // Removes the temporary file unless Commit succeeded.
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // The temporary file, to be written (and read back or patched) before Commit.
  TStream& Stream();
  // Flushes the temporary file and renames it over the target; EStreamError on
  // failure, with the target untouched and the temporary file removed.
  void Commit();

  const std::string& FileName() const { return FFileName; }
  const std::string& TemporaryFileName() const { return FTemporaryFileName; }

 private:
  void Discard() noexcept;

  std::string FFileName;
  std::string FTemporaryFileName;
  std::unique_ptr<TFileStream> FStream;
  bool FCommitted = false;
  // The temporary file's entry in the registry that a terminating signal empties.
  int FCleanupSlot = -1;
};

// Replaces the file with the given bytes through a TAtomicFileWriter.
void WriteFileAtomically(const std::string& fileName, const void* data, int64_t size);
