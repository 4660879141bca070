#pragma once

#include <QCursor>
#include <QPoint>
#include <QRectF>
#include <Qt>
#include <memory>

#include "pdf/base/objects/referenced_object.h"
#include "platform/gui/visibility_type.h"
#include "viewer/interactivity_controller.h"
#include "viewer/view_state_history.h"

class QKeyEvent;
class TdxPDFViewerEditingController;
class TdxPDFViewerTabNavigationController;
class TdxPDFCustomViewer;
class TdxPDFViewerDocumentHitTest;
class TdxPDFViewerHintableObjectHintHelper;
class TdxPDFViewerSelectionAutoScroll;
class TdxPDFViewerSelectionController;
class TdxPDFViewerDocumentObjectViewInfo;
class TdxPDFCustomAnnotation;
class TdxPDFDictionary;

// The document area's input: the hand tool, links (a link runs when the
// button is released over the link it was pressed on), the key map, Ctrl
// with the wheel, rotation by quarter turns, scrolling a rectangle into view,
// and scrolling after a selection dragged beyond the view's edge.
// Owns the view history and the link executor.
class TdxPDFViewerController {
 public:
  explicit TdxPDFViewerController(TdxPDFCustomViewer* viewer);
  ~TdxPDFViewerController();

  TdxPDFViewerViewStateHistoryController& HistoryController() {
    return *FViewStateHistoryController;
  }
  TdxPDFViewerInteractivityController& InteractivityController() {
    return *FInteractivityController;
  }
  void ExecuteOperation(const TdxPDFInteractiveOperation& operation);

  bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
  // Typing on a focused field opens its editor with the text as first input.
  bool KeyPress(const QString& text);
  void MouseDown(Qt::MouseButton button, QPoint point);
  void MouseMove(Qt::MouseButtons buttons, QPoint point);
  void MouseUp(Qt::MouseButton button, QPoint point);
  void MouseLeave();
  bool MouseWheel(Qt::KeyboardModifiers modifiers, int delta);
  QCursor GetCursor(QPoint point) const;
  bool IsHandToolScrolling() const;
  // Left button held on the pages, no hand-tool drag.
  bool IsSelecting() const;
  bool IsSelectionAllowed() const;
  bool IsLeftButtonPressed() const { return FLeftMouseButtonPressed; }
  TdxPDFViewerSelectionController* SelectionController() const {
    return FSelectionController.get();
  }
  TdxPDFViewerSelectionAutoScroll& SelectionAutoScroll() const { return *FSelectionAutoScroll; }
  TdxPDFViewerDocumentHitTest& HitTest() const { return *FHitTest; }
  TdxPDFViewerHintableObjectHintHelper& HintHelper() const { return *FHintHelper; }

  // Degrees: -90 turns the view clockwise.
  void Rotate(int delta);
  // A client rectangle into view; aligned to the view's start, or made
  // visible as the visibility asks.
  void MakeRectVisible(const QRectF& rect, TdxVisibilityType visibility, bool alignToStart);
  void AddScrollingViewState() { FViewStateHistoryController->AddViewState(vsctScrolling); }
  void Clear();
  TdxPDFViewerDocumentObjectViewInfo* HotCell() const;
  // The focused annotation's cell, found anew on its page (cells are rebuilt
  // with the page's content); null without one.
  TdxPDFViewerDocumentObjectViewInfo* FocusedCell() const;
  // The focused cell's annotation; null without one.
  TdxPDFCustomAnnotation* FocusedAnnotation() const;
  const TdxPDFDictionary* FocusedAnnotationKey() const { return FFocusedAnnotation.get(); }
  int FocusedPageIndex() const { return FFocusedPageIndex; }
  // Null: no focused annotation. The old and new cells' pages repaint.
  void SetFocusedCell(TdxPDFViewerDocumentObjectViewInfo* cell);
  // Tab order among the pages' annotations: the next (or previous) one takes
  // the focus and is scrolled into view; nothing when it has no cell.
  void FocusNextCell(bool forward);
  TdxPDFViewerEditingController& EditingController() const { return *FEditingController; }
  TdxPDFViewerTabNavigationController& TabNavigationController() const {
    return *FTabNavigationController;
  }

 private:
  TdxPDFViewerDocumentObjectViewInfo* CellAt(QPoint point) const;
  // The hot and pressed cells are forgotten once the cells were rebuilt.
  void ForgetStaleCells();

  TdxPDFCustomViewer* FViewer;
  std::unique_ptr<TdxPDFViewerViewStateHistoryController> FViewStateHistoryController;
  std::unique_ptr<TdxPDFViewerInteractivityController> FInteractivityController;
  std::unique_ptr<TdxPDFViewerDocumentHitTest> FHitTest;
  std::unique_ptr<TdxPDFViewerSelectionController> FSelectionController;
  std::unique_ptr<TdxPDFViewerSelectionAutoScroll> FSelectionAutoScroll;
  std::unique_ptr<TdxPDFViewerHintableObjectHintHelper> FHintHelper;
  std::unique_ptr<TdxPDFViewerEditingController> FEditingController;
  std::unique_ptr<TdxPDFViewerTabNavigationController> FTabNavigationController;
  QRect FHintBounds;
  TdxPDFViewerDocumentObjectViewInfo* FHotCell = nullptr;
  TdxPDFViewerDocumentObjectViewInfo* FPressedCell = nullptr;
  // The focused annotation's dictionary, held.
  RefPtr<TdxPDFDictionary> FFocusedAnnotation;
  int FFocusedPageIndex = -1;
  QPoint FPrevHandPoint;
  bool FLeftMouseButtonPressed = false;
  bool FPressActivatedCell = false;
  int64_t FCellsGeneration = 0;
};
