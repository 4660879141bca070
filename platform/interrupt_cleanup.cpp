#include "platform/interrupt_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace {

// A slot's path is written while it is reserved and read only once published.
enum : int { kFree = 0, kReserved = 1, kPublished = 2 };

struct TSlot {
  std::atomic<int> State{kFree};
  bool Folder = false;
  char Path[PATH_MAX] = {};
};

// Saves in flight and the temporary folders of the documents open. Zero
// pages until used.
constexpr int kSlotCount = 64;
// Constant-initialised: no static initialiser runs, and a handler can use it any time.
constinit TSlot gSlots[kSlotCount];
constinit std::atomic<bool> gCleanupInstalled{false};

// Every signal whose default action ends the process and that can be caught.
constexpr int kTerminatingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGPWR,  SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGSEGV, SIGSYS,  SIGTRAP};

int Reserve(const std::string& path, bool folder) {
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    if (!gSlots[i].State.compare_exchange_strong(expected, kReserved)) continue;
    gSlots[i].Folder = folder;
    std::memcpy(gSlots[i].Path, path.c_str(), path.size() + 1);
    gSlots[i].State.store(kPublished, std::memory_order_release);
    return i;
  }
  return -1;
}

// Through system calls only (a signal handler may not allocate): the entries
// are listed again after each pass that removed some, as a removal during a
// listing may make it pass over others.
void RemoveFolder(const char* path) {
  int folder = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return;
  constexpr int kMaxPasses = 4;
  bool removed = true;
  for (int pass = 0; removed && pass < kMaxPasses; ++pass) {
    removed = false;
    if (lseek(folder, 0, SEEK_SET) != 0) break;
    alignas(struct dirent64) char buffer[4096];
    for (ssize_t count; (count = getdents64(folder, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < count;) {
        auto* entry = reinterpret_cast<struct dirent64*>(buffer + at);
        at += entry->d_reclen;
        if (entry->d_type == DT_DIR) continue;
        if (unlinkat(folder, entry->d_name, 0) == 0) removed = true;
      }
    }
  }
  close(folder);
  rmdir(path);
}

void HandleSignal(int signal) {
  TInterruptCleanup::RemoveAll();
  // The default action ends the process with the signal's status.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

}  // namespace

int TInterruptCleanup::Register(const std::string& path) {
  return Reserve(path, false);
}

int TInterruptCleanup::RegisterFolder(const std::string& path) {
  return Reserve(path, true);
}

void TInterruptCleanup::Unregister(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  gSlots[slot].State.store(kFree, std::memory_order_release);
}

void TInterruptCleanup::Install() {
  if (gCleanupInstalled.exchange(true)) return;
  struct sigaction action = {};
  action.sa_handler = HandleSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : kTerminatingSignals) sigaddset(&action.sa_mask, signal);
  // A signal that is ignored, or handled by someone else (a sanitizer, a
  // debugger's helper), keeps what it had.
  for (int signal : kTerminatingSignals) {
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL)
      sigaction(signal, &action, nullptr);
  }
}

void TInterruptCleanup::RemoveAll() {
  // unlink is async-signal-safe; the atomics are lock-free.
  for (TSlot& slot : gSlots) {
    if (slot.State.load(std::memory_order_acquire) != kPublished) continue;
    if (slot.Folder)
      RemoveFolder(slot.Path);
    else
      unlink(slot.Path);
  }
}
