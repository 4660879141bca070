#pragma once

#include <QTimer>
#include <functional>

// A repeating timer on the GUI thread's event loop: enabled or not, an
// interval in milliseconds and a tick handler. Disabling and enabling again
// restarts the full interval.
class TcxTimer {
 public:
  TcxTimer();
  bool Enabled() const { return FTimer.isActive(); }
  void SetEnabled(bool value);
  int Interval() const { return FTimer.interval(); }
  void SetInterval(int milliseconds);

  std::function<void()> OnTimer;

 private:
  QTimer FTimer;
};
