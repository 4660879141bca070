// bare_qt_window: the toolkit's own start, for bench/first_page_on_screen: a
// Qt Widgets program that shows nothing but a maximised window of text
// lines (what the probe takes for a page). The time qvpdf takes beyond it is
// the application's own: its libraries, its window and its first frame.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class TTextWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (int y = 250; y < height() - 100; y += 14)
      painter.drawText(100, y, "Lorem ipsum dolor sit amet, consectetur adipiscing elit");
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TTextWindow window;
  // As qvpdf does: without a window manager maximising does nothing.
  if (QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
  window.showMaximized();
  return application.exec();
}
