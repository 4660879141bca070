/*
 * Records how the document was viewed and restores earlier views. The controller takes a snapshot
 * of the viewer, and the history drops it if nothing changed, merges it into a recent one of the
 * same kind, or appends it after cutting off the forward part. Going back or forward only moves an
 * index; the controller then applies the state found there. While it does so the history is
 * locked, so the changes it makes to the viewer are not recorded as new views.
 */
#include "viewer/view_state_history.h"

#include <chrono>

#include "platform/scope_exit.h"
#include "viewer/pdf_viewer.h"

namespace {

constexpr int64_t MillisecondsPerDay = 86400000;

int64_t SystemClock() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::function<int64_t()> TdxPDFViewerViewState::Clock = SystemClock;

// An emptied Clock falls back to the system time instead of throwing on the call.
TdxPDFViewerViewState::TdxPDFViewerViewState(TdxPDFViewerViewStateChangeType changeType)
    : FChangeType(changeType), FTimeStamp(Clock ? Clock() : SystemClock()) {}

// A quarter turn either way swaps the sides, so 600 by 800 becomes 800 by 600; other angles keep
// the size.
TdxPointF TdxPDFViewerViewState::CalculatePageSize(TdxPointF size, TcxRotationAngle angle) {
  if (angle == raPlus90 || angle == raMinus90) std::swap(size.X, size.Y);
  return size;
}

bool TdxPDFViewerViewState::CanMerge(const TdxPDFViewerViewState& newState) const {
  if (FChangeType != newState.FChangeType) return false;
  // Rotations are kept one by one, however quickly they follow each other.
  if (FChangeType != vsctZooming && FChangeType != vsctSelecting && FChangeType != vsctScrolling)
    return false;
  // Whole days since the epoch are compared, so the day changes at midnight UTC. Stamps 86399500
  // and 86400500 are one second apart but fall on days 0 and 1 and stay separate.
  if (FTimeStamp / MillisecondsPerDay != newState.FTimeStamp / MillisecondsPerDay) return false;
  return newState.FTimeStamp - FTimeStamp <= MergeInterval;
}

// The history.

bool TdxPDFViewerViewStateHistory::GoForward() {
  if (!CanGoForward()) return false;
  ++FCurrentViewStateIndex;
  return true;
}

bool TdxPDFViewerViewStateHistory::GoBack() {
  if (!CanGoBack()) return false;
  --FCurrentViewStateIndex;
  return true;
}

// The lock count is left alone, so clearing inside a locked section does not start recording.
void TdxPDFViewerViewStateHistory::Clear() {
  FCurrentViewStateIndex = 0;
  FViewStateList.clear();
}

void TdxPDFViewerViewStateHistory::Reset(std::unique_ptr<TdxPDFViewerViewState> state) {
  Clear();
  FViewStateList.push_back(std::move(state));
}

// The list keeps ownership; the pointer dies when Add or Clear removes the state.
TdxPDFViewerViewState* TdxPDFViewerViewStateHistory::Current() const {
  if (FViewStateList.empty()) return nullptr;
  return FViewStateList[static_cast<size_t>(FCurrentViewStateIndex)].get();
}

// Time stamps are left out, otherwise an unchanged view would never compare equal. The change type
// does count, so the same view reached by another kind of move is a new state.
bool TdxPDFViewerViewStateHistory::IsEqual(const TdxPDFViewerViewState& a,
                                           const TdxPDFViewerViewState& b) {
  return a.FChangeType == b.FChangeType && a.FRotationAngle == b.FRotationAngle &&
         a.FZoomFactor == b.FZoomFactor && a.FZoomMode == b.FZoomMode &&
         a.FCurrentPageIndex == b.FCurrentPageIndex && a.FScrollPosition == b.FScrollPosition;
}

// A state offered while locked is discarded, not queued.
void TdxPDFViewerViewStateHistory::Add(std::unique_ptr<TdxPDFViewerViewState> state) {
  TdxPDFViewerViewState* current = Current();
  if (IsLocked() || !state || (current && IsEqual(*current, *state))) return;
  // Stepping back makes the cut below remove the merged state as well. With states A, B and index
  // 1, a mergeable C moves the index to 0, then to 1, B is erased and C takes its place.
  if (current && current->CanMerge(*state)) GoBack();
  // The forward part (and a merged state) goes.
  FCurrentViewStateIndex = std::min(FCurrentViewStateIndex + 1, Count());
  // On an empty list the minimum above gives 0, so nothing is erased and the new state lands at
  // index 0.
  FViewStateList.erase(FViewStateList.begin() + FCurrentViewStateIndex, FViewStateList.end());
  // After a merge the neighbour is a different state and has to be compared again. Zooming to 100,
  // to 150 five seconds later and back to 100 within two seconds drops the 150 and would otherwise
  // leave 100 twice.
  if (FCurrentViewStateIndex > 0 && IsEqual(*FViewStateList[FCurrentViewStateIndex - 1], *state)) {
    --FCurrentViewStateIndex;
    return;
  }
  FViewStateList.push_back(std::move(state));
}

// The controller.

TdxPDFViewerViewStateHistoryController::TdxPDFViewerViewStateHistoryController(
    TdxPDFCustomViewer* viewer)
    : FViewer(viewer) {
  // Takes a first snapshot at once, so the viewer must already be able to report its page,
  // position and zoom.
  Clear();
}

std::unique_ptr<TdxPDFViewerViewState> TdxPDFViewerViewStateHistoryController::CreateViewState(
    TdxPDFViewerViewStateChangeType changeType) const {
  auto state = std::make_unique<TdxPDFViewerViewState>(changeType);
  state->FCurrentPageIndex = FViewer->TargetOrCurrentPageIndex();
  state->FRotationAngle = FViewer->RotationAngle();
  state->FScrollPosition = QPoint(FViewer->LeftPos(), FViewer->TopPos());
  state->FZoomFactor = FViewer->ZoomFactor();
  state->FZoomMode = FViewer->ZoomMode();
  return state;
}

// The history object itself is replaced, so references from History() and pointers from
// CurrentViewState() must not be kept across this call. The starting state has type vsctNone,
// which never merges, so the first real move is added after it.
void TdxPDFViewerViewStateHistoryController::Clear() {
  FHistory = std::make_unique<TdxPDFViewerViewStateHistory>();
  FHistory->Reset(CreateViewState(vsctNone));
}

void TdxPDFViewerViewStateHistoryController::AddViewState(
    TdxPDFViewerViewStateChangeType changeType) {
  if (FViewer->IsUpdateLocked() || !FViewer->IsDocumentLoaded()) return;
  // Scrolling or other changes that come along with a running zoom are not views of their own.
  if (FViewer->IsZoomInProgress() && changeType != vsctZooming) return;
  FHistory->Add(CreateViewState(changeType));
}

// At the end of the list the index stays put and the current view is simply applied again.
void TdxPDFViewerViewStateHistoryController::GoToNextView() {
  FHistory->GoForward();
  ApplyCurrentViewState();
}

void TdxPDFViewerViewStateHistoryController::GoToPrevView() {
  FHistory->GoBack();
  ApplyCurrentViewState();
}

void TdxPDFViewerViewStateHistoryController::ApplyCurrentViewState() {
  TdxPDFViewerViewState* current = FHistory->Current();
  if (!current) return;
  // A copy: nothing below may record, but the list must not move under us.
  const TdxPDFViewerViewState state = *current;
  FHistory->Lock();
  TdxScopeExit unlock([this] { FHistory->Unlock(); });
  FViewer->BeginUpdate();
  {
    TdxScopeExit end([this] { FViewer->EndUpdate(); });
    // Rotation and zoom are set inside one update block, which closes before the position is
    // restored.
    FViewer->SetRotationAngle(state.FRotationAngle);
    FViewer->SetZoomFactor(state.FZoomFactor);
  }
  // The layout of the restored zoom must exist before the position applies.
  FViewer->ScrollContentTo(state.FScrollPosition.x(), state.FScrollPosition.y(), false);
  FViewer->GoToPage(state.FCurrentPageIndex, false);
  FViewer->RecreateRenderer();
  // The new renderer knows no pages yet: it is told the view, as a scroll would.
  FViewer->UpdateRenderer(true);
  FViewer->SetZoomMode(state.FZoomMode);
}
