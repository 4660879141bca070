#pragma once

#include <cstdint>
#include <vector>

// What one export is drawing: the objects on the way from the page to the
// command now running (forms, soft-mask groups, tiling cells), the native
// nesting of command lists, and the export's budgets. The export's
// interpreter owns one; every off-screen device it creates (a form's or a
// soft mask's bitmap, a pattern cell) shares it
// (TdxPDFCustomCommandInterpreter::ShareDrawingStack), so a form drawn off
// screen still cannot draw itself again, nesting across devices still ends
// at MaxDrawingDepth, and a fan-out across devices spends one budget.
//
// Use around anything that may contain itself:
//   TdxPDFDrawingStack::TEntry entry(stack, object);
//   if (!entry.IsEntered()) return;  // already on the stack, or too deep
//   ... draw; the entry leaves the stack when it goes out of scope.
class TdxPDFDrawingStack {
 public:
  class TEntry {
   public:
    TEntry(TdxPDFDrawingStack& stack, const void* object);
    ~TEntry();
    TEntry(const TEntry&) = delete;
    TEntry& operator=(const TEntry&) = delete;
    bool IsEntered() const { return FEntered; }

   private:
    TdxPDFDrawingStack& FStack;
    bool FEntered = false;
  };

  // Whether the object could be entered now: not on the stack, stack not full.
  bool CanEnter(const void* object) const;
  bool Contains(const void* object) const;
  int Depth() const { return static_cast<int>(FObjects.size()); }

  // Whether an off-screen bitmap of the pixels fits the export's budget
  // (TdxPDFContentLimits::MaxOffscreenBitmaps, MaxOffscreenPixels); Take spends it.
  bool CanTakeOffscreen(int64_t pixels) const;
  bool TakeOffscreen(int64_t pixels);

  // A new export's budgets; the stack itself is empty between exports.
  void ResetBudgets();

  int64_t ExecutedCommands = 0;
  int64_t FormDraws = 0;
  int64_t OffscreenBitmaps = 0;
  int64_t OffscreenPixels = 0;
  int CommandErrors = 0;
  // Command lists running inside each other, across devices.
  int ExecutionDepth = 0;
  bool Stopped = false;

 private:
  std::vector<const void*> FObjects;
};
