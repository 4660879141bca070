/*
 * Runs jobs on one process-wide set of threads fed from a shared queue. Start appends a job under
 * the lock and wakes one thread; each thread loops, taking the front job and running it with the
 * lock released, so that others can queue and take jobs meanwhile.
 */
#include "platform/gui/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class TPool {
 public:
  TPool() {
    int count = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 0; i < count; ++i) FThreads.emplace_back([this] { Work(); });
  }
  // At exit: the jobs left are run before the threads end (dispatchers wait
  // for theirs, so there are none in practice).
  ~TPool() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FStopping = true;
    }
    FWake.notify_all();
    for (std::thread& thread : FThreads) thread.join();
  }
  void Start(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FJobs.push_back(std::move(job));
    }
    FWake.notify_one();
  }
  int ThreadCount() const { return static_cast<int>(FThreads.size()); }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(FLock);
        FWake.wait(lock, [this] { return FStopping || !FJobs.empty(); });
        // Stopping alone does not end a thread; it leaves only when the queue is empty too.
        if (FJobs.empty()) return;
        job = std::move(FJobs.front());
        FJobs.pop_front();
      }
      job();
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::function<void()>> FJobs;
  bool FStopping = false;
  std::vector<std::thread> FThreads;
};

TPool& Pool() {
  // Initialised once even when threads race here. ThreadCount also comes this way, so merely
  // asking for the count starts the threads.
  static TPool pool;
  return pool;
}

}  // namespace

namespace TdxWorkerPool {

void Start(std::function<void()> job) {
  Pool().Start(std::move(job));
}

int ThreadCount() {
  return Pool().ThreadCount();
}

}  // namespace TdxWorkerPool
