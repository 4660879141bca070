/*
 * Turns the keys, mouse events and wheel turns of the document area into page moves, scrolling,
 * selection, focus and clicks on cells. A press records the button, the pressed cell and the
 * point; moves and the release read them to tell a hand-tool drag, a selection and a click apart.
 * Press, move, release and leave first drop cell pointers from an older cell generation, as a
 * rebuild of the cells invalidates them. The focus is kept as an annotation's dictionary with its
 * page index, so it outlives such a rebuild, and the cell is looked up again when needed.
 */
#include "viewer/viewer_controller.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScrollBar>
#include <utility>

#include "pdf/document/model/custom_annotation.h"
#include "platform/scope_exit.h"
#include "viewer/document_hit_test.h"
#include "viewer/editing_controller.h"
#include "viewer/find_panel.h"
#include "viewer/hintable_object_hint_helper.h"
#include "viewer/page_text_space.h"
#include "viewer/pdf_viewer.h"
#include "viewer/selection_auto_scroll.h"
#include "viewer/selection_controller.h"
#include "viewer/tab_navigation_controller.h"
#include "viewer/viewer_layout_calculator.h"
#include "viewer/viewer_page.h"
#include "viewer/viewer_text_search.h"

TdxPDFViewerController::TdxPDFViewerController(TdxPDFCustomViewer* viewer)
    : FViewer(viewer),
      FViewStateHistoryController(std::make_unique<TdxPDFViewerViewStateHistoryController>(viewer)),
      FInteractivityController(std::make_unique<TdxPDFViewerInteractivityController>(viewer)),
      FHitTest(std::make_unique<TdxPDFViewerDocumentHitTest>(viewer)),
      FSelectionController(std::make_unique<TdxPDFViewerSelectionController>(viewer)),
      FSelectionAutoScroll(std::make_unique<TdxPDFViewerSelectionAutoScroll>(viewer)),
      FHintHelper(std::make_unique<TdxPDFViewerHintableObjectHintHelper>(viewer)),
      FEditingController(std::make_unique<TdxPDFViewerEditingController>(viewer)),
      FTabNavigationController(std::make_unique<TdxPDFViewerTabNavigationController>(viewer)) {
  // The viewer's handler is looked up at each call, so it may be set, replaced or emptied after
  // this controller was made.
  FSelectionController->OnSelectionChanged = [this] {
    if (FViewer->OnSelectionChanged) FViewer->OnSelectionChanged();
  };
  // The selection names a page rectangle; it is converted at the time of the call, because client
  // coordinates change with every scroll and zoom.
  FSelectionController->OnMakeRectVisible = [this](int pageIndex, const TdxRectF& rect,
                                                   TdxVisibilityType visibility) {
    MakeRectVisible(TextToClientRect(*FViewer, pageIndex, rect), visibility, false);
  };
  // The view moved under a pointer held still: the selection reaches the
  // text now under it.
  FSelectionAutoScroll->OnScrolled = [this](QPoint point) {
    // The hit test is brought up to date before the selection is told of the move. The left button
    // is passed as fixed, since a point is tracked only while that button is held.
    FHitTest->Recalculate(point, true);
    FSelectionController->MouseMove(Qt::LeftButton, point);
  };
}

TdxPDFViewerController::~TdxPDFViewerController() {
  // An editor still open is closed without keeping its value, while the other helpers still exist.
  FEditingController->HideEdit(false);
  // The selection's painting hook goes before the hit test it reads.
  FSelectionController.reset();
}

// The operation runs before the focus is cleared. Clearing it also commits an edit that is still
// open on the focused annotation.
void TdxPDFViewerController::ExecuteOperation(const TdxPDFInteractiveOperation& operation) {
  FInteractivityController->ExecuteOperation(operation);
  // A followed link (or button, or bookmark) keeps no focus.
  SetFocusedCell(nullptr);
}

// Brings the controller back to its state without a document. The focus fields are reset directly
// rather than through SetFocusedCell, which would commit the open edit and repaint pages; here the
// edit is dropped.
void TdxPDFViewerController::Clear() {
  FEditingController->HideEdit(false);
  FTabNavigationController->Clear();
  FHotCell = FPressedCell = nullptr;
  FFocusedAnnotation = nullptr;
  FFocusedPageIndex = -1;
  FLeftMouseButtonPressed = false;
  FSelectionAutoScroll->Stop();
  // The searches hold the document's pages: they let go before it clears.
  if (FViewer->TextSearch()) {
    FViewer->TextSearch()->ResetSearch();
    FViewer->TextSearch()->ClearHighlights();
  }
  FSelectionController->Clear();
  FHitTest->Reset();
  FViewStateHistoryController->Clear();
  FViewer->SetHandTool(false);
}

