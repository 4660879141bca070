#pragma once

#include <functional>
#include <vector>

// A group of tasks run in parallel, whose caller waits for all of them.
// Tasks run on at most hardware_concurrency threads, the caller's own among
// them; with one task or one core they run inline, in order. Every task runs
// even when another one fails; the first exception thrown by a task is
// rethrown by Run once all have finished.
class TTaskGroup {
 public:
  void Add(std::function<void()> task) { FTasks.push_back(std::move(task)); }
  int Count() const { return static_cast<int>(FTasks.size()); }
  // Runs every task added and waits for all; the group is empty afterwards.
  void Run();

  // The number of threads a group uses at most (at least 1).
  static int MaxThreadCount();

 private:
  std::vector<std::function<void()>> FTasks;
};
