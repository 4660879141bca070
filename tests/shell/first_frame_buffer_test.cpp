#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <optional>

#include "shell/first_frame_buffer.h"
#include "tests/shell/shell_test_support.h"

namespace {

// A window that paints a blue field with a red square at its top left.
class TSquareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 255));
    painter.fillRect(QRect(0, 0, 20, 20), QColor(255, 0, 0));
  }
};

// The first frame is the window's whole paint, drawn into the buffer made
// beforehand, or into the one Qt makes again when the window was resized
// before it showed; the buffer's object may go before or after the show.
TEST(FirstFrameBuffer, TheFirstFrameIsTheWholePaint) {
  EnsureApplication();
  struct TCase {
    const char* Name;
    QSize ResizedTo;  // before the show; empty: not resized
    bool GoneFirst;   // the buffer's object destroyed before the show
  };
  const TCase cases[] = {
      {"as made", {}, false},
      {"resized", {420, 260}, false},
      {"gone before the show", {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSquareWindow window;
    window.setGeometry(40, 40, 300, 200);
    std::optional<TqvFirstFrameBuffer> buffer(std::in_place, &window);
    if (!c.ResizedTo.isEmpty()) window.resize(c.ResizedTo);
    if (c.GoneFirst) buffer.reset();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);
    const QImage frame = window.screen()->grabWindow(window.winId()).toImage();
    const QSize size = c.ResizedTo.isEmpty() ? QSize(300, 200) : c.ResizedTo;
    ASSERT_EQ(frame.size(), size);
    EXPECT_EQ(frame.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(frame.pixel(size.width() - 2, size.height() - 2), qRgb(0, 0, 255));
    EXPECT_EQ(frame.pixel(30, 5), qRgb(0, 0, 255));
  }
}

}  // namespace
