#include "platform/task_group.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Helper threads running in the whole process.
std::atomic<int> gHelperThreads{0};
// The bound SetThreadLimit set; 0 for none.
std::atomic<int> gThreadLimit{0};

// Takes up to wanted helper threads from the budget; returns how many.
int AcquireHelpers(int wanted) {
  int budget = TTaskGroup::MaxThreadCount() - 1;
  int current = gHelperThreads.load();
  while (true) {
    int granted = std::clamp(budget - current, 0, wanted);
    if (granted == 0) return 0;
    if (gHelperThreads.compare_exchange_weak(current, current + granted)) return granted;
  }
}

}  // namespace

int TTaskGroup::MaxThreadCount() {
  // The processors this process may run on (taskset, a container's cpuset),
  // not every processor of the machine.
  cpu_set_t set;
  int count = sched_getaffinity(0, sizeof set, &set) == 0
                  ? std::max(1, CPU_COUNT(&set))
                  : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int limit = gThreadLimit.load();
  return limit > 0 ? std::min(count, limit) : count;
}

void TTaskGroup::SetThreadLimit(int count) {
  gThreadLimit = std::max(count, 0);
}

void ParallelFor(size_t count, const std::function<void(size_t)>& work) {
  if (count == 0) return;
  std::mutex lock;
  std::exception_ptr firstError;
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i = next++; i < count; i = next++) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard guard(lock);
        if (!firstError) firstError = std::current_exception();
      }
    }
  };

  int wanted = static_cast<int>(
      std::min<size_t>(count - 1, static_cast<size_t>(TTaskGroup::MaxThreadCount() - 1)));
  int helpers = AcquireHelpers(wanted);
  std::vector<std::thread> threads;
  try {
    threads.reserve(static_cast<size_t>(helpers));
    for (int i = 0; i < helpers; ++i) threads.emplace_back(run);
  } catch (const std::exception&) {
    // No more threads to be had: the ones started and the caller share the work.
  }
  gHelperThreads -= helpers - static_cast<int>(threads.size());
  run();
  for (auto& thread : threads) thread.join();
  gHelperThreads -= static_cast<int>(threads.size());
  if (firstError) std::rethrow_exception(firstError);
}

void TTaskGroup::Run() {
  std::vector<std::function<void()>> tasks;
  tasks.swap(FTasks);
  ParallelFor(tasks.size(), [&tasks](size_t i) { tasks[i](); });
}
