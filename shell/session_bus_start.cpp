#include "shell/session_bus_start.h"

#include <QDBusConnection>
#include <QThread>

TqvSessionBusStart::TqvSessionBusStart() {
  // Qt's main thread is the first that asks Qt for its thread.
  QThread::currentThread();
  FThread = std::thread([] { QDBusConnection::sessionBus(); });
}

TqvSessionBusStart::~TqvSessionBusStart() {
  FThread.join();
}