// Null off the pages. The page owns the cell, so the result must not be kept over a call that may
// rebuild the cells, such as a click or the commit of an edit.
TdxPDFViewerDocumentObjectViewInfo* TdxPDFViewerController::CellAt(QPoint point) const {
  int index = FViewer->PageIndexFromPoint(point);
  if (index < 0) return nullptr;
  auto* page = static_cast<TdxPDFViewerPage*>(FViewer->Page(index));
  return page->CellAt(point);
}

// The stored page index is checked against the page count before use. The result is also null when
// an annotation has the focus but its page holds no cell for it at the moment.
TdxPDFViewerDocumentObjectViewInfo* TdxPDFViewerController::FocusedCell() const {
  if (!FFocusedAnnotation || FFocusedPageIndex < 0 || FFocusedPageIndex >= FViewer->PageCount())
    return nullptr;
  auto* page = static_cast<TdxPDFViewerPage*>(FViewer->Page(FFocusedPageIndex));
  for (const auto& cell : page->Cells())
    if (cell->AnnotationKey() == FFocusedAnnotation.get()) return cell.get();
  return nullptr;
}

TdxPDFCustomAnnotation* TdxPDFViewerController::FocusedAnnotation() const {
  TdxPDFViewerDocumentObjectViewInfo* cell = FocusedCell();
  return cell ? cell->Annotation() : nullptr;
}

// Null clears the focus, while a cell that can't take it leaves the present focus as it is.
void TdxPDFViewerController::SetFocusedCell(TdxPDFViewerDocumentObjectViewInfo* cell) {
  if (cell && !cell->CanFocus()) return;
  // The key and the page index are taken from the cell first, and the reference holds the
  // dictionary even if the commit below destroys the cell.
  RefPtr<TdxPDFDictionary> annotation(cell ? cell->AnnotationKey() : nullptr);
  int pageIndex = annotation ? cell->PageIndex() : -1;
  // Committing an open edit may rebuild the cells: the cell is not used below.
  if (annotation != FFocusedAnnotation) FEditingController->HideEdit(true);
  // Both must match: the same dictionary on another page still counts as a move of the focus, and
  // both pages repaint.
  if (annotation == FFocusedAnnotation && pageIndex == FFocusedPageIndex) return;
  // The index is -1 when nothing had or gets the focus, and an old one may lie beyond the present
  // page count.
  auto invalidate = [this](int index) {
    if (index >= 0 && index < FViewer->PageCount()) FViewer->Page(index)->Invalidate();
  };
  invalidate(FFocusedPageIndex);
  FFocusedAnnotation = annotation;
  FFocusedPageIndex = pageIndex;
  invalidate(pageIndex);
}

// Cells are told stale by the viewer's generation number alone; the old pointers are not read, as
// they may already dangle.
void TdxPDFViewerController::ForgetStaleCells() {
  if (FCellsGeneration == FViewer->CellsGeneration()) return;
  FCellsGeneration = FViewer->CellsGeneration();
  FHotCell = FPressedCell = nullptr;
}

// Being const, this can't reset a stale pointer, so it hides it until the next mouse event forgets
// it.
TdxPDFViewerDocumentObjectViewInfo* TdxPDFViewerController::HotCell() const {
  return FCellsGeneration == FViewer->CellsGeneration() ? FHotCell : nullptr;
}

