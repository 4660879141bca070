/*
 * Queues tasks under one lock and moves them from a waiting list to an active one as slots allow,
 * handing them to the worker pool, or running them on the calling thread when threading is off.
 * When a task ends, the thread that ran it frees the slot, posts the completion to a QObject on
 * the creating thread and launches the next tasks itself, so the queue drains without that
 * thread's help. The shared state is held by shared_ptr, so a worker may outlast the dispatcher.
 * Run and OnComplete are both called with the lock released, since a task may call back into the
 * dispatcher.
 */
#include "platform/gui/task_dispatcher.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/gui/worker_pool.h"

namespace {

std::atomic<bool> MultiThreadingEnabled{true};

}  // namespace

// One submitted task, shared by the lists, the thread running it and its posted completion; the
// last to let go frees it.
struct TdxTaskDispatcher::TEntry {
  std::shared_ptr<IdxTask> Task;
  TdxTaskHandle Handle = 0;
  // Set under the lock but read by the running task without it, hence atomic.
  std::atomic<bool> Cancelled{false};
  // Under the lock: the worker has let go of the task.
  bool Finished = false;
  // On the dispatcher's thread only.
  bool Reported = false;
};

struct TdxTaskDispatcher::TShared : std::enable_shared_from_this<TShared> {
  std::mutex Lock;
  std::condition_variable Stopped;
  std::deque<std::shared_ptr<TEntry>> Pending;
  // Entries holding a slot, from TakeStartable until Execute ends, including those still queued in
  // the pool.
  std::vector<std::shared_ptr<TEntry>> Active;
  int MaxActiveTasks = 1;
  TdxTaskHandle NextHandle = 1;
  // Under the lock; null once the dispatcher is gone.
  QObject* Receiver = nullptr;
};

TdxTaskDispatcher::TdxTaskDispatcher()
    : FShared(std::make_shared<TShared>()), FReceiver(std::make_unique<QObject>()) {
  FShared->Receiver = FReceiver.get();
}

TdxTaskDispatcher::~TdxTaskDispatcher() {
  std::unique_lock<std::mutex> lock(FShared->Lock);
  for (auto& entry : FShared->Pending) entry->Reported = true;
  // Emptied before the wait, so a finishing worker finds nothing more to start and the copy below
  // covers all that must stop.
  FShared->Pending.clear();
  std::vector<std::shared_ptr<TEntry>> active = FShared->Active;
  for (auto& entry : active) entry->Cancelled = true;
  WaitStopped(active, lock);
  FShared->Receiver = nullptr;
  lock.unlock();
  // Drops the completions still queued for this dispatcher.
  FReceiver.reset();
}

bool TdxTaskDispatcher::CanUseMultiThreading() {
  // hardware_concurrency returns 0 when the count is unknown; tasks then run on the calling
  // thread.
  return MultiThreadingEnabled && std::thread::hardware_concurrency() > 1;
}

void TdxTaskDispatcher::SetMultiThreadingEnabled(bool value) {
  MultiThreadingEnabled = value;
}

int TdxTaskDispatcher::MaxActiveTasks() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return FShared->MaxActiveTasks;
}

void TdxTaskDispatcher::SetMaxActiveTasks(int value) {
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    // A limit of 0 would leave waiting tasks stuck. Lowering the limit stops nothing that runs; it
    // only delays further starts.
    FShared->MaxActiveTasks = std::max(1, value);
  }
  StartPending();
}

TdxTaskHandle TdxTaskDispatcher::Run(std::shared_ptr<IdxTask> task) {
  auto entry = std::make_shared<TEntry>();
  entry->Task = std::move(task);
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    entry->Handle = FShared->NextHandle++;
    // When the counter wraps, 0 is skipped, as it is the value of an entry without a handle.
    if (FShared->NextHandle == 0) FShared->NextHandle = 1;
    FShared->Pending.push_back(entry);
  }
  TdxTaskHandle handle = entry->Handle;
  // Without threading the task may run to its end inside this call, yet its OnComplete still comes
  // later through the event loop.
  StartPending();
  return handle;
}

void TdxTaskDispatcher::StartPending() {
  std::vector<std::shared_ptr<TEntry>> started;
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    started = TakeStartable(*FShared);
  }
  Launch(FShared, std::move(started));
}

// The caller holds the lock. Entries become active here, before they are launched, so two callers
// cannot claim the same slot: with a limit of 3, one active and five waiting, two are taken and
// three stay.
std::vector<std::shared_ptr<TdxTaskDispatcher::TEntry>> TdxTaskDispatcher::TakeStartable(
    TShared& shared) {
  std::vector<std::shared_ptr<TEntry>> started;
  while (static_cast<int>(shared.Active.size()) < shared.MaxActiveTasks &&
         !shared.Pending.empty()) {
    started.push_back(shared.Pending.front());
    shared.Active.push_back(shared.Pending.front());
    shared.Pending.pop_front();
  }
  return started;
}

// Must be called without the lock, because the unthreaded path runs Execute here and Execute takes
// it.
void TdxTaskDispatcher::Launch(const std::shared_ptr<TShared>& shared,
                               std::vector<std::shared_ptr<TEntry>> started) {
  bool threaded = CanUseMultiThreading();
  for (auto& entry : started) {
    if (!threaded) {
      Execute(shared, std::move(entry));
      continue;
    }
    // The runnable gives its reference to Execute, which lets go of the task
    // before anyone can see it finished.
    TdxWorkerPool::Start(
        [shared, entry = std::move(entry)]() mutable { Execute(shared, std::move(entry)); });
  }
}

