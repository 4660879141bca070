#pragma once

// What wants to hear how far a long task has come, in percent.
class IdxProgress {
 public:
  virtual ~IdxProgress() = default;
  virtual void OnProgress(void* sender, int percent) = 0;
};

// Turns stages of tasks into percentages for a handler: each stage is an
// equal share of the whole, each task an equal share of its stage. Only
// changes are reported; without a handler nothing is.
class TdxProgressHelper {
 public:
  TdxProgressHelper(IdxProgress* handler, void* sender, int stageCount = 1)
      : FHandler(handler), FSender(sender), FStageCount(stageCount > 0 ? stageCount : 1) {}

  void BeginStage(int taskCount) {
    FTaskCount = taskCount > 0 ? taskCount : 1;
    FTasksDone = 0;
  }
  void NextTask(int count = 1) {
    FTasksDone = FTasksDone + count < FTaskCount ? FTasksDone + count : FTaskCount;
    Report();
  }
  // The stage is complete, whether or not each task was.
  void EndStage() {
    FTasksDone = 0;
    if (FStagesDone < FStageCount) ++FStagesDone;
    Report();
  }

 private:
  void Report() {
    const double done = (FStagesDone + double(FTasksDone) / FTaskCount) / FStageCount;
    const int percent = static_cast<int>(done * 100 + 0.5);
    if (!FHandler || percent == FLastPercent) return;
    FLastPercent = percent;
    FHandler->OnProgress(FSender, percent);
  }

  IdxProgress* FHandler;
  void* FSender;
  int FStageCount;
  int FStagesDone = 0;
  int FTaskCount = 1;
  int FTasksDone = 0;
  int FLastPercent = -1;
};
