#include "pdf/base/utils/pdf_task.h"

#include "platform/task_group.h"

void TdxPDFTask::ForEach(int startIndex, int endIndex, const TAction& action) {
  if (endIndex <= startIndex || !action) return;
  TTaskGroup group;
  // The tasks refer to the caller's action, which outlives the group's run.
  for (int index = startIndex; index < endIndex; ++index)
    group.Add([task = TdxPDFTask(index, std::cref(action))] { task.Execute(); });
  group.Run();
}