// KeyDown ends an open edit before it calls this, so SetFocusedCell has nothing to commit and the
// cell found here is still valid when its rectangle is read afterwards.
void TdxPDFViewerController::FocusNextCell(bool forward) {
  TdxPDFViewerTabNavigationController::TTarget target =
      forward ? FTabNavigationController->TabForward() : FTabNavigationController->TabBackward();
  if (!target.IsValid()) return;
  auto* page = static_cast<TdxPDFViewerPage*>(FViewer->Page(target.PageIndex));
  TdxPDFViewerDocumentObjectViewInfo* cell = nullptr;
  for (const auto& item : page->Cells())
    if (item->AnnotationKey() == target.Annotation) cell = item.get();
  // An annotation without a cell on its page takes no focus.
  if (!cell || !cell->CanFocus()) return;
  // Set only once the target is known to take the focus, so a failed step leaves the starting page
  // as it was.
  FTabNavigationController->SetLastPageIndex(target.PageIndex);
  SetFocusedCell(cell);
  QRectF r = cell->PageRect();
  QRect bounds =
      FViewer->ToViewerRect(target.PageIndex, TdxRectF(r.left(), r.bottom(), r.right(), r.top()))
          .toAlignedRect();
  // The middle third of the left tenth must be on screen.
  QRect probe(bounds.left(), bounds.top() + (bounds.height() - bounds.height() / 3) / 2,
              std::max(1, bounds.width() / 10), std::max(1, bounds.height() / 3));
  // For a field 200 wide and 30 high with its top at 100, the probe is 20 by 10 and starts at 110.
  // Any overlap with the client area leaves the view alone; otherwise the probe's centre is
  // scrolled to the client's centre. The minimum of 1 keeps the probe of a tiny field from being
  // empty, which would never intersect.
  if (!probe.intersects(FViewer->ClientBounds())) {
    QRect client = FViewer->ClientBounds();
    QPoint delta = probe.center() - client.center();
    if (FViewer->ContentSize().width() <= client.width()) delta.setX(0);
    FViewer->ScrollContentTo(FViewer->LeftPos() + delta.x(), FViewer->TopPos() + delta.y(), false);
  }
  // This repaints the page even when the step came back to the annotation already focused, where
  // SetFocusedCell returns early.
  FViewer->Page(target.PageIndex)->Invalidate();
}

// Only the first character is tested, which keeps control characters from opening an editor. While
// one is open the text is refused here.
bool TdxPDFViewerController::KeyPress(const QString& text) {
  if (FEditingController->IsEditing() || text.isEmpty() || !text.at(0).isPrint()) return false;
  return FEditingController->ShowEditByKey(text);
}

bool TdxPDFViewerController::IsHandToolScrolling() const {
  return FViewer->IsDocumentLoaded() && FViewer->HandTool() && FLeftMouseButtonPressed;
}

// This is about the button, not about an actual selection: it also holds while the button is down
// on a link.
bool TdxPDFViewerController::IsSelecting() const {
  return FViewer->IsDocumentLoaded() && !IsHandToolScrolling() && FLeftMouseButtonPressed;
}

bool TdxPDFViewerController::IsSelectionAllowed() const {
  return FViewer->OptionsSelection()->Images() || FViewer->OptionsSelection()->Text();
}

// Keys.

