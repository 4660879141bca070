#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/atomic_file.h"
#include "platform/interrupt_cleanup.h"
#include "platform/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

// A child process starts a save, is ended by the signal in the middle of it,
// and leaves no temporary file behind; it dies of the signal, as it would have.
TEST(InterruptCleanup, ASignalRemovesTheTemporaryFileOfASaveInFlight) {
  std::string pattern = (fs::temp_directory_path() / "qv-interrupt-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  // Every signal that ends a process, those that dump core too.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGXFSZ}) {
    SCOPED_TRACE(signal);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      struct rlimit noCore = {0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      TInterruptCleanup::Install();
      TAtomicFileWriter writer((folder / "doc.pdf").string());
      writer.Stream().WriteBuffer("partial", 7);
      if (!fs::exists(writer.TemporaryFileName())) ::_exit(3);
      ::raise(signal);
      ::_exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(fs::is_empty(folder));
  }
  // A file no longer registered is left alone.
  const std::string kept = (folder / "kept").string();
  { TFileStream file(kept, TFileMode::fmCreate); }
  TInterruptCleanup::Unregister(TInterruptCleanup::Register(kept));
  TInterruptCleanup::RemoveAll();
  EXPECT_TRUE(fs::exists(kept));
  fs::remove_all(folder);
}

// A child ended by a signal leaves no temporary folder behind, nor the files
// in it (as a document's Type 1 fonts write theirs): more of them than one
// listing of the folder returns.
TEST(InterruptCleanup, ASignalRemovesATemporaryFolderAndItsFiles) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ends[0]);
    TInterruptCleanup::Install();
    TTemporaryFolder folder("qv-interrupt-");
    const std::string& path = folder.Path();
    for (int i = 0; i < 300; ++i)
      std::ofstream(path + "0D9C27F5-5B8E-4C1A-9F03-" + std::to_string(i) + ".pfb") << "program";
    if (::write(ends[1], path.c_str(), path.size()) != static_cast<ssize_t>(path.size()))
      ::_exit(3);
    ::close(ends[1]);
    ::raise(SIGTERM);
    ::_exit(4);  // not reached
  }
  ::close(ends[1]);
  char path[PATH_MAX] = {};
  const ssize_t size = ::read(ends[0], path, sizeof path - 1);
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  ASSERT_GT(size, 0);
  EXPECT_FALSE(fs::exists(std::string(path, static_cast<size_t>(size))));
}

}  // namespace
