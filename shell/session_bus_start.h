#pragma once

#include <thread>

// The session bus, connected on a thread from the process's start. Qt's
// accessibility bridge asks for it when the first widget is shown and waits
// there until it is connected or has failed: a connection and its greeting,
// or, where no bus runs, libdbus's attempt to start one (a fork, and
// dbus-launch looked for along PATH). Asked for here, the bridge finds the
// connection made (or its failure known) and the window's build goes on.
// Made on the main thread before anything else of Qt's, so that Qt takes
// this thread for the main one. The thread is joined when the object goes.
class TqvSessionBusStart {
 public:
  TqvSessionBusStart();
  ~TqvSessionBusStart();
  TqvSessionBusStart(const TqvSessionBusStart&) = delete;
  TqvSessionBusStart& operator=(const TqvSessionBusStart&) = delete;

 private:
  std::thread FThread;
};
