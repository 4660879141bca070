#include "pdf/base/utils/pdf_task.h"

#include <cstdint>

#include "platform/task_group.h"

void TdxPDFTask::ForEach(int startIndex, int endIndex, const TAction& action) {
  if (endIndex <= startIndex || !action) return;
  // One task per index, made when its turn comes: a large range costs no memory up front.
  size_t count = static_cast<size_t>(int64_t{endIndex} - startIndex);
  ParallelFor(count, [&](size_t i) {
    TdxPDFTask(static_cast<int>(startIndex + static_cast<int64_t>(i)), std::cref(action)).Execute();
  });
}
