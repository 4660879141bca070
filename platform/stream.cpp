/*
 * Builds whole-or-throw transfers on each stream's own Read, Write and Seek, and implements
 * streams over owned memory, borrowed memory and a file handle. The memory streams keep their
 * position in a field, while the file stream leaves it to the kernel. A short count from Read
 * means the end of the data; ReadBuffer turns it into an exception.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// A count of 0 or less never reaches Read. After a short read the position has already moved past
// the bytes that were there.
void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

// Goes in chunks: 150000 bytes take 65536, 65536 and 18928. A source that ends early throws, with
// the earlier chunks already written.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  uint8_t buffer[65536];
  int64_t done = 0;
  while (done < count) {
    int64_t n = std::min<int64_t>(sizeof buffer, count - done);
    source.ReadBuffer(buffer, n);
    WriteBuffer(buffer, n);
    done += n;
  }
  return done;
}

TBytes TStream::ReadRest() {
  int64_t position = GetPosition();
  int64_t size = GetSize();
  // A position past the end, say 12 in a stream of 10 bytes, gives an empty result instead of a
  // negative size.
  TBytes result(static_cast<size_t>(std::max<int64_t>(0, size - position)));
  if (!result.empty()) ReadBuffer(result.data(), static_cast<int64_t>(result.size()));
  return result;
}

// With size 100, offset -10 from soEnd gives 90 and offset 5 gives 105: a target past the end is
// allowed, only a negative one throws.
static int64_t SeekTarget(int64_t position, int64_t size, int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? position
                                                    : size;
  int64_t target = base + offset;
  if (target < 0) throw EStreamError("Invalid stream position");
  return target;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  int64_t size = GetSize();
  if (count <= 0 || FPosition >= size) return 0;
  int64_t n = std::min(count, size - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// Overwrites in place and grows only for what passes the end: 5 bytes at position 8 of 10 make the
// size 13.
int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = FPosition + count;
  if (end > GetSize()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekTarget(FPosition, GetSize(), offset, origin);
  return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(size));
  // Shrinking pulls the position back to the new end; growing leaves it alone.
  FPosition = std::min(FPosition, size);
}

int64_t TMemoryViewStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || FPosition >= FSize) return 0;
  int64_t n = std::min(count, FSize - FPosition);
  std::memcpy(buffer, FData + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// Throws even for a count of 0, where the other streams return 0.
int64_t TMemoryViewStream::Write(const void*, int64_t) {
  throw EStreamError("Stream is read-only");
}

int64_t TMemoryViewStream::Seek(int64_t offset, TSeekOrigin origin) {
  FPosition = SeekTarget(FPosition, FSize, offset, origin);
  return FPosition;
}

void TMemoryViewStream::SetSize(int64_t) {
  throw EStreamError("Stream is read-only");
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : FFileName(fileName) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case TFileMode::fmOpenRead:
      flags |= O_RDONLY;
      break;
    case TFileMode::fmCreate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case TFileMode::fmOpenReadWrite:
      flags |= O_RDWR;
      break;
  }
  FHandle = ::open(fileName.c_str(), flags, 0666);
  // The destructor does not run when a constructor throws, but here no handle was opened.
  if (FHandle < 0)
    throw EStreamError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// The kernel may deliver less than asked, so this repeats until count is reached or read returns 0
// at the end.
int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n =
        ::read(FHandle, static_cast<uint8_t*>(buffer) + done, static_cast<size_t>(count - done));
    // A signal interrupted the call before any byte was transferred, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw EStreamError("Cannot read file \"" + FFileName + "\". " + std::strerror(errno));
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(FHandle, static_cast<const uint8_t*>(buffer) + done,
                        static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too, since repeating it could loop forever.
    if (n <= 0)
      throw EStreamError("Cannot write file \"" + FFileName + "\". " + std::strerror(errno));
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
               : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                  : SEEK_END;
  off_t result = ::lseek(FHandle, offset, whence);
  if (result < 0) throw EStreamError("Invalid stream position");
  return result;
}

int64_t TFileStream::GetSize() {
  struct stat st;
  if (::fstat(FHandle, &st) != 0) throw EStreamError("Cannot read file \"" + FFileName + "\".");
  return st.st_size;
}

// Unlike the memory stream's SetSize, this leaves the position where it was, possibly past the new
// end.
void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(FHandle, size) != 0)
    throw EStreamError("Cannot write file \"" + FFileName + "\". " + std::strerror(errno));
}

void TFileStream::Flush() {
  if (::fsync(FHandle) != 0)
    throw EStreamError("Cannot write file \"" + FFileName + "\". " + std::strerror(errno));
}

// The size is asked once, before reading: a file that shrinks meanwhile throws, and bytes appended
// later are left out.
TBytes ReadFileBytes(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  file.SetPosition(0);
  return file.ReadRest();
}
