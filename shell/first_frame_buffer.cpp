/*
 * Touches the pages of a window's raster backing store on a thread, ahead of the first paint. The
 * constructor sizes the store and starts the thread; the event filter stops it before Qt paints
 * into the buffer or replaces it. The window must outlive the running thread, as Stop still uses
 * it.
 */
#include "shell/first_frame_buffer.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

#include "platform/page_population.h"

TqvFirstFrameBuffer::TqvFirstFrameBuffer(QWidget* window) : FWindow(window) {
  // Its native window, and with it the backing store.
  window->winId();
  QBackingStore* store = window->backingStore();
  if (!store || !window->windowHandle()) return;
  FSize = window->size();
  store->resize(FSize);
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return;
  const auto* image = static_cast<const QImage*>(device);
  // constBits does not detach the image; bits could copy it, and the pages touched would be the
  // copy's.
  void* data = const_cast<uchar*>(image->constBits());
  const size_t size = static_cast<size_t>(image->sizeInBytes());
  window->installEventFilter(this);
  window->windowHandle()->installEventFilter(this);
  FThread =
      std::thread([this, data, size] { PagePopulation::PopulateForWriting(data, size, FStop); });
}

TqvFirstFrameBuffer::~TqvFirstFrameBuffer() {
  Stop();
}

bool TqvFirstFrameBuffer::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      if (watched == FWindow) Stop();
      break;
    // Handled after the filters: the new size is the event's.
    case QEvent::Resize:
      if (static_cast<QResizeEvent*>(event)->size() != FSize) Stop();
      break;
    case QEvent::Expose:
    case QEvent::UpdateRequest:
      if (FWindow->size() != FSize) Stop();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void TqvFirstFrameBuffer::Stop() {
  // Not joinable means never started or already stopped, so repeated calls do nothing.
  if (!FThread.joinable()) return;
  FStop = true;
  // Waits until the thread has let go of the buffer, which Qt may free next.
  FThread.join();
  FWindow->removeEventFilter(this);
  if (QWindow* handle = FWindow->windowHandle()) handle->removeEventFilter(this);
}
