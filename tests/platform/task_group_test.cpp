/*
 * Runs groups of closures and parallel loops to check that each task runs exactly once, that a
 * failure reaches the caller only after the other tasks have run, and that nested loops and an
 * explicit limit stay within TTaskGroup::MaxThreadCount(). The limit is static state shared by the
 * whole process, so the last test sets it back to 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/task_group.h"

namespace {

TEST(TaskGroup, RunsEveryTaskOnceAndEmptiesTheGroup) {
  for (int count : {0, 1, 2, 257}) {
    std::vector<std::atomic<int>> calls(static_cast<size_t>(count));
    TTaskGroup group;
    for (int i = 0; i < count; ++i) group.Add([&calls, i] { ++calls[static_cast<size_t>(i)]; });
    group.Run();
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(calls[static_cast<size_t>(i)], 1) << count << " " << i;
    EXPECT_EQ(group.Count(), 0);
  }
  EXPECT_GE(TTaskGroup::MaxThreadCount(), 1);
}

TEST(TaskGroup, TheFirstFailureIsRethrownAfterEveryTaskRan) {
  for (int count : {1, 64}) {
    std::atomic<int> finished{0};
    TTaskGroup group;
    for (int i = 0; i < count; ++i)
      group.Add([&finished, i] {
        // Counted before the throw, so failing tasks are included: of 64 tasks 32 throw, yet
        // finished reaches 64 and Run throws once.
        ++finished;
        if (i % 2 == 0) throw std::runtime_error("task failed");
      });
    EXPECT_THROW(group.Run(), std::runtime_error);
    EXPECT_EQ(finished, count);
  }
}

TEST(TaskGroup, NestedLoopsShareOneThreadBudget) {
  std::atomic<int> active{0}, most{0}, calls{0};
  ParallelFor(16, [&](size_t) {
    ParallelFor(16, [&](size_t) {
      int now = ++active;
      // Raises most to now. A failed exchange reloads seen, and the loop ends once another thread
      // has stored a value at least as high.
      for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      ++calls;
      --active;
    });
  });
  EXPECT_EQ(calls, 256);
  EXPECT_LE(most, TTaskGroup::MaxThreadCount());
}

// A limit set bounds every loop, the caller's thread included; taken away,
// the processors bound them again.
TEST(TaskGroup, TheThreadLimitBoundsEveryLoop) {
  for (int limit : {1, 2}) {
    TTaskGroup::SetThreadLimit(limit);
    EXPECT_EQ(TTaskGroup::MaxThreadCount(),
              limit == 1 ? 1 : std::min(2, TTaskGroup::MaxThreadCount()));
    std::mutex lock;
    std::set<std::thread::id> threads;
    ParallelFor(64, [&](size_t) {
      // The pause gives other threads time to take a share of the 64 iterations.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::lock_guard guard(lock);
      threads.insert(std::this_thread::get_id());
    });
    EXPECT_LE(int(threads.size()), limit);
    if (limit == 1) {
      EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
    }
  }
  TTaskGroup::SetThreadLimit(0);
  EXPECT_GE(TTaskGroup::MaxThreadCount(), 1);
}

}  // namespace
