#include "platform/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace {

struct TRange {
  std::atomic<uintptr_t> Start{0};
  std::atomic<uintptr_t> End{0};
};

constexpr int kRangeCount = 256;
// Constant-initialised: no static initialiser runs, and the handler can use it any time.
constinit TRange gRanges[kRangeCount];
constinit std::atomic<bool> gGuardInstalled{false};
struct sigaction gPrevious = {};

void HandleBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (TRange& range : gRanges) {
    uintptr_t start = range.Start.load(std::memory_order_acquire);
    uintptr_t end = range.End.load(std::memory_order_acquire);
    if (start == 0 || address < start || address >= end) continue;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t from = address & ~(page - 1);
    // Zero pages in place of the file's missing ones; the faulting read restarts.
    void* done = mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (done != MAP_FAILED) return;
    break;
  }
  // Not ours: as the process would have handled it without us.
  if (gPrevious.sa_flags & SA_SIGINFO) {
    if (gPrevious.sa_sigaction) {
      gPrevious.sa_sigaction(signal, info, context);
      return;
    }
  } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(signal);
    return;
  }
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
  raise(SIGBUS);
}

void Install() {
  if (gGuardInstalled.load(std::memory_order_acquire)) return;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (gGuardInstalled.load(std::memory_order_relaxed)) return;
  struct sigaction action = {};
  action.sa_sigaction = HandleBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &gPrevious);
  gGuardInstalled.store(true, std::memory_order_release);
}

}  // namespace

int TMappingGuard::Register(const void* address, size_t length) {
  if (!address || length == 0) return -1;
  Install();
  const auto start = reinterpret_cast<uintptr_t>(address);
  for (int i = 0; i < kRangeCount; ++i) {
    uintptr_t expected = 0;
    // The start claims the slot; the end is published after it, so a half-made
    // entry covers nothing (its end is still 0).
    if (!gRanges[i].Start.compare_exchange_strong(expected, start)) continue;
    gRanges[i].End.store(start + length, std::memory_order_release);
    return i;
  }
  return -1;
}

void TMappingGuard::Unregister(int slot) {
  if (slot < 0 || slot >= kRangeCount) return;
  gRanges[slot].End.store(0, std::memory_order_release);
  gRanges[slot].Start.store(0, std::memory_order_release);
}
