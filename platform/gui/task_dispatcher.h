#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

enum class TdxTaskCompletedStatus { Success, Fail, Cancelled };

// True once the dispatcher has marked the task cancelled.
using TdxTaskCancelStatus = std::function<bool()>;
using TdxTaskHandle = uint32_t;

// A unit of background work. Run executes on a worker thread and must touch
// nothing the GUI thread owns; OnComplete follows on the dispatcher's thread.
class IdxTask {
 public:
  virtual ~IdxTask() = default;
  virtual TdxTaskCompletedStatus Run(const TdxTaskCancelStatus& cancelStatus) = 0;
  virtual void OnComplete(TdxTaskCompletedStatus status) = 0;
};

// Runs tasks on the process's thread pool, at most MaxActiveTasks at once;
// the rest wait first in, first out. Each task's OnComplete is delivered on
// the thread that created the dispatcher (the GUI thread), exactly once, by
// its event loop; a task cancelled before it started is reported Cancelled
// without running. Waiting for running tasks never needs that thread's event
// loop, and completions still undelivered when the dispatcher is destroyed
// are dropped, so destruction waits for the running tasks and nothing more.
class TdxTaskDispatcher {
 public:
  TdxTaskDispatcher();
  virtual ~TdxTaskDispatcher();
  TdxTaskDispatcher(const TdxTaskDispatcher&) = delete;
  TdxTaskDispatcher& operator=(const TdxTaskDispatcher&) = delete;

  // A thread pool with more than one processor, and the switch on.
  static bool CanUseMultiThreading();
  // The process-wide switch; on by default.
  static void SetMultiThreadingEnabled(bool value);

  int MaxActiveTasks() const;
  // At least 1.
  void SetMaxActiveTasks(int value);

  TdxTaskHandle Run(std::shared_ptr<IdxTask> task);
  // A pending task leaves the list and is reported Cancelled; a running one
  // sees its cancel status turn true. With wait, returns once it has stopped
  // and reports it at once (its later delivery is dropped).
  void Cancel(TdxTaskHandle handle, bool wait);
  void CancelAll(bool wait);
  int PendingCount() const;
  int ActiveCount() const;

 private:
  struct TEntry;
  struct TShared;
  static std::vector<std::shared_ptr<TEntry>> TakeStartable(TShared& shared);
  static void Launch(const std::shared_ptr<TShared>& shared,
                     std::vector<std::shared_ptr<TEntry>> started);
  static void Execute(const std::shared_ptr<TShared>& shared, std::shared_ptr<TEntry> entry);
  static void PostCompletion(TShared& shared, std::shared_ptr<TEntry> entry,
                             TdxTaskCompletedStatus status);
  static void Deliver(const std::shared_ptr<TEntry>& entry, TdxTaskCompletedStatus status);
  void StartPending();
  void WaitStopped(const std::vector<std::shared_ptr<TEntry>>& entries,
                   std::unique_lock<std::mutex>& lock);

  // What the workers use lives as long as the last of them: a worker may
  // still be on its way out when the dispatcher is gone.
  std::shared_ptr<TShared> FShared;
  // Lives on the creating thread; completions are posted to it, and its
  // destruction discards those still queued.
  std::unique_ptr<QObject> FReceiver;
};
