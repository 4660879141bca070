#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pdf/base/objects/referenced_object.h"
#include "platform/gui/task_dispatcher.h"
#include "viewer/text_selection.h"

class TdxPDFPage;

// Gathers the text of a long selection on a worker thread, so that copying
// a whole book, or offering it as the primary selection, leaves the window
// live (a busy cursor shows while a copy waits for it). The task reads a snapshot: the selection's
// ranges and their pages, held. Its text is handed over on the GUI thread, unless it was dropped
// first (a new selection, a close or another open): a late completion is dropped.
class TdxPDFSelectionTextCopy {
 public:
  // A selection over at most this many pages is copied at once: their text
  // takes milliseconds.
  static constexpr int ImmediatePages = 8;

  TdxPDFSelectionTextCopy();
  // Waits for a gathering under way to let go of its pages.
  ~TdxPDFSelectionTextCopy();

  // Whether the selection's text is gathered on the worker: longer than
  // ImmediatePages and not made yet, with a worker to run it.
  static bool IsLong(const TdxPDFTextSelection& selection);
  // Starts gathering (one page per range: the range's, null when none), for
  // the selection numbered serial; one gathered before is dropped.
  void Start(const TdxPDFTextSelection& selection, std::vector<RefPtr<TdxPDFPage>> pages,
             uint64_t serial);
  // Someone waits for the gathering under way: a busy cursor until it ends.
  void ShowBusy() { SetBusy(Active()); }
  // With wait it returns once the worker no longer reads the pages (a page's
  // text at most): the document may go then.
  void Drop(bool wait);
  bool Active() const { return FTask != nullptr; }
  uint64_t Serial() const { return FSerial; }

  // On the GUI thread: the selection's text (as Text() makes it) as plain
  // text, its lines ending in LF.
  std::function<void(uint64_t serial, const QString& plain)> OnGathered;
  // The gathering failed (an error the synchronous copy would meet too).
  std::function<void(uint64_t serial)> OnFailed;

 private:
  class TTask;
  void Completed(TTask* task, TdxTaskCompletedStatus status);
  void SetBusy(bool busy);

  TdxTaskDispatcher FDispatcher;
  std::shared_ptr<TTask> FTask;
  TdxTaskHandle FHandle = 0;
  uint64_t FSerial = 0;
  bool FBusy = false;
};
