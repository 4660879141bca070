/*
 * Writes attachment bytes to fresh private files below a per-process temporary folder, and judges
 * whether the desktop might run such a file. Write gets the folder from MakeFolder, which creates
 * it on first use and remembers it in FPath until Remove, also called by the destructor, deletes
 * it. The base folder is state shared by all instances and guarded by a mutex. The sweep for
 * leftovers reads the process id back out of each folder's name, so the name built in MakeFolder
 * and the parsing in RemoveStaleFolders must change together.
 */
#include "viewer/navigation/attachment_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMimeDatabase>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "pdf/document/model/file_attachment.h"

namespace fs = std::filesystem;

namespace {

std::mutex BaseFolderLock;
std::string BaseFolderOverride;

std::string BaseFolder() {
  {
    std::lock_guard lock(BaseFolderLock);
    // Returned by value while the lock is held, so the caller's copy is unaffected by a later
    // SetBaseFolder.
    if (!BaseFolderOverride.empty()) return BaseFolderOverride;
  }
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  // The error_code overload does not throw for a missing or unusable temporary folder; "/tmp"
  // stands in then.
  return ec ? std::string("/tmp") : base.string();
}

std::string RandomName() {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string name = "attachment-";
  // The subtraction leaves out the literal's terminating null: 37 - 1 = 36 characters, so the
  // index runs from 0 to 35.
  for (int i = 0; i < 8; ++i) name += Letters[device() % (sizeof(Letters) - 1)];
  return name;
}

// Every byte to the file descriptor, or false.
bool WriteAll(int fd, const TBytes& data) {
  size_t done = 0;
  while (done < data.size()) {
    // One call may take fewer bytes than offered. With 10000 bytes and 4096 taken, the next round
    // offers the remaining 5904 from offset 4096.
    ssize_t written = ::write(fd, data.data() + done, data.size() - done);
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too, as retrying without progress could loop forever.
    if (written <= 0) return false;
    done += size_t(written);
  }
  return true;
}

// Only what follows the last dot counts: "a.tar.SH" gives "sh", while "name" and "name." give an
// empty string.
std::string LowerExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string extension = name.substr(dot + 1);
  // The lambda takes unsigned char because tolower is undefined for the negative values a plain
  // char can hold.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

TdxPDFViewerAttachmentFolder::~TdxPDFViewerAttachmentFolder() {
  Remove();
}

void TdxPDFViewerAttachmentFolder::SetBaseFolder(const std::string& folder) {
  std::lock_guard lock(BaseFolderLock);
  BaseFolderOverride = folder;
}

std::string TdxPDFViewerAttachmentFolder::MakeFolder() {
  if (!FPath.empty()) return FPath;
  std::string pattern =
      (fs::path(BaseFolder()) / (Prefix() + std::to_string(::getpid()) + "-XXXXXX")).string();
  // mkdtemp: mode 0700, a name nobody held before.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("Cannot create a temporary folder for the attachment.");
  // mkdtemp has replaced the X's in place, so pattern now holds the real name. FPath is set only
  // after success; after a failure it stays empty and the next call tries again.
  FPath = pattern + "/";
  FSubfolderCount = 0;
  return FPath;
}

std::string TdxPDFViewerAttachmentFolder::Write(const std::string& fileName, const TBytes& data) {
  // The model's safe base name is taken again here: this folder is ours to keep.
  std::string name =
      fileName.empty() ? RandomName() : TdxPDFFileSpecification::MakeSafeFileName(fileName);
  // Without the trailing "/".
  const fs::path root = fs::path(MakeFolder()).parent_path();
  // Attempt 0 uses the folder itself, later ones a numbered subfolder. The counter lives on
  // between calls: writing "a.pdf" three times gives "a.pdf", "1/a.pdf" and "2/a.pdf".
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder = root;
    if (attempt > 0) {
      // The same name again: a numbered subfolder keeps the name for the desktop.
      folder = root / std::to_string(++FSubfolderCount);
      if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) break;
    }
    const fs::path path = (folder / name).lexically_normal();
    // The final path lies directly in the folder: nothing in the name climbs out.
    const fs::path relative = path.lexically_relative(root);
    // The check works on the text of the path: "../x" would fail on its first relative element,
    // "a/b" because its parent is not the chosen folder.
    if (relative.empty() || *relative.begin() == ".." || path.parent_path() != folder)
      throw std::runtime_error("The attachment's file name is not usable.");
    // A new file only, never through a link, never executable.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      // A taken name moves on to the next subfolder; any other error would not be cured by another
      // name and ends the loop.
      if (errno == EEXIST) continue;
      break;
    }
    // The umask can strip bits from the mode given to open; fchmod sets exactly 0600 before any
    // byte is written.
    const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, data);
    ::close(fd);
    // A partly written file is deleted, so no path to truncated data is left behind.
    if (!written) {
      ::unlink(path.c_str());
      break;
    }
    return path.string();
  }
  throw std::runtime_error("Cannot write the attachment to a temporary file.");
}

