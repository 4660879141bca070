/*
 * Drives the task dispatcher with tasks that spin until a test releases or cancels them, so the
 * test decides how long a worker stays busy. Tasks write to a shared journal from the thread that
 * runs them, while completions belong to the GUI thread and mostly reach it through its event
 * loop. Tests therefore queue tasks, wait with a helper that processes events, release or cancel,
 * and then count completions. Short waits at the end give a repeated or dropped completion the
 * chance to show up.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/gui/task_dispatcher.h"

namespace {

using namespace std::chrono_literals;

// What happened, in order, across the tasks of one test.
struct TJournal {
  // Guards Events alone; the two counters are atomic and are changed without it.
  std::mutex Lock;
  std::vector<std::string> Events;
  std::atomic<int> Running{0};
  std::atomic<int> MaxRunning{0};
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> lock(Lock);
    Events.push_back(event);
  }
};

// Runs until released (or cancelled when it honours the cancel status).
class TBlockingTask : public IdxTask {
 public:
  TBlockingTask(TJournal& journal, std::string name, bool honoursCancel = true, bool throws = false)
      : FJournal(journal), FName(std::move(name)), FHonoursCancel(honoursCancel), FThrows(throws) {}
  TdxTaskCompletedStatus Run(const TdxTaskCancelStatus& cancelStatus) override {
    int running = ++FJournal.Running;
    int seen = FJournal.MaxRunning;
    // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends once
    // this count is stored or another thread has recorded one at least as high.
    while (running > seen && !FJournal.MaxRunning.compare_exchange_weak(seen, running)) {
    }
    FJournal.Add("run " + FName);
    // Set after the journal entry, so a test that sees Started can rely on the run event and the
    // Running count being there.
    Started = true;
    while (!Released && !(FHonoursCancel && cancelStatus())) std::this_thread::sleep_for(1ms);
    // Lowered before the throw, so a failing task does not stay counted as running.
    --FJournal.Running;
    if (FThrows) throw std::runtime_error("broken page");
    // Asked again after the loop: a task that ignores cancelling still reports Cancelled if it was
    // cancelled before its release.
    return cancelStatus() ? TdxTaskCompletedStatus::Cancelled : TdxTaskCompletedStatus::Success;
  }
  void OnComplete(TdxTaskCompletedStatus status) override {
    CompletionThread = QThread::currentThread();
    Status = status;
    FJournal.Add("done " + FName + " " + std::to_string(int(status)));
    ++Completions;
  }

  std::atomic<bool> Released{false};
  std::atomic<bool> Started{false};
  // This and the next two fields are not atomic: OnComplete writes them and the tests read them,
  // both on the GUI thread.
  int Completions = 0;
  TdxTaskCompletedStatus Status = TdxTaskCompletedStatus::Fail;
  QThread* CompletionThread = nullptr;

 private:
  // Only a reference, so the journal must outlive the task; the tests declare it first.
  TJournal& FJournal;
  std::string FName;
  bool FHonoursCancel;
  bool FThrows;
};

// Processes Qt events while it waits, without which queued completions would not arrive. Gives up
// after 10 seconds and returns false.
bool WaitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, 10000);
}

TEST(TaskDispatcher, RunsOneTaskAtATimeFirstInFirstOutAndCompletesOnTheGuiThread) {
  // Run has to return before the tasks are released, so they need another thread; executed inside
  // Run, the first one would spin for ever.
  if (!TdxTaskDispatcher::CanUseMultiThreading()) GTEST_SKIP() << "one processor";
  TJournal journal;
  TdxTaskDispatcher dispatcher;
  std::vector<std::shared_ptr<TBlockingTask>> tasks;
  for (int i = 0; i < 4; ++i) {
    tasks.push_back(std::make_shared<TBlockingTask>(journal, std::to_string(i)));
    dispatcher.Run(tasks.back());
  }
  EXPECT_EQ(dispatcher.ActiveCount(), 1);
  EXPECT_EQ(dispatcher.PendingCount(), 3);
  // Each task can start only after the one before it was released, so this loop also walks the
  // queue in order.
  for (auto& task : tasks) {
    ASSERT_TRUE(WaitFor([&] { return task->Started.load(); }));
    task->Released = true;
  }
  ASSERT_TRUE(WaitFor([&] { return tasks.back()->Completions == 1; }));
  EXPECT_EQ(journal.MaxRunning, 1);
  std::vector<std::string> runs;
  // Completion events are mixed in with the run events; only entries that begin with "run" count
  // for the order.
  for (auto& event : journal.Events)
    if (event.rfind("run", 0) == 0) runs.push_back(event);
  EXPECT_EQ(runs, (std::vector<std::string>{"run 0", "run 1", "run 2", "run 3"}));
  for (auto& task : tasks) {
    EXPECT_EQ(task->Completions, 1);
    EXPECT_EQ(task->Status, TdxTaskCompletedStatus::Success);
    EXPECT_EQ(task->CompletionThread, QCoreApplication::instance()->thread());
  }
}

TEST(TaskDispatcher, CancelsPendingAndRunningTasksEachReportedOnce) {
  TJournal journal;
  TdxTaskDispatcher dispatcher;
  auto running = std::make_shared<TBlockingTask>(journal, "running");
  auto pending = std::make_shared<TBlockingTask>(journal, "pending");
  auto last = std::make_shared<TBlockingTask>(journal, "last");
  TdxTaskHandle runningHandle = dispatcher.Run(running);
  TdxTaskHandle pendingHandle = dispatcher.Run(pending);
  dispatcher.Run(last);
  ASSERT_TRUE(WaitFor([&] { return running->Started.load(); }));
  // A pending task never runs and is reported cancelled.
  dispatcher.Cancel(pendingHandle, false);
  // A running one sees its cancel status, stops and is reported cancelled.
  dispatcher.Cancel(runningHandle, false);
  // The last task gets its turn only once the cancelled running one has ended.
  ASSERT_TRUE(WaitFor([&] { return last->Started.load(); }));
  last->Released = true;
  ASSERT_TRUE(WaitFor([&] {
    return last->Completions == 1 && pending->Completions == 1 && running->Completions == 1;
  }));
  EXPECT_FALSE(pending->Started);
  EXPECT_EQ(pending->Status, TdxTaskCompletedStatus::Cancelled);
  EXPECT_EQ(running->Status, TdxTaskCompletedStatus::Cancelled);
  EXPECT_EQ(last->Status, TdxTaskCompletedStatus::Success);
  // Nothing is reported twice, whatever is still queued.
  QTest::qWait(20);
  EXPECT_EQ(pending->Completions + running->Completions + last->Completions, 3);
}

TEST(TaskDispatcher, CancelAllWithWaitReportsEveryTaskBeforeReturning) {
  TJournal journal;
  TdxTaskDispatcher dispatcher;
  auto running = std::make_shared<TBlockingTask>(journal, "running");
  auto pending = std::make_shared<TBlockingTask>(journal, "pending");
  dispatcher.Run(running);
  dispatcher.Run(pending);
  ASSERT_TRUE(WaitFor([&] { return running->Started.load(); }));
  // No event loop runs here: the wait cannot depend on one.
  dispatcher.CancelAll(true);
  EXPECT_EQ(running->Completions, 1);
  EXPECT_EQ(pending->Completions, 1);
  EXPECT_EQ(dispatcher.ActiveCount() + dispatcher.PendingCount(), 0);
  QTest::qWait(20);
  EXPECT_EQ(running->Completions + pending->Completions, 2);
}

TEST(TaskDispatcher, AFailingTaskIsReportedAsFailed) {
  TJournal journal;
  TdxTaskDispatcher dispatcher;
  auto task = std::make_shared<TBlockingTask>(journal, "broken", true, true);
  // Released beforehand, so the loop ends at once and Run goes straight to its throw.
  task->Released = true;
  dispatcher.Run(task);
  ASSERT_TRUE(WaitFor([&] { return task->Completions == 1; }));
  EXPECT_EQ(task->Status, TdxTaskCompletedStatus::Fail);
}

TEST(TaskDispatcher, DestructionWaitsForTheRunningTaskAndDropsItsCompletion) {
  TJournal journal;
  auto task = std::make_shared<TBlockingTask>(journal, "slow", false);
  // Declared outside the block so that it can be joined after the dispatcher is gone.
  std::thread releaser;
  {
    TdxTaskDispatcher dispatcher;
    dispatcher.Run(task);
    ASSERT_TRUE(WaitFor([&] { return task->Started.load(); }));
    // The task ignores cancelling: it ends only when released, a little later.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(30ms);
      task->Released = true;
    });
  }
  // The task lowers this count only after its release 30 ms later, so zero here shows that the
  // destructor waited.
  EXPECT_EQ(journal.Running, 0);
  releaser.join();
  QTest::qWait(20);
  EXPECT_EQ(task->Completions, 0);
}

TEST(TaskDispatcher, WithoutThreadsTasksRunInTheCallingThread) {
  TdxTaskDispatcher::SetMultiThreadingEnabled(false);
  TJournal journal;
  TdxTaskDispatcher dispatcher;
  auto task = std::make_shared<TBlockingTask>(journal, "inline");
  // Must come before Run: the task spins in this very thread, and nothing else could release it.
  task->Released = true;
  dispatcher.Run(task);
  // No "done" entry yet: even without threads the completion comes later, through the event loop.
  EXPECT_EQ(journal.Events, std::vector<std::string>{"run inline"});
  ASSERT_TRUE(WaitFor([&] { return task->Completions == 1; }));
  TdxTaskDispatcher::SetMultiThreadingEnabled(true);
}

}  // namespace
