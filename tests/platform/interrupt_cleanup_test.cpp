#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/interrupt_cleanup.h"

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

}  // namespace
