/*
 * Declares the snapshot of a view, the list that keeps snapshots in order, and the controller that
 * ties the list to a viewer. The list knows nothing of the viewer: it only compares, merges and
 * indexes states. The controller fills it from the viewer and writes the current state back.
 * Recording can be suspended with a lock count, and each lock needs its own unlock.
 */
#pragma once

#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "viewer/preview/preview_types.h"

class TdxPDFCustomViewer;

enum TdxPDFViewerViewStateChangeType {
  vsctNone,
  vsctRotation,
  vsctZooming,
  vsctSelecting,
  vsctScrolling
};

// How the user looked at the document at one moment.
class TdxPDFViewerViewState {
 public:
  // Milliseconds since the epoch; tests replace it.
  static std::function<int64_t()> Clock;
  // In milliseconds, measured from the state being replaced. Since the replacement brings its own
  // stamp, a steady burst keeps merging for longer than two seconds in total.
  static constexpr int64_t MergeInterval = 2000;

  explicit TdxPDFViewerViewState(TdxPDFViewerViewStateChangeType changeType);
  static TdxPointF CalculatePageSize(TdxPointF size, TcxRotationAngle angle);
  // Bursts of one kind of move within the interval on the same day collapse.
  bool CanMerge(const TdxPDFViewerViewState& newState) const;

  TdxPDFViewerViewStateChangeType FChangeType;
  int FCurrentPageIndex = 0;
  TcxRotationAngle FRotationAngle = ra0;
  QPoint FScrollPosition;
  int64_t FTimeStamp = 0;
  // In percent; 100 is actual size.
  int FZoomFactor = 100;
  TdxPreviewZoomMode FZoomMode = pzmNone;
};

// The states in order with a current position, as a browser's history.
class TdxPDFViewerViewStateHistory {
 public:
  // With an empty list this tests 0 < -1, so there is nowhere to go.
  bool CanGoForward() const { return FCurrentViewStateIndex < Count() - 1; }
  bool CanGoBack() const { return FCurrentViewStateIndex > 0; }
  bool GoForward();
  bool GoBack();
  void Lock() { ++FLockCount; }
  void Unlock() { --FLockCount; }
  bool IsLocked() const { return FLockCount > 0; }
  void Clear();
  void Reset(std::unique_ptr<TdxPDFViewerViewState> state);
  void Add(std::unique_ptr<TdxPDFViewerViewState> state);
  TdxPDFViewerViewState* Current() const;
  int Count() const { return static_cast<int>(FViewStateList.size()); }
  int CurrentIndex() const { return FCurrentViewStateIndex; }
  static bool IsEqual(const TdxPDFViewerViewState& a, const TdxPDFViewerViewState& b);

 private:
  // Stays 0 for an empty list; otherwise it must be a valid index, because Current() reads the
  // list without a range check.
  int FCurrentViewStateIndex = 0;
  // A count rather than a flag, so that nested locks work: recording resumes at the last Unlock.
  int FLockCount = 0;
  std::vector<std::unique_ptr<TdxPDFViewerViewState>> FViewStateList;
};

// Records the viewer's views and returns to them.
class TdxPDFViewerViewStateHistoryController {
 public:
  explicit TdxPDFViewerViewStateHistoryController(TdxPDFCustomViewer* viewer);
  bool CanGoToNextView() const { return FHistory->CanGoForward(); }
  bool CanGoToPrevView() const { return FHistory->CanGoBack(); }
  void GoToNextView();
  void GoToPrevView();
  void Clear();
  void AddViewState(TdxPDFViewerViewStateChangeType changeType);
  void LockHistory() { FHistory->Lock(); }
  void UnlockHistory() { FHistory->Unlock(); }
  TdxPDFViewerViewState* CurrentViewState() const { return FHistory->Current(); }
  TdxPDFViewerViewStateHistory& History() const { return *FHistory; }
  void ApplyCurrentViewState();

 private:
  std::unique_ptr<TdxPDFViewerViewState> CreateViewState(
      TdxPDFViewerViewStateChangeType changeType) const;

  // Not owned, and used without a null test, so it must outlive the controller's calls.
  TdxPDFCustomViewer* FViewer;
  std::unique_ptr<TdxPDFViewerViewStateHistory> FHistory;
};
