/*
 * Wraps a QTimer, set to one second at first, whose ticks call OnTimer if assigned.
 */
#include "platform/gui/gui_timer.h"

TcxTimer::TcxTimer() {
  FTimer.setInterval(1000);
  QObject::connect(&FTimer, &QTimer::timeout, [this] {
    if (OnTimer) OnTimer();
  });
}

void TcxTimer::SetEnabled(bool value) {
  // Starting a running QTimer would restart its interval.
  if (value == FTimer.isActive()) return;
  if (value)
    FTimer.start();
  else
    FTimer.stop();
}

void TcxTimer::SetInterval(int milliseconds) {
  FTimer.setInterval(milliseconds < 0 ? 0 : milliseconds);
}
