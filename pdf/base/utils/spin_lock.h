#pragma once

#include <atomic>
#include <thread>

// A lock of one byte for data held a few instructions at a time (a
// dictionary's entries while one is looked up or set): no system call when
// free; a waiter spins a little, then yields. Never held while calling out.
class TdxPDFSpinLock {
 public:
  void lock() noexcept {
    while (FLocked.exchange(true, std::memory_order_acquire)) Wait();
  }
  void unlock() noexcept { FLocked.store(false, std::memory_order_release); }

 private:
  void Wait() const noexcept {
    for (int spins = 0; FLocked.load(std::memory_order_relaxed); ++spins)
      if (spins >= 64) std::this_thread::yield();
  }

  std::atomic<bool> FLocked{false};
};
