#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Calls work(i) for every i from 0 to count - 1, in parallel and in no defined
// order, and returns when all calls have finished. The calling thread takes
// part; helper threads come from one process-wide budget of the processors
// the process may run on - 1, so nested and concurrent loops never run more
// threads than there are cores (a loop that finds the budget spent runs in
// the caller alone). With one call or one core everything runs inline, in
// order. Every call is made even when another one fails; the first exception
// thrown is rethrown once all have finished.
void ParallelFor(size_t count, const std::function<void(size_t)>& work);

// A group of tasks run together by ParallelFor.
class TTaskGroup {
 public:
  void Add(std::function<void()> task) { FTasks.push_back(std::move(task)); }
  int Count() const { return static_cast<int>(FTasks.size()); }
  // Runs every task added and waits for all; the group is empty afterwards.
  void Run();

  // The number of threads a loop uses at most (at least 1): the processors
  // the process may run on, or fewer when a limit is set.
  static int MaxThreadCount();
  // Bounds every loop's threads, the caller's included, for the rest of the
  // process (a program's --threads); 0 takes the bound away.
  static void SetThreadLimit(int count);

 private:
  std::vector<std::function<void()>> FTasks;
};