bool TdxPDFViewerController::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // The result says whether the key was used. The order matters: the find panel, tabbing, the
  // focused cell and the caret each get the key before the view's own map below.
  const bool alt = modifiers & Qt::AltModifier, ctrl = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier, keypad = modifiers & Qt::KeypadModifier;
  QScrollBar* horizontal = FViewer->horizontalScrollBar();
  QScrollBar* vertical = FViewer->verticalScrollBar();
  // The find panel first, then the caret.
  if (FViewer->FindPanel() && (key == Qt::Key_Escape || key == Qt::Key_F3) && !alt && !ctrl)
    return FViewer->FindPanel()->KeyDown(key) || key == Qt::Key_F3;
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    FEditingController->HideEdit(true);
    // Qt usually reports Shift+Tab as Key_Backtab; Key_Tab with Shift held is taken as backwards
    // too.
    FocusNextCell(key == Qt::Key_Tab && !shift);
    // Tabbing through a form opens each field's editor in turn.
    FEditingController->ShowEdit();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    if (TdxPDFViewerDocumentObjectViewInfo* cell = FocusedCell()) cell->Click(*FViewer);
    // Enter counts as used even without a focused cell, Space only with one. The cell is looked up
    // again because the click may have rebuilt the cells or moved the focus.
    return key != Qt::Key_Space || FocusedCell();
  }
  // With a caret the selection may use the arrows before the view does. Alt is left out so that
  // Alt+Left and Alt+Right still walk the view history.
  if (FSelectionController->Caret().IsValid() && !alt &&
      FSelectionController->KeyDown(key, modifiers))
    return true;
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // Alt walks the view history. Without it, a zoom above 100 scrolls sideways by one step, and
      // at 100 or less the key turns the page.
      const bool left = key == Qt::Key_Left;
      if (alt)
        left ? FViewer->GoToPrevView() : FViewer->GoToNextView();
      else if (FViewer->ZoomFactor() > 100)
        FViewer->SetLeftPos(FViewer->LeftPos() + (left ? -1 : 1) * horizontal->singleStep());
      else
        left ? FViewer->GoToPrevPage() : FViewer->GoToNextPage();
      return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const bool up = key == Qt::Key_Up;
      if (ctrl)
        up ? FViewer->GoToPrevPage() : FViewer->GoToNextPage();
      else
        FViewer->SetTopPos(FViewer->TopPos() + (up ? -1 : 1) * vertical->singleStep());
      return true;
    }
    case Qt::Key_A:
      if (!ctrl) return false;
      FSelectionController->SelectAll();
      return true;
    case Qt::Key_C:
    case Qt::Key_Insert:
      if (!ctrl) return false;
      FSelectionController->CopyToClipboard();
      return true;
    case Qt::Key_F:
      if (!ctrl) return false;
      FViewer->ShowFindPanel();
      return true;
    case Qt::Key_P:
      if (ctrl) FViewer->ShowPrintForm();
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
      // Only the numeric keypad's plus and minus are taken.
      if (!keypad) return false;
      // Ctrl+Shift is tested before Ctrl alone, which would match it too and zoom instead of
      // rotating.
      if (ctrl && shift)
        key == Qt::Key_Plus ? FViewer->RotateClockwise() : FViewer->RotateCounterclockwise();
      else if (ctrl)
        key == Qt::Key_Plus ? FViewer->ZoomIn() : FViewer->ZoomOut();
      return true;
    default:
      return false;
  }
}

// Mouse.

void TdxPDFViewerController::MouseDown(Qt::MouseButton button, QPoint point) {
  ForgetStaleCells();
  // A press elsewhere in the viewer ends an edit, keeping its value.
  const int64_t generation = FViewer->CellsGeneration();
  FEditingController->HideEdit(true);
  // The value it wrote cleared the pages' cells: this press is answered from
  // all of its page's cells made again, not from their first slice, which
  // may miss the field under the pointer.
  const bool cellsCleared = FViewer->CellsGeneration() != generation;
  // Needed a second time, as the commit above may just have cleared the cells.
  ForgetStaleCells();
  FPrevHandPoint = point;
  FSelectionAutoScroll->Stop();
  FHintHelper->MouseDown();
  // A press of another button clears the flag, so it ends a left-button drag in progress.
  FLeftMouseButtonPressed = button == Qt::LeftButton;
  if (FLeftMouseButtonPressed && cellsCleared) {
    int index = FViewer->PageIndexFromPoint(point);
    if (index >= 0) static_cast<TdxPDFViewerPage*>(FViewer->Page(index))->CompleteCells();
  }
  FHitTest->Recalculate(point);
  if (FLeftMouseButtonPressed) FPressedCell = CellAt(point);
  // A form field answers on the press.
  if (FPressedCell && FPressedCell->IsInteractive() && FPressedCell->ActivatesOnMouseDown() &&
      !FViewer->HandTool()) {
    FPressedCell->Click(*FViewer);
    // The click may have rebuilt the cells, so the pointer is dropped. With the button flag off,
    // later moves neither select nor scroll, and the remaining flag makes MouseUp swallow the
    // release.
    FPressedCell = nullptr;
    FLeftMouseButtonPressed = false;
    FPressActivatedCell = true;
    FViewer->viewport()->setCursor(GetCursor(point));
    return;
  }
  // A link answers on release; elsewhere the press may start a selection.
  if (!(FPressedCell && FPressedCell->IsInteractive()) && IsSelectionAllowed())
    FSelectionController->MouseDown(button, QGuiApplication::keyboardModifiers(), point);
  FViewer->viewport()->setCursor(GetCursor(point));
}