void TdxTaskDispatcher::Execute(const std::shared_ptr<TShared>& shared,
                                std::shared_ptr<TEntry> entry) {
  // Stands when the entry was cancelled after taking its slot but before starting: Run is then
  // skipped.
  TdxTaskCompletedStatus status = TdxTaskCompletedStatus::Cancelled;
  if (!entry->Cancelled) {
    TEntry* self = entry.get();
    try {
      // The callable holds a bare pointer, valid during Run because this function's parameter
      // keeps the entry alive.
      status = entry->Task->Run([self] { return self->Cancelled.load(); });
    } catch (...) {
      // An exception leaving a pool thread would end the process.
      status = TdxTaskCompletedStatus::Fail;
    }
  }
  std::vector<std::shared_ptr<TEntry>> started;
  {
    std::lock_guard<std::mutex> lock(shared->Lock);
    // The entry is sure to be found, since active entries are removed nowhere else.
    shared->Active.erase(std::find(shared->Active.begin(), shared->Active.end(), entry));
    entry->Finished = true;
    PostCompletion(*shared, std::move(entry), status);
    started = TakeStartable(*shared);
    shared->Stopped.notify_all();
  }
  Launch(shared, std::move(started));
}

// Under the lock.
void TdxTaskDispatcher::PostCompletion(TShared& shared, std::shared_ptr<TEntry> entry,
                                       TdxTaskCompletedStatus status) {
  if (!shared.Receiver) return;
  // The queued call runs on the receiver's thread. Capturing the shared state keeps the lock valid
  // until the event is delivered or discarded.
  QMetaObject::invokeMethod(
      shared.Receiver,
      [shared = shared.shared_from_this(), entry = std::move(entry), status] {
        // The task's results were published under the lock: taking it here
        // orders them before their use for any checker that cannot see the
        // event queue's own ordering.
        { std::lock_guard<std::mutex> lock(shared->Lock); }
        Deliver(entry, status);
      },
      Qt::QueuedConnection);
}

void TdxTaskDispatcher::Deliver(const std::shared_ptr<TEntry>& entry,
                                TdxTaskCompletedStatus status) {
  if (entry->Reported) return;
  // Set before the call, so that an OnComplete which runs a nested event loop cannot be entered
  // again for the same task.
  entry->Reported = true;
  entry->Task->OnComplete(status);
}

// Needs the lock held and returns with it held; it is released while waiting so that workers can
// finish. An empty list returns at once.
void TdxTaskDispatcher::WaitStopped(const std::vector<std::shared_ptr<TEntry>>& entries,
                                    std::unique_lock<std::mutex>& lock) {
  FShared->Stopped.wait(lock, [&entries] {
    return std::all_of(entries.begin(), entries.end(), [](auto& e) { return e->Finished; });
  });
}

void TdxTaskDispatcher::Cancel(TdxTaskHandle handle, bool wait) {
  std::unique_lock<std::mutex> lock(FShared->Lock);
  auto& pendingList = FShared->Pending;
  auto pending = std::find_if(pendingList.begin(), pendingList.end(),
                              [handle](auto& entry) { return entry->Handle == handle; });
  if (pending != pendingList.end()) {
    std::shared_ptr<TEntry> entry = *pending;
    pendingList.erase(pending);
    entry->Cancelled = true;
    entry->Finished = true;
    if (!wait) {
      PostCompletion(*FShared, entry, TdxTaskCompletedStatus::Cancelled);
      return;
    }
    // OnComplete may call Run or Cancel, which would deadlock on a lock still held here.
    lock.unlock();
    Deliver(entry, TdxTaskCompletedStatus::Cancelled);
    return;
  }
  auto& activeList = FShared->Active;
  auto active = std::find_if(activeList.begin(), activeList.end(),
                             [handle](auto& entry) { return entry->Handle == handle; });
  // An unknown or already finished handle is ignored; a completion already posted keeps its own
  // status.
  if (active == activeList.end()) return;
  std::shared_ptr<TEntry> entry = *active;
  entry->Cancelled = true;
  if (!wait) return;
  WaitStopped({entry}, lock);
  lock.unlock();
  // Reports Cancelled even if Run returned Success in the meantime, because the first delivery
  // wins.
  Deliver(entry, TdxTaskCompletedStatus::Cancelled);
}

void TdxTaskDispatcher::CancelAll(bool wait) {
  std::unique_lock<std::mutex> lock(FShared->Lock);
  std::vector<std::shared_ptr<TEntry>> pending(FShared->Pending.begin(), FShared->Pending.end());
  FShared->Pending.clear();
  // A copy, because workers erase themselves from the active list during the wait.
  std::vector<std::shared_ptr<TEntry>> active = FShared->Active;
  for (auto& entry : pending) entry->Cancelled = entry->Finished = true;
  for (auto& entry : active) entry->Cancelled = true;
  if (!wait) {
    for (auto& entry : pending) PostCompletion(*FShared, entry, TdxTaskCompletedStatus::Cancelled);
    return;
  }
  WaitStopped(active, lock);
  lock.unlock();
  for (auto& entry : pending) Deliver(entry, TdxTaskCompletedStatus::Cancelled);
  for (auto& entry : active) Deliver(entry, TdxTaskCompletedStatus::Cancelled);
}

int TdxTaskDispatcher::PendingCount() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return static_cast<int>(FShared->Pending.size());
}

// Also counts cancelled tasks that have not stopped yet.
int TdxTaskDispatcher::ActiveCount() const {
  std::lock_guard<std::mutex> lock(FShared->Lock);
  return static_cast<int>(FShared->Active.size());
}
