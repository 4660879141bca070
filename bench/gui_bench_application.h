#pragma once

#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <vector>

// An application that times every event the GUI thread handles (the
// outermost delivery only) while recording: each is a spell during which
// the thread answers nothing else. Beside the wall time, the thread's own
// processor time of each: on a busy machine the first includes waiting for
// a processor.
class TBenchApplication : public QApplication {
 public:
  using QApplication::QApplication;
  std::vector<double> Spells;
  std::vector<double> CpuSpells;
  bool Recording = false;

  bool notify(QObject* receiver, QEvent* event) override {
    if (FDepth > 0 || !Recording) return Deliver(receiver, event);
    QElapsedTimer timer;
    timer.start();
    const double cpu = ThreadCpuMs();
    bool result = Deliver(receiver, event);
    Spells.push_back(timer.nsecsElapsed() / 1e6);
    CpuSpells.push_back(ThreadCpuMs() - cpu);
    return result;
  }

  static double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
  }

 private:
  bool Deliver(QObject* receiver, QEvent* event) {
    ++FDepth;
    bool result = QApplication::notify(receiver, event);
    --FDepth;
    return result;
  }
  int FDepth = 0;
};

inline long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