void TdxPDFViewerController::MouseMove(Qt::MouseButtons, QPoint point) {
  ForgetStaleCells();
  if (IsHandToolScrolling()) {
    FSelectionAutoScroll->Stop();
    // The content follows the pointer: a move of 10 right and 4 down lowers LeftPos by 10 and
    // TopPos by 4.
    QPoint delta = point - FPrevHandPoint;
    FViewer->ScrollContentTo(FViewer->LeftPos() - delta.x(), FViewer->TopPos() - delta.y(), false);
  } else {
    FHitTest->Recalculate(point, FLeftMouseButtonPressed);
    // The button comes from the flag set in MouseDown, not from the event's own mask, so after a
    // press that a form field answered the move counts as one without a button.
    FSelectionController->MouseMove(FLeftMouseButtonPressed ? Qt::LeftButton : Qt::NoButton, point);
    if (FLeftMouseButtonPressed && FSelectionController->InProgress())
      FSelectionAutoScroll->Track(point);
    else
      FSelectionAutoScroll->Stop();
    FHotCell = CellAt(point);
    // A link's or an attachment's hint, once the pointer rests on it.
    QRect hintBounds = FHitTest->GetHintBounds();
    // The hint stays while the pointer moves within the same bounds and goes as soon as they
    // differ.
    if (hintBounds != FHintBounds) FHintHelper->HideHint();
    FHintBounds = hintBounds;
    if (!hintBounds.isEmpty()) FHintHelper->StartHintTimer(point);
  }
  FPrevHandPoint = point;
  FViewer->viewport()->setCursor(GetCursor(point));
}

void TdxPDFViewerController::MouseUp(Qt::MouseButton button, QPoint point) {
  ForgetStaleCells();
  // The release of a press a form field answered belongs to that field.
  if (std::exchange(FPressActivatedCell, false)) {
    FTabNavigationController->SetLastPageIndex(FViewer->PageIndexFromPoint(point));
    return;
  }
  // Read before the button flag is cleared, as the answer depends on it.
  const bool handScrolling = IsHandToolScrolling();
  FLeftMouseButtonPressed = false;
  FSelectionAutoScroll->Stop();
  // The member is emptied before any click runs, so no pointer to a cell the click destroys stays
  // behind.
  TdxPDFViewerDocumentObjectViewInfo* pressed = FPressedCell;
  FPressedCell = nullptr;
  if (handScrolling) {
    // A drag with the hand tool asks for one history entry at its end, not one for each move.
    AddScrollingViewState();
  } else if (button == Qt::LeftButton && pressed && pressed == CellAt(point) &&
             pressed->IsInteractive()) {
    // A link released outside its own cell does nothing: the next branch is closed to it as well.
    pressed->Click(*FViewer);
  } else if (!(pressed && pressed->IsInteractive())) {
    FHitTest->Recalculate(point);
    // Taken before the focus is cleared, because that may commit an edit and rebuild the cells.
    // The pressed cell is read again only if the number is unchanged.
    const int64_t generation = FViewer->CellsGeneration();
    SetFocusedCell(nullptr);
    FSelectionController->MouseUp(button, QGuiApplication::keyboardModifiers(), point);
    // A note or an attachment released on takes the focus (unless the cells
    // were rebuilt meanwhile: then the pressed one is gone).
    if (button == Qt::LeftButton && pressed && generation == FViewer->CellsGeneration() &&
        pressed == CellAt(point) && pressed->CanFocus())
      pressed->Click(*FViewer);
  }
  FTabNavigationController->SetLastPageIndex(FViewer->PageIndexFromPoint(point));
  if (FViewer->IsDocumentLoaded()) FViewer->viewport()->setCursor(GetCursor(point));
}

void TdxPDFViewerController::MouseLeave() {
  ForgetStaleCells();
  FHotCell = nullptr;
  FHitTest->Reset();
  FHintHelper->HideHint();
  // With empty bounds, coming back to the same object counts as entering a new one.
  FHintBounds = QRect();
}

// Without Ctrl the wheel is left to the caller. An open edit is committed before the zoom changes.
bool TdxPDFViewerController::MouseWheel(Qt::KeyboardModifiers modifiers, int delta) {
  if (!(modifiers & Qt::ControlModifier)) return false;
  FEditingController->HideEdit(true);
  if (delta > 0)
    FViewer->ZoomIn();
  else
    FViewer->ZoomOut();
  return FViewer->PageCount() > 0;
}

