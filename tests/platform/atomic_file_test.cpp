#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace {

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FDirectory = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(FDirectory, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(FDirectory, ec);
  }
  std::string Path(const std::string& name) const { return (FDirectory / name).string(); }
  void Put(const std::string& name, const std::string& text) const {
    TFileStream file(Path(name), TFileMode::fmCreate);
    file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  }
  std::string Get(const std::string& name) const {
    return BytesToString(ReadFileBytes(Path(name)));
  }
  // Every entry of the folder, so a leftover temporary file shows.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FDirectory))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path FDirectory;
};

TEST_F(AtomicFile, ReplacesTheTargetAndKeepsItsPermissions) {
  Put("doc.pdf", "old content, longer than the new");
  ::chmod(Path("doc.pdf").c_str(), 0640);
  WriteFileAtomically(Path("doc.pdf"), "new", 3);
  EXPECT_EQ(Get("doc.pdf"), "new");
  struct stat st;
  ASSERT_EQ(::stat(Path("doc.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.pdf"});

  WriteFileAtomically(Path("fresh.pdf"), "x", 1);  // a new file
  EXPECT_EQ(Get("fresh.pdf"), "x");
}

TEST_F(AtomicFile, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  Put("doc.pdf", "old");
  {
    TAtomicFileWriter writer(Path("doc.pdf"));
    writer.Stream().WriteBuffer("partial", 7);
    EXPECT_EQ(Get("doc.pdf"), "old");  // nothing visible before the commit
    // The writer goes away without Commit, as when the document writer throws.
  }
  EXPECT_EQ(Get("doc.pdf"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.pdf"});
}

TEST_F(AtomicFile, AWriteThatRunsOutOfRoomNamesTheTarget) {
  // A file size limit stands in for a full disk: the write fails part way, and
  // the message names the file the user asked for, not the hidden temporary one.
  Put("doc.pdf", "old");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore = {}, previous;
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    const std::string data(65536, 'x');
    WriteFileAtomically(Path("doc.pdf"), data.data(), static_cast<int64_t>(data.size()));
  } catch (const EStreamError& e) {
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_NE(message.find("\"" + Path("doc.pdf") + "\""), std::string::npos) << message;
  EXPECT_EQ(message.find(".tmp"), std::string::npos) << message;
  EXPECT_EQ(Get("doc.pdf"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.pdf"});
}

TEST_F(AtomicFile, AFailedRenameLeavesTheTargetAndNoTemporaryFile) {
  // A folder in the target's place cannot be replaced by a file, even by root.
  fs::create_directory(FDirectory / "doc.pdf");
  Put("doc.pdf/inside", "kept");
  EXPECT_THROW(WriteFileAtomically(Path("doc.pdf"), "new", 3), EStreamError);
  EXPECT_EQ(Get("doc.pdf/inside"), "kept");
  EXPECT_EQ(Entries(), std::vector<std::string>{"doc.pdf"});
}

TEST_F(AtomicFile, AFolderWithoutWriteAccessFailsBeforeTouchingTheTarget) {
  Put("doc.pdf", "old");
  ::chmod(FDirectory.c_str(), 0500);
  if (::access(FDirectory.c_str(), W_OK) == 0)
    GTEST_SKIP() << "running as root: the folder stays writable";
  EXPECT_THROW(WriteFileAtomically(Path("doc.pdf"), "new", 3), EStreamError);
  EXPECT_EQ(Get("doc.pdf"), "old");
}

// A file made read-only is not replaced, although its folder would let the
// rename do it: the save fails as writing into the file would. Root may write
// any file, so as root the writer runs as another user. It runs in a child
// process inside the folder (the folders above it may be closed to that user)
// and reports by its exit status.
TEST_F(AtomicFile, AReadOnlyFileIsNotReplaced) {
  Put("doc.pdf", "old");
  ::chmod(Path("doc.pdf").c_str(), 0444);
  constexpr uid_t kOther = 65534;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(FDirectory.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chown(Path("doc.pdf").c_str(), kOther, kOther), 0);
  }
  // 0: refused, naming the file and the reason, with the file and folder as they were.
  auto attempt = []() -> int {
    try {
      try {
        WriteFileAtomically("doc.pdf", "new", 3);
        return 1;
      } catch (const EStreamError& e) {
        const std::string message = e.what();
        if (message.find("\"doc.pdf\"") == std::string::npos) return 2;
        if (message.find(std::strerror(EACCES)) == std::string::npos) return 3;
      }
      if (BytesToString(ReadFileBytes("doc.pdf")) != "old") return 4;
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
      if (names != std::vector<std::string>{"doc.pdf"}) return 5;
      return 0;
    } catch (...) {
      return 6;
    }
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(FDirectory.c_str()) != 0) ::_exit(7);
    if (::geteuid() == 0 && (::setgid(kOther) != 0 || ::setuid(kOther) != 0)) ::_exit(8);
    ::_exit(attempt());
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Get("doc.pdf"), "old");
}

TEST_F(AtomicFile, ASymbolicLinkIsFollowedAndKept) {
  Put("real.pdf", "old");
  fs::create_symlink("real.pdf", FDirectory / "link.pdf");
  WriteFileAtomically(Path("link.pdf"), "new", 3);
  EXPECT_TRUE(fs::is_symlink(FDirectory / "link.pdf"));
  EXPECT_EQ(Get("real.pdf"), "new");
}

TEST_F(AtomicFile, ATargetThatIsNoRegularFileIsRefused) {
  ASSERT_EQ(::mkfifo(Path("fifo.pdf").c_str(), 0600), 0);
  fs::create_symlink("missing.pdf", FDirectory / "dangling.pdf");
  fs::create_symlink("/dev/null", FDirectory / "device.pdf");
  for (const char* name : {"fifo.pdf", "dangling.pdf", "device.pdf"}) {
    SCOPED_TRACE(name);
    try {
      WriteFileAtomically(Path(name), "new", 3);
      ADD_FAILURE() << "saved";
    } catch (const EStreamError& error) {
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
  }
  EXPECT_TRUE(fs::is_fifo(FDirectory / "fifo.pdf"));
  EXPECT_TRUE(fs::is_symlink(FDirectory / "dangling.pdf"));
  EXPECT_FALSE(fs::exists(FDirectory / "missing.pdf"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"dangling.pdf", "device.pdf", "fifo.pdf"}));
}

TEST_F(AtomicFile, NamesUpToTheLimitSave) {
  // The temporary name is longer than the target's: it is shortened to fit.
  for (size_t length : {200, 238, 250, 255}) {
    SCOPED_TRACE(length);
    std::string name(length - 4, 'n');
    name += ".pdf";
    WriteFileAtomically(Path(name), "new", 3);
    EXPECT_EQ(Get(name), "new");
    fs::remove(FDirectory / name);
  }
  // A name of multi-byte characters is not cut inside one.
  std::string wide;
  while (wide.size() + 2 <= 251) wide += "\xC3\xA9";
  wide += ".pdf";
  WriteFileAtomically(Path(wide), "new", 3);
  EXPECT_EQ(Get(wide), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{wide});
}

TEST_F(AtomicFile, AMissingFolderFails) {
  EXPECT_THROW(WriteFileAtomically(Path("none/doc.pdf"), "new", 3), EStreamError);
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
