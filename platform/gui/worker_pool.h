#pragma once

#include <functional>

// The process's pool of worker threads for background tasks: as many as
// there are processors, made on first use, each taking jobs first in, first
// out. Jobs must not wait for one another.
namespace TdxWorkerPool {

void Start(std::function<void()> job);
int ThreadCount();

}  // namespace TdxWorkerPool