QCursor TdxPDFViewerController::GetCursor(QPoint point) const {
  QCursor cursor;
  TdxPDFViewerDocumentObjectViewInfo* cell = CellAt(point);
  // A cell's own cursor wins even with the hand tool on, except during a drag, which keeps the
  // closed hand.
  if (cell && !IsHandToolScrolling() && cell->GetCursor(*FViewer, cursor)) return cursor;
  if (!FViewer->HandTool()) return FHitTest->GetCursor();
  if (FLeftMouseButtonPressed) return Qt::ClosedHandCursor;
  return FViewer->GetPagesArea().contains(point) ? Qt::OpenHandCursor : Qt::ArrowCursor;
}

// Rotation and scrolling.

void TdxPDFViewerController::Rotate(int delta) {
  int degrees = 0;
  switch (FViewer->RotationAngle()) {
    case raPlus90:
      degrees = 90;
      break;
    case raMinus90:
      degrees = -90;
      break;
    case ra180:
      degrees = 180;
      break;
    default:
      break;
  }
  // The remainder keeps its sign in C++, so 360 is added before the second one. From raMinus90
  // with a delta of -90: -180 becomes 180, which is ra180. A result that is no quarter turn ends
  // as ra0.
  int angle = ((degrees + delta) % 360 + 360) % 360;
  FViewer->SetRotationAngle(angle == 90    ? raPlus90
                            : angle == 180 ? ra180
                            : angle == 270 ? raMinus90
                                           : ra0);
}

void TdxPDFViewerController::MakeRectVisible(const QRectF& rect, TdxVisibilityType visibility,
                                             bool alignToStart) {
  // The lock keeps the scrolling below from adding its own history entries. It ends with the inner
  // block, before the one entry for the finished move is added.
  FViewStateHistoryController->LockHistory();
  {
    TdxScopeExit unlock([this] { FViewStateHistoryController->UnlockHistory(); });
    QRect target = rect.toAlignedRect();
    QRect client = FViewer->ClientBounds();
    QRect view(client.left() + FViewer->AbsoluteIndentLeft(), client.top(),
               client.width() - FViewer->AbsoluteIndentLeft() - FViewer->AbsoluteIndentRight(),
               client.height());
    // Gives the distance to scroll along one axis, 0 to stay. With vtCentered, a target from 700
    // to 800 in a view from 0 to 600 gives 750 - 300 = 450, and one wholly inside gives 0.
    auto offset = [alignToStart, visibility](int start, int end, int viewStart, int viewEnd) {
      if (alignToStart) {
        // A target already visible moves too: a start of 250 in a view from 0 to 600 gives 250.
        if (start < viewEnd) return start - viewStart;
        if (viewEnd >= end) return 0;
        // Below the view: its start at the view's start, also when it is taller
        // than the view (a page's top, not its bottom).
        return start - viewStart;
      }
      if (visibility == vtPartially && end > viewStart && start < viewEnd) return 0;
      // Centred: the context around it shows too.
      if (visibility == vtCentered)
        return start < viewStart || end > viewEnd ? (start + end) / 2 - (viewStart + viewEnd) / 2
                                                  : 0;
      if (start < viewStart) return start - viewStart;
      // In a view from 0 to 600, a target from 700 to 800 gives 200, which puts its end at the
      // view's end. One from 700 to 1500 gives 700 rather than 900, so a target taller than the
      // view shows its start.
      if (end > viewEnd) return std::min(end - viewEnd, start - viewStart);
      return 0;
    };
    // The end is start plus size, as QRect's right() and bottom() lie one pixel short of it.
    int dx = offset(target.left(), target.left() + target.width(), view.left(),
                    view.left() + view.width());
    int dy = offset(target.top(), target.top() + target.height(), view.top(),
                    view.top() + view.height());
    // Pages narrower than the view need no horizontal move.
    if (FViewer->ContentSize().width() <= client.width()) dx = 0;
    const QPoint before(FViewer->LeftPos(), FViewer->TopPos());
    FViewer->ScrollContentTo(before.x() + dx, before.y() + dy, false);
    auto* calculator =
        static_cast<TdxPDFViewerCustomLayoutCalculator*>(FViewer->LayoutCalculator());
    // The target is shifted by the distance really scrolled, which may differ from the one asked
    // for. If TopPos went from 100 to 400, it now lies 300 higher in the client area.
    calculator->SelectPageInRect(
        target.translated(before.x() - FViewer->LeftPos(), before.y() - FViewer->TopPos()));
  }
  FViewStateHistoryController->AddViewState(vsctSelecting);
}
