#include "platform/interrupt_cleanup.h"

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
  char Path[PATH_MAX] = {};
};

constexpr int kSlotCount = 16;
// Constant-initialised: no static initialiser runs, and a handler can use it any time.
constinit TSlot gSlots[kSlotCount];
constinit std::atomic<bool> gCleanupInstalled{false};

// Every signal whose default action ends the process and that can be caught.
constexpr int kTerminatingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGPWR,  SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGSEGV, SIGSYS,  SIGTRAP};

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
  if (path.empty() || path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    if (!gSlots[i].State.compare_exchange_strong(expected, kReserved)) continue;
    std::memcpy(gSlots[i].Path, path.c_str(), path.size() + 1);
    gSlots[i].State.store(kPublished, std::memory_order_release);
    return i;
  }
  return -1;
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
  for (TSlot& slot : gSlots)
    if (slot.State.load(std::memory_order_acquire) == kPublished) unlink(slot.Path);
}
