#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>

// For the tests that the window stays live while a long load runs.

// The GUI thread's own time, in milliseconds: a loaded machine's scheduling
// does not count, only what the thread does between two returns to its loop.
inline double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// The most time the thread spent between two ticks of a 10 ms timer while
// its event loop ran the start and then until the condition held (or a
// minute passed).
inline double LongestTimerGap(const std::function<void()>& start,
                              const std::function<bool()>& done) {
  QEventLoop loop;
  double last = ThreadMilliseconds(), longest = 0;
  QTimer ticks, check, limit;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const double now = ThreadMilliseconds();
    longest = std::max(longest, now - last);
    last = now;
  });
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  ticks.start(10);
  check.start(5);
  limit.start(60000);
  if (start) QTimer::singleShot(0, start);
  loop.exec();
  return std::max(longest, ThreadMilliseconds() - last);
}

inline double LongestTimerGap(const std::function<bool()>& done) {
  return LongestTimerGap(nullptr, done);
}
