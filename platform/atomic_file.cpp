#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/guid.h"
#include "platform/interrupt_cleanup.h"

namespace {

[[noreturn]] void Fail(const std::string& fileName, int error) {
  throw EStreamError("Cannot write file \"" + fileName + "\". " + std::strerror(error));
}

// The file a path names, through any symbolic links; the path itself when it
// does not exist yet or the link dangles.
std::string ResolveTarget(const std::string& fileName) {
  struct stat st;
  if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return fileName;
  char resolved[PATH_MAX];
  if (::realpath(fileName.c_str(), resolved)) return resolved;
  return fileName;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that a path names must be a regular file or not exist yet: a
// folder, device, pipe or socket (or a link to one, or a link to nothing) is
// never replaced by a regular file.
void CheckTarget(const std::string& fileName) {
  struct stat st;
  if (::lstat(fileName.c_str(), &st) != 0) return;
  if (S_ISLNK(st.st_mode) && ::stat(fileName.c_str(), &st) != 0)
    throw EStreamError("Cannot write file \"" + fileName +
                       "\". It is a symbolic link to a file that does not exist.");
  if (!S_ISREG(st.st_mode))
    throw EStreamError("Cannot write file \"" + fileName + "\". It is not a regular file.");
}

// A file made read-only is not replaced behind its back: the rename needs only
// the folder's permission, where writing into the file would be refused.
void CheckWritable(const std::string& target) {
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) return;
  Fail(target, errno);
}

// The longest file name the folder takes.
size_t NameLimit(const std::string& directory) {
  long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

// The name cut to at most count bytes, never inside a UTF-8 sequence.
std::string CutName(const std::string& name, size_t count) {
  if (name.size() <= count) return name;
  size_t end = count;
  while (end > 0 && (static_cast<uint8_t>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// Makes the rename durable; a folder that cannot be synced does not undo the save.
void SyncDirectory(const std::string& directory) {
  int handle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  ::fsync(handle);
  ::close(handle);
}

}  // namespace

TAtomicFileWriter::TAtomicFileWriter(const std::string& fileName)
    : FFileName(ResolveTarget(fileName)) {
  CheckTarget(fileName);
  CheckWritable(FFileName);
  std::string directory = DirectoryOf(FFileName);
  // "." + name + "." + 12 digits + ".tmp": the name is shortened to keep within the folder's limit.
  constexpr size_t kDecoration = 18;
  size_t limit = NameLimit(directory);
  std::string base = CutName(BaseNameOf(FFileName), limit > kDecoration ? limit - kDecoration : 1);
  std::string prefix = (directory == "/" ? "/" : directory + "/") + "." + base + ".";
  int handle = -1;
  // O_EXCL makes the name ours; the mode 0666 is narrowed by the umask like any new file.
  for (int attempt = 0; attempt < 16 && handle < 0; ++attempt) {
    FTemporaryFileName = prefix + GuidToHex(CreateGuid()).substr(0, 12) + ".tmp";
    handle = ::open(FTemporaryFileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0 && errno != EEXIST) Fail(FFileName, errno);
  }
  if (handle < 0) Fail(FFileName, EEXIST);
  // A signal that ends the process now still removes the file.
  FCleanupSlot = TInterruptCleanup::Register(FTemporaryFileName);
  try {
    // Errors name the file the user asked for, not the hidden temporary one.
    FStream = std::make_unique<TFileStream>(handle, fileName);
  } catch (...) {
    ::close(handle);
    ::unlink(FTemporaryFileName.c_str());
    TInterruptCleanup::Unregister(FCleanupSlot);
    throw;
  }

  // The replacement keeps the permissions (and, where allowed, the owner) of the file it replaces.
  struct stat st;
  if (::stat(FFileName.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    ::fchmod(handle, st.st_mode & 07777);
    struct stat own;
    if (::fstat(handle, &own) == 0 && (own.st_uid != st.st_uid || own.st_gid != st.st_gid))
      if (::fchown(handle, st.st_uid, st.st_gid) != 0) {
        // Not permitted: the file stays ours.
      }
  }
}

TAtomicFileWriter::~TAtomicFileWriter() {
  if (!FCommitted) Discard();
}

TStream& TAtomicFileWriter::Stream() {
  if (!FStream) throw EStreamError("Cannot write file \"" + FFileName + "\". The file is closed.");
  return *FStream;
}

void TAtomicFileWriter::Commit() {
  if (FCommitted) return;
  try {
    Stream();
    FStream->Flush();
  } catch (...) {
    Discard();
    throw;
  }
  FStream.reset();
  if (::rename(FTemporaryFileName.c_str(), FFileName.c_str()) != 0) {
    int error = errno;
    Discard();
    Fail(FFileName, error);
  }
  FCommitted = true;
  TInterruptCleanup::Unregister(FCleanupSlot);
  FCleanupSlot = -1;
  SyncDirectory(DirectoryOf(FFileName));
}

void TAtomicFileWriter::Discard() noexcept {
  FStream.reset();
  if (!FTemporaryFileName.empty()) ::unlink(FTemporaryFileName.c_str());
  TInterruptCleanup::Unregister(FCleanupSlot);
  FCleanupSlot = -1;
  FTemporaryFileName.clear();
}

void WriteFileAtomically(const std::string& fileName, const void* data, int64_t size) {
  TAtomicFileWriter writer(fileName);
  writer.Stream().WriteBuffer(data, size);
  writer.Commit();
}
