#include "platform/task_group.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

int TTaskGroup::MaxThreadCount() {
  return std::max(1u, std::thread::hardware_concurrency());
}

void TTaskGroup::Run() {
  std::vector<std::function<void()>> tasks;
  tasks.swap(FTasks);
  if (tasks.empty()) return;

  std::mutex lock;
  std::exception_ptr firstError;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < tasks.size(); i = next++) {
      try {
        tasks[i]();
      } catch (...) {
        std::lock_guard guard(lock);
        if (!firstError) firstError = std::current_exception();
      }
    }
  };

  size_t threadCount = std::min(tasks.size(), static_cast<size_t>(MaxThreadCount()));
  std::vector<std::thread> threads;
  threads.reserve(threadCount - 1);
  for (size_t i = 1; i < threadCount; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones started and the caller share the work
    }
  }
  work();
  for (auto& thread : threads) thread.join();
  if (firstError) std::rethrow_exception(firstError);
}
