/*
 * Sends keys, wheel turns and mouse events to a shown preview and checks the selected page, the
 * zoom and the scroll position that result. Most tests start from ShowGrid, whose three rows make
 * moves within a row, between rows and at the edges distinguishable. Key events go to the preview
 * itself, wheel and mouse events to its viewport. The events are handled before the sending call
 * returns, so results are read straight after it. The hint test needs neither a window nor pages.
 */
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "tests/viewer/preview/preview_test_support.h"

namespace {

// Five A4 pages at 20 %: two a row in 500 pixels (rows 0-1, 2-3, 4).
void ShowGrid(TdxCustomPreview& preview) {
  // At 20 % a page is about 159 pixels wide: two and a gap take some 331 of the 487 between the
  // indents, and three would need about 503.
  ShowPreview(preview, 500, 400);
  preview.SetPageCount(5);
  preview.SetSmoothScrolling(false);
  preview.SetZoomFactor(20);
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(preview.PagesRows().Count(), 3);
}

TEST(PreviewInput, TheKeyTable) {
  // Page Up and Page Down move by one page, not by a row, while Left and Right stop at the row's
  // ends. Down from page 3 finds no second column in the last row and takes page 4. Alt and Ctrl
  // change the zoom by the step of 10 and keep the selection.
  struct TCase {
    const char* Name;
    int From;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int ExpectedPage;
    int ExpectedZoom;
  } cases[] = {
      {"Home", 3, Qt::Key_Home, Qt::NoModifier, 0, 20},
      {"End", 1, Qt::Key_End, Qt::NoModifier, 4, 20},
      {"Page Down", 1, Qt::Key_PageDown, Qt::NoModifier, 2, 20},
      {"Page Up", 1, Qt::Key_PageUp, Qt::NoModifier, 0, 20},
      {"Right in a row", 0, Qt::Key_Right, Qt::NoModifier, 1, 20},
      {"Right at a row's end", 1, Qt::Key_Right, Qt::NoModifier, 1, 20},
      {"Left at a row's start", 2, Qt::Key_Left, Qt::NoModifier, 2, 20},
      {"Left in a row", 3, Qt::Key_Left, Qt::NoModifier, 2, 20},
      {"Down, same column", 1, Qt::Key_Down, Qt::NoModifier, 3, 20},
      {"Down to a shorter row", 3, Qt::Key_Down, Qt::NoModifier, 4, 20},
      {"Down from the last row", 4, Qt::Key_Down, Qt::NoModifier, 4, 20},
      {"Up, same column", 3, Qt::Key_Up, Qt::NoModifier, 1, 20},
      {"Up from the first row", 1, Qt::Key_Up, Qt::NoModifier, 1, 20},
      {"Alt+Up zooms in", 1, Qt::Key_Up, Qt::AltModifier, 1, 30},
      {"Alt+Down zooms out", 1, Qt::Key_Down, Qt::AltModifier, 1, 10},
      {"keypad Ctrl+plus", 1, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1, 30},
      {"keypad Ctrl+minus", 1, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 1, 10},
      {"Enter toggles to 100", 1, Qt::Key_Return, Qt::NoModifier, 1, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new preview for each case, so neither zoom nor selection carries over.
    TdxCustomPreview preview;
    ShowGrid(preview);
    preview.SetSelPageIndex(c.From);
    QTest::keyClick(&preview, c.Key, c.Modifiers);
    EXPECT_EQ(preview.SelPageIndex(), c.ExpectedPage);
    EXPECT_EQ(preview.ZoomFactor(), c.ExpectedZoom);
  }
}

TEST(PreviewInput, HomeWithARefusingHandlerTakesTheFirstAllowedPage) {
  TdxCustomPreview preview;
  ShowGrid(preview);
  // Home aims at page 0; 0 and 1 are refused, so the search goes forward to 2.
  preview.OnSelectingPage = [](int page, bool& canSelect) { canSelect = page >= 2; };
  // Page 4 passes the handler, so the key starts from a real selection.
  preview.SetSelPageIndex(4);
  QTest::keyClick(&preview, Qt::Key_Home);
  EXPECT_EQ(preview.SelPageIndex(), 2);
}

void Wheel(TdxCustomPreview& preview, int delta, Qt::KeyboardModifiers modifiers) {
  QPoint point(100, 100);
  // The pixel delta stays empty and only the angle delta is set; 120 is one notch of a usual
  // wheel.
  QWheelEvent event(point, preview.viewport()->mapToGlobal(point), QPoint(), QPoint(0, delta),
                    Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(preview.viewport(), &event);
}

TEST(PreviewInput, CtrlWheelZoomsAndThePlainWheelScrolls) {
  TdxCustomPreview preview;
  ShowPreview(preview, 500, 400);
  preview.SetPageCount(5);
  // At 100 % a page is far taller than the 400-pixel window, which leaves the plain wheel room to
  // scroll.
  preview.SetZoomFactor(100);
  Wheel(preview, -120, Qt::ControlModifier);
  EXPECT_EQ(preview.ZoomFactor(), 90);
  Wheel(preview, 120, Qt::ControlModifier);
  EXPECT_EQ(preview.ZoomFactor(), 100);
  // Read after the zooming, so that the comparison below sees the plain wheel's movement alone.
  int top = preview.TopPos();
  Wheel(preview, -120, Qt::NoModifier);
  EXPECT_EQ(preview.ZoomFactor(), 100);
  EXPECT_GT(preview.TopPos(), top);
  // With zoom on roll the plain wheel zooms too.
  TdxPreviewOptionsZoom options = preview.OptionsZoom();
  // The options are changed in a copy and take effect only when set back.
  options.Include(pozZoomOnMouseRoll);
  preview.SetOptionsZoom(options);
  Wheel(preview, 120, Qt::NoModifier);
  EXPECT_EQ(preview.ZoomFactor(), 110);
}

TEST(PreviewInput, AClickSelectsAPageAndASecondClickTogglesTheZoom) {
  TdxCustomPreview preview;
  ShowGrid(preview);
  // The first click only selects; the zoom toggles from 20 to 100 when the page clicked is already
  // selected.
  QPoint centre = preview.Page(3)->FBounds.center();
  QTest::mouseClick(preview.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_EQ(preview.SelPageIndex(), 3);
  EXPECT_EQ(preview.ZoomFactor(), 20);
  // The bounds are read again, so the click hits the page even if selecting it moved the layout.
  QTest::mouseClick(preview.viewport(), Qt::LeftButton, Qt::NoModifier,
                    preview.Page(3)->FBounds.center());
  EXPECT_EQ(preview.ZoomFactor(), 100);
}

TEST(PreviewInput, TheMiddleButtonPans) {
  TdxCustomPreview preview;
  ShowPreview(preview, 500, 400);
  preview.SetPageCount(3);
  preview.SetZoomFactor(100);
  auto send = [&](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    // Qt reports no causing button for a move; the held ones are in the buttons argument, which on
    // release no longer includes the middle one.
    QMouseEvent event(type, point, preview.viewport()->mapToGlobal(point),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::MiddleButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(preview.viewport(), &event);
  };
  send(QEvent::MouseButtonPress, QPoint(200, 300), Qt::MiddleButton);
  send(QEvent::MouseMove, QPoint(150, 180), Qt::MiddleButton);
  send(QEvent::MouseButtonRelease, QPoint(150, 180), Qt::NoButton);
  // The content follows the pointer: up 300 - 180 = 120 and left 200 - 150 = 50, from a start at
  // 0, 0.
  EXPECT_EQ(preview.TopPos(), 120);
  EXPECT_EQ(preview.LeftPos(), 50);
  // Were the pan still on, this move would bring the top to 300 - 100 = 200.
  send(QEvent::MouseMove, QPoint(100, 100), Qt::NoButton);
  EXPECT_EQ(preview.TopPos(), 120);
}

TEST(PreviewHints, ThePageNumberHint) {
  TdxCustomPreview preview;
  // The arguments count from 0 and the text from 1; equal ends give a single number.
  EXPECT_EQ(preview.GetPageNumberHintText(2, 4), "Page:  3 - 5");
  EXPECT_EQ(preview.GetPageNumberHintText(6, 6), "Page:  7");
  // The handler receives the finished text and may change it in place.
  preview.OnGetPageNumberHint = [](int, int, QString& hint) { hint += "!"; };
  EXPECT_EQ(preview.GetPageNumberHintText(0, 0), "Page:  1!");
}

}  // namespace
