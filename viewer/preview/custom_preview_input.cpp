// Keys, mouse, wheel, scroll-bar hints and page navigation of the preview.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "platform/gui/cursors.h"
#include "viewer/preview/custom_preview.h"
#include "viewer/preview/preview_hint_window.h"
#include "viewer/viewer_strings.h"

namespace {

// ScrollByKey takes a value outside the first three as down, and CanScrollInDirection treats one
// that is neither left nor right as vertical.
enum { sdLeft, sdUp, sdRight, sdDown };

// "&Page" as a caption: a doubled ampersand becomes one, a lone one goes.
QString RemoveAccelerators(const QString& text) {
  QString result;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // Stepping over the second ampersand keeps it from being read as the start of another pair:
      // "A && B" gives "A & B". A lone one at the very end is dropped too.
      if (i + 1 < text.size() && text[i + 1] == '&') result += '&', ++i;
      continue;
    }
    result += text[i];
  }
  return result;
}

}  // namespace

// Navigation.

bool TdxCustomPreview::TrySelectPage(int index) {
  // DoSelectingPage can refuse the page; the selection then stays where it was and the false
  // result lets SelectNearestPage go on to another page.
  if (!DoSelectingPage(index)) return false;
  SelectPage(index);
  return true;
}

// Walks from the page next to `from` until one accepts the selection; `from` itself is not tried,
// and step must not be zero. With five pages, from 2 and step 1, page 3 is asked first, then 4 if
// 3 refuses. False means that none accepted.
bool TdxCustomPreview::SelectNearestPage(int from, int step) {
  for (int i = from + step; i >= 0 && i < PageCount(); i += step)
    if (TrySelectPage(i)) return true;
  return false;
}

void TdxCustomPreview::FindFirstPage() {
  // Starting one place before the first page makes page 0 the first candidate; FindLastPage
  // mirrors this with PageCount().
  SelectNearestPage(-1, 1);
}

void TdxCustomPreview::FindLastPage() {
  SelectNearestPage(PageCount(), -1);
}

void TdxCustomPreview::FindNextPage() {
  // With nothing selected the index is -1, so the search begins at page 0.
  if (FSelPageIndex < PageCount()) SelectNearestPage(FSelPageIndex, 1);
}

void TdxCustomPreview::FindPrevPage() {
  if (FSelPageIndex > 0) SelectNearestPage(FSelPageIndex, -1);
}

// Keys.

bool TdxCustomPreview::CanScrollInDirection(int direction) const {
  QSize content = GetContentSize(), client = GetClientSize();
  // Sideways scrolling is ruled out when pages are fitted to the width, or when a single page is
  // shown in pzmPages mode, even if the content measures wider than the client area.
  if (direction == sdLeft || direction == sdRight)
    return FZoomMode != pzmPageWidth && content.width() > client.width() &&
           !(FZoomMode == pzmPages && PageCount() == 1);
  return content.height() > client.height();
}

void TdxCustomPreview::ScrollByKey(int direction) {
  if (!CanScrollInDirection(direction)) return;
  // The new position is not limited here: with TopPos at 5 and a step of 20, moving up hands -15
  // to SetTopPos.
  int step = GetScrollStep();
  switch (direction) {
    case sdLeft:
      SetLeftPos(LeftPos() - step);
      break;
    case sdRight:
      SetLeftPos(LeftPos() + step);
      break;
    case sdUp:
      SetTopPos(TopPos() - step);
      break;
    default:
      SetTopPos(TopPos() + step);
      break;
  }
}

