#pragma once

#include <functional>

// One index of a parallel loop.
class TdxPDFTask {
 public:
  using TAction = std::function<void(int)>;

  TdxPDFTask(int index, TAction action) : FIndex(index), FAction(std::move(action)) {}
  // Calls the action with the index when an action is set.
  void Execute() const {
    if (FAction) FAction(FIndex);
  }

  // Calls the action once for every index from startIndex up to endIndex - 1,
  // in parallel and in no defined order, and returns when all calls have
  // finished. The action may touch only data of its own index or read-only
  // data. The first exception an action throws is rethrown at the end.
  static void ForEach(int startIndex, int endIndex, const TAction& action);

 private:
  int FIndex;
  TAction FAction;
};
