#include "platform/installed_fonts_loader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/installed_fonts.h"

namespace {

int TaskCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// A process that starts the reading and ends at once waits for it: a thread
// left running at exit is a leak to the thread checker. The check runs after
// every handler registered later, the loader's included.
TEST(InstalledFontsLoader, TheReadingEndsBeforeTheProcess) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atexit([] { ::_exit(TaskCount() == 1 ? 0 : 1); });
    InstalledFonts::StartLoading();
    std::exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Queries racing the background reading all wait for it and see one font set.
TEST(InstalledFontsLoader, QueriesDuringTheReadingSeeTheSameFonts) {
  std::vector<std::vector<std::string>> seen(4);
  std::vector<std::thread> threads;
  for (auto& names : seen)
    threads.emplace_back([&names] {
      InstalledFonts::StartLoading();
      names = InstalledFonts::FamilyNames();
    });
  for (auto& thread : threads) thread.join();
  InstalledFonts::AwaitLoading();
  for (const auto& names : seen) EXPECT_EQ(names, seen[0]);
  EXPECT_EQ(InstalledFonts::FamilyNames(), seen[0]);
}

}  // namespace