void TdxCustomPreview::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& handled) {
  bool ctrl = modifiers & Qt::ControlModifier, alt = modifiers & Qt::AltModifier;
  bool keypad = modifiers & Qt::KeypadModifier;
  TdxPreviewPage* selected = SelPage();
  // The page at the same column of another row, or that row's last page.
  auto selectInRow = [this](int row, int column) {
    // The row must exist, which both callers check first. For a row of pages 6 to 7, column 2
    // gives min(8, 7), so page 7. If that page refuses, no neighbour is tried.
    const TdxPreviewPagesRow& target = FPagesRows[row];
    TrySelectPage(std::min(target.StartIndex + column, target.FinishIndex));
  };
  // Keys count as handled unless a branch says otherwise, so an arrow that has nowhere to go is
  // still consumed and does not reach the base class.
  handled = true;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter on the keypad is left to the base class; only the other Enter and Return toggle the
      // zoom.
      if (key == Qt::Key_Enter && keypad) {
        handled = false;
        break;
      }
      if (selected) {
        HideHints();
        SetZoomed(!FZoomed);
      }
      break;
    case Qt::Key_Alt:
      HideHints();
      break;
    case Qt::Key_PageUp:
      if (ctrl) {
        ScrollByKey(sdUp);
        ScrollByKey(sdUp);
      } else {
        FindPrevPage();
      }
      break;
    case Qt::Key_PageDown:
      if (ctrl) {
        ScrollByKey(sdDown);
        ScrollByKey(sdDown);
      } else {
        FindNextPage();
      }
      break;
    case Qt::Key_End:
      FindLastPage();
      break;
    case Qt::Key_Home:
      FindFirstPage();
      break;
    case Qt::Key_Left:
      // Plain Left and Right start only if the neighbouring page is in the same row. The search
      // behind them skips pages that refuse, so it may still end in another row.
      if (ctrl)
        ScrollByKey(sdLeft);
      else if (selected && selected->FCell.x() > 0)
        FindPrevPage();
      break;
    case Qt::Key_Up:
      if (alt)
        ZoomIn();
      else if (ctrl)
        ScrollByKey(sdUp);
      else if (selected && selected->FCell.y() > 0)
        selectInRow(selected->FCell.y() - 1, selected->FCell.x());
      break;
    case Qt::Key_Right:
      if (ctrl)
        ScrollByKey(sdRight);
      else if (selected && FSelPageIndex + 1 < PageCount() &&
               Page(FSelPageIndex + 1)->FCell.y() == selected->FCell.y())
        FindNextPage();
      break;
    case Qt::Key_Down:
      if (alt)
        ZoomOut();
      else if (ctrl)
        ScrollByKey(sdDown);
      else if (selected && selected->FCell.y() + 1 < FPagesRows.Count())
        selectInRow(selected->FCell.y() + 1, selected->FCell.x());
      break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
      // Only the keypad's plus and minus act, and only with a page selected. Ctrl steps the zoom;
      // without it plus only switches to the zoomed state and minus only leaves it, so repeating
      // either changes nothing.
      if (!keypad || !selected) {
        handled = false;
        break;
      }
      HideHints();
      if (key == Qt::Key_Plus) {
        if (ctrl)
          ZoomIn();
        else if (!FZoomed)
          SetZoomed(true);
      } else {
        if (ctrl)
          ZoomOut();
        else if (FZoomed)
          SetZoomed(false);
      }
      break;
    default:
      handled = false;
  }
}

void TdxCustomPreview::keyPressEvent(QKeyEvent* event) {
  bool handled = false;
  KeyDown(event->key(), event->modifiers(), handled);
  if (handled)
    event->accept();
  else
    TcxScrollingControl::keyPressEvent(event);
}

// Mouse.

void TdxCustomPreview::SelectPageAtPoint(QPoint point) {
  int index = PageIndexFromPoint(point);
  if (index < 0) return;
  // A press on an unselected page only tries to select it; a press on the page already selected
  // goes on to the zoom toggle.
  if (index == FSelPageIndex)
    ProcessSelectedPageClick(point);
  else
    TrySelectPage(index);
}

void TdxCustomPreview::ProcessSelectedPageClick(QPoint) {
  if (IsZoomOnClick()) SetZoomed(!FZoomed);
}

void TdxCustomPreview::mousePressEvent(QMouseEvent* event) {
  QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) SelectPageAtPoint(point);
  // The middle button pans when the content can scroll.
  if (event->button() == Qt::MiddleButton &&
      (CanScrollInDirection(sdDown) || CanScrollInDirection(sdRight))) {
    // Panning lasts until the middle button is released; this press is not passed to the base
    // class.
    FPanning = true;
    FPanOrigin = point;
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
    return;
  }
  TcxScrollingControl::mousePressEvent(event);
}

void TdxCustomPreview::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
}

void TdxCustomPreview::mouseReleaseEvent(QMouseEvent* event) {
  if (FPanning && event->button() == Qt::MiddleButton) {
    FPanning = false;
    viewport()->unsetCursor();
  }
  TcxScrollingControl::mouseReleaseEvent(event);
}