void TdxPDFViewerAttachmentFolder::Remove() noexcept {
  if (FPath.empty()) return;
  std::error_code ec;
  // Errors go to ec, as nothing may be thrown from here. FPath is cleared even if something could
  // not be deleted; the next Write then starts with a new folder.
  fs::remove_all(FPath, ec);
  FPath.clear();
}

void TdxPDFViewerAttachmentFolder::RemoveStaleFolders() {
  // On a thread of its own: the temporary folder may hold thousands of
  // entries, and the window starts meanwhile. This process's own folders
  // are never swept, so it may make them at once. Joined at exit.
  struct TSweep {
    std::thread Thread;
    // Destroying a thread that is still joinable would terminate the program, so the static object
    // joins it first.
    ~TSweep() {
      if (Thread.joinable()) Thread.join();
    }
  };
  static TSweep sweep;
  static std::once_flag done;
  std::call_once(done, [] {
    // The base folder is read here, on the caller's thread, and the new thread keeps its own copy.
    sweep.Thread = std::thread([folder = BaseFolder()] { RemoveStaleFolders(folder); });
  });
}

void TdxPDFViewerAttachmentFolder::RemoveStaleFolders(const std::string& baseFolder) {
  std::error_code ec;
  const std::string prefix = Prefix();
  // A base folder that cannot be opened sets ec and the loop body never runs; an error while
  // advancing ends the sweep.
  for (fs::directory_iterator it(baseFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    // "<pid>-XXXXXX" after the prefix.
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    // For "1234-aB3xYz" dash is 4 and digits becomes "1234". The limit of ten digits keeps the
    // number within a 64-bit long, so stol does not throw.
    if (dash == 0 || dash == std::string::npos || dash > 10) continue;
    const std::string digits = rest.substr(0, dash);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const long pid = std::stol(digits);
    // Ours, a real folder (no link), and its process gone.
    struct stat info {};
    // lstat describes the entry itself, so a link to a folder is not taken for a folder.
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
      continue;
    if (pid == ::getpid() || pid <= 0) continue;
    // Signal 0 only asks whether the process exists. Just ESRCH means it is gone; EPERM, for
    // instance, means it runs under another user, and the folder stays.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    // A separate error code: a folder that cannot be removed must not end the loop through ec.
    std::error_code removeError;
    fs::remove_all(it->path(), removeError);
  }
}

// Three tests in turn, of which one hit is enough: the extension, the first bytes, then Qt's type
// detection. A "notes.txt" that starts with "#!" is therefore reported as well.
bool TdxPDFViewerAttachmentFolder::MayExecute(const std::string& fileName, const TBytes& data) {
  static const char* const Extensions[] = {
      "desktop", "sh",   "bash",     "zsh",        "csh",      "ksh",  "fish", "py",  "pyc",
      "pyw",     "pl",   "rb",       "php",        "js",       "jse",  "mjs",  "lua", "tcl",
      "jar",     "jnlp", "exe",      "com",        "bat",      "cmd",  "msi",  "scr", "pif",
      "vbs",     "vbe",  "wsf",      "ps1",        "lnk",      "run",  "bin",  "out", "elf",
      "so",      "ko",   "appimage", "flatpakref", "flatpak",  "snap", "deb",  "rpm", "apk",
      "command", "app",  "x86_64",   "action",     "workflow", "reg",  "hta",  "cpl", "url"};
  // Lower-cased to match the table, whose entries are lower case and without a dot: "Setup.EXE" is
  // looked up as "exe".
  const std::string extension = LowerExtension(fileName);
  for (const char* item : Extensions)
    if (extension == item) return true;
  if (data.size() >= 2 && data[0] == '#' && data[1] == '!') return true;
  if (data.size() >= 4 && data[0] == 0x7F && data[1] == 'E' && data[2] == 'L' && data[3] == 'F')
    return true;
  if (data.size() >= 2 && data[0] == 'M' && data[1] == 'Z') return true;
  // What the desktop's own type detection would make of it.
  QMimeDatabase mimes;
  // At most the first 4096 bytes are copied for the detection, however large the attachment is.
  const QByteArray head(reinterpret_cast<const char*>(data.data()),
                        qsizetype(std::min<size_t>(data.size(), 4096)));
  const QMimeType type = mimes.mimeTypeForFileNameAndData(QString::fromStdString(fileName), head);
  static const char* const Types[] = {"application/x-executable",
                                      "application/x-sharedlib",
                                      "application/x-shellscript",
                                      "application/x-desktop",
                                      "application/x-msdownload",
                                      "application/x-ms-dos-executable",
                                      "application/x-perl",
                                      "application/x-python",
                                      "text/x-python",
                                      "application/x-ruby",
                                      "application/x-java-archive",
                                      "application/x-pie-executable",
                                      "application/x-appimage",
                                      "application/vnd.microsoft.portable-executable",
                                      "application/javascript",
                                      "application/x-csh",
                                      "text/x-script.python"};
  // inherits also accepts types derived from a listed one, so the table need not name each of
  // them.
  for (const char* item : Types)
    if (type.inherits(QString::fromLatin1(item))) return true;
  return false;
}
