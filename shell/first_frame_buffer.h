#pragma once

#include <QObject>
#include <QSize>
#include <atomic>
#include <thread>

class QWidget;

// The buffer a window's first frame is drawn into, made before the window is
// shown, its pages made present on a thread meanwhile. A maximised window's
// backing store is 8.4 MB of shared memory at 1400 x 1500 pixels, and the
// first paint took a page fault for each of its 2,050 pages: half of that
// paint's processor time. Qt makes the buffer again when the window's size
// changes, in the handling of an expose, a resize or an update request:
// before any of them at another size, and before the first paint, the
// thread is stopped (what it had not reached faults as before).
class TqvFirstFrameBuffer : public QObject {
 public:
  // The window's geometry is set; it is not shown yet.
  explicit TqvFirstFrameBuffer(QWidget* window);
  ~TqvFirstFrameBuffer() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Stop();

  QWidget* FWindow;
  QSize FSize;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};