void TdxCustomPreview::mouseMoveEvent(QMouseEvent* event) {
  TcxScrollingControl::mouseMoveEvent(event);
  QPoint point = event->position().toPoint();
  // A move event that reports the same point again does no further work here.
  if (point == FLastMousePos) return;
  FLastMousePos = point;
  if (FPanning) {
    QPoint delta = point - FPanOrigin;
    // Moving the origin along makes each delta cover just the latest step. The content follows the
    // pointer: 10 pixels to the right lowers LeftPos by 10.
    FPanOrigin = point;
    ScrollContentTo(LeftPos() - delta.x(), TopPos() - delta.y(), false);
    return;
  }
  int index = PageIndexFromPoint(point);
  // Hot tracking comes before the cursor choice, so a page selected by this very move already gets
  // its zoom cursor.
  if (index >= 0 && IsHotTrack() && isActiveWindow()) TrySelectPage(index);
  if (index >= 0 && index == FSelPageIndex && IsZoomOnClick())
    viewport()->setCursor(GetCursor(Page(index)->GetCursor()));
  else
    viewport()->unsetCursor();
}

void TdxCustomPreview::wheelEvent(QWheelEvent* event) {
  int delta = event->angleDelta().y();
  if (DoZoomOnWheel(delta, event->modifiers() & Qt::ControlModifier))
    event->accept();
  else
    TcxScrollingControl::wheelEvent(event);
}

// Ctrl zooms whatever the option says. One event makes one zoom step, however large its delta; a
// false result, as for a purely horizontal roll, sends the event to the base class.
bool TdxCustomPreview::DoZoomOnWheel(int delta, bool ctrl) {
  HideHints();
  if (PageCount() == 0 || delta == 0) return false;
  if (!IsZoomOnMouseRoll() && !ctrl) return false;
  if (delta < 1)
    ZoomOut();
  else
    ZoomIn();
  return true;
}

void TdxCustomPreview::focusOutEvent(QFocusEvent* event) {
  // Back to the impossible starting point, so that the next move is processed even if the pointer
  // has not shifted.
  FLastMousePos = QPoint(2147483647, 2147483647);
  HideHints();
  TcxScrollingControl::focusOutEvent(event);
}

// Hints.

void TdxCustomPreview::GetPageNumberText(int startIndex, int endIndex, QString& text) const {
  // Page indexes count from zero, the text from one: 2 and 4 append "3 - 5", while 2 and 2 append
  // "3".
  text += QString::number(startIndex + 1);
  if (startIndex != endIndex) text += " - " + QString::number(endIndex + 1);
}

QString TdxCustomPreview::GetPageNumberHintText(int startIndex, int endIndex) {
  QString text = RemoveAccelerators(ViewerText(sdxPreviewPage)) + ":  ";
  GetPageNumberText(startIndex, endIndex, text);
  // The handler runs last and gets the finished text by reference, so it can extend or replace it.
  if (OnGetPageNumberHint) OnGetPageNumberHint(startIndex, endIndex, text);
  return text;
}

void TdxCustomPreview::ShowPageNumberHint() {
  int start, end;
  GetPartVisiblePageRanges(start, end);
  if (start < 0) return;
  // The window is made on first need and reused while the thumb moves; ScrollBarReleased destroys
  // it, after which PageNumberHint returns an empty string.
  if (!FHintWindowPageNumber) FHintWindowPageNumber = std::make_unique<TdxPreviewHintWindow>();
  FHintWindowPageNumber->ActivateHint(QCursor::pos(), GetPageNumberHintText(start, end),
                                      style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TdxCustomPreview::HideHints() {}

QString TdxCustomPreview::PageNumberHint() const {
  return FHintWindowPageNumber ? FHintWindowPageNumber->text() : QString();
}

void TdxCustomPreview::ScrollBarSliderMoved(Qt::Orientation orientation, int value) {
  // psScrolling is set for the whole move, including the position change and the hint, and is
  // cleared at the end.
  FState.Include(psScrolling);
  // The bar tells of the move before it applies the value: a tracking thumb
  // moves the content first, so the hint names the pages now shown.
  if (IsThumbTracking()) {
    if (orientation == Qt::Vertical)
      SetTopPos(value);
    else
      SetLeftPos(value);
  }
  if (orientation == Qt::Vertical && FOptionsHint.Contains(pohShowOnScroll)) ShowPageNumberHint();
  FState.Exclude(psScrolling);
}

void TdxCustomPreview::ScrollBarReleased(Qt::Orientation) {
  FHintWindowPageNumber.reset();
}
